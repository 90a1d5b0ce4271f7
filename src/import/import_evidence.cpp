// Columns told by their cells, and the running balance.
#include "import/import_evidence.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_set>

#include "command/command_text.h"
#include "import/import_plain.h"

namespace tallimon {

namespace {

// A date in some order (one with the year first reads in either).
bool AnyDate(std::string_view cell) {
  StatementDate d;
  return LooksLikeDate(cell) && (ParseDateCell(cell, DateOrder::DMY, d) || ParseDateCell(cell, DateOrder::MDY, d));
}

// One column's cells over the rows, and what they are.
struct ColumnCells {
  int filled = 0, dates = 0, amounts = 0, marked = 0;
  std::size_t distinct = 0;  // different texts among the cells
  std::size_t length = 0;
  char decimal = '.';
  std::vector<long long> cents;  // the cells in cents, once read
  int centsRead = 0;             // 0 not yet, 1 read, -1 a cell is no amount
  bool Dates() const { return filled > 0 && dates * 10 >= filled * 9; }
  bool Amounts() const { return filled > 0 && amounts * 10 >= filled * 9 && marked > 0; }
};

std::string Name(const Layout& layout, const CsvTable& records, std::size_t from, int column) {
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
  if (amounts.size() < 2 || amounts.size() != balances.size()) return 0;
  // Two rows make one step, which proves the balance only when no other
  // order or sign explains it as well.
  int found = 0, ways = 0;
  bool foundNewest = false;
  for (const bool newest : {false, true})
    for (const int sign : {1, -1}) {
      bool holds = true;
      for (std::size_t i = 1; i < amounts.size() && holds; ++i) {
        const long long moved = newest ? balances[i - 1] - balances[i] : balances[i] - balances[i - 1];
        holds = moved == sign * (newest ? amounts[i - 1] : amounts[i]);
      }
      if (holds && amounts.size() > 2) {
        newestFirst = newest;
        return sign;
      }
      if (holds && ways++ == 0) found = sign, foundNewest = newest;
    }
  if (ways != 1) return 0;
  newestFirst = foundNewest;
  return found;
}

namespace {

// No statement has this many columns; beyond it the balance is not
// looked for, as trying every pair of columns would cost the square of it.
constexpr std::size_t kBalanceWidth = 64;

// The cells of records[from..] column by column, and the layout they fill.
class CellsReading {
 public:
  CellsReading(const CsvTable& records, std::size_t from, Layout& layout)
      : records_(records), from_(from), layout_(layout) {
    for (std::size_t r = from; r < records.size(); ++r) width_ = std::max(width_, records[r].fields.size());
    columns_.resize(width_);
    for (std::size_t c = 0; c < width_; ++c) ReadColumn(c);
  }

  bool Fill() {
    UnseatHeaderGuesses();
    if (!TakeDate()) return false;
    const bool haveAmount =
        layout_.columns.count("amount") || layout_.columns.count("debit") || layout_.columns.count("credit");
    if (!haveAmount && !TakeAmount()) return false;
    if (haveAmount && !layout_.columns.count("balance") && layout_.columns.count("amount")) {
      std::vector<long long> amounts;
      if (Cents(layout_.columns["amount"], amounts)) FindBalance(amounts, layout_.columns["amount"]);
    }
    CheckNamedBalance();
    TakePayee();
    FindPayeeElsewhere();
    for (const auto& [field, column] : layout_.columns)
      if (!layout_.headers.count(field) && from_ > 0 && layout_.headerLine != 0 &&
          static_cast<std::size_t>(column) < records_[from_ - 1].fields.size())
        layout_.headers[field] = records_[from_ - 1].fields[static_cast<std::size_t>(column)];
    return true;
  }

