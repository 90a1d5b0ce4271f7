#include "support/scripted_terminal.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "books/errors.h"

namespace tallimon::testing {

std::string ScriptedTerminal::PollKey(int timeoutMs) {
  // The hook runs before the queue is checked, so keys it adds are found by this same call.
  if (timeoutMs < 0 && onKeyWait) onKeyWait();
  if (queue.empty()) {
    if (timeoutMs < 0) {
      std::fprintf(stderr, "%s\n", ScriptExhausted().what());
      throw ScriptExhausted();
    }
    // A timeout of 0 is a mere look at the queue and does not count as a pause.
    if (timeoutMs > 0) ++pauses;
    return "";
  }
  std::string key = queue.front();
  queue.pop_front();
  return key;
}

void ScriptedTerminal::Present(const Page& page, const CursorState& cursor) {
  ++presents;
  lastShown = page;
  lastCursor = cursor;
}

void ScriptedTerminal::Keys(std::initializer_list<std::string> list) {
  for (const auto& key : list) queue.push_back(key);
}

void ScriptedTerminal::Type(const std::string& text) {
  for (char c : text) queue.push_back(std::string(1, c));
}

void MemoryPrinter::PrintLine(std::string_view text) {
  // Counted before the fault check, so a failed line uses up its number: with failAtLine 3 the
  // third call throws and a fourth one prints.
  ++attempted;
  if (failAtLine != 0 && attempted == failAtLine) throw FileError(failCode, "printer test fault");
  lines.emplace_back(text);
}

std::string MemoryPrinter::Text() const {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("tallimon-test-" + std::to_string(random()));
    // A false result means the name is taken, so the loop draws another number.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      if (start < bytes.size()) lines.push_back(bytes.substr(start));
      return lines;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
}

// The folder and devices are declared before program, so they exist when it is built and outlive
// it.
TestProgram::TestProgram()
    : program(terminal, printer, clock, dir.Path()), state(program.state), screen(program.screen) {}

static void CopyBooks(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (const auto& entry : std::filesystem::directory_iterator(from))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
}

void TestProgram::CopyStarterBooks() { CopyBooks(std::filesystem::path(TALLIMON_SOURCE_DIR) / "data/starter", dir.Path()); }

void TestProgram::CopyDemoBooks() { CopyBooks(std::filesystem::path(TALLIMON_SOURCE_DIR) / "data/demo", dir.Path()); }

}  // namespace tallimon::testing
