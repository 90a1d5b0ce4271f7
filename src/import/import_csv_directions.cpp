// What a CSV statement's direction or "Type" column says of its rows'
// signs: the words the lists do not know, told by a balance or by signed
// amounts, whether the column is in use, and a "Type" that goes against
// the signs.
#include "import/import_csv_rows.h"

#include <algorithm>
#include <map>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_plain.h"

namespace tallimon {

std::vector<std::string> DirectionWordsByBalance(const CsvRows& rows, const Layout& layout,
                                                 char decimal, ImportRules& rules) {
  if (!layout.columns.count("direction") || !layout.columns.count("balance") || !layout.columns.count("amount") ||
      rows.size() < 3)
    return {};
  std::vector<long long> amounts, balances;
  for (const CsvRecord record : rows) {
    long long a = 0, b = 0;
    const std::string amount = Cell(record, layout, "amount");
    if (!UnsignedAmount(amount) || !ParseAmountCell(amount, decimal, a) ||
        !ParseAmountCell(Cell(record, layout, "balance"), decimal, b))
      return {};
    amounts.push_back(a), balances.push_back(b);
  }
  // Each row's change of the balance, in the order that makes every
  // change the row's amount (up to its sign): oldest first, or newest.
  const std::size_t n = rows.size();
  std::vector<int> way(n, 0);
  for (const bool newest : {false, true}) {
    bool holds = true;
    for (std::size_t i = 0; i < n && holds; ++i) {
      if (newest ? i + 1 >= n : i == 0) continue;
      const long long change = newest ? balances[i] - balances[i + 1] : balances[i] - balances[i - 1];
      holds = change == amounts[i] || change == -amounts[i];
      way[i] = change > 0 ? 1 : change < 0 ? -1 : 0;
    }
    if (holds) break;
    if (newest) return {};
    way.assign(n, 0);
  }
  // A card's balance is what is owed: it rises with money out.
  if (layout.cardWords)
    for (int& w : way) w = -w;
  // A word the lists do not know, whose every row the balance moves the
  // same way, is that way.
  std::map<std::string, int> words;  // word -> its way, 2 where its rows disagree
  std::map<std::string, std::string> written;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string cell = Cell(rows[i], layout, "direction");
    const std::string w = HeaderWords(cell);
    if (w.empty() || DirectionOfWord(w, rules) != 0 || way[i] == 0) continue;
    written[w] = cell;
    auto [at, fresh] = words.emplace(w, way[i]);
    if (!fresh && at->second != way[i]) at->second = 2;
  }
  std::vector<std::string> told;
  for (const auto& [w, direction] : words) {
    if (direction == 2) continue;
    (direction < 0 ? rules.outWords : rules.inWords).push_back(w);
    told.push_back("direction: '" + written[w] + "' is money " + (direction < 0 ? "out" : "in") +
                   ", as the balance " + (direction < 0 ? "falls" : "rises") + " with each such row");
  }
  return told;
}

std::vector<std::string> DirectionWordsBySigns(const CsvRows& rows, const Layout& layout,
                                               char decimal, ImportRules& rules, std::vector<std::string>& told) {
  if (!layout.columns.count("direction") || !layout.columns.count("amount")) return {};
  // A column of direction words: some of its words are known ones.
  bool known = false, allUnsigned = true;
  std::map<std::string, int> ways;  // an unknown word -> the sign of its rows, 2 where they differ, 0 unsigned
  std::map<std::string, std::string> written;
  for (const CsvRecord record : rows) {
    const std::string cell = Cell(record, layout, "direction");
    const std::string word = HeaderWords(cell);
    if (word.empty()) continue;
    if (DirectionOfWord(word, rules) != 0) {
      known = true;
      continue;
    }
    const std::string amount = Cell(record, layout, "amount");
    long long cents = 0;
    int way = 0;
    if (!UnsignedAmount(amount)) {
      allUnsigned = false;
      way = -1;
    } else if (ParseAmountCell(amount, decimal, cents) && cents != 0) {
      way = 1;  // positive, which says something only beside signed rows
    }
    written.emplace(word, cell);
    auto [at, fresh] = ways.emplace(word, way);
    if (!fresh && at->second != way) at->second = 2;
  }
  if (!known || ways.empty()) return {};
  for (const CsvRecord record : rows)
    if (!UnsignedAmount(Cell(record, layout, "amount"))) allUnsigned = false;
  std::vector<std::string> open;
  for (const auto& [word, way] : ways) {
    if (!allUnsigned && (way == 1 || way == -1)) {
      (way < 0 ? rules.outWords : rules.inWords).push_back(word);
      told.push_back("direction: '" + written[word] + "' is money " + (way < 0 ? "out" : "in") +
                     ", as the amounts of its rows are " + (way < 0 ? "negative" : "positive"));
    } else if (allUnsigned) {
      rules.outWords.push_back(word);
      open.push_back(written[word]);
    }
  }
  return open;
}

