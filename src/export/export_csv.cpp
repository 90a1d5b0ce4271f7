// The year as CSV (RFC 4180): a header row, then one row per entry and per
// non-zero quick day amount, lines ended by CR LF, a field quoted when it
// holds a comma, a double quote or a line end (its quotes doubled).
// Texts are UTF-8, kept from being read as formulas; amounts plain
// decimals with a point and two places.
#include <array>
#include <iterator>
#include <string>
#include <string_view>

#include "export/book_lines.h"
#include "command/command_text.h"
#include "export/export_commands.h"

namespace tallimon {

namespace {

// Whether the text holds a comma, a double quote or a line end.
bool NeedsQuotes(std::string_view text) {
  bool quoted = false;
  for (char c : text) quoted |= c == ',' || c == '"' || c == '\r' || c == '\n';
  return quoted;
}

// Whether a spreadsheet would take a cell that begins with c for a formula.
bool StartsFormula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

// Field and TextField write to the exports' buffer or, for the cells that
// repeat on every row (months, kinds, account titles), once to a string.
struct CellText {
  std::string text;
  void Put(char c) { text += c; }
  void Put(std::string_view more) { text += more; }
};

template <class Out>
void Field(Out& out, std::string_view text, bool last = false) {
  if (!NeedsQuotes(text)) {
    out.Put(text);
  } else {
    out.Put('"');
    for (char c : text) {
      if (c == '"') out.Put('"');
      out.Put(c);
    }
    out.Put('"');
  }
  out.Put(last ? std::string_view("\r\n") : std::string_view(","));
}

// A spreadsheet takes a cell that begins with "=", "+", "-" or "@" (or a
// tab or CR before one) for a formula and runs it: a payee
// "=HYPERLINK(...)" from a books file made elsewhere would. Such a text
// gets a leading "'", which the spreadsheet shows as text. Amounts and
// account numbers are not texts and stay numbers.
template <class Out>
void TextField(Out& out, std::string_view text, bool plain = false) {
  if (plain && (text.empty() || !StartsFormula(text.front()))) {
    out.Put(text);
    out.Put(',');
    return;
  }
  if (!text.empty() && StartsFormula(text.front())) {
    // The "'" never needs quoting, so the cell is quoted as the text is.
    if (!NeedsQuotes(text)) {
      out.Put('\'');
      Field(out, text);
    } else {
      out.Put("\"'");
      for (char c : text) {
        if (c == '"') out.Put('"');
        out.Put(c);
      }
      out.Put("\",");
    }
    return;
  }
  Field(out, text);
}

const char* KindName(BookLineKind kind) {
  switch (kind) {
    case BookLineKind::PE:
      return "P/E";
    case BookLineKind::DetailedSI:
      return "Detailed S/I";
    default:
      return "Quick S/I";
  }
}

}  // namespace

void ExportCsv(const BookYear& year, std::ostream& stream) {
  ExportOutput out(stream);
  out.Put("month,date,kind,payee,comment,check,account number,account title,amount\r\n");
  // The cells every row repeats, each written once as Field or TextField
  // writes it.
  const auto cell = [](auto write, std::string_view text) {
    CellText cell;
    write(cell, text);
    return std::move(cell.text);
  };
  const auto field = [](CellText& c, std::string_view text) { Field(c, text); };
  const auto textField = [](CellText& c, std::string_view text) { TextField(c, text); };
  std::array<std::string, 13> monthCells;
  for (int m = 1; m <= 12; ++m) monthCells[static_cast<std::size_t>(m)] = cell(field, year.MonthName(m));
  const BookLineKind kinds[] = {BookLineKind::PE, BookLineKind::DetailedSI, BookLineKind::QuickSI};
  std::array<std::string, std::size(kinds)> kindCells;
  for (std::size_t k = 0; k < std::size(kinds); ++k) kindCells[k] = cell(field, KindName(kinds[k]));
  std::array<std::string, kPEAccounts + 1> peTitleCells;
  for (int a = 1; a <= kPEAccounts; ++a) peTitleCells[static_cast<std::size_t>(a)] = cell(textField, year.PETitle(a));
  std::array<std::string, kSIAccounts + 1> siTitleCells;
  for (int a = 1; a <= kSIAccounts; ++a) siTitleCells[static_cast<std::size_t>(a)] = cell(textField, year.SITitle(a));
  const auto titleCell = [&](const BookLine& line) -> std::string_view {
    const bool pe = line.kind == BookLineKind::PE;
    const int last = pe ? kPEAccounts : kSIAccounts;
    if (line.account < 1 || line.account > last) return {};
    const std::size_t a = static_cast<std::size_t>(line.account);
    return pe ? peTitleCells[a] : siTitleCells[a];
  };
  std::string comment;
  for (const BookLine& line : year.Ordered()) {
    out.Put(monthCells[line.month]);
    out.Date(year.Calendar(line.month), line.day);
    out.Put(',');
    out.Put(kindCells[line.kind == BookLineKind::PE ? 0 : line.kind == BookLineKind::DetailedSI ? 1 : 2]);
    TextField(out, year.Text(line.payee), line.payee.plainCell);
    if (line.day == line.typedDay) {
      TextField(out, year.Text(line.comment), line.comment.plainCell);
    } else {
      comment.assign(year.Text(line.comment));
      comment += comment.empty() ? "(" : " (";
      comment += "entered as ";
      comment += year.MonthName(line.month);
      comment += ' ';
      comment += std::to_string(line.typedDay);
      comment += ')';
      TextField(out, comment);
    }
    TextField(out, year.Text(line.check), line.check.plainCell);
    out.Number(line.account);
    out.Put(',');
    if (const std::string_view title = titleCell(line); !title.empty()) {
      out.Put(title);
    } else {
      TextField(out, line.kind == BookLineKind::PE ? year.PETitle(line.account) : year.SITitle(line.account));
    }
    out.Cents(line.cents);
    out.Put("\r\n");
  }
  out.Finish();
}

}  // namespace tallimon
