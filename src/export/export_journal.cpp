// The year as a plain-text accounting journal. Both ledger and hledger read
// it unchanged. What either would read as syntax in a text is replaced:
// - an account name ends at two blanks or a tab and ":" divides it into
//   parts, so a title's runs of blanks become one, its ":" becomes "-"; a
//   ";" (a comment in some versions' account directives) becomes ",". The
//   name always starts with a root ("Expenses:", "Income:", "Assets:",
//   ...), so a title's leading brackets or marks ("(", "[", "*", "!") are
//   plain characters there;
// - a payee ends at ";" (hledger), hledger splits it at "|" into payee and
//   note, and, with no code before it, a leading "(" is read as a code and
//   "*" or "!" as a mark; a code ends at ")";
// - in a note, ledger reads "[2026-05-01]" as the date of the postings,
//   so a note's brackets become parentheses.
// Every amount is written in dollars ("$" is the program's own currency
// sign) with two decimals: ledger shows amounts without a commodity with
// no more decimals than they need ("650"), and hledger's strict check
// wants every commodity declared.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "export/book_lines.h"
#include "command/command_text.h"
#include "export/export_commands.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

constexpr const char* kCash = "Assets:Cash";
constexpr const char* kBank = "Assets:Bank";

// Where a P/E account goes. Accounts 1-48 are the expenses of the
// program's profit and loss; 49-60 are payments it leaves out of it, and
// go where the starter books' titles put them: the owner's draw, income tax
// and other non-operating payments are equity, the loan principal and sales
// tax paid lower what is owed, and the buys, loans to others, deposits and
// transfers out are still the business's assets.
struct Root {
  const char* name;
  const char* type;  // the account type tag hledger reads
};
constexpr Root kExpenses = {"Expenses:", "X"};
constexpr Root kIncome = {"Income:", "R"};
constexpr Root kEquity = {"Equity:", "E"};
constexpr Root kLiabilities = {"Liabilities:", "L"};
constexpr Root kAssets = {"Assets:", "A"};

Root PERoot(int account) {
  if (account <= kPLAccounts) return kExpenses;
  switch (account) {
    case 50:  // Loan Principal
    case 52:  // Sales Tax Paid
      return kLiabilities;
    case 49:  // Owner's Draw
    case 53:  // Income Tax
    case 60:  // Other Non-Op
      return kEquity;
    default:  // Equipment, Vehicle, Furniture Buy, Building Impr., Loan to
              // Others, Security Dep., Transfer Out
      return kAssets;
  }
}

