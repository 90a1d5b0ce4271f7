// The year page's charts, as inline SVG: the months side by side about a
// zero line, and the accounts as bars, largest first. Every bar is also a
// figure in the text beside it or in the table below it, and each kind of
// bar has a pattern of its own, so colour is never the only clue.
#include "export/export_html_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "command/command_text.h"

namespace tallimon::html {

namespace {

// Coordinates to two places, percentages to three: enough for a bar's
// length to follow its figure to a fraction of a pixel.
std::string Num(double value, int places = 2) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  std::string out = text;
  if (out == "-0.00" || out == "-0.000") out.erase(0, 1);
  return out;
}

// 1, 2 or 5 times a power of ten, at least the given step.
double NiceStep(double rough) {
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (f * power >= rough) return f * power;
  return 10 * power;
}

std::string AxisLabel(double value) {
  // Whole currency units with grouping, as the figures are written.
  const std::string text = Amount(value);
  return text.substr(0, text.find('.'));
}

bool IsZero(double value) { return Cents(value) == 0; }

}  // namespace

std::string PatternDefs() {
  return "<svg class=\"defs\" aria-hidden=\"true\" focusable=\"false\"><defs>"
         "<pattern id=\"p-exp\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
         "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#f6d2b8\"/>"
         "<rect width=\"3\" height=\"6\" fill=\"#b4541a\"/></pattern>"
         "<pattern id=\"p-gain\" width=\"5\" height=\"5\" patternUnits=\"userSpaceOnUse\">"
         "<rect width=\"5\" height=\"5\" fill=\"#cfe8d0\"/><circle cx=\"2.5\" cy=\"2.5\" r=\"1.6\" "
         "fill=\"#1b6e2a\"/></pattern>"
         "<pattern id=\"p-loss\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
         "<rect width=\"6\" height=\"6\" fill=\"#f5c6c6\"/><path d=\"M0 0L6 6M6 0L0 6\" stroke=\"#a31515\" "
         "stroke-width=\"1.6\"/></pattern>"
         "<pattern id=\"p-quick\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
         "<rect width=\"6\" height=\"6\" fill=\"#cfe3ee\"/><rect width=\"6\" height=\"2.5\" "
         "fill=\"#1f5f82\"/></pattern>"
         "</defs></svg>\n";
}

std::string MonthsChart(const YearFigures& f) {
  constexpr double kWidth = 480, kHeight = 270, kLeft = 50, kRight = 474, kTop = 34, kBottom = 240;
  double hi = 0, lo = 0;
  for (int r = 1; r <= 3; ++r)
    for (int m = 1; m <= 12; ++m) {
      hi = std::max(hi, f.month[static_cast<std::size_t>(r)][static_cast<std::size_t>(m)]);
      lo = std::min(lo, f.month[static_cast<std::size_t>(r)][static_cast<std::size_t>(m)]);
    }
  const bool empty = hi - lo < 0.005;
  double step = 1;
  if (empty) {
    hi = 1;  // the zero line at the foot of the chart
  } else {
    step = NiceStep((hi - lo) / 4);
    hi = std::ceil(hi / step - 1e-9) * step;
    lo = std::floor(lo / step + 1e-9) * step;
  }
  const double scale = (kBottom - kTop) / (hi - lo);
  const double zeroY = kTop + hi * scale;

  std::string s;
  s += "<svg class=\"months\" viewBox=\"0 0 " + Num(kWidth, 0) + " " + Num(kHeight, 0) +
       "\" role=\"img\" aria-labelledby=\"glance-title glance-desc\">";
  s += "<title id=\"glance-title\">Income, expenses and profit or loss by month</title>";
  s += "<desc id=\"glance-desc\">Three bars a month: income (plain), expenses (striped), and the profit "
       "(dotted, above the zero line) or the loss (crossed, below it). The figures are in the table below.</desc>";
  // Legend.
  struct Key {
    const char* cls;
    const char* text;
    double x;
  };
  for (const Key& k : {Key{"inc", "Income", kLeft}, Key{"exp", "Expenses", kLeft + 86},
                       Key{"gain", "Profit", kLeft + 186}, Key{"loss", "Loss", kLeft + 256}}) {
    s += "<rect class=\"" + std::string(k.cls) + "\" x=\"" + Num(k.x, 0) + "\" y=\"6\" width=\"14\" height=\"14\"/>";
    s += "<text class=\"key\" x=\"" + Num(k.x + 19, 0) + "\" y=\"18\">" + k.text + "</text>";
  }
  // Grid and axis figures.
  if (!empty) {
    for (double v = lo; v <= hi + step / 2; v += step) {
      const double y = zeroY - v * scale;
      s += "<line class=\"grid\" x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kRight) + "\" y1=\"" + Num(y) + "\" y2=\"" +
           Num(y) + "\"/>";
      s += "<text class=\"axis\" x=\"" + Num(kLeft - 4) + "\" y=\"" + Num(y + 4) + "\">" + AxisLabel(v) + "</text>";
    }
  } else {
    s += "<text class=\"note\" x=\"" + Num((kLeft + kRight) / 2) + "\" y=\"" + Num(kTop + 80) +
         "\">No entries yet</text>";
  }
  const double group = (kRight - kLeft) / 12;
  static const char* const kRows[] = {"", "I", "E", "P"};
  for (int m = 1; m <= 12; ++m) {
    const double gx = kLeft + (m - 1) * group;
    const std::string& name = f.monthNames[static_cast<std::size_t>(m)];
    for (int r = 1; r <= 3; ++r) {
      const double v = f.month[static_cast<std::size_t>(r)][static_cast<std::size_t>(m)];
      const double top = v > 0 ? zeroY - v * scale : zeroY;
      const double x = gx + group * (r == 1 ? 0.1 : r == 2 ? 0.38 : 0.66);
      const double w = group * (r == 3 ? 0.22 : 0.26);
      const char* cls = r == 1 ? "inc" : r == 2 ? "exp" : v < 0 ? "loss" : "gain";
      static const char* const kWhat[] = {"", "income", "expenses", "profit/loss"};
      s += "<rect class=\"" + std::string(cls) + "\" data-for=\"pl." + kRows[r] + ".m" + std::to_string(m) +
           "\" x=\"" + Num(x) + "\" y=\"" + Num(top) + "\" width=\"" + Num(w) + "\" height=\"" +
           Num(std::fabs(v) * scale) + "\"><title>" + name + " " + kWhat[r] + " " + Amount(v) + "</title></rect>";
    }
    s += "<text class=\"month\" x=\"" + Num(gx + group / 2) + "\" y=\"" + Num(kHeight - 10) + "\">" + name +
         "</text>";
  }
  s += "<line class=\"zero\" x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kRight) + "\" y1=\"" + Num(zeroY) + "\" y2=\"" +
       Num(zeroY) + "\"/>";
  s += "</svg>";
  return s;
}