bool DirectionInUse(const CsvRows& rows, const Layout& layout, const ImportRules& rules) {
  // A direction column: named by the rules or by a header that means one,
  // or a "Type" column whose every word is a direction, over amounts that
  // are all unsigned.
  bool direction = layout.columns.count("direction") > 0;
  if (direction && !rules.columns.count("direction")) {
    const auto at = layout.headers.find("direction");
    const std::string header = at == layout.headers.end() ? std::string() : HeaderWords(at->second);
    if (header == "type" || header == "transaction type") {
      for (const CsvRecord record : rows) {
        const std::string amount = Cell(record, layout, "amount");
        if (DirectionOfWord(HeaderWords(Cell(record, layout, "direction")), rules) == 0 || !UnsignedAmount(amount))
          direction = false;
      }
    }
  }
  return direction;
}

std::string TypeSaysSignsInverted(const CsvRows& rows, const CsvReading& reading, int& told) {
  told = 0;
  const Layout& layout = reading.layout;
  if (reading.direction || !layout.columns.count("direction")) return {};
  // A "Type" column beside signed amounts is no direction column, but its
  // words still tell which way the money went: a card issuer's "Sale" on a
  // positive amount and "Return" on a negative one mean that the
  // statement writes charges as positive.
  int agree = 0, disagree = 0;
  std::string example, unknownWord;
  int unknownLine = 0;
  bool allUnsigned = true, outWord = false;
  for (const CsvRecord record : rows) {
    const std::string word = HeaderWords(Cell(record, layout, "direction"));
    int way = DirectionOfWord(word, reading.rules);
    if (!UnsignedAmount(Cell(record, layout, "amount"))) allUnsigned = false;
    if (way < 0) outWord = true;
    if (way == 0 && unknownWord.empty()) unknownWord = Cell(record, layout, "direction"), unknownLine = record.line;
    if (word == "sale" || word == "purchase") way = -1;
    if (word == "return" || word == "refund") way = 1;
    long long cents = 0;
    if (way == 0 || !ParseAmountCell(Cell(record, layout, "amount"), reading.decimal, cents) || cents == 0) continue;
    if ((cents < 0) == (way < 0)) {
      ++agree;
    } else {
      ++disagree;
      if (example.empty()) example = "'" + Cell(record, layout, "direction") + "' on line " + std::to_string(record.line);
    }
  }
  // Unsigned amounts under a column that says money out on some rows: it
  // gives the signs, and a word it holds that is neither way is for a rule.
  if (allUnsigned && outWord && !unknownWord.empty())
    return "'" + unknownWord + "' on line " + std::to_string(unknownLine) + " in " + ColumnText(layout, "direction") +
           " is neither money out nor in, and the amounts have no signs: say which with 'direction out " +
           unknownWord + "' or 'direction in " + unknownWord + "' in the rules.";
  if (reading.rules.negate.has_value()) return {};
  // Every word that tells says the same of the signs: the column is the
  // statement's own word on them.
  if (agree >= 2 && disagree == 0) told = 1;
  if (disagree >= 2 && agree == 0) {
    told = -1;
    return {};
  }
  if (disagree == 0 || disagree <= agree) return {};
  return "The signs look inverted: " + ColumnText(layout, "direction") + " goes the other way than the amount on " +
         std::to_string(disagree) + " rows (" + std::to_string(agree) + " agree; " + example +
         "): say which way the amounts go with 'amounts negate' or 'amounts as written' in the rules.";
}

}  // namespace tallimon
