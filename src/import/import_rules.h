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
//                           check or memo; NAME a header's text or the
//                           column's number (1 is the first)
//   payee WORDS => P/E N    a payee holding these words goes to account N
//   payee WORDS => S/I N    (money out to P/E, money in to S/I)
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "import/import_text.h"
#include "shell/ledger_state.h"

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
};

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
};

// The fields a column can be named for, in the order the preview shows them.
inline constexpr const char* kStatementFields[] = {"date", "payee", "amount", "debit", "credit", "check", "memo"};

// Reads a rules file. Throws CommandFailure "FILE, line N: ..." for a
// wrong rule, and naming the file when it cannot be read.
ImportRules ReadImportRules(const std::filesystem::path& file);

// The first rule (in the file's order) whose words stand in the payee's
// key, for the kind of entry; nullptr when none.
const PayeeRule* RuleForPayee(const ImportRules& rules, const std::string& payeeKey, EntryKind kind);

}  // namespace tallimon
