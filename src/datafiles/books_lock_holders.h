// What the writer's lock and the readers beside it share: the folder's
// descriptor, who holds a flock on it (from the kernel's table of locks
// and /proc), and the shared record lock by which a running writer shows.
// Private to the lock's own files.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "datafiles/file_io.h"

namespace tallimon::lock_internal {

using tallimon::Descriptor;

// The folder itself, read-only; a link to a folder is followed, so every
// way to name the folder leads to the same lock.
int OpenFolder(const std::filesystem::path& dir);

// The process holding the writer's flock on the file st describes (or on
// the open file fd), 0 when none does or the system cannot say.
pid_t FlockHolderOf(const struct stat& st);
pid_t FlockHolder(int fd);

// Whether the process may make, rename and remove files in the folder, as
// its mode bits say; a process that cannot be looked at counts as may.
bool MayWrite(pid_t pid, const struct stat& folder);

// "tallimon run by user alice": the process's program and user, as far as
// the system says.
std::string ProgramAndUser(pid_t pid);

// The whole range of a file, for a record lock of the type given.
struct flock WholeRange(short type);

// True while a writer holds the folder (its shared record lock), or when
// the system cannot say.
bool WriterRunning(const std::filesystem::path& dir);

}  // namespace tallimon::lock_internal
