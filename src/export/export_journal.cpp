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
#include <set>
#include <string>

#include "export/book_lines.h"
#include "command/command_text.h"
#include "export/export_commands.h"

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
std::string SafePayee(const std::string& payee, bool hasCode) {
  std::string out;
  for (char c : payee) {
    if (c == '|') {
      out += "\u00a6";  // the broken bar, which hledger does not split at
      continue;
    }
    if (c == ';') c = ',';
    if (static_cast<unsigned char>(c) < 32) c = ' ';
    out += c;
  }
  if (!hasCode && !out.empty() && (out[0] == '(' || out[0] == '*' || out[0] == '!')) out[0] = '-';
  return out;
}

std::string SafeCode(const std::string& check) {
  std::string out;
  for (char c : check) out += (c == '(' || c == ')') ? '-' : c;
  return out;
}

std::string SafeNote(const std::string& note) {
  std::string out;
  for (char c : note) {
    if (c == '[') c = '(';
    if (c == ']') c = ')';
    if (static_cast<unsigned char>(c) < 32) c = ' ';
    out += c;
  }
  return out;
}

// A check field of "CASH" (in any case) or blanks means cash.
bool PaidInCash(const std::string& check) {
  std::string upper = check;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.empty() || upper == "CASH";
}

void Posting(std::string& out, const std::string& account, long long cents) {
  const std::string amount = "$" + CentsText(cents);
  out += "    ";
  out += account;
  // At least two blanks end the account name; amounts line up at column 60.
  const std::size_t used = 4 + account.size() + amount.size();
  out.append(used < 58 ? 60 - used : 2, ' ');
  out += amount;
  out += '\n';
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

void ExportJournal(const CommandBooks& books, std::ostream& out) {
  const LedgerState& state = books.State();
  const JournalAccounts accounts = JournalAccountNames(state);
  std::string text;
  text += "; The books of " + Utf8FromCp437(TrimBlanks(state.CompanyName)) + ", fiscal year from " +
          state.MonthNames(1) + " " + std::string(TrimBlanks(state.CurrentYear)) + ", exported by Tallimon.\n";
  text += "; Expenses are debited and income credited against " + std::string(kCash) + ", or " + kBank +
          " for an entry paid by check (the check number is the code).\n";
  text += "; P/E accounts 49-60 are left out of the profit and loss: they are equity, liabilities or assets.\n\n";
  text += "commodity $\n    format $1000.00\n";
  // The type on a comment line of its own: ledger would take a comment
  // after the name for part of the name.
  auto declare = [&](const std::string& name, const char* type) {
    text += "account " + name + "\n    ; type: " + type + "\n";
  };
  for (int a = 1; a <= kPEAccounts; ++a) {
    text += "; P/E account " + std::to_string(a) + "\n";
    declare(accounts.pe[static_cast<std::size_t>(a)], PERoot(a).type);
  }
  for (int a = 1; a <= kSIAccounts; ++a) {
    text += "; S/I account " + std::to_string(a) + "\n";
    declare(accounts.si[static_cast<std::size_t>(a)], kIncome.type);
  }
  declare(kCash, "C");
  declare(kBank, "C");

  ForEachBookLine(books, [&](const BookLine& line) {
    const long long cents = Cents(line.amount);
    text += '\n';
    text += IsoDate(line);
    const bool cash = line.kind == BookLineKind::QuickSI || PaidInCash(line.check);
    // A check number is the code; "CASH" is no number.
    if (!cash) text += " (" + SafeCode(line.check) + ")";
    const std::string payee = line.kind == BookLineKind::QuickSI ? "Quick S/I" : SafePayee(line.payee, !cash);
    if (!payee.empty()) text += " " + payee;
    text += '\n';
    if (!line.comment.empty()) text += "    ; " + SafeNote(line.comment) + "\n";
    const std::string typed = TypedDayNote(state, line);
    if (!typed.empty()) text += "    ; " + typed + "\n";
    const std::string other = cash ? kCash : kBank;
    if (line.kind == BookLineKind::PE) {
      Posting(text, accounts.pe[static_cast<std::size_t>(line.account)], cents);
      Posting(text, other, -cents);
    } else {
      Posting(text, other, cents);
      Posting(text, accounts.si[static_cast<std::size_t>(line.account)], -cents);
    }
  });
  WriteOutput(out, text);
}

}  // namespace tallimon
