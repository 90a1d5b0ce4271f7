// Statements of banks, card issuers and payment apps of several countries
// (tests/import/statements), each imported without rules into a copy of
// the demo books: at least four of every five entries due are written
// right, none is written that the statement does not hold, a second
// import adds nothing and check agrees. Each NAME.expected lists the
// entries due, one a line: date, P/E or S/I, the amount, the payee's words
// (none where the statement names no payee).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "import/import_rules.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string date, kind, amount, payee;  // payee: letters and digits only, upper case, single blanks
};

std::string Words(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

int Tallimon(const std::vector<std::string>& args, std::string* out = nullptr) {
  FixedClock clock;
  std::ostringstream o, e;
  const int status = RunCommandLine(args, o, e, clock);
  if (out) *out = o.str() + e.str();
  return status;
}

// The books' entries as export csv writes them (month,date,kind,payee,
// comment,check,account number,account title,amount), Quick S/I left out.
std::vector<Entry> Entries(const fs::path& books) {
  std::string csv;
  EXPECT_EQ(Tallimon({"-C", books.string(), "export", "csv"}, &csv), 0) << csv;
  std::vector<Entry> entries;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) cells.push_back(cell), cell.clear();
      else cell += c;
    }
    cells.push_back(cell);
    if (cells.size() < 9 || cells[2] == "Quick S/I") continue;
    entries.push_back({cells[1], cells[2] == "P/E" ? "P/E" : "S/I", cells[8], Words(cells[3])});
  }
  return entries;
}

std::vector<Entry> Expected(const fs::path& file) {
  std::ifstream in(file.string() + ".expected");
  std::vector<Entry> due;
  std::string date, kind, amount, payee;
  while (in >> date >> kind >> amount) {
    std::getline(in, payee);
    due.push_back({date, kind, amount, Words(payee)});
  }
  return due;
}

bool Same(const Entry& written, const Entry& due) {
  return written.date == due.date && written.kind == due.kind && written.amount == due.amount &&
         (due.payee.empty() || (" " + written.payee + " ").find(" " + due.payee + " ") != std::string::npos ||
          due.payee.starts_with(written.payee));
}

// The rules a message suggests: each quoted text that starts with a
// rule's keyword.
std::vector<std::string> Suggested(const std::string& out) {
  std::vector<std::string> rules;
  std::size_t at = 0;
  while ((at = out.find('\'', at)) != std::string::npos) {
    const std::size_t end = out.find('\'', at + 1);
    if (end == std::string::npos) break;
    const std::string quoted = out.substr(at + 1, end - at - 1);
    for (const ImportRuleHelp& rule : ImportRuleKeywords())
      if (quoted.starts_with(rule.keyword + " ") && quoted.find_first_of("?N") == std::string::npos &&
          std::find(rules.begin(), rules.end(), quoted) == rules.end())
        rules.push_back(quoted);
    at = end + 1;
  }
  return rules;
}

TEST(ImportStatements, EachCountrysLayoutWithoutRules) {
  const fs::path here = fs::path(TALLIMON_SOURCE_DIR) / "tests" / "import" / "statements";
  std::vector<fs::path> statements;
  for (const auto& item : fs::directory_iterator(here))
    if (item.path().extension() != ".expected") statements.push_back(item.path());
  std::sort(statements.begin(), statements.end());
  ASSERT_GE(statements.size(), 12u);
  int due = 0, right = 0;
  for (const fs::path& statement : statements) {
    SCOPED_TRACE(statement.filename().string());
    TempDir temp;
    const fs::path books = temp.Path() / "books";
    fs::copy(fs::path(TALLIMON_SOURCE_DIR) / "data" / "demo", books);
    const std::vector<Entry> before = Entries(books);
    const std::vector<Entry> expected = Expected(statement);
    ASSERT_FALSE(expected.empty());
    std::string out;
    const int status = Tallimon({"-C", books.string(), "import", statement.string(), "--apply", "--skip-unknown"}, &out);
    std::vector<Entry> written = Entries(books);
    written.erase(written.begin(), written.begin() + static_cast<long>(std::min(before.size(), written.size())));
    int rightHere = 0;
    for (const Entry& entry : written) {
      const bool inStatement =
          std::any_of(expected.begin(), expected.end(), [&](const Entry& e) { return Same(entry, e); });
      EXPECT_TRUE(inStatement) << "written but not in the statement: " << entry.date << " " << entry.kind << " "
                               << entry.amount << " " << entry.payee << "\n" << out;
      rightHere += inStatement;
    }
    // Each rule the refusal suggests, followed: still no entry that the
    // statement does not hold.
    for (const std::string& rule : status == 0 ? std::vector<std::string>() : Suggested(out)) {
      SCOPED_TRACE(rule);
      TempDir again;
      const fs::path copy = again.Path() / "books";
      fs::copy(fs::path(TALLIMON_SOURCE_DIR) / "data" / "demo", copy);
      WriteBytes(again.Path() / "suggested.rules", rule + "\n");
      std::string followed;
      Tallimon({"-C", copy.string(), "import", statement.string(), "--apply", "--skip-unknown", "--rules",
                (again.Path() / "suggested.rules").string()},
               &followed);
      std::vector<Entry> after = Entries(copy);
      after.erase(after.begin(), after.begin() + static_cast<long>(std::min(before.size(), after.size())));
      for (const Entry& entry : after)
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const Entry& e) { return Same(entry, e); }))
            << "with the suggested '" << rule << "': " << entry.date << " " << entry.kind << " " << entry.amount
            << " " << entry.payee << "\n" << followed;
    }
    due += static_cast<int>(expected.size());
    right += rightHere;
    std::cout << statement.filename().string() << ": " << rightHere << " of " << expected.size()
              << " entries written right (status " << status << ")\n";
    if (!written.empty()) {
      EXPECT_EQ(status, 0) << out;
      EXPECT_EQ(Tallimon({"-C", books.string(), "import", statement.string(), "--apply", "--skip-unknown"}, &out), 0)
          << out;
      EXPECT_EQ(Entries(books).size(), before.size() + written.size()) << "a second import added entries\n" << out;
      EXPECT_EQ(Tallimon({"-C", books.string(), "check"}, &out), 0) << out;
    }
  }
  std::cout << "all: " << right << " of " << due << " entries written right\n";
  EXPECT_GE(right * 5, due * 4) << right << " of " << due;
}

}  // namespace
}  // namespace tallimon::testing
