// The import's rules file: how to read a CSV statement when the guess is
// not enough, and which account a payee goes to.
//
// One setting per line; a line starting with "#" is a comment, blank lines
// are ignored:
//   skip N                  lines before the header (or before the rows)
//   header no               the statement has no header row
//   separator ;             "," ";" or "tab"
//   decimal ,               the decimal mark, "." or ","
//   dates DMY               YMD, DMY or MDY
//   encoding latin-1        utf-8 or latin-1
//   column FIELD NAME       FIELD is date, payee, amount, debit, credit,
//                           check, memo, direction, status, fee, net or
//                           currency;
//                           NAME a header's text or the column's number
//                           (1 is the first)
//   amounts negate          the statement writes money out as positive
//   amounts as written      it does not (either settles a sign warning)
//   direction out WORDS     the direction column's words for money out
//   direction in WORDS      and for money in (blanks or commas between)
//   skip rows matching TEXT rows with TEXT in a cell are left out
//   skip rows from TEXT     the first row with TEXT and all after it
//   status WORDS            only rows whose status is one of these
//   currency CODE           only rows of this currency (a currency column)
//   amount gross            a processor's gross amount, its fee entered
//   amount net              on its own; or the net amount alone
//   fee => P/E N            the account of those fees
//   payee WORDS => P/E N    a payee holding these words goes to account N
//   payee WORDS => S/I N    (money out to P/E, money in to S/I)
//   payee WORDS => skip     rows of such a payee are left out
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "import/import_text.h"
#include "books/ledger_state.h"

namespace tallimon {

enum class DateOrder { Guess, YMD, DMY, MDY };

// A column as the rules name it: by its header or by its number.
struct ColumnName {
  std::string header;  // compared case-blind, blanks at the ends ignored
  int number = 0;      // 1-based; 0 when named by header
};

struct PayeeRule {
  std::string key;  // PayeeKey of the words
  EntryKind kind = EntryKind::PE;
  int account = 0;
  int line = 0;
  bool skip = false;  // "=> skip": the rows are left out, of either kind
};

// A rule with its line, for the preview to name.
struct TextRule {
  std::string text;  // as FoldedText makes it: nearest ASCII, lower case
  int line = 0;
};

enum class ProcessorAmount { Unset, Gross, Net };

struct ImportRules {
  std::string fileName;  // as the messages name it; empty without a file
  std::optional<int> skip;
  bool header = true;
  char separator = 0;  // 0: guessed
  char decimal = 0;    // 0: guessed
  DateOrder dates = DateOrder::Guess;
  StatementEncoding encoding = StatementEncoding::Guess;
  std::map<std::string, ColumnName> columns;  // field -> column
  std::vector<PayeeRule> payees;
  std::optional<bool> negate;  // amounts negate (true) or as written (false)
  std::vector<std::string> outWords, inWords;  // direction words, as HeaderWords gives them
  std::vector<TextRule> skipMatching;
  std::vector<TextRule> skipFrom;
  std::vector<std::string> statusTaken;  // lower case; empty: no status rule
  std::string currency;                  // lower case; empty: no currency rule
  ProcessorAmount processor = ProcessorAmount::Unset;
  int feeAccount = 0;  // P/E; 0 without a fee rule
  // The payee rules by the first word of their key, each list in the
  // file's order (see IndexPayeeRules).
  std::map<std::string, std::vector<std::size_t>, std::less<>> payeeIndex;
};

// The fields a column can be named for, in the order the preview shows them.
inline constexpr const char* kStatementFields[] = {"date",   "payee",     "amount", "debit", "credit", "check",
                                                   "memo",   "direction", "status", "fee",   "net",
                                                   "currency"};

// Reads a rules file. Throws CommandFailure "FILE, line N: ..." for a
// wrong rule, and naming the file when it cannot be read.
ImportRules ReadImportRules(const std::filesystem::path& file);

// Builds payeeIndex from payees (ReadImportRules does it).
void IndexPayeeRules(ImportRules& rules);

// The first rule (in the file's order) whose words stand in the payee's
// key, for the kind of entry or a skip rule; nullptr when none. The rules
// are found through their first word, so each payee costs its words, not
// the number of rules.
const PayeeRule* RuleForPayee(const ImportRules& rules, const std::string& payeeKey, EntryKind kind);

}  // namespace tallimon
