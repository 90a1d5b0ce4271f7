// The charts of the year page (export_html_charts.cpp).
#pragma once

#include <string>
#include <vector>

#include "export/export_html.h"

namespace tallimon::html {

// The bar patterns every chart of the page refers to, in an SVG of no size.
std::string PatternDefs();

// The months of the year: income, expenses and profit or loss about a zero
// line. Each bar's data-for names the figure it draws (data-fig in the
// month table).
// Wide: the twelve months in a row; narrow: two rows of six, for a phone.
std::string MonthsChart(const YearFigures& figures, bool narrow);

struct BarItem {
  int number = 0;
  std::string title;  // HTML, escaped
  double value = 0;
  double detailed = 0;  // with BarChart::split, the value's two parts
  double quick = 0;
};

// Accounts as bars, largest first, each with its amount and its share of
// the total; accounts at 0.00 are left out.
struct BarChart {
  std::string id;       // also the prefix of the figures' data-fig names
  std::string title;    // HTML
  std::string caption;  // HTML
  std::string none;     // HTML: what stands there without a bar
  std::string barClass;
  std::string totalLabel;
  double total = 0;
  bool split = false;  // bars in a detailed and a quick part
  std::vector<BarItem> items;
};
std::string AccountBars(const BarChart& chart);

}  // namespace tallimon::html
