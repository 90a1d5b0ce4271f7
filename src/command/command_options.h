// The command line as parsed: the books folder, the command's words and
// every option given (each command takes only its own).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tallimon {

struct CommandOptions {
  std::filesystem::path books = ".";  // -C / --books
  std::vector<std::string> words;     // the command and its arguments
  bool help = false;
  bool version = false;
  bool repair = false;  // check
  // print
  std::optional<std::string> month;
  std::optional<std::string> accounts;
  std::optional<std::string> account;
  std::optional<std::string> name;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> date;
  bool cp437 = false;  // the printer file's own bytes, not UTF-8
  // import
  bool apply = false;
  bool skipUnknown = false;
  std::optional<std::string> rules;
  std::optional<std::string> since;  // history: YYYY-MM-DD
};

}  // namespace tallimon