 private:
  void ReadColumn(std::size_t c) {
    ColumnCells& col = columns_[c];
    std::vector<bool> date;
    date.reserve(Rows());
    DecimalGuess marks;
    // The texts told apart only as far as anything asks (one, two, or at
    // least half the rows), so that a column of amounts that all differ
    // does not hold a set of them all.
    std::unordered_set<std::string_view> texts;
    const std::size_t rows = Rows();
    for (std::size_t r = 0; r < rows; ++r) {
      const std::string_view cell = At(c, r);
      date.push_back(!cell.empty() && AnyDate(cell));
      if (!cell.empty()) {
        ++col.filled;
        if (texts.size() < 2 || texts.size() * 2 < rows) texts.insert(cell);
        marks.Add(cell);
        col.length += cell.size();
        col.dates += date.back();
        if (cell.find_first_of(".,-(+") != std::string_view::npos) ++col.marked;
      }
    }
    col.distinct = texts.size();
    col.decimal = marks.Mark();
    for (std::size_t r = 0; r < rows; ++r) {
      long long cents = 0;
      if (date[r]) continue;
      if (const std::string_view cell = At(c, r); !cell.empty() && ParseAmountCell(cell, col.decimal, cents))
        ++col.amounts;
    }
  }

  // The column's cells in cents (0 where empty); false when one is no
  // amount. Each column is read once: the balance is looked for against
  // every column of amounts.
  bool Cents(int c, std::vector<long long>& out) {
    // A column the header names and no row reaches (a header and no
    // rows) holds no amounts.
    if (c < 0 || static_cast<std::size_t>(c) >= width_) return false;
    ColumnCells& col = columns_[static_cast<std::size_t>(c)];
    if (col.centsRead == 0) {
      col.centsRead = 1;
      col.cents.reserve(Rows());
      for (std::size_t r = 0; r < Rows(); ++r) {
        const std::string_view cell = At(static_cast<std::size_t>(c), r);
        long long v = 0;
        if (!cell.empty() && !ParseAmountCell(cell, col.decimal, v)) {
          col.centsRead = -1;
          break;
        }
        col.cents.push_back(v);
      }
    }
    if (col.centsRead < 0) return false;
    out = col.cents;
    return true;
  }

  std::string Name(int c) const { return tallimon::Name(layout_, records_, from_, c); }
  // The rows below the header, and the cell of column c in row r of them
  // (trimmed; empty where the record is shorter): read from the records
  // as asked, never copied column by column.
  std::size_t Rows() const { return from_ < records_.size() ? records_.size() - from_ : 0; }
  std::string_view At(std::size_t c, std::size_t r) const {
    const CsvRecord record = records_[from_ + r];
    return c < record.fields.size() ? TrimBlanks(record.fields[c]) : std::string_view();
  }
  bool Free(std::size_t c) const { return !Used(layout_, static_cast<int>(c)); }
  bool Text(const ColumnCells& col) const { return !col.Dates() && !col.Amounts() && col.amounts != col.filled; }

  // A header's word is a hint: a column so named whose cells are no dates
  // (a currency called "Valuta") or no amounts is not taken for them, when
  // another column can take the role (else a wrong cell is named on its
  // line).
  void UnseatHeaderGuesses() {
    for (const char* field : {"date", "amount", "debit", "credit", "balance"}) {
      const auto at = layout_.columns.find(field);
      if (at == layout_.columns.end() || static_cast<std::size_t>(at->second) >= width_) continue;
      const ColumnCells& col = columns_[static_cast<std::size_t>(at->second)];
      const bool date = std::string_view(field) == "date";
      const bool fits = date ? col.dates * 2 >= col.filled : col.amounts * 2 >= col.filled;
      bool other = false;
      for (std::size_t c = 0; c < width_; ++c)
        if (Free(c) && (date ? columns_[c].Dates() : columns_[c].Amounts())) other = true;
      if (fits || !other) continue;
      layout_.notes.push_back(std::string(field) + ": not " + Name(at->second) + ", whose cells are no " +
                              (date ? "dates" : "amounts"));
      layout_.columns.erase(at);
      layout_.headers.erase(field);
    }
  }

