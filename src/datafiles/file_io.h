// Whole-file reads and crash-safe saves of the data files, and the one
// mapping of the system's error numbers onto the program's failure codes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tallimon {

// The failure code for a system error number (errno) met on a data file.
int FailureCodeForErrno(int errorNumber);
// The failure code for any failure to open or write the printer.
int PrinterFailureCode(int errorNumber);

// Throws FileError for a system error met on the file: the mapped code,
// "what <file>: <the system's words>", and the file named for the trap.
[[noreturn]] void FailOnFile(int errorNumber, const std::string& what, const std::filesystem::path& file);

// The whole file as bytes. Throws FileError: 53 when it does not exist,
// otherwise the mapped code, with the file named; NotAFile when a folder, a
// pipe or a device stands in its place.
std::string ReadWholeFile(const std::filesystem::path& file);

// Replaces the file with the bytes so that, whatever fails, the file is
// either the old one whole or the new one whole: the bytes go to a
// temporary file beside it (TempFileFor), are flushed to disk and renamed
// over the old name, and the folder is flushed. On failure the temporary
// file is removed and FileError with the mapped code is thrown.
void SaveFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// A fresh temporary name beside the file, unique to this save:
// ".NAME.<pid>-<n>.tmp".
std::filesystem::path TempFileFor(const std::filesystem::path& file);

// Creates temp (which must not exist yet) holding the bytes, flushed to
// disk. replacing, when given, is the file temp will replace: its
// permissions are kept and failures are reported under its name. On
// failure temp is removed and FileError thrown.
void WriteDurableFile(const std::filesystem::path& temp, std::string_view bytes,
                      const std::filesystem::path& replacing = {});

// Flushes the folder's entries (renames, removals) to disk; FileError when
// that fails.
void SyncFolder(const std::filesystem::path& dir);

// True for the name of a temporary file a save makes (see TempFileFor and
// the commit record of books_store.h).
bool IsTempName(const std::string& name);

// Removes temporary files left in the folder by a save that was killed
// half-way. The real files beside them are untouched.
void RemoveStaleTempFiles(const std::filesystem::path& dir);

}  // namespace tallimon
