// The shipped books' folders. TALLIMON_SHARE_DIR (PREFIX/share/tallimon)
// and TALLIMON_SOURCE_DATA (the source tree's data folder) come from the
// build; only this file is rebuilt when the install prefix changes.
#include "cli/install_paths.h"

#include <filesystem>
#include <system_error>

#ifndef TALLIMON_SHARE_DIR
#define TALLIMON_SHARE_DIR "/usr/local/share/tallimon"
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

}  // namespace tallimon
