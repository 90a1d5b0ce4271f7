// The year page's style sheet: light and dark colours, the charts' fills,
// the tables, the blocks a table's rows become on a narrow screen, and
// the print style that keeps the year at a glance alone on the first sheet.
#include <string>

#include "export/export_html_parts.h"

namespace tallimon::html {

namespace {

// Colours are variables on :root, and the dark scheme only sets them anew. The .pt- rules win over
// the fill attributes PatternDefs writes, so the patterns follow the scheme too; the url(#p-...)
// names must match the ids there. The defs drawing is shrunk to nothing instead of using
// display:none. Both month charts are expected in the page: svg.narrow must come after svg.months,
// since the two weigh the same and the later display wins, and the screen rule after them swaps
// the pair at 40rem. Paper therefore gets the wide chart. Font sizes inside the charts are in
// drawing units and scale with the viewBox.
const char* const kBefore = R"css(
:root{color-scheme:light dark;--inc:#1f5f82;--exp:#b4541a;--gain:#1b6e2a;--loss:#a31515;--ink:#1d232a;--muted:#56616b;--rule:#d3d9de;--bg:#fff;--ok:#1b6e2a;--bad:#a31515;--exp-bg:#f6d2b8;--gain-bg:#cfe8d0;--loss-bg:#f5c6c6;--quick-bg:#cfe3ee;--halo:#fff}
@media (prefers-color-scheme:dark){:root{--inc:#6cb4de;--exp:#f0a070;--gain:#74cf84;--loss:#ff8f8f;--ink:#e4e8eb;--muted:#a8b2bb;--rule:#3b444d;--bg:#15191d;--ok:#74cf84;--bad:#ff8f8f;--exp-bg:#4d2c16;--gain-bg:#1d3f24;--loss-bg:#4d1d1d;--quick-bg:#1c3a4c;--halo:#15191d}}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%;background:var(--bg)}
body{margin:0 auto;max-width:78rem;padding:1rem;font:15px/1.45 system-ui,"Segoe UI",Roboto,"DejaVu Sans",Arial,sans-serif;color:var(--ink);background:var(--bg)}
h1{font-size:1.6rem;margin:0 0 .2rem;overflow-wrap:anywhere}
h2{font-size:1.2rem;margin:1.8rem 0 .6rem;padding-bottom:.2rem;border-bottom:2px solid var(--rule)}
.meta{margin:0;color:var(--muted)}
.meta span{white-space:nowrap}
.verdict{margin:.2rem 0 0;font-weight:600}
.verdict.ok{color:var(--ok)}
.verdict.bad{color:var(--bad)}
figure{margin:0 0 1.2rem}
figcaption{margin:0 0 .4rem}
.defs{position:absolute;width:0;height:0;overflow:hidden}
svg.months{display:block;width:100%;height:auto}
svg.wide{max-width:48rem;font-size:12px}
svg.narrow{display:none;max-width:30rem;font-size:13px}
@media screen and (max-width:40rem){svg.wide{display:none}svg.narrow{display:block}}
svg .inc{fill:var(--inc)}
svg .exp{fill:url(#p-exp);stroke:var(--exp);stroke-width:.8}
svg .gain{fill:url(#p-gain);stroke:var(--gain);stroke-width:.8}
svg .loss{fill:url(#p-loss);stroke:var(--loss);stroke-width:.8}
svg .quick{fill:url(#p-quick);stroke:var(--inc);stroke-width:.8}
svg .ly{fill:var(--ink);stroke:var(--halo);stroke-width:.7}
.pt-exp{fill:var(--exp)}.pt-exp-bg{fill:var(--exp-bg)}.pt-gain{fill:var(--gain)}.pt-gain-bg{fill:var(--gain-bg)}
.pt-loss{stroke:var(--loss)}.pt-loss-bg{fill:var(--loss-bg)}.pt-quick{fill:var(--inc)}.pt-quick-bg{fill:var(--quick-bg)}
svg .grid{stroke:var(--rule);stroke-width:1}
svg .zero{stroke:var(--ink);stroke-width:1.6}
svg text{fill:var(--ink)}
svg .axis{text-anchor:end;font-size:10px;fill:var(--muted)}
svg.narrow .axis{font-size:12px}
svg .month{text-anchor:middle}
svg .note{text-anchor:middle;font-size:16px;fill:var(--muted)}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;margin:0 0 1rem}
caption{text-align:left;font-weight:600;padding:0 0 .3rem}
th,td{padding:.2rem .55rem;text-align:right;white-space:nowrap;border-bottom:1px solid var(--rule)}
th.l,th[scope=row]{text-align:left}
th[scope=row]{font-weight:normal}
th[scope=rowgroup]{text-align:left;padding-top:.7rem}
thead th{border-bottom:2px solid var(--ink);vertical-align:bottom;white-space:normal}
.loss,.neg{color:var(--loss)}
tr.sum th,tr.sum td{font-weight:600;border-top:1.5px solid var(--ink)}
td.acct{text-align:right;color:var(--muted)}
.num{display:none}
.ne{color:var(--muted);font-size:.85em;margin-left:.4rem}
tr.later td,td.later{color:var(--muted)}
.glance-tables{display:flex;flex-wrap:wrap;gap:0 2rem;align-items:flex-start}
.glance-tables .break{flex-basis:100%;height:0}
thead th{max-width:7.5rem}
.accounts{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(19rem,100%),1fr));gap:0 2.5rem}
.bars ol{list-style:none;margin:0;padding:0}
.bars li{display:grid;grid-template-columns:minmax(0,1fr) auto 3.4rem;column-gap:.6rem;align-items:baseline;padding:.2rem 0}
.bars .name{overflow-wrap:anywhere}
.bars .amt,.bars .share{text-align:right;font-variant-numeric:tabular-nums}
.bars .share{color:var(--muted)}
.bars svg.bar{grid-column:1/-1;display:block;width:100%;height:.75rem}
.bars .parts{grid-column:1/-1;font-size:.85em;color:var(--muted)}
.bars .total{font-weight:600;margin:.3rem 0 0;border-top:1.5px solid var(--ink);padding-top:.2rem}
.legend svg{width:.9rem;height:.9rem;vertical-align:-.1rem;margin:0 .25rem 0 .6rem}
.legend svg:first-child{margin-left:0}
.none,.note-text{color:var(--muted)}
.bymonth table{font-size:12px}
.bymonth th,.bymonth td{padding:.2rem .25rem}
.bymonth th[scope=row]{white-space:normal;min-width:7.5rem}
.bymonth .num{display:inline}
.quarters .note-text{display:block;font-size:.85em}
@media (max-width:64rem){th,td{padding:.2rem .4rem}}
@media (max-width:30rem){body{padding:.6rem;font-size:14px}th,td{padding:.2rem .3rem}}
@media screen and (max-width:40rem){.rf-s{font-size:14px}}
)css";

// A table of class .RF whose rows become blocks below a width: the column
// heads hidden (but read), each row a grid of its cells, each cell its
// column's name and its figure; the months not entered yet left out.
const char* const kReflow = R"css(.RF,.RF tbody,.RF caption{display:block;width:100%}
.RF thead{display:block;position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}
.RF tr{display:grid;grid-template-columns:repeat(auto-fill,minmax(9.2rem,1fr));column-gap:.8rem;padding:.3rem 0;border-bottom:1px solid var(--rule)}
.RF th[scope=row],.RF th[scope=rowgroup]{grid-column:1/-1;font-weight:600;border:0;padding:.1rem 0}
.RF td{display:flex;flex-wrap:wrap;justify-content:flex-end;column-gap:.6rem;border:0;padding:.05rem 0}
.RF td::before{content:attr(data-label);margin-right:auto;color:var(--muted);text-align:left;white-space:normal}
.RF td:empty,.RF td.acct{display:none}
.RF .num{display:inline}
.RF td.later{display:none}
.RF tr.sum th,.RF tr.sum td{border:0}
.RF tr.sum{border-top:1.5px solid var(--ink)}
)css";

// These rules must follow the reflow rules: ".rf-l tr" weighs the same as the column rule made
// there and wins only by coming later, narrowing the columns from 9.2rem to 7.5rem. With by3, a
// column takes at least 30% of the row, so three fit and a fourth would need 120%. The print block
// comes last for the same reason: its :root must beat the dark colours, so a reader with a dark
// screen still prints dark ink on white, and its body size must beat the 30rem rule, which is not
// limited to screens. The header group lets a table's column heads repeat on each sheet.
const char* const kAfter = R"css(@media screen and (max-width:75rem){.rf-l tr{grid-template-columns:repeat(auto-fill,minmax(7.5rem,1fr))}}
@media screen and (max-width:64rem){.rf-m.by3 tr{grid-template-columns:repeat(auto-fill,minmax(max(9.2rem,30%),1fr))}}
@media print{
:root{--inc:#1f5f82;--exp:#b4541a;--gain:#1b6e2a;--loss:#a31515;--ink:#1d232a;--muted:#56616b;--rule:#d3d9de;--bg:#fff;--exp-bg:#f6d2b8;--gain-bg:#cfe8d0;--loss-bg:#f5c6c6;--quick-bg:#cfe3ee;--halo:#fff}
@page{margin:12mm 11mm}
body{max-width:none;padding:0;font-size:9pt}
h1{font-size:15pt}
h2{font-size:11.5pt;margin:.9rem 0 .4rem}
.glance{break-after:page}
.glance h2{margin-top:.4rem}
.glance figure{margin-bottom:.4rem}
svg.wide{width:12.5cm;max-width:100%}
.glance-tables{display:grid;grid-template-columns:1fr 1fr;gap:0 5mm}
.glance .quarters{grid-column:1/-1}
.glance-tables .break{display:none}
.glance-tables table{width:100%}
.glance table{font-size:7.5pt;margin-bottom:.3rem}
.glance th,.glance td{padding:.02rem .2rem}
.glance .ne{margin-left:.2rem}
tr,.bars li,.legend,.total{break-inside:avoid}
thead{display:table-header-group}
.bymonth table,.against table{font-size:6.3pt}
.bymonth th,.bymonth td,.against th,.against td{padding:.04rem .16rem}
.bymonth th[scope=row]{max-width:2.6cm;overflow:hidden}
}
)css";

// Makes the block layout for one table class, from a width down. cls is a whole class selector
// with its dot, such as ".rf-s", and width a CSS length; both go into the sheet as they are. The
// rules are for the screen only, so on paper the same tables keep their rows and columns, however
// narrow the sheet.
std::string Reflow(const std::string& cls, const char* width) {
  // A copy, because the template serves several classes and has to keep its .RF marks.
  std::string rules = kReflow;
  // The search goes on behind the inserted name, so a replacement is never searched again and the
  // loop ends whatever cls holds. With ".rf-s", the opening ".RF,.RF tbody" becomes ".rf-s,.RF
  // tbody" and the next search starts at 5, finding the second mark at 6.
  for (std::size_t at = rules.find(".RF"); at != std::string::npos; at = rules.find(".RF", at + cls.size()))
    rules.replace(at, 3, cls);
  // The last brace closes the media block; without it the rules that follow would fall under this
  // width as well.
  return "@media screen and (max-width:" + std::string(width) + "){\n" + rules + "}\n";
}

}  // namespace

// The widths work independently: on a screen 50rem wide the rf-m and rf-l tables are blocks while
// rf-s tables are still tables. The 40rem of rf-s is also where kBefore swaps the month charts, so
// change the two together. A table takes part by carrying one of these classes, and its cells need
// the data-label that Cell, Blank and ShareCell write, since the hidden column heads are replaced
// by it.
const std::string& PageStyle() {
  // The small tables of the glance below 40rem, last year's wide ones below
  // 64rem, the account-by-month table below 75rem.
  static const std::string style =
      kBefore + Reflow(".rf-s", "40rem") + Reflow(".rf-m", "64rem") + Reflow(".rf-l", "75rem") + kAfter;
  // The sheet is put together on the first call and kept until the program ends, so the reference
  // stays valid for callers.
  return style;
}

}  // namespace tallimon::html
