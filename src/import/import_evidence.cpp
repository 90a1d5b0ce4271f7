// Columns told by their cells, and the running balance.
#include "import/import_evidence.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "command/command_text.h"
#include "import/import_plain.h"

namespace tallimon {

namespace {

bool AnyDate(const std::string& cell) {
  StatementDate d;
  return ParseDateCell(cell, DateOrder::DMY, d) || ParseDateCell(cell, DateOrder::MDY, d) ||
         ParseDateCell(cell, DateOrder::YMD, d);
}

// One column's cells over the rows, and what they are.
struct ColumnCells {
  std::vector<std::string> cells;  // one per record, trimmed, "" where empty
  int filled = 0, dates = 0, amounts = 0, marked = 0;
  std::set<std::string> distinct;
  std::size_t length = 0;
  bool Dates() const { return filled > 0 && dates * 10 >= filled * 9; }
  bool Amounts() const { return filled > 0 && amounts * 10 >= filled * 9 && marked > 0; }
};

std::string Name(const Layout& layout, const std::vector<CsvRecord>& records, std::size_t from, int column) {
  if (from > 0 && layout.headerLine != 0) {
    const CsvRecord& header = records[from - 1];
    if (static_cast<std::size_t>(column) < header.fields.size() && !TrimBlanks(header.fields[column]).empty())
      return "\"" + std::string(TrimBlanks(header.fields[column])) + "\" (" + std::to_string(column + 1) + ")";
  }
  return "column " + std::to_string(column + 1);
}

bool Used(const Layout& layout, int column) {
  for (const auto& [field, c] : layout.columns)
    if (c == column) return true;
  return false;
}

// Two columns of unsigned numbers of which each row fills one, and a
// third that runs as the balance of their difference: the one that lowers
// the balance is the debit (money out of an account; on a card's
// statement, whose balance is what is owed, the other way round).
template <typename FindBalance, typename Cents>
bool DebitAndCredit(const std::vector<ColumnCells>& columns, Layout& layout, const FindBalance& findBalance,
                    const Cents& cents) {
  const auto numeric = [&](std::size_t c) {
    return !Used(layout, static_cast<int>(c)) && columns[c].filled > 0 && columns[c].amounts == columns[c].filled &&
           !columns[c].Dates();
  };
  for (std::size_t x = 0; x < columns.size(); ++x)
    for (std::size_t y = x + 1; y < columns.size(); ++y) {
      if (!numeric(x) || !numeric(y)) continue;
      bool complementary = true;
      for (std::size_t r = 0; r < columns[x].cells.size() && complementary; ++r)
        complementary = columns[x].cells[r].empty() != columns[y].cells[r].empty();
      std::vector<long long> a, b;
      if (!complementary || !cents(static_cast<int>(x), a) || !cents(static_cast<int>(y), b)) continue;
      std::vector<long long> difference(a.size());
      for (std::size_t r = 0; r < a.size(); ++r) difference[r] = std::llabs(b[r]) - std::llabs(a[r]);
      if (findBalance(difference, -1) < 0) continue;
      if (layout.columns.at("balance") == static_cast<int>(x) || layout.columns.at("balance") == static_cast<int>(y))
        continue;
      // y raises the balance: money in, unless the balance is owed.
      const bool yIn = (layout.balanceRuns > 0) != layout.cardWords;
      layout.columns["debit"] = static_cast<int>(yIn ? x : y);
      layout.columns["credit"] = static_cast<int>(yIn ? y : x);
      layout.balanceRuns = 0;  // the signs are the columns'
      return true;
    }
  return false;
}

}  // namespace

std::vector<std::size_t> BalanceGaps(const std::vector<long long>& amounts, const std::vector<long long>& balances) {
  // The way of running that most pairs of rows keep, and the pairs that
  // do not keep it.
  std::vector<std::size_t> best;
  std::size_t bestHeld = 0;
  for (const bool newest : {false, true})
    for (const int sign : {1, -1}) {
      std::vector<std::size_t> gaps;
      for (std::size_t i = 1; i < amounts.size() && i < balances.size(); ++i) {
        const long long moved = newest ? balances[i - 1] - balances[i] : balances[i] - balances[i - 1];
        if (moved != sign * (newest ? amounts[i - 1] : amounts[i])) gaps.push_back(i);
      }
      const std::size_t held = amounts.size() - 1 - gaps.size();
      if (held > bestHeld) bestHeld = held, best = gaps;
    }
  return best;
}

int BalanceRuns(const std::vector<long long>& amounts, const std::vector<long long>& balances, bool& newestFirst) {
  if (amounts.size() < 3 || amounts.size() != balances.size()) return 0;
  for (const bool newest : {false, true})
    for (const int sign : {1, -1}) {
      bool holds = true;
      for (std::size_t i = 1; i < amounts.size() && holds; ++i) {
        const long long moved = newest ? balances[i - 1] - balances[i] : balances[i] - balances[i - 1];
        holds = moved == sign * (newest ? amounts[i - 1] : amounts[i]);
      }
      if (holds) {
        newestFirst = newest;
        return sign;
      }
    }
  return 0;
}

bool LayoutFromCells(const std::vector<CsvRecord>& records, std::size_t from, Layout& layout) {
  std::size_t width = 0;
  for (std::size_t r = from; r < records.size(); ++r) width = std::max(width, records[r].fields.size());
  std::vector<ColumnCells> columns(width);
  for (std::size_t c = 0; c < width; ++c) {
    ColumnCells& col = columns[c];
    for (std::size_t r = from; r < records.size(); ++r) {
      std::string cell = c < records[r].fields.size() ? std::string(TrimBlanks(records[r].fields[c])) : "";
      if (!cell.empty()) {
        ++col.filled;
        col.distinct.insert(cell);
        col.length += cell.size();
        if (AnyDate(cell)) ++col.dates;
        if (cell.find_first_of(".,-(+") != std::string::npos) ++col.marked;
      }
      col.cells.push_back(std::move(cell));
    }
    std::vector<std::string> filled;
    for (const std::string& cell : col.cells)
      if (!cell.empty()) filled.push_back(cell);
    const char decimal = GuessDecimal(filled);
    for (const std::string& cell : filled) {
      long long cents = 0;
      if (ParseAmountCell(cell, decimal, cents) && !AnyDate(cell)) ++col.amounts;
    }
  }
  const auto cents = [&](int c, std::vector<long long>& out) {
    std::vector<std::string> filled;
    for (const std::string& cell : columns[c].cells)
      if (!cell.empty()) filled.push_back(cell);
    const char decimal = GuessDecimal(filled);
    out.clear();
    for (const std::string& cell : columns[c].cells) {
      long long v = 0;
      if (!cell.empty() && !ParseAmountCell(cell, decimal, v)) return false;
      out.push_back(v);
    }
    return true;
  };
  // A header's word is a hint: a column so named whose cells are no dates
  // (a currency called "Valuta") or no amounts is not taken for them.
  for (const char* field : {"date", "amount", "debit", "credit", "balance"}) {
    const auto at = layout.columns.find(field);
    if (at == layout.columns.end() || static_cast<std::size_t>(at->second) >= width) continue;
    const ColumnCells& col = columns[static_cast<std::size_t>(at->second)];
    const bool date = std::string_view(field) == "date";
    const bool fits = date ? col.dates * 2 >= col.filled : col.amounts * 2 >= col.filled;
    // Only another column that can take the role unseats the header's:
    // else a wrong cell is named on its line.
    bool other = false;
    for (std::size_t c = 0; c < width; ++c)
      if (!Used(layout, static_cast<int>(c)) && (date ? columns[c].Dates() : columns[c].Amounts())) other = true;
    if (fits || !other) continue;
    layout.notes.push_back(std::string(field) + ": not " + Name(layout, records, from, at->second) +
                           ", whose cells are no " + (std::string_view(field) == "date" ? "dates" : "amounts"));
    layout.columns.erase(at);
    layout.headers.erase(field);
  }
  // The date: the first column of dates; a second (a value date) is named.
  if (!layout.columns.count("date")) {
    std::vector<int> dates;
    for (std::size_t c = 0; c < width; ++c)
      if (!Used(layout, static_cast<int>(c)) && columns[c].Dates()) dates.push_back(static_cast<int>(c));
    if (dates.empty()) {
      layout.missing = "date";
      return false;
    }
    layout.columns["date"] = dates[0];
    layout.notes.push_back("date: " + Name(layout, records, from, dates[0]) + ", its cells are dates" +
                           (dates.size() > 1 ? " (the first of " + std::to_string(dates.size()) +
                                                   " such columns; " + Name(layout, records, from, dates[1]) +
                                                   " not taken)"
                                             : ""));
  }
  std::vector<int> numbers;
  for (std::size_t c = 0; c < width; ++c)
    if (!Used(layout, static_cast<int>(c)) && columns[c].Amounts()) numbers.push_back(static_cast<int>(c));
  const bool haveAmount =
      layout.columns.count("amount") || layout.columns.count("debit") || layout.columns.count("credit");
  // A running balance proves itself against the amounts.
  const auto findBalance = [&](const std::vector<long long>& amounts, int skip) {
    // A balance may be written without a mark ("9955"): any column of
    // numbers may be it.
    for (std::size_t column = 0; column < width; ++column) {
      const int b = static_cast<int>(column);
      const ColumnCells& col = columns[column];
      if (b == skip || Used(layout, b) || col.filled == 0 || col.amounts * 10 < col.filled * 9) continue;
      std::vector<long long> balances;
      if (!cents(b, balances)) continue;
      if (const int runs = BalanceRuns(amounts, balances, layout.newestFirst); runs != 0) {
        layout.columns["balance"] = b;
        layout.balanceRuns = runs;
        layout.balancePositive = std::count_if(balances.begin(), balances.end(), [](long long v) { return v > 0; }) * 2 >
                                 static_cast<long>(balances.size());
        return b;
      }
    }
    return -1;
  };
  if (!haveAmount) {
    int amount = -1, balance = -1;
    for (int a : numbers) {
      // An amount stands on every row: a column with gaps is a debit or a
      // credit, whose gaps would read as rows of nothing.
      if (columns[static_cast<std::size_t>(a)].filled < static_cast<int>(columns[static_cast<std::size_t>(a)].cells.size()))
        continue;
      std::vector<long long> amounts;
      if (!cents(a, amounts)) continue;
      if ((balance = findBalance(amounts, a)) >= 0) {
        amount = a;
        break;
      }
    }
    if (amount >= 0) {
      layout.columns["amount"] = amount;
      layout.notes.push_back("amount: " + Name(layout, records, from, amount) + ", as " +
                             Name(layout, records, from, balance) + " runs as its balance");
    } else if (DebitAndCredit(columns, layout, findBalance, cents)) {
      layout.notes.push_back("debit: " + Name(layout, records, from, layout.columns.at("debit")) + ", credit: " +
                             Name(layout, records, from, layout.columns.at("credit")) + ", as " +
                             Name(layout, records, from, layout.columns.at("balance")) +
                             " runs as their balance, each row holding one of them");
    } else if (numbers.size() == 1) {
      layout.columns["amount"] = numbers[0];
      layout.notes.push_back("amount: " + Name(layout, records, from, numbers[0]) + ", the one column of amounts");
    } else {
      layout.missing = numbers.empty() ? "amount" : "amount (" + std::to_string(numbers.size()) +
                                                        " columns hold amounts, and none runs as the balance "
                                                        "of another)";
      return false;
    }
  } else if (!layout.columns.count("balance") && layout.columns.count("amount")) {
    std::vector<long long> amounts;
    if (cents(layout.columns["amount"], amounts)) findBalance(amounts, layout.columns["amount"]);
  }
  if (layout.columns.count("balance") && layout.balanceRuns == 0 && layout.columns.count("amount")) {
    // A balance named by its header: does it run?
    std::vector<long long> amounts, balances;
    if (cents(layout.columns["amount"], amounts) && cents(layout.columns["balance"], balances)) {
      layout.balanceRuns = BalanceRuns(amounts, balances, layout.newestFirst);
      // A balance that runs but for a step or two: a row may be missing
      // there (or the statement starts a new page's balance).
      const std::vector<std::size_t> gaps = BalanceGaps(amounts, balances);
      if (!gaps.empty() && gaps.size() <= 2 && amounts.size() >= gaps.size() + 4)
        for (const std::size_t gap : gaps)
          layout.notes.push_back("balance: from line " + std::to_string(records[from + gap - 1].line) + " to line " +
                                 std::to_string(records[from + gap].line) +
                                 " it does not move by a row's amount: is a row missing between them?");
      layout.balancePositive = std::count_if(balances.begin(), balances.end(), [](long long v) { return v > 0; }) * 2 >
                               static_cast<long>(balances.size());
    }
  }
  // The payee: the longest varied text of the columns left, the memo's
  // among them (a UK bank's "Memo" holds the payee).
  if (!layout.columns.count("payee")) {
    int best = -1;
    std::size_t longest = 0;
    const int memo = layout.columns.count("memo") ? layout.columns.at("memo") : -1;
    for (std::size_t c = 0; c < width; ++c) {
      const ColumnCells& col = columns[c];
      if ((Used(layout, static_cast<int>(c)) && static_cast<int>(c) != memo) || col.Dates() || col.Amounts() ||
          col.amounts == col.filled)
        continue;
      if (col.distinct.size() < 2 && col.filled > 1) continue;
      if (col.length > longest) longest = col.length, best = static_cast<int>(c);
    }
    if (best >= 0) {
      if (best == memo) layout.columns.erase("memo"), layout.headers.erase("memo");
      layout.columns["payee"] = best;
      layout.headers.erase("payee");
      layout.notes.push_back("payee: " + Name(layout, records, from, best) +
                             ", the longest varied text (no header names the payee; if the payees stand in "
                             "another column, name it with 'column payee NAME')");
    }
  }
  // A payee column of one text on every row while another column varies
  // (a UK bank's "Memo"): the payees are likely there, for a rule to say.
  if (const auto payee = layout.columns.find("payee");
      payee != layout.columns.end() && static_cast<std::size_t>(payee->second) < width) {
    const ColumnCells& taken = columns[static_cast<std::size_t>(payee->second)];
    if (taken.distinct.size() <= 1 && taken.cells.size() >= 3)
      for (std::size_t c = 0; c < width; ++c) {
        const ColumnCells& col = columns[c];
        if (static_cast<int>(c) == payee->second || col.Dates() || col.Amounts() || col.amounts == col.filled ||
            col.distinct.size() * 2 < col.cells.size())
          continue;
        std::string name = Name(layout, records, from, static_cast<int>(c));
        layout.payeeElsewhere = name.starts_with("\"") ? name.substr(1, name.find('"', 1) - 1)
                                                        : std::to_string(c + 1);
        break;
      }
  }
  for (const auto& [field, column] : layout.columns)
    if (!layout.headers.count(field) && from > 0 && layout.headerLine != 0 &&
        static_cast<std::size_t>(column) < records[from - 1].fields.size())
      layout.headers[field] = records[from - 1].fields[static_cast<std::size_t>(column)];
  return true;
}

std::string ColumnsToEdit(const std::vector<CsvRecord>& records, std::size_t from, const Layout& layout) {
  std::size_t width = 0;
  for (std::size_t r = from; r < records.size(); ++r) width = std::max(width, records[r].fields.size());
  std::string out = "The columns and their first cells:\n";
  for (std::size_t c = 0; c < width; ++c) {
    std::string first;
    for (std::size_t r = from; r < records.size() && first.empty(); ++r)
      if (c < records[r].fields.size()) first = std::string(TrimBlanks(records[r].fields[c]));
    if (first.size() > 30) first = first.substr(0, 30) + "...";
    out += "  " + Name(layout, records, from, static_cast<int>(c)) + ": \"" + first + "\"\n";
  }
  out += "A rules file to edit (import.rules in the books folder, or --rules FILE):\n";
  if (layout.headerLine == 0) out += "  header no\n";
  for (const char* field : {"date", "amount", "payee"}) {
    const auto at = layout.columns.find(field);
    out += std::string("  column ") + field + " " + (at == layout.columns.end() ? "?" : std::to_string(at->second + 1)) +
           "\n";
  }
  return out;
}

}  // namespace tallimon
