// Reading QIF: the records between "^" lines, the account blocks left
// aside, dates and amounts made plain as a CSV's cells are.
#include "import/import_qif.h"

#include <algorithm>
#include <cctype>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_dates.h"
#include "import/import_plain.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

// Turns QIF text into a Statement in two passes. LooksLikeQif tells from the first characters
// whether the text is QIF at all. ReadQifStatement first gathers every record as plain strings,
// then settles the decimal mark and the date order over all of them together, and only then parses
// each record into a row. A list of another kind, a second account or an unreadable record throws
// CommandFailure; an unsettled date order or an empty file is noted in the statement's refusals
// instead.
struct QifRecord {
  int line = 0;
  std::string date, amount, payee, memo, check;
};

}  // namespace

bool LooksLikeQif(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  // Nine characters are enough, as the longest marks compared here have eight.
  const std::string head = LowerAscii(text.substr(start, 9));
  return head.starts_with("!type:") || head.starts_with("!account") || head.starts_with("!option:") ||
         head.starts_with("!clear:");
}

Statement ReadQifStatement(const std::string& text, const std::string& fileName, const ImportRules& rules,
                           const std::string& encoding) {
  std::vector<QifRecord> records;
  QifRecord current;
  bool inAccount = false, any = false;
  std::string type;
  int accounts = 0, lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = TrimBlanks(std::string_view(text).substr(start, end - start));
    // CR LF is stepped over as one line end, or each such line would count twice in lineNumber. A
    // lone CR or LF ends a line too.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    // Counted before blank lines are dropped, so the numbers in messages match the file's own
    // lines.
    ++lineNumber;
    if (line.empty()) continue;
    if (line[0] == '!') {
      const std::string header = LowerAscii(line);
      if (header.starts_with("!account")) {
        inAccount = true;
      } else if (header.starts_with("!type:")) {
        inAccount = false;
        type = std::string(TrimBlanks(line.substr(6)));
        const std::string kind = LowerAscii(type);
        if (kind != "bank" && kind != "ccard" && kind != "cash" && kind != "oth a" && kind != "oth l")
          throw CommandFailure(fileName + ", line " + std::to_string(lineNumber) + ": a QIF list of '" + type +
                               "', not of an account's transactions (Bank, CCard or Cash)");
        // Each accepted "!Type:" header counts as an account, and more than one is refused once
        // the whole text is read.
        ++accounts;
      }
      continue;
    }
    if (line[0] == '^') {
      // A "^" with no field before it adds nothing, so doubled marks make no empty row.
      if (!inAccount && any) records.push_back(current);
      current = QifRecord();
      any = false;
      if (inAccount) inAccount = false;
      continue;
    }
    if (inAccount) continue;
    if (!any) current.line = lineNumber;
    any = true;
    const std::string value(TrimBlanks(line.substr(1)));
    switch (line[0]) {
      case 'D': current.date = value; break;
      // T wins over U in either order: U fills the amount only while it is empty, T replaces
      // whatever stands there.
      case 'T': case 'U': if (current.amount.empty() || line[0] == 'T') current.amount = value; break;
      case 'P': current.payee = value; break;
      case 'M': current.memo = value; break;
      case 'N': current.check = value; break;
      default: break;  // L category, C cleared, A address, S E $ splits: the total is T
    }
  }
  // The last record counts even when the text ends without its "^".
  if (any) records.push_back(current);
  if (accounts > 1)
    throw CommandFailure(fileName + ": a QIF file of " + std::to_string(accounts) +
                         " accounts; export each account to a file of its own");

  std::vector<std::string> amounts, dates;
  for (QifRecord& r : records) {
    // "1/5'26" and "1/ 5/26": the apostrophe of the years after 1999.
    std::replace(r.date.begin(), r.date.end(), '\'', '/');
    // With the blanks gone too, "1/ 5'26" has become "1/5/26". The cleaned date goes back into the
    // record, as the second pass parses it from there.
    r.date.erase(std::remove(r.date.begin(), r.date.end(), ' '), r.date.end());
    amounts.push_back(r.amount);
    dates.push_back(r.date);
  }
  // A decimal mark given in the rules wins; the guess sees all amounts at once, since one amount
  // alone may not show which mark is meant.
  const char decimal = rules.decimal != 0 ? rules.decimal : GuessDecimal(amounts);
  const DateSettlement settled = SettleDateOrder(dates, {}, "", decimal == ',', rules, fileName);

  Statement statement;
  statement.where = "line";
  // A refusal does not stop the reading: the rows are still parsed with the order that was settled
  // on.
  if (!settled.refusal.empty()) statement.refusals.push_back(settled.refusal);
  statement.description.push_back("QIF in " + encoding + " (!Type:" + type + "), decimal " +
                                  (decimal == ',' ? "comma" : "point") + ", dates " + OrderText(settled.order));
  if (!settled.settledBy.empty()) statement.description.push_back("day and month: settled by " + settled.settledBy);
  for (const QifRecord& r : records) {
    // Throws, so the checks below need no return after it: the first bad record ends the import of
    // the whole file.
    const auto fail = [&](const std::string& what) {
      throw CommandFailure(fileName + ", line " + std::to_string(r.line) + ": " + what);
    };
    StatementRow row;
    row.line = r.line;
    if (r.date.empty()) fail("a transaction without a date (D)");
    if (!ParseDateCell(r.date, settled.order, row.date)) fail("'" + r.date + "' is no date");
    if (r.amount.empty()) fail("a transaction without an amount (T)");
    if (!ParseAmountCell(r.amount, decimal, row.cents)) fail("'" + r.amount + "' is no amount to the cent");
    // Without a P line the memo serves as the payee, and the row's memo is then left empty so that
    // the text does not stand twice.
    row.payee = r.payee.empty() ? r.memo : r.payee;
    row.memo = r.payee.empty() ? "" : r.memo;
    // N holds a check's number, or a word ("ATM", "DEP", "EFT").
    if (!r.check.empty() && AllAsciiDigits(r.check))
      row.check = r.check;
    statement.rows.push_back(std::move(row));
  }
  if (statement.rows.empty())
    statement.refusals.push_back("No transaction was found in the QIF file.");
  return statement;
}

}  // namespace tallimon
