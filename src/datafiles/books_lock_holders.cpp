// Who holds a lock on a books folder: the kernel's table of locks, the
// holder's user and groups, its program's name.
#include "datafiles/books_lock_holders.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace tallimon::lock_internal {

int OpenFolder(const std::filesystem::path& dir) {
  return ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The process holding the writer's flock on the open folder, from the
// kernel's table of locks: lines such as
//   "3: FLOCK  ADVISORY  WRITE 4242 fe:00:10953572 0 EOF"
// (device major and minor in hex, then the inode). 0 when no line matches.
pid_t FlockHolderOf(const struct stat& st) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, file;
    long pid = 0;
    if (!(fields >> number >> kind)) continue;
    if (kind != "FLOCK") continue;  // also passes over "->" lines of waiters
    if (!(fields >> mode >> access >> pid >> file) || access != "WRITE") continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    char colon1 = 0, colon2 = 0;
    std::istringstream id(file);
    if (!(id >> std::hex >> major >> colon1 >> minor >> colon2 >> std::dec >> inode) || colon1 != ':' || colon2 != ':')
      continue;
    if (major == major(st.st_dev) && minor == minor(st.st_dev) && inode == st.st_ino && pid > 0)
      return static_cast<pid_t>(pid);
  }
  return 0;
}

pid_t FlockHolder(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? FlockHolderOf(st) : 0;
}

namespace {

// Who a process is, from /proc/<pid>/status: its file-system user and
// groups (those its access to files is judged by).
struct Credentials {
  bool known = false;
  uid_t uid = 0;
  std::vector<gid_t> groups;  // the file-system group first
};

Credentials CredentialsOf(pid_t pid) {
  Credentials who;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  bool uid = false, gid = false;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    unsigned long real = 0, effective = 0, saved = 0, fs = 0;
    if (key == "Uid:" && fields >> real >> effective >> saved >> fs) {
      who.uid = static_cast<uid_t>(fs);
      uid = true;
    } else if (key == "Gid:" && fields >> real >> effective >> saved >> fs) {
      who.groups.insert(who.groups.begin(), static_cast<gid_t>(fs));
      gid = true;
    } else if (key == "Groups:") {
      for (unsigned long g = 0; fields >> g;) who.groups.push_back(static_cast<gid_t>(g));
    }
  }
  who.known = uid && gid;
  return who;
}

}  // namespace

// Whether the process may make, rename and remove files in the folder, as
// its mode bits say (write and search for the owner, the group or the
// rest; root always). Unknown counts as may: a holder that cannot be
// looked at is taken for a writer, and refused as one.
bool MayWrite(pid_t pid, const struct stat& folder) {
  const Credentials who = CredentialsOf(pid);
  if (!who.known || who.uid == 0) return true;
  const mode_t wx = S_IWUSR | S_IXUSR;
  if (who.uid == folder.st_uid) return (folder.st_mode & wx) == wx;
  if (std::find(who.groups.begin(), who.groups.end(), folder.st_gid) != who.groups.end())
    return (folder.st_mode & (wx >> 3)) == (wx >> 3);
  return (folder.st_mode & (wx >> 6)) == (wx >> 6);
}

namespace {

// A text from elsewhere (a program's name) with anything but printable
// ASCII shown as "?".
std::string Printable(const std::string& text) {
  std::string shown;
  for (const char c : text) shown += c >= ' ' && c <= '~' ? c : '?';
  return shown;
}

}  // namespace

std::string ProgramAndUser(pid_t pid) {
  std::ifstream commFile("/proc/" + std::to_string(pid) + "/comm");
  std::string program;
  std::getline(commFile, program);
  std::string user;
  struct stat st {};
  if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0) {
    // Read from /etc/passwd itself: the program is linked statically, and
    // the system's name services would need its shared libraries.
    std::ifstream passwd("/etc/passwd");
    for (std::string entry; user.empty() && std::getline(passwd, entry);) {
      const std::size_t first = entry.find(':');
      const std::size_t second = first == std::string::npos ? first : entry.find(':', first + 1);
      const std::size_t third = second == std::string::npos ? second : entry.find(':', second + 1);
      if (third != std::string::npos && entry.substr(second + 1, third - second - 1) == std::to_string(st.st_uid))
        user = entry.substr(0, first);
    }
    if (user.empty()) user = "number " + std::to_string(st.st_uid);
  }
  std::string text = program.empty() ? "a program" : Printable(program);
  if (!user.empty()) text += " run by user " + Printable(user);
  return text;
}

struct flock WholeRange(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  return range;
}

// A writer's shared record lock stands in the way of an exclusive one,
// which a test shows without taking anything. When the system cannot say,
// a writer is taken to be there (the reader then waits rather than reads a
// commit in flight).
bool WriterRunning(const std::filesystem::path& dir) {
  Descriptor folder(OpenFolder(dir));
  if (folder.Get() < 0) return false;  // no folder: nothing to wait for
  struct flock probe = WholeRange(F_WRLCK);
  if (::fcntl(folder.Get(), F_OFD_GETLK, &probe) != 0) return true;
  return probe.l_type != F_UNLCK;
}

}  // namespace tallimon::lock_internal
