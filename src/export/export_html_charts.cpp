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

// Axis figures in compact form ("1.5M", "250k", "-7.5k", "40"), each as
// short as the step between them lets it be, so that the widest fits the
// room left of the chart: the exact figures are in the tables.
std::string AxisLabel(double value, double step, double largest) {
  if (value == 0) return "0";
  double unit = 1;
  const char* suffix = "";
  if (largest >= 1e6) {
    unit = 1e6;
    suffix = "M";
  } else if (largest >= 1e3) {
    unit = 1e3;
    suffix = "k";
  }
  int places = 0;
  while (places < 6 && std::fabs(step / unit * std::pow(10.0, places) - std::round(step / unit * std::pow(10.0, places))) > 1e-6)
    ++places;
  return Num(value / unit, places) + suffix;
}

bool IsZero(double value) { return Cents(value) == 0; }

}  // namespace

std::string PatternDefs() {
  return "<svg class=\"defs\" aria-hidden=\"true\"><defs>"
         "<pattern id=\"p-exp\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
         "patternTransform=\"rotate(45)\"><rect class=\"pt-exp-bg\" width=\"6\" height=\"6\" fill=\"#f6d2b8\"/>"
         "<rect class=\"pt-exp\" width=\"3\" height=\"6\" fill=\"#b4541a\"/></pattern>"
         "<pattern id=\"p-gain\" width=\"5\" height=\"5\" patternUnits=\"userSpaceOnUse\">"
         "<rect class=\"pt-gain-bg\" width=\"5\" height=\"5\" fill=\"#cfe8d0\"/><circle class=\"pt-gain\" "
         "cx=\"2.5\" cy=\"2.5\" r=\"1.6\" fill=\"#1b6e2a\"/></pattern>"
         "<pattern id=\"p-loss\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
         "<rect class=\"pt-loss-bg\" width=\"6\" height=\"6\" fill=\"#f5c6c6\"/><path class=\"pt-loss\" "
         "d=\"M0 0L6 6M6 0L0 6\" stroke=\"#a31515\" stroke-width=\"1.6\"/></pattern>"
         "<pattern id=\"p-quick\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
         "<rect class=\"pt-quick-bg\" width=\"6\" height=\"6\" fill=\"#cfe3ee\"/><rect class=\"pt-quick\" "
         "width=\"6\" height=\"2.5\" fill=\"#1f5f82\"/></pattern>"
         "</defs></svg>\n";
}

