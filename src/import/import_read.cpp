// Reading a statement: its bytes from wherever they come, then OFX when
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

// No bank writes a statement near this; a pipe that never ends stops here.
constexpr std::size_t kLargestStatement = std::size_t{256} << 20;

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

bool IsRegularFile(const std::filesystem::path& file) {
  struct stat st {};
  return file != "-" && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ReadStatementSource(const std::filesystem::path& file) {
  // A pipe or standard input can be read once, and a preview may be run
  // again on a newer set of the books: what was read is kept.
  static std::map<std::string, std::string> kept;
  if (const auto at = kept.find(file.string()); at != kept.end()) return at->second;
  const std::string name = file == "-" ? "standard input" : file.string();
  const int fd = file == "-" ? ::dup(STDIN_FILENO) : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw CommandFailure(name + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw CommandFailure(name + ": a folder, not a file");
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw CommandFailure(name + ": " + std::strerror(error));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > kLargestStatement) {
      ::close(fd);
      throw CommandFailure(name + ": more than 256 MB, larger than any statement");
    }
  }
  ::close(fd);
  if (!IsRegularFile(file)) kept[file.string()] = bytes;
  return bytes;
}

Statement ReadStatement(const std::filesystem::path& file, const ImportRules& rules) {
  std::string bytes;
  try {
    bytes = ReadStatementSource(file);
  } catch (const CommandFailure& error) {
    throw CommandFailure(std::string("cannot read the statement: ") + error.what());
  }
  const std::string name = file == "-" ? std::string("standard input") : file.string();
  // The OFX reader copies the bytes to a private file of its own, so a
  // pipe is read as well as a file.
  if (LooksLikeOfx(bytes, file)) return ReadOfxStatement(bytes, name);
  return ReadCsvStatement(bytes, name, rules);
}

}  // namespace tallimon