std::string AccountBars(const BarChart& chart) {
  std::vector<const BarItem*> items;
  for (const BarItem& item : chart.items)
    if (!IsZero(item.value) || !IsZero(item.detailed) || !IsZero(item.quick)) items.push_back(&item);
  std::stable_sort(items.begin(), items.end(),
                   [](const BarItem* x, const BarItem* y) { return Cents(x->value) > Cents(y->value); });

  std::string s = "<figure class=\"bars\" id=\"" + chart.id + "\">";
  s += "<figcaption><strong>" + chart.title + "</strong> " + chart.caption + "</figcaption>";
  if (chart.split)
    s += "<p class=\"legend\"><svg aria-hidden=\"true\" focusable=\"false\"><rect class=\"inc\" width=\"100%\" "
         "height=\"100%\"/></svg>detailed entries<svg aria-hidden=\"true\" focusable=\"false\"><rect class=\"quick\" "
         "width=\"100%\" height=\"100%\"/></svg>quick amounts</p>";
  if (items.empty()) {
    s += "<p class=\"none\">" + chart.none + "</p>";
  } else {
    // One scale for the whole chart, wide enough for either sign.
    double lo = 0, hi = 0;
    for (const BarItem* item : items) {
      const double first = chart.split ? item->detailed : item->value;
      const double end = chart.split ? item->detailed + item->quick : item->value;
      lo = std::min({lo, first, end});
      hi = std::max({hi, first, end});
    }
    const double span = hi - lo > 0 ? hi - lo : 1;
    auto bar = [&](const char* cls, const std::string& key, double from, double to) {
      const double start = std::min(from, to);
      return "<rect class=\"" + std::string(cls) + "\" data-for=\"" + key + "\" x=\"" +
             Num((start - lo) / span * 100, 3) + "%\" y=\"0\" width=\"" + Num(std::fabs(to - from) / span * 100, 3) +
             "%\" height=\"100%\"/>";
    };
    const long long totalCents = Cents(chart.total);
    s += "<ol>";
    for (const BarItem* item : items) {
      const std::string key = chart.id + "." + std::to_string(item->number);
      s += "<li><span class=\"name\">" + std::to_string(item->number) + ". " + item->title + "</span>";
      s += "<span class=\"amt" + std::string(Cents(item->value) < 0 ? " neg" : "") + "\" data-fig=\"" + key + "\">" +
           Amount(item->value) + "</span>";
      std::string share;
      if (totalCents > 0) share = Num(item->value / chart.total * 100, 1) + "%";
      s += "<span class=\"share\">" + share + "</span>";
      s += "<svg class=\"bar\" aria-hidden=\"true\" focusable=\"false\">";
      if (chart.split) {
        s += bar("inc", key + ".detailed", 0, item->detailed);
        s += bar("quick", key + ".quick", item->detailed, item->detailed + item->quick);
      } else {
        s += bar(chart.barClass.c_str(), key, 0, item->value);
      }
      s += "</svg>";
      if (chart.split)
        s += "<span class=\"parts\">detailed <span data-fig=\"" + key + ".detailed\">" + Amount(item->detailed) +
             "</span> · quick <span data-fig=\"" + key + ".quick\">" + Amount(item->quick) + "</span></span>";
      s += "</li>";
    }
    s += "</ol>";
  }
  s += "<p class=\"total\">" + chart.totalLabel + " <span data-fig=\"" + chart.id + ".total\">" +
       Amount(chart.total) + "</span></p>";
  s += "</figure>\n";
  return s;
}

}  // namespace tallimon::html