namespace {

// The space one row of months takes in a chart.
struct Panel {
  int first = 1, last = 12;  // months
  double top = 0, bottom = 0, labelY = 0;
};

struct Layout {
  const char* cls;
  double width, height, left, right;
  double keyY[2];
  std::vector<Panel> panels;
  int keysPerRow;
  double keyStep;
};

// The chart's range: the highest and lowest figure of this year and last
// rounded out to whole steps of the grid, and the drawing's units a unit.
struct Scale {
  double hi = 0, lo = 0, step = 1, scale = 1;
  bool empty = false;
};

Scale ChartScale(const YearFigures& f, const Layout& layout, bool narrow) {
  Scale sc;
  double& hi = sc.hi;
  double& lo = sc.lo;
  for (const YearFigures* y : {&f, f.last.get()})
    if (y)
      for (int r = 1; r <= 3; ++r)
        for (int m = 1; m <= 12; ++m) {
          hi = std::max(hi, y->month[static_cast<std::size_t>(r)][static_cast<std::size_t>(m)]);
          lo = std::min(lo, y->month[static_cast<std::size_t>(r)][static_cast<std::size_t>(m)]);
        }
  sc.empty = hi - lo < 0.005;
  if (sc.empty) {
    hi = 1;  // the zero line at the foot of the chart
  } else {
    sc.step = NiceStep((hi - lo) / (narrow ? 3 : 4));
    hi = std::ceil(hi / sc.step - 1e-9) * sc.step;
    lo = std::floor(lo / sc.step + 1e-9) * sc.step;
  }
  const double panelHeight = layout.panels[0].bottom - layout.panels[0].top;
  sc.scale = panelHeight / (hi - lo);
  return sc;
}

// One row of months: the grid and its labels, three bars a month (with
// last year's marks) and the zero line.
std::string PanelDrawing(const YearFigures& f, const Layout& layout, const Panel& panel, const Scale& sc, bool narrow) {
  static const char* const kRows[] = {"", "I", "E", "P"};
  static const char* const kWhat[] = {"", "income", "expenses", "profit/loss"};
  const YearFigures* last = f.last.get();
  const double hi = sc.hi, lo = sc.lo, step = sc.step, scale = sc.scale;
  const bool empty = sc.empty;
  const double largest = std::max(std::fabs(hi), std::fabs(lo));
  std::string s;
  const double zeroY = panel.top + hi * scale;
  s += "<g class=\"panel\">";
  if (!empty) {
    for (double v = lo; v <= hi + step / 2; v += step) {
      const double y = zeroY - v * scale;
      s += "<line class=\"grid\" x1=\"" + Num(layout.left) + "\" x2=\"" + Num(layout.right) + "\" y1=\"" + Num(y) +
           "\" y2=\"" + Num(y) + "\"/>";
      s += "<text class=\"axis\" x=\"" + Num(layout.left - 4) + "\" y=\"" + Num(y + 4) + "\">" +
           AxisLabel(std::fabs(v) < step / 2 ? 0 : v, step, largest) + "</text>";
    }
  } else if (panel.first == 1) {
    s += "<text class=\"note\" x=\"" + Num((layout.left + layout.right) / 2) + "\" y=\"" +
         Num(panel.top + (narrow ? 60 : 80)) + "\">No entries yet</text>";
  }
  const double group = (layout.right - layout.left) / (panel.last - panel.first + 1);
  for (int m = panel.first; m <= panel.last; ++m) {
    const std::size_t mi = static_cast<std::size_t>(m);
    const double gx = layout.left + (m - panel.first) * group;
    const std::string& name = f.monthNames[mi];
    for (int r = 1; r <= 3; ++r) {
      const std::size_t ri = static_cast<std::size_t>(r);
      const double v = f.month[ri][mi];
      const double top = v > 0 ? zeroY - v * scale : zeroY;
      const double x = gx + group * (r == 1 ? 0.1 : r == 2 ? 0.38 : 0.66);
      const double w = group * (r == 3 ? 0.22 : 0.26);
      const char* cls = r == 1 ? "inc" : r == 2 ? "exp" : v < 0 ? "loss" : "gain";
      std::string tip = name + " " + kWhat[r] + " " + Amount(v);
      if (last) tip += " (last year " + Amount(last->month[ri][mi]) + ")";
      s += "<rect class=\"" + std::string(cls) + "\" data-for=\"pl." + kRows[r] + ".m" + std::to_string(m) +
           "\" x=\"" + Num(x) + "\" y=\"" + Num(top) + "\" width=\"" + Num(w) + "\" height=\"" +
           Num(std::fabs(v) * scale) + "\"><title>" + tip + "</title></rect>";
      if (last) {
        const double mark = zeroY - last->month[ri][mi] * scale;
        s += "<rect class=\"ly\" data-mark=\"ly.pl." + std::string(kRows[r]) + ".m" + std::to_string(m) +
             "\" x=\"" + Num(x - 1) + "\" y=\"" + Num(mark - 1.5) + "\" width=\"" + Num(w + 2) +
             "\" height=\"3\"/>";
      }
    }
    s += "<text class=\"month\" x=\"" + Num(gx + group / 2) + "\" y=\"" + Num(panel.labelY) + "\">" + name +
         "</text>";
  }
  s += "<line class=\"zero\" x1=\"" + Num(layout.left) + "\" x2=\"" + Num(layout.right) + "\" y1=\"" + Num(zeroY) +
       "\" y2=\"" + Num(zeroY) + "\"/></g>";
  return s;
}

}  // namespace

