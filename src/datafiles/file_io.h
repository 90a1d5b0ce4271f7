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

// The whole file as bytes. Throws FileError: 53 when it does not exist,
// otherwise the mapped code.
std::string ReadWholeFile(const std::filesystem::path& file);

// Replaces the file with the bytes so that, whatever fails, the file is
// either the old one whole or the new one whole: the bytes go to a
// temporary file beside it (TempFileFor), are flushed to disk and renamed
// over the old name, and the folder is flushed. On failure the temporary
// file is removed and FileError with the mapped code is thrown.
void SaveFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// The temporary file a save of this file writes first: ".NAME.tmp".
std::filesystem::path TempFileFor(const std::filesystem::path& file);

// Removes temporary files left in the folder by a save that was killed
// half-way. The real files beside them are untouched.
void RemoveStaleTempFiles(const std::filesystem::path& dir);

}  // namespace tallimon
