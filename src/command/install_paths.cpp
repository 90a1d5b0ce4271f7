// The shipped books' folders and the OFX reader. TALLIMON_SHARE_DIR
// (PREFIX/share/tallimon), TALLIMON_LIBEXEC_DIR (PREFIX/libexec/tallimon)
// and TALLIMON_SOURCE_DATA (the source tree's data folder) come from the
// build; only this file is rebuilt when the install prefix changes.
#include "command/install_paths.h"

#include <filesystem>
#include <system_error>

#ifndef TALLIMON_SHARE_DIR
#define TALLIMON_SHARE_DIR "/usr/local/share/tallimon"
#endif
#ifndef TALLIMON_LIBEXEC_DIR
#define TALLIMON_LIBEXEC_DIR "/usr/local/libexec/tallimon"
#endif
#ifndef TALLIMON_SOURCE_DATA
#define TALLIMON_SOURCE_DATA ""
#endif

namespace tallimon {

namespace {

std::string ShippedFolder(const char* name) {
  const std::filesystem::path installed = std::filesystem::path(TALLIMON_SHARE_DIR) / name;
  std::error_code ec;
  if (std::filesystem::is_directory(installed, ec)) return installed.string();
  const std::filesystem::path source = std::filesystem::path(TALLIMON_SOURCE_DATA) / name;
  if (TALLIMON_SOURCE_DATA[0] != '\0' && std::filesystem::is_directory(source, ec)) return source.string();
  return installed.string();
}

}  // namespace

std::string StarterBooksFolder() { return ShippedFolder("starter"); }
std::string DemoBooksFolder() { return ShippedFolder("demo"); }

std::string OfxReaderProgram() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Beside the program in its build folder; PREFIX/bin/../libexec when the
    // installed tree was moved or installed under another prefix.
    for (const std::filesystem::path& candidate :
         {self.parent_path() / "tallimon-ofx", self.parent_path().parent_path() / "libexec/tallimon/tallimon-ofx"})
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
  }
  return (std::filesystem::path(TALLIMON_LIBEXEC_DIR) / "tallimon-ofx").string();
}

}  // namespace tallimon