  // The date: the first column of dates; a second (a value date) is named.
  bool TakeDate() {
    if (layout_.columns.count("date")) return true;
    std::vector<int> dates;
    for (std::size_t c = 0; c < width_; ++c)
      if (Free(c) && columns_[c].Dates()) dates.push_back(static_cast<int>(c));
    if (dates.empty()) {
      layout_.missing = "date";
      return false;
    }
    layout_.columns["date"] = dates[0];
    layout_.notes.push_back("date: " + Name(dates[0]) + ", its cells are dates" +
                            (dates.size() > 1 ? " (the first of " + std::to_string(dates.size()) +
                                                    " such columns; " + Name(dates[1]) + " not taken)"
                                              : ""));
    return true;
  }

  void NoteBalance(const std::vector<long long>& balances) {
    layout_.balancePositive = std::count_if(balances.begin(), balances.end(), [](long long v) { return v > 0; }) * 2 >
                              static_cast<long>(balances.size());
  }

  // A running balance proves itself against the amounts; a balance may be
  // written without a mark ("9955"), so any column of numbers may be it.
  int FindBalance(const std::vector<long long>& amounts, int skip) {
    if (width_ > kBalanceWidth) return -1;
    for (std::size_t column = 0; column < width_; ++column) {
      const int b = static_cast<int>(column);
      const ColumnCells& col = columns_[column];
      if (b == skip || !Free(column) || col.filled == 0 || col.amounts * 10 < col.filled * 9) continue;
      std::vector<long long> balances;
      if (!Cents(b, balances)) continue;
      if (const int runs = BalanceRuns(amounts, balances, layout_.newestFirst); runs != 0) {
        layout_.columns["balance"] = b;
        layout_.balanceRuns = runs;
        NoteBalance(balances);
        return b;
      }
    }
    return -1;
  }

  // The amount: the column of amounts that a balance runs with, else a
  // debit and a credit that one runs with, else the one column of amounts.
  bool TakeAmount() {
    std::vector<int> numbers;
    for (std::size_t c = 0; c < width_; ++c)
      if (Free(c) && columns_[c].Amounts()) numbers.push_back(static_cast<int>(c));
    for (int a : numbers) {
      // An amount stands on every row: a column with gaps is a debit or a
      // credit, whose gaps would read as rows of nothing.
      const ColumnCells& col = columns_[static_cast<std::size_t>(a)];
      std::vector<long long> amounts;
      if (col.filled < static_cast<int>(Rows()) || !Cents(a, amounts)) continue;
      if (const int balance = FindBalance(amounts, a); balance >= 0) {
        layout_.columns["amount"] = a;
        layout_.notes.push_back("amount: " + Name(a) + ", as " + Name(balance) + " runs as its balance");
        return true;
      }
    }
    if (DebitAndCredit()) {
      layout_.notes.push_back("debit: " + Name(layout_.columns.at("debit")) + ", credit: " +
                              Name(layout_.columns.at("credit")) + ", as " + Name(layout_.columns.at("balance")) +
                              " runs as their balance, each row holding one of them");
      return true;
    }
    if (numbers.size() == 1) {
      layout_.columns["amount"] = numbers[0];
      layout_.notes.push_back("amount: " + Name(numbers[0]) + ", the one column of amounts");
      return true;
    }
    layout_.missing = numbers.empty() ? "amount"
                                      : "amount (" + std::to_string(numbers.size()) +
                                            " columns hold amounts, and none runs as the balance of another)";
    return false;
  }

  // Two columns of unsigned numbers of which each row fills one, and a
  // third that runs as the balance of their difference: the one that
  // lowers the balance is the debit (money out of an account; on a card's
  // statement, whose balance is what is owed, the other way round).
  bool DebitAndCredit() {
    if (width_ > kBalanceWidth) return false;
    const auto numeric = [&](std::size_t c) {
      const ColumnCells& col = columns_[c];
      return Free(c) && col.filled > 0 && col.amounts == col.filled && !col.Dates();
    };
    for (std::size_t x = 0; x < width_; ++x)
      for (std::size_t y = x + 1; y < width_; ++y) {
        if (!numeric(x) || !numeric(y)) continue;
        bool complementary = true;
        for (std::size_t r = 0; r < Rows() && complementary; ++r)
          complementary = At(x, r).empty() != At(y, r).empty();
        std::vector<long long> a, b;
        if (!complementary || !Cents(static_cast<int>(x), a) || !Cents(static_cast<int>(y), b)) continue;
        std::vector<long long> difference(a.size());
        for (std::size_t r = 0; r < a.size(); ++r) difference[r] = std::llabs(b[r]) - std::llabs(a[r]);
        const int balance = FindBalance(difference, -1);
        if (balance < 0 || balance == static_cast<int>(x) || balance == static_cast<int>(y)) continue;
        const bool yIn = (layout_.balanceRuns > 0) != layout_.cardWords;  // y raises the balance
        layout_.columns["debit"] = static_cast<int>(yIn ? x : y);
        layout_.columns["credit"] = static_cast<int>(yIn ? y : x);
        layout_.balanceRuns = 0;  // the signs are the columns'
        return true;
      }
    return false;
  }

