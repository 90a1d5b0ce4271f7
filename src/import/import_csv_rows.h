// A CSV statement's records made rows, once the layout, the decimal mark
// and the order of day and month are known.
#pragma once

#include <string>
#include <vector>

#include "command/books_access.h"
#include "import/import_csv.h"
#include "import/import_layout.h"
#include "import/import_rules.h"
#include "import/import_statement.h"

namespace tallimon {

// A failure whose message suggests a rule: the reader tries the rule on
// the statement before the message is given (see ReadCsvStatement), and
// gives plain (the message without the rule) when the rule would not read.
class AdviceFailure : public CommandFailure {
 public:
  AdviceFailure(const std::string& message, std::string plainMessage, std::string ruleLine)
      : CommandFailure(message), plain(std::move(plainMessage)), rule(std::move(ruleLine)) {}
  std::string plain;
  std::string rule;
};

// True for a status or a section heading of rows that are not (or not
// yet) booked: pending, reserved, authorised only, declined, reverted.
bool NotBookedWords(std::string_view text);

// The record's cells of amount, debit, credit and net that hold anything.
std::vector<std::string> AmountCells(const CsvRecord& record, const Layout& layout);

// An amount cell written without a sign: no minus (nor the Unicode minus
// sign) and no parentheses.
bool UnsignedAmount(const std::string& cell);

// The column as the messages name it: "Status" by its header, or column 5.
std::string ColumnText(const Layout& layout, const std::string& field);

struct CsvReading {
  const Layout& layout;
  const ImportRules& rules;
  char decimal;
  DateOrder order;
  bool direction;  // the direction column gives the signs
};

// The words of a direction column that the lists do not know ("CHECK"),
// told by a balance column: each row's change of the balance gives its
// way. Adds each word told to rules' direction words and returns a line
// for the preview for each.
std::vector<std::string> DirectionWordsByBalance(const CsvRows& rows, const Layout& layout,
                                                 char decimal, ImportRules& rules);

// The words of a direction column that the rules and lists do not know,
// told where the amounts are signed: a word whose rows' amounts all have
// one sign is that way (added to rules' words, with a line in told). The
// words left (as written, each once) are returned; where the amounts have
// no signs, they are added to rules' money-out words for a first reading
// and left for the books or the user to tell.
std::vector<std::string> DirectionWordsBySigns(const CsvRows& rows, const Layout& layout,
                                               char decimal, ImportRules& rules, std::vector<std::string>& told);

// A direction column is in use when the rules or a header name one, or
// when a "Type" column holds only direction words over unsigned amounts.
bool DirectionInUse(const CsvRows& rows, const Layout& layout, const ImportRules& rules);

// A refusal when a "Type" column beside signed amounts says the other way
// than most signs (a card issuer's "Sale" on positive amounts) and no rule
// says which way the amounts go; empty otherwise.
// told is +1 where the column's words agree with the signs on two rows or
// more and go against them on none, -1 where they go against them so (the
// amounts are to be turned, and no refusal is returned), 0 otherwise.
std::string TypeSaysSignsInverted(const CsvRows& rows, const CsvReading& reading, int& told);

// Throws CommandFailure naming the rule when the rows hold more than one
// status and no status rule says which to take, or carry fees and no rule
// says which amount is meant.
void CheckStatusAndFees(const CsvRows& rows, const Layout& layout, const ImportRules& rules,
                        char decimal, const std::string& fileName);

// Each record as a brief row of the statement (a fee after its row), made
// a StatementRow by UnfoldRows; a record
// whose status the rules do not take is left out with a line in the
// description. A cell that cannot be read is a CommandFailure naming the
// line.
void AppendRows(const CsvRows& rows, const CsvReading& reading, const std::string& fileName,
                Statement& statement);

}  // namespace tallimon
