// The import's rules file: how to read a CSV statement when the guess is
// not enough, and which account a payee goes to.
//
// One setting per line; a line starting with "#" is a comment, blank lines
// are ignored. The rules are one table in import_rules.cpp (keyword,
// parser, line of help), which the manual's IMPORT RULES describes; a
// test keeps the two together.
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
  std::string encodingName;  // lower case, another encoding by name (iconv's); empty: none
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
                                                   "currency", "balance"};

// Reads a rules file. Throws CommandFailure "FILE, line N: ..." for a
// wrong rule, and naming the file when it cannot be read.
ImportRules ReadImportRules(const std::filesystem::path& file);

// One rule line applied to rules (ReadImportRules reads each line so);
// throws CommandFailure "FILE, line N: ..." for a wrong rule. The program
// tries the rules it would suggest with it before it suggests them.
void ApplyImportRule(ImportRules& rules, std::string_view line, int lineNumber);

// The checks of the rules as a whole, once every line is read, and the
// payees' index.
void FinishImportRules(ImportRules& rules);

// The rules' keywords with their lines of help, in the table's order.
struct ImportRuleHelp {
  std::string keyword;
  std::string help;
};
std::vector<ImportRuleHelp> ImportRuleKeywords();

// Builds payeeIndex from payees (ReadImportRules does it).
void IndexPayeeRules(ImportRules& rules);

// The first rule (in the file's order) whose words stand in the payee's
// key, for the kind of entry or a skip rule; nullptr when none. The rules
// are found through their first word, so each payee costs its words, not
// the number of rules.
const PayeeRule* RuleForPayee(const ImportRules& rules, const std::string& payeeKey, EntryKind kind);

}  // namespace tallimon