  // A balance named by its header: whether it runs, and where a row may be
  // missing (it runs but for a step or two).
  void CheckNamedBalance() {
    if (!layout_.columns.count("balance") || layout_.balanceRuns != 0 || !layout_.columns.count("amount")) return;
    std::vector<long long> amounts, balances;
    if (!Cents(layout_.columns["amount"], amounts) || !Cents(layout_.columns["balance"], balances)) return;
    layout_.balanceRuns = BalanceRuns(amounts, balances, layout_.newestFirst);
    const std::vector<std::size_t> gaps = BalanceGaps(amounts, balances);
    if (!gaps.empty() && gaps.size() <= 2 && amounts.size() >= gaps.size() + 4)
      for (const std::size_t gap : gaps)
        layout_.notes.push_back("balance: from line " + std::to_string(records_[from_ + gap - 1].line) +
                                " to line " + std::to_string(records_[from_ + gap].line) +
                                " it does not move by a row's amount: is a row missing between them?");
    NoteBalance(balances);
  }

  // The payee: the longest varied text of the columns left, the memo's
  // among them (a UK bank's "Memo" holds the payee).
  void TakePayee() {
    if (layout_.columns.count("payee")) return;
    int best = -1;
    std::size_t longest = 0;
    const int memo = layout_.columns.count("memo") ? layout_.columns.at("memo") : -1;
    for (std::size_t c = 0; c < width_; ++c) {
      const ColumnCells& col = columns_[c];
      if ((!Free(c) && static_cast<int>(c) != memo) || !Text(col) || (col.distinct < 2 && col.filled > 1))
        continue;
      if (col.length > longest) longest = col.length, best = static_cast<int>(c);
    }
    if (best < 0) return;
    if (best == memo) layout_.columns.erase("memo"), layout_.headers.erase("memo");
    layout_.columns["payee"] = best;
    layout_.headers.erase("payee");
    layout_.notes.push_back("payee: " + Name(best) +
                            ", the longest varied text (no header names the payee; if the payees stand in "
                            "another column, name it with 'column payee NAME')");
  }

  // A payee column of one text on every row while another column varies:
  // the payees are likely there, for a rule to say.
  void FindPayeeElsewhere() {
    const auto payee = layout_.columns.find("payee");
    if (payee == layout_.columns.end() || static_cast<std::size_t>(payee->second) >= width_) return;
    const ColumnCells& taken = columns_[static_cast<std::size_t>(payee->second)];
    if (taken.distinct > 1 || Rows() < 3) return;
    for (std::size_t c = 0; c < width_; ++c) {
      const ColumnCells& col = columns_[c];
      if (static_cast<int>(c) == payee->second || !Text(col) || col.distinct * 2 < Rows()) continue;
      const std::string name = Name(static_cast<int>(c));
      layout_.payeeElsewhere = name.starts_with("\"") ? name.substr(1, name.find('"', 1) - 1) : std::to_string(c + 1);
      return;
    }
  }

  const CsvTable& records_;
  std::size_t from_;
  Layout& layout_;
  std::size_t width_ = 0;
  std::vector<ColumnCells> columns_;
};

}  // namespace

bool LayoutFromCells(const CsvTable& records, std::size_t from, Layout& layout) {
  return CellsReading(records, from, layout).Fill();
}

std::string ColumnsToEdit(const CsvTable& records, std::size_t from, const Layout& layout) {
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