std::string MonthsChart(const YearFigures& f, bool narrow) {
  // Wide: the twelve months in one row. Narrow (a phone): two rows of six,
  // in a drawing about as wide as the screen, so that its text is drawn at
  // about the size the style sheet gives it.
  const Layout layout = narrow ? Layout{"months narrow", 300, 396, 48, 296, {6, 26},
                                        {{1, 6, 54, 190, 208}, {7, 12, 232, 368, 386}}, 3, 98}
                               : Layout{"months wide", 480, 270, 50, 474, {6, 6}, {{1, 12, 34, 240, 260}}, 5, 0};
  const YearFigures* last = f.last.get();
  const Scale scale = ChartScale(f, layout, narrow);
  const std::string suffix = narrow ? "-n" : "-w";

  std::string s;
  s += "<svg class=\"" + std::string(layout.cls) + "\" viewBox=\"0 0 " + Num(layout.width, 0) + " " +
       Num(layout.height, 0) + "\" role=\"img\" aria-labelledby=\"glance-title" + suffix + " glance-desc" + suffix +
       "\">";
  s += "<title id=\"glance-title" + suffix + "\">Income, expenses and profit or loss by month" +
       std::string(last ? ", with last year's" : "") + "</title>";
  s += "<desc id=\"glance-desc" + suffix +
       "\">Three bars a month: income (plain), expenses (striped), and the profit "
       "(dotted, above the zero line) or the loss (crossed, below it)." +
       std::string(last ? " A dark mark across each bar stands at last year's figure for that month." : "") +
       " The figures are in the tables below.</desc>";
  // Legend.
  struct Key {
    const char* cls;
    const char* text;
  };
  std::vector<Key> keys = {{"inc", "Income"}, {"exp", "Expenses"}, {"gain", "Profit"}};
  // Loss is keyed only when a month's bar shows one.
  for (int m = 1; m <= 12; ++m)
    if (f.month[3][static_cast<std::size_t>(m)] < 0) {
      keys.push_back({"loss", "Loss"});
      break;
    }
  if (last) keys.push_back({"ly", "Last year"});
  const double wideX[] = {0, 76, 166, 230, 286};
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::size_t row = k / static_cast<std::size_t>(layout.keysPerRow);
    const double x = narrow ? 4 + static_cast<double>(k % 3) * layout.keyStep : layout.left + wideX[k];
    const double y = layout.keyY[row];
    if (std::string(keys[k].cls) == "ly")
      s += "<rect class=\"ly\" x=\"" + Num(x) + "\" y=\"" + Num(y + 5.5) + "\" width=\"14\" height=\"3\"/>";
    else
      s += "<rect class=\"" + std::string(keys[k].cls) + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) +
           "\" width=\"14\" height=\"14\"/>";
    s += "<text class=\"key\" x=\"" + Num(x + 19) + "\" y=\"" + Num(y + 12) + "\">" + keys[k].text + "</text>";
  }
  for (const Panel& panel : layout.panels) s += PanelDrawing(f, layout, panel, scale, narrow);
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
    s += "<p class=\"legend\"><svg aria-hidden=\"true\"><rect class=\"inc\" width=\"100%\" "
         "height=\"100%\"/></svg>detailed entries<svg aria-hidden=\"true\"><rect class=\"quick\" "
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
    s += "<ol>";
    for (const BarItem* item : items) {
      const std::string key = chart.id + "." + std::to_string(item->number);
      s += "<li><span class=\"name\">" + std::to_string(item->number) + ". " + item->title + "</span>";
      s += "<span class=\"amt" + std::string(Cents(item->value) < 0 ? " neg" : "") + "\" data-fig=\"" + key + "\">" +
           Amount(item->value) + "</span>";
      const std::string share = Share(item->value, chart.total);
      s += "<span class=\"share\">" + share + "</span>";
      s += "<svg class=\"bar\" aria-hidden=\"true\">";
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
