// The year as CSV (RFC 4180): a header row, then one row per entry and per
// non-zero quick day amount, lines ended by CR LF, a field quoted when it
// holds a comma, a double quote or a line end (its quotes doubled).
// Texts are UTF-8, kept from being read as formulas; amounts plain
// decimals with a point and two places.
#include <string>

#include "export/book_lines.h"
#include "command/command_text.h"
#include "export/export_commands.h"

namespace tallimon {

namespace {

void Field(std::string& out, std::string_view text, bool last = false) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
  } else {
    out += '"';
    for (char c : text) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += last ? "\r\n" : ",";
}

// A spreadsheet takes a cell that begins with "=", "+", "-" or "@" (or a
// tab or CR before one) for a formula and runs it: a payee
// "=HYPERLINK(...)" from a books file made elsewhere would. Such a text
// gets a leading "'", which the spreadsheet shows as text. Amounts and
// account numbers are not texts and stay numbers.
std::string TextCell(std::string_view text) {
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
    return "'" + std::string(text);
  return std::string(text);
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

void ExportCsv(const CommandBooks& books, std::ostream& out) {
  const LedgerState& state = books.State();
  std::string text = "month,date,kind,payee,comment,check,account number,account title,amount\r\n";
  ForEachBookLine(books, [&](const BookLine& line) {
    std::string comment = line.comment;
    const std::string typed = TypedDayNote(state, line);
    if (!typed.empty()) comment += (comment.empty() ? "(" : " (") + typed + ")";
    const std::string& title =
        line.kind == BookLineKind::PE ? state.PETitles(line.account) : state.SITitles(line.account);
    Field(text, state.MonthNames(line.month));
    Field(text, IsoDate(line));
    Field(text, KindName(line.kind));
    Field(text, TextCell(line.payee));
    Field(text, TextCell(comment));
    Field(text, TextCell(line.check));
    Field(text, std::to_string(line.account));
    Field(text, TextCell(Utf8FromCp437(TrimBlanks(title))));
    Field(text, CentsText(Cents(line.amount)), true);
  });
  WriteOutput(out, text);
}

}  // namespace tallimon
