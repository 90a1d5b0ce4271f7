// Reading a statement: its bytes (statement_source.cpp), then OFX when
// they look like one, CSV otherwise.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_statement.h"
#include "import/import_text.h"

namespace tallimon {

namespace {

bool LooksLikeOfx(const std::string& bytes, const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".ofx" || ext == ".qfx") return true;
  const std::string_view head = TrimBlanks(std::string_view(bytes).substr(0, 512));
  const std::size_t start = head.find_first_not_of("\r\n\t ");
  if (start == std::string_view::npos) return false;
  const std::string_view from = head.substr(start);
  return from.starts_with("OFXHEADER") || (from.starts_with("<?xml") && head.find("OFX") != std::string_view::npos);
}

}  // namespace

Statement ReadStatement(const std::filesystem::path& file, const ImportRules& rules, bool brief) {
  std::shared_ptr<const std::string> bytes;
  try {
    bytes = ReadStatementSource(file);
  } catch (const CommandFailure& error) {
    throw CommandFailure(std::string("cannot read the statement: ") + error.what());
  }
  const std::string name = file == "-" ? std::string("standard input") : file.string();
  // The OFX reader copies the bytes to a private file of its own, so a
  // pipe is read as well as a file.
  if (LooksLikeOfx(*bytes, file)) return ReadOfxStatement(*bytes, name);
  return ReadCsvStatement(std::move(bytes), name, rules, brief);
}

}  // namespace tallimon
