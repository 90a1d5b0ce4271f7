// tallimon export journal and tallimon export csv: the whole year on
// standard output for the plain-text accounting tools and for spreadsheets.
// The year is read whole first (ReadBookYear), so that what is written is
// one committed set, and then written as it is made, a buffer at a time.
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "command/books_access.h"
#include "export/book_lines.h"

namespace tallimon {

// The journal's account names of the books' titles: "Expenses:" (P/E
// 1-48), "Equity:", "Liabilities:" or "Assets:" (P/E 49-60, which the
// profit and loss leaves out) or "Income:", and the title made safe for
// ledger and hledger, or the account's number when the title is blank; no
// two alike, and neither Assets:Cash nor Assets:Bank. Index 1..60 (P/E)
// and 1..15 (S/I).
struct JournalAccounts {
  std::array<std::string, kPEAccounts + 1> pe;
  std::array<std::string, kSIAccounts + 1> si;
};
JournalAccounts JournalAccountNames(const LedgerState& state);

// A journal that ledger and hledger both read as it is: the commodity "$"
// and the accounts declared, each with its type, then one transaction per
// P/E entry, detailed S/I entry and non-zero quick day amount, amounts to
// the cent. P/E accounts are debited and income credited; the other side
// is Assets:Cash, or Assets:Bank for an entry whose check field holds a
// check number (kept as the code). Both tools' income statements are then
// the program's profit and loss.
void ExportJournal(const BookYear& year, std::ostream& out);

// RFC 4180 CSV with a header row: month, date, kind, payee, comment,
// check, account number, account title, amount. A text cell that begins
// with "=", "+", "-", "@", a tab or CR gets a leading "'".
void ExportCsv(const BookYear& year, std::ostream& out);

}  // namespace tallimon