std::string SafeAccountPart(std::string_view titleBytes) {
  std::string out;
  for (char c : Utf8FromCp437(TrimBlanks(titleBytes))) {
    if (c == ':') c = '-';
    if (c == ';') c = ',';
    if (static_cast<unsigned char>(c) < 32) c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A payee: one line, no comment sign, and, with no code before it,
// nothing at its start that reads as a code or a mark.
void SafePayee(ExportOutput& out, std::string_view payee, bool plain, bool hasCode) {
  // Most payees have nothing to replace: they go out as they are.
  if (plain && (hasCode || (payee[0] != '(' && payee[0] != '*' && payee[0] != '!'))) return out.Put(payee);
  bool first = true;
  for (char c : payee) {
    if (c == '|') {
      out.Put("\u00a6");  // the broken bar, which hledger does not split at
      first = false;
      continue;
    }
    if (c == ';') c = ',';
    if (static_cast<unsigned char>(c) < 32) c = ' ';
    if (first && !hasCode && (c == '(' || c == '*' || c == '!')) c = '-';
    first = false;
    out.Put(c);
  }
}

void SafeCode(ExportOutput& out, std::string_view check, bool plain) {
  if (plain) return out.Put(check);
  for (char c : check) out.Put((c == '(' || c == ')') ? '-' : c);
}

void SafeNote(ExportOutput& out, std::string_view note, bool plain) {
  if (plain) return out.Put(note);
  for (char c : note) {
    if (c == '[') c = '(';
    if (c == ']') c = ')';
    if (static_cast<unsigned char>(c) < 32) c = ' ';
    out.Put(c);
  }
}

// A check field of "CASH" (in any case) or blanks means cash.
bool PaidInCash(std::string_view check) {
  if (check.empty()) return true;
  return check.size() == 4 && UpperAscii(check) == "CASH";
}

// The amount's text as CentsText gives it, "$" first, in a buffer of its own.
std::string_view DollarText(char (&text)[32], long long cents) {
  char* end = text + sizeof text;
  char* at = end;
  unsigned long long magnitude = cents < 0 ? 0ull - static_cast<unsigned long long>(cents) : cents;
  *--at = static_cast<char>('0' + magnitude % 10);
  *--at = static_cast<char>('0' + magnitude % 100 / 10);
  *--at = '.';
  magnitude /= 100;
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (cents < 0) *--at = '-';
  *--at = '$';
  return std::string_view(at, static_cast<std::size_t>(end - at));
}

void Posting(ExportOutput& out, std::string_view account, long long cents) {
  char buffer[32];
  const std::string_view amount = DollarText(buffer, cents);
  // At least two blanks end the account name; amounts line up at column 60.
  const std::size_t used = 4 + account.size() + amount.size();
  const std::size_t blanks = used < 58 ? 60 - used : 2;
  const std::size_t size = used + blanks + 1;
  if (size > ExportOutput::kSize) {  // a name no title makes
    out.Put("    ");
    out.Put(account);
    out.Blanks(blanks);
    out.Put(amount);
    out.Put('\n');
    return;
  }
  char* at = out.Room(size);
  std::memset(at, ' ', 4);
  std::memcpy(at + 4, account.data(), account.size());
  at += 4 + account.size();
  std::memset(at, ' ', blanks);
  at += blanks;
  std::memcpy(at, amount.data(), amount.size());
  at += amount.size();
  *at++ = '\n';
  out.Wrote(at);
}

}  // namespace

JournalAccounts JournalAccountNames(const LedgerState& state) {
  JournalAccounts names;
  std::set<std::string> taken = {kCash, kBank};
  auto unique = [&](const std::string& root, std::string part, int number) {
    if (part.empty()) part = std::to_string(number);
    std::string name = root + part;
    while (taken.count(name) != 0) name += " (" + std::to_string(number) + ")";
    taken.insert(name);
    return name;
  };
  for (int a = 1; a <= kPEAccounts; ++a)
    names.pe[static_cast<std::size_t>(a)] = unique(PERoot(a).name, SafeAccountPart(state.PETitles(a)), a);
  for (int a = 1; a <= kSIAccounts; ++a)
    names.si[static_cast<std::size_t>(a)] = unique(kIncome.name, SafeAccountPart(state.SITitles(a)), a);
  return names;
}

void ExportJournal(const BookYear& year, std::ostream& stream) {
  const LedgerState& state = year.State();
  const JournalAccounts accounts = JournalAccountNames(state);
  ExportOutput out(stream);
  out.Put("; The books of " + Utf8FromCp437(TrimBlanks(state.CompanyName)) + ", fiscal year from " +
          state.MonthNames(1) + " " + std::string(TrimBlanks(state.CurrentYear)) + ", exported by Tallimon.\n");
  out.Put("; Expenses are debited and income credited against " + std::string(kCash) + ", or " + kBank +
          " for an entry paid by check (the check number is the code).\n");
  out.Put("; P/E accounts 49-60 are left out of the profit and loss: they are equity, liabilities or assets.\n\n");
  out.Put("commodity $\n    format $1000.00\n");
  // The type on a comment line of its own: ledger would take a comment
  // after the name for part of the name.
  auto declare = [&](const std::string& name, const char* type) {
    out.Put("account " + name + "\n    ; type: " + type + "\n");
  };
  for (int a = 1; a <= kPEAccounts; ++a) {
    out.Put("; P/E account " + std::to_string(a) + "\n");
    declare(accounts.pe[static_cast<std::size_t>(a)], PERoot(a).type);
  }
  for (int a = 1; a <= kSIAccounts; ++a) {
    out.Put("; S/I account " + std::to_string(a) + "\n");
    declare(accounts.si[static_cast<std::size_t>(a)], kIncome.type);
  }
  declare(kCash, "C");
  declare(kBank, "C");

  for (const BookLine& line : year.Ordered()) {
    const std::string_view check = year.Text(line.check);
    out.Put('\n');
    out.Date(year.Calendar(line.month), line.day);
    const bool cash = line.kind == BookLineKind::QuickSI || PaidInCash(check);
    // A check number is the code; "CASH" is no number.
    if (!cash) {
      out.Put(" (");
      SafeCode(out, check, line.check.plainJournal);
      out.Put(')');
    }
    if (line.kind == BookLineKind::QuickSI) {
      out.Put(" Quick S/I");
    } else if (line.payee.size != 0) {
      out.Put(' ');
      SafePayee(out, year.Text(line.payee), line.payee.plainJournal, !cash);
    }
    out.Put('\n');
    if (line.comment.size != 0) {
      out.Put("    ; ");
      SafeNote(out, year.Text(line.comment), line.comment.plainJournal);
      out.Put('\n');
    }
    if (line.day != line.typedDay) {
      out.Put("    ; ");
      out.TypedDayNote(year, line);
      out.Put('\n');
    }
    const std::string_view other = cash ? kCash : kBank;
    if (line.kind == BookLineKind::PE) {
      Posting(out, accounts.pe[static_cast<std::size_t>(line.account)], line.cents);
      Posting(out, other, -line.cents);
    } else {
      Posting(out, other, line.cents);
      Posting(out, accounts.si[static_cast<std::size_t>(line.account)], -line.cents);
    }
  }
  out.Finish();
}

}  // namespace tallimon
