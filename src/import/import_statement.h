// A bank statement read into rows: CSV (layout guessed from the header or
// given by the rules file) and OFX/QFX (through libofx).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "import/import_rules.h"

namespace tallimon {

struct StatementDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

struct StatementRow {
  int line = 0;  // CSV: the line the row starts on; OFX: the transaction's number
  bool fee = false;  // a payment processor's fee of the row before, its own P/E entry
  StatementDate date;
  std::string payee;  // UTF-8
  std::string memo;
  std::string check;
  long long cents = 0;  // signed: below 0 money out, above 0 money in
  std::string id;       // OFX FITID; empty in a CSV
  std::string account;  // OFX: the StatementAccount::key it belongs to; empty in a CSV
  std::string leaveOut;  // a reason the reader found to leave the row out, or empty
};

// A row of a CSV statement as the import holds it until the books' year
// is known: what every row shows, its texts left in the statement's cells
// (StatementCells). Most rows of a statement of many years lie outside the
// books' year and never become a StatementRow.
struct BriefRow {
  int line = 0;
  std::uint32_t record = 0;  // its record among the cells
  long long cents = 0;
  int year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  bool fee = false;  // the fee of the row before (see StatementRow::fee)
  StatementDate Date() const { return {year, month, day}; }
};

// The text and records a CSV statement's brief rows were read from.
class StatementCells;

// An account of an OFX statement (a CSV has none).
struct StatementAccount {
  std::string key;     // "1", "2", ... in the order of the file
  std::string type;    // as OFX names it: CHECKING, SAVINGS, CREDITCARD, ...
  std::string number;  // ACCTID, as the bank writes it
};

// The largest amount a statement row may hold, in cents (13 digits): far
// above what an entry holds, so such a row is named and left out, and far
// below where sums of cents could overflow.
inline constexpr long long kStatementCentsLimit = 10'000'000'000'000;

struct Statement {
  std::string where;  // "line" (CSV) or "transaction" (OFX): what StatementRow::line counts
  // Why --apply must wait for a rule (the order of day and month not
  // settled), one sentence each; the preview shows them.
  std::vector<std::string> refusals;
  // What was read and how, one line each, for the preview.
  std::vector<std::string> description;
  std::vector<StatementRow> rows;
  // A CSV read for the import: every row, brief, in the file's order, and
  // its cells; rows holds those of the books' year once UnfoldRows made
  // them, briefOfRow the brief row of each. Empty once every row is made
  // (ReadCsvStatement) and for OFX and QIF, whose rows are all made.
  std::vector<BriefRow> brief;
  std::vector<std::uint32_t> briefOfRow;
  std::shared_ptr<const StatementCells> cells;
  std::vector<StatementAccount> accounts;  // OFX: every account of the file
  // What in the statement tells which way the amounts go (a direction
  // column, the running balance), so that no rule turning the signs is
  // suggested against it; empty when nothing does.
  std::string signsBy;
  // A sentence asking which way the amounts go, where the statement does
  // not tell and only the books' payees can (the import names the rule
  // they point to); empty otherwise.
  std::string signsAsked;
  // Nothing in the statement tells which way its amounts go: a running
  // balance ties them to the account's kind (a card's balance rises with
  // each charge, a bank account's falls) and nothing tells the kind, or a
  // card's export has no balance. The payees the books hold one way may
  // tell, before signsAsked is put to the user.
  bool kindByBooks = false;
  // Words of a direction column that neither the lists, the balance nor
  // the amounts' signs tell: their rows are read as money out until the
  // payees the books know tell, or the user does ('direction in WORD').
  struct OpenDirection {
    std::string word;    // as the statement writes it
    std::string column;  // "the column \"Type\"", for the message
    std::vector<std::size_t> rows;  // indices into rows
    // With brief rows: every row of the word (indices into brief), and
    // those of them outside the books' year (rows holds the others).
    std::vector<std::size_t> brief;
    std::vector<std::size_t> outside;
    std::size_t Count() const { return rows.size() + outside.size(); }
  };
  std::vector<OpenDirection> directionsAsked;
};

// Reads the statement; OFX when the file starts like one (after blanks)
// or is named .ofx or .qfx, QIF when its text starts like one, CSV
// otherwise. A row that cannot be read is a
// CommandFailure "FILE, line N: ..." (for OFX "transaction N"). With
// brief, a CSV's rows are left brief for UnfoldRows.
Statement ReadStatement(const std::filesystem::path& file, const ImportRules& rules, bool brief = false);

// The CSV reader on its own, over the file's bytes (for the tests).
Statement ReadCsvStatement(const std::string& bytes, const std::string& fileName, const ImportRules& rules);
// ... and over bytes it shares: its share is let go once they are text, so
// a statement read from a file is not held twice while its rows are read.
Statement ReadCsvStatement(std::shared_ptr<const std::string> bytes, const std::string& fileName,
                           const ImportRules& rules, bool brief = false);

// Makes rows of the brief rows whose date inYear takes (every one when
// inYear is empty), in the file's order, with what the rows' directions
// asked; the others stay brief. Nothing for a statement without brief
// rows. May be called again (the books read again): it starts from the
// brief rows each time.
void UnfoldRows(Statement& statement, const std::function<bool(const StatementDate&)>& inYear);

// The payee text of a brief row, as its StatementRow would hold it.
std::string_view BriefPayee(const Statement& statement, std::size_t brief);

// The payee text of the statement's row r of RowCount, brief or made, in
// the file's order.
std::string_view PayeeText(const Statement& statement, std::size_t r);

// How many rows the statement has, brief or made.
inline std::size_t RowCount(const Statement& statement) {
  return statement.cells ? statement.brief.size() : statement.rows.size();
}

// The largest statement or rules file read, in bytes: far above what any
// bank writes (a year of a busy account is a few MB), and low enough that
// reading one stays within a few times its size. A larger file is refused
// before it is read; a pipe or a device stops here.
inline constexpr std::size_t kLargestStatement = std::size_t{256} << 20;

// The bytes of a statement or a rules file, wherever it comes from: a
// file, a symbolic link, a pipe, "/dev/stdin" or "-" for standard input
// (read once: a second call gives the same bytes, shared, not copied).
// Throws CommandFailure "NAME: why" when it cannot be read or is larger
// than kLargestStatement.
std::shared_ptr<const std::string> ReadStatementSource(const std::filesystem::path& file);

// The OFX reader over the file's bytes (copied to a private temporary
// file for libofx, so a pipe or standard input is read too); throws
// CommandFailure when this build has no libofx or libofx cannot read them.
Statement ReadOfxStatement(const std::string& bytes, const std::string& fileName);

}  // namespace tallimon
