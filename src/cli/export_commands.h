// tallimon export journal and tallimon export csv: the whole year on
// standard output for the plain-text accounting tools and for spreadsheets.
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "cli/books_access.h"

namespace tallimon {

// The journal's account names of the books' titles: "Expenses:" or
// "Income:" and the title made safe for ledger and hledger, or the
// account's number when the title is blank; no two alike. Index 1..60
// (P/E) and 1..15 (S/I).
struct JournalAccounts {
  std::array<std::string, kPEAccounts + 1> pe;
  std::array<std::string, kSIAccounts + 1> si;
};
JournalAccounts JournalAccountNames(const LedgerState& state);

// A journal that ledger and hledger both read as it is: the accounts
// declared, then one transaction per P/E entry, detailed S/I entry and
// non-zero quick day amount, amounts to the cent. Expenses are debited and
// income credited; the other side is Assets:Cash, or Assets:Bank for an
// entry whose check field holds a check number (kept as the code).
void ExportJournal(const CommandBooks& books, std::ostream& out);

// RFC 4180 CSV with a header row: month, date, kind, payee, comment,
// check, account number, account title, amount. A text cell that begins
// with "=", "+", "-", "@", a tab or CR gets a leading "'".
void ExportCsv(const CommandBooks& books, std::ostream& out);

}  // namespace tallimon
