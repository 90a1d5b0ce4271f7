// Pieces the year page's parts share (export_html*.cpp): its style sheet,
// its table cells, and the section of last year against this one.
#pragma once

#include <string>
#include <vector>

#include "export/export_html.h"

namespace tallimon::html {

// The page's style sheet.
const std::string& PageStyle();

// The data-fig names of the P/L rows 1..3: income, expenses, profit/loss.
extern const char* const kRowKeys[4];

// A figure cell, named key in data-fig (none when key is empty), with the
// label that names its column where a narrow screen lays the row out as a
// block; more is a further class.
std::string Cell(const std::string& key, double value, const std::string& label, const char* tag = "td",
                 const char* more = "");
// A cell without a figure.
std::string Blank(const std::string& label);
// part as a share of whole, or "–" when the whole is not above zero.
std::string ShareCell(const std::string& key, double part, double whole, const std::string& label);
// The column heads: the first for the row heads, at the left.
std::string Head(const std::vector<std::string>& columns);

// Month m is after the last month that holds entries.
bool Later(const YearFigures& f, int m);
// The head of month m's row, marked when no entries are there yet.
std::string MonthHead(const YearFigures& f, int m);
// An account's title as HTML, "(no title)" when the books leave it blank.
std::string DisplayTitle(const AccountYear& a);
// Every month and the year at 0.00.
bool AllZero(const AccountYear& a);

// This year against last: months, years to date and accounts; "" without
// last year's books.
std::string LastYearSection(const YearFigures& f);

}  // namespace tallimon::html
