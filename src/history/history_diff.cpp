// What changed in a book file, told record by record from its old and new
// bytes (the lines of history_file.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "books/book_sizes.h"
#include "history/history_file.h"
#include "history/history_reader.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

// An entry line's texts, in their order: paid to, comment, check.
constexpr std::size_t kTextWidths[3] = {kPaidToWidth, kCommentWidth, kCheckWidth};

bool IsWhole(std::string_view text, int lowest, int highest) {
  if (text.empty() || text.size() > 6) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  const int value = std::atoi(std::string(text).c_str());
  return value >= lowest && value <= highest && std::to_string(value) == text;
}

// A count line of a month file: a whole number as a single is written.
bool CountLine(const std::string& line, std::size_t& count) {
  if (!IsWhole(line, 0, 200)) return false;
  count = static_cast<std::size_t>(std::atoi(line.c_str()));
  return true;
}

std::string Numbered(int n) { return std::to_string(n); }

}  // namespace

std::string EntryForm(std::string_view line) {
  // D,"PAID TO","COMMENT","CHECK",A,AMOUNT with the texts at their widths.
  std::string form;
  std::size_t at = line.find(',');
  if (at != std::string_view::npos && IsWhole(line.substr(0, at), -32768, 32767)) {
    form = std::string(line.substr(0, at));
    bool ok = true;
    ++at;
    for (const std::size_t width : kTextWidths) {
      if (at >= line.size() || line[at] != '"') {
        ok = false;
        break;
      }
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos || close - at - 1 != width || close + 1 >= line.size() ||
          line[close + 1] != ',') {
        ok = false;
        break;
      }
      form += " \"" + HistoryText(TrimTrailing(line.substr(at + 1, width))) + "\"";
      at = close + 2;
    }
    const std::size_t comma = ok ? line.find(',', at) : std::string_view::npos;
    if (ok && comma != std::string_view::npos && IsWhole(line.substr(at, comma - at), -32768, 32767)) {
      const std::string_view amount = line.substr(comma + 1);
      if (!amount.empty() && amount.find_first_of(" \"") == std::string_view::npos) {
        form += " " + std::string(line.substr(at, comma - at)) + " " + std::string(amount);
        if (EntryLine(form) == std::string(line)) return form;
      }
    }
  }
  return "raw " + HistoryText(line);
}

std::optional<std::string> EntryLine(std::string_view form) {
  if (form.starts_with("raw ")) return BookText(form.substr(4));
  std::size_t at = form.find(' ');
  if (at == std::string_view::npos) return std::nullopt;
  std::string line = std::string(form.substr(0, at)) + ",";
  for (const std::size_t width : kTextWidths) {
    if (at + 2 > form.size() || form[at + 1] != '"') return std::nullopt;
    const std::size_t close = form.find('"', at + 2);
    if (close == std::string_view::npos) return std::nullopt;
    std::optional<std::string> text = BookText(form.substr(at + 2, close - at - 2));
    if (!text || text->size() > width) return std::nullopt;
    text->resize(width, ' ');
    line += "\"" + *text + "\",";
    at = close + 1;
  }
  if (at >= form.size() || form[at] != ' ') return std::nullopt;
  const std::size_t space = form.find(' ', at + 1);
  if (space == std::string_view::npos) return std::nullopt;
  line += std::string(form.substr(at + 1, space - at - 1)) + "," + std::string(form.substr(space + 1));
  return line;
}

std::optional<std::vector<std::string>> BookLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = bytes.substr(at, end - at);
    if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    lines.emplace_back(line);
    at = end + 2;
  }
  return lines;
}

namespace {

// A month file's lines (strings or views into its bytes) cut into its
// parts: the P/E count and entries, the S/I count and entries, the quick
// amounts and the comments; nothing when the counts do not fit the lines.
template <class Parts, class Lines>
std::optional<Parts> SplitMonthLines(const Lines& lines) {
  Parts parts;
  std::size_t n = 0, k = 0;
  if (lines.empty() || !CountLine(std::string(lines[0]), n) || lines.size() < n + 2 ||
      !CountLine(std::string(lines[n + 1]), k) || lines.size() != n + k + 2 + kSIAccounts * kDays + kDays)
    return std::nullopt;
  const auto begin = lines.begin();
  parts.pe.assign(begin + 1, begin + 1 + static_cast<long>(n));
  parts.si.assign(begin + 2 + static_cast<long>(n), begin + 2 + static_cast<long>(n + k));
  const auto quick = begin + 2 + static_cast<long>(n + k);
  parts.quick.assign(quick, quick + kSIAccounts * kDays);
  parts.comments.assign(quick + kSIAccounts * kDays, lines.end());
  return parts;
}

}  // namespace

std::optional<MonthParts> SplitMonth(const std::vector<std::string>& lines) {
  return SplitMonthLines<MonthParts>(lines);
}

std::string JoinMonth(const MonthParts& parts) {
  std::string bytes = std::to_string(parts.pe.size()) + "\r\n";
  for (const std::string& line : parts.pe) bytes += line + "\r\n";
  bytes += std::to_string(parts.si.size()) + "\r\n";
  for (const std::string& line : parts.si) bytes += line + "\r\n";
  for (const std::string& line : parts.quick) bytes += line + "\r\n";
  for (const std::string& line : parts.comments) bytes += line + "\r\n";
  return bytes;
}

bool IsMonthFileName(std::string_view name) {
  for (const char* month : kCalendarMonths)
    if (name == std::string(month) + ".TMD") return true;
  return false;
}

std::vector<std::string> SummaryMonthNames(std::string_view firstLine) {
  std::vector<std::string> names(13);
  // "COMPANY",S,"YEAR"
  const std::size_t close = firstLine.size() > 1 && firstLine[0] == '"' ? firstLine.find('"', 1) : std::string_view::npos;
  if (close == std::string_view::npos || close + 1 >= firstLine.size() || firstLine[close + 1] != ',') return names;
  const std::size_t comma = firstLine.find(',', close + 2);
  if (comma == std::string_view::npos) return names;
  const std::string_view start = firstLine.substr(close + 2, comma - close - 2);
  if (!IsWhole(start, 1, 12)) return names;
  const int first = std::atoi(std::string(start).c_str());
  for (int m = 1; m <= 12; ++m) names[static_cast<std::size_t>(m)] = kCalendarMonths[(first - 1 + m - 1) % 12];
  return names;
}

namespace {

using Views = std::vector<std::string_view>;

// How many LFs and CRs the bytes hold, sixteen bytes at a time.
std::pair<std::size_t, std::size_t> LineEndCounts(std::string_view bytes) {
  std::size_t lf = 0, cr = 0, i = 0;
#if defined(__SSE2__)
  // Each byte lane counts its hits (a match is -1, subtracted) for at most
  // 255 rounds, then the lanes are summed.
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  const auto sum = [&](__m128i lanes) {
    const __m128i halves = _mm_sad_epu8(lanes, zero);
    return static_cast<std::size_t>(_mm_cvtsi128_si32(halves)) + static_cast<std::size_t>(_mm_extract_epi16(halves, 4));
  };
  while (i + 16 <= bytes.size()) {
    __m128i lfLanes = zero, crLanes = zero;
    const std::size_t stop = std::min(bytes.size(), i + 16 * 255);
    for (; i + 16 <= stop; i += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
      lfLanes = _mm_sub_epi8(lfLanes, _mm_cmpeq_epi8(chunk, lfs));
      crLanes = _mm_sub_epi8(crLanes, _mm_cmpeq_epi8(chunk, crs));
    }
    lf += sum(lfLanes);
    cr += sum(crLanes);
  }
#endif
  for (; i < bytes.size(); ++i) {
    lf += bytes[i] == '\n';
    cr += bytes[i] == '\r';
  }
  return {lf, cr};
}

// The lines of a file as views into its bytes (see BookLines). Every line
// ends in CR LF and holds no CR of its own exactly when the bytes end in
// LF, each LF follows a CR and there are as many CRs as LFs: the counts
// are taken first, in bulk, so that each line costs one search.
std::optional<Views> ViewLines(std::string_view bytes) {
  Views lines;
  if (bytes.empty()) return lines;
  if (bytes.back() != '\n') return std::nullopt;
  const auto [count, returns] = LineEndCounts(bytes);
  if (returns != count) return std::nullopt;
  lines.reserve(count);
  const char* const begin = bytes.data();
  std::size_t at = 0;
  while (at < bytes.size()) {
    const void* found = std::memchr(begin + at, '\n', bytes.size() - at);
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
    if (end == at || bytes[end - 1] != '\r') return std::nullopt;
    lines.push_back(bytes.substr(at, end - 1 - at));
    at = end + 1;
  }
  return lines;
}

// Two lines are the same: a line that both files share from their common
// start or end is one view of the same bytes, told without comparing them.
bool Same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.data() == b.data() || a == b);
}

// How many bytes a and b share at their start.
std::size_t CommonStart(std::string_view a, std::string_view b) {
  const std::size_t limit = std::min(a.size(), b.size());
  std::size_t i = 0;
  constexpr std::size_t kBlock = 256;
  while (i + kBlock <= limit && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0) i += kBlock;
  while (i < limit && a[i] == b[i]) ++i;
  return i;
}

// ... and at their end, up to limit of them.
std::size_t CommonEnd(std::string_view a, std::string_view b, std::size_t limit) {
  std::size_t i = 0;
  constexpr std::size_t kBlock = 256;
  while (i + kBlock <= limit &&
         std::memcmp(a.data() + a.size() - i - kBlock, b.data() + b.size() - i - kBlock, kBlock) == 0)
    i += kBlock;
  while (i < limit && a[a.size() - 1 - i] == b[b.size() - 1 - i]) ++i;
  return i;
}

void Append(Views& to, const Views& from) { to.insert(to.end(), from.begin(), from.end()); }

// The lines of a file before and after a change (see ViewLines), each
// nullopt when its bytes are not lines. A change touches a few lines: the
// whole lines both share at their start, and at their end, are split once,
// and the views of both lists point into before's bytes for them.
std::pair<std::optional<Views>, std::optional<Views>> ViewLinePair(std::string_view before, std::string_view after) {
  const std::size_t start = CommonStart(before, after);
  // The shared start ends after its last line end.
  std::size_t head = start;
  while (head > 0 && before[head - 1] != '\n') --head;
  // The shared end begins after a line end inside it (so the line that
  // begins there is whole in both), or is none.
  const std::size_t end = CommonEnd(before, after, std::min(before.size(), after.size()) - start);
  std::size_t tail = 0;
  if (end > 0) {
    const void* found = std::memchr(before.data() + before.size() - end, '\n', end);
    if (found != nullptr)
      tail = before.size() - (static_cast<std::size_t>(static_cast<const char*>(found) - before.data()) + 1);
  }
  const std::optional<Views> shared = ViewLines(before.substr(0, head));
  const std::optional<Views> last = ViewLines(before.substr(before.size() - tail));
  std::optional<Views> was = ViewLines(before.substr(head, before.size() - tail - head));
  std::optional<Views> now = ViewLines(after.substr(head, after.size() - tail - head));
  if (!shared || !last) return {std::nullopt, std::nullopt};
  auto whole = [&](std::optional<Views>& middle) {
    if (!middle) return;
    Views lines;
    lines.reserve(shared->size() + middle->size() + last->size());
    Append(lines, *shared);
    Append(lines, *middle);
    Append(lines, *last);
    middle = std::move(lines);
  };
  whole(was);
  whole(now);
  return {std::move(was), std::move(now)};
}

struct ViewParts {
  Views pe, si, quick, comments;
};

std::optional<ViewParts> SplitViews(const Views& lines) { return SplitMonthLines<ViewParts>(lines); }

// How many lines before and after share at their start and, of the rest,
// at their end: what is left between is the run that changed.
std::pair<std::size_t, std::size_t> CommonEnds(const Views& before, const Views& after) {
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && Same(before[head], after[head])) ++head;
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         Same(before[before.size() - 1 - tail], after[after.size() - 1 - tail]))
    ++tail;
  return {head, tail};
}

// The lines of an entry list that changed, as one run: the common start
// and end are left out.
void DescribeEntries(const std::string& month, const char* kind, const Views& before,
                     const Views& after, std::vector<std::string>& out) {
  const auto [head, tail] = CommonEnds(before, after);
  const Views gone(before.begin() + static_cast<long>(head), before.end() - static_cast<long>(tail));
  const Views come(after.begin() + static_cast<long>(head), after.end() - static_cast<long>(tail));
  if (gone.empty() && come.empty()) return;
  const std::string prefix = month + " " + kind + " ";
  if (gone.size() == come.size() && gone.size() >= 2 && std::is_permutation(gone.begin(), gone.end(), come.begin())) {
    // A sort: for each new place, the entry that stood there before.
    std::vector<bool> used(gone.size(), false);
    std::string order;
    for (const std::string_view line : come) {
      for (std::size_t i = 0; i < gone.size(); ++i) {
        if (!used[i] && gone[i] == line) {
          used[i] = true;
          order += " " + Numbered(static_cast<int>(head + i + 1));
          break;
        }
      }
    }
    out.push_back(prefix + "entries " + Numbered(static_cast<int>(head + 1)) + " to " +
                  Numbered(static_cast<int>(head + come.size())) + " sorted:" + order);
    return;
  }
  if (gone.size() == come.size()) {
    for (std::size_t i = 0; i < gone.size(); ++i) {
      const std::string number = Numbered(static_cast<int>(head + i + 1));
      out.push_back(prefix + "entry " + number + " was: " + EntryForm(gone[i]));
      out.push_back(prefix + "entry " + number + " now: " + EntryForm(come[i]));
    }
    return;
  }
  for (std::size_t i = 0; i < gone.size(); ++i)
    out.push_back(prefix + "entry " + Numbered(static_cast<int>(head + i + 1)) + " deleted: " + EntryForm(gone[i]));
  for (std::size_t i = 0; i < come.size(); ++i)
    out.push_back(prefix + "entry " + Numbered(static_cast<int>(head + i + 1)) + " added: " + EntryForm(come[i]));
}

void DescribeMonth(const std::string& month, const ViewParts& before, const ViewParts& after,
                   std::vector<std::string>& out) {
  DescribeEntries(month, "P/E", before.pe, after.pe, out);
  DescribeEntries(month, "S/I", before.si, after.si, out);
  for (std::size_t i = 0; i < before.quick.size(); ++i)
    if (!Same(before.quick[i], after.quick[i]))
      out.push_back(month + " quick day " + Numbered(static_cast<int>(i % kDays + 1)) + " S/I " +
                    Numbered(static_cast<int>(i / kDays + 1)) + ": " + HistoryText(before.quick[i]) + " -> " +
                    HistoryText(after.quick[i]));
  for (std::size_t i = 0; i < before.comments.size(); ++i)
    if (!Same(before.comments[i], after.comments[i]))
      out.push_back(month + " comment day " + Numbered(static_cast<int>(i + 1)) + ": " +
                    HistoryText(before.comments[i]) + " -> " + HistoryText(after.comments[i]));
}

// Any other change of a file's lines: the run that differs, removed and
// added.
void DescribeLines(const std::string& name, const Views& before, const Views& after, std::vector<std::string>& out) {
  const auto [head, tail] = CommonEnds(before, after);
  for (std::size_t i = head; i < before.size() - tail; ++i)
    out.push_back(name + " line " + Numbered(static_cast<int>(i + 1)) + " removed: " + HistoryText(before[i]));
  for (std::size_t i = head; i < after.size() - tail; ++i)
    out.push_back(name + " line " + Numbered(static_cast<int>(i + 1)) + " added: " + HistoryText(after[i]));
}

// The name a summary or titles line is known by ("MAR P/E 44"), "" when
// the line is none of the stored cells.
std::string SummaryCell(std::size_t line, const std::vector<std::string>& months) {
  constexpr std::size_t kPELines = 12 * kPEAccounts;
  if (line < 2 || line > 1 + kPELines + 12 * kSIAccounts) return "";
  const std::size_t i = line - 2;
  const bool pe = i < kPELines;
  const std::size_t perMonth = pe ? kPEAccounts : kSIAccounts;
  const std::size_t j = pe ? i : i - kPELines;
  std::string month = months[j / perMonth + 1];
  if (month.empty()) month = "month " + Numbered(static_cast<int>(j / perMonth + 1));
  return month + (pe ? " P/E " : " S/I ") + Numbered(static_cast<int>(j % perMonth + 1));
}

}  // namespace

namespace {

std::vector<std::string> DescribeLinesOf(const std::string& name, const std::optional<std::string>& oldBytes,
                                         std::string_view newBytes);

}  // namespace

std::vector<std::string> DescribeFileChange(const FileChange& change) {
  return DescribeFileChange(change.name, change.oldBytes, change.newBytes);
}

std::vector<std::string> DescribeFileChange(std::string_view fileName, const std::optional<std::string>& oldBytes,
                                            std::string_view newBytes) {
  // A file whose change no undo could take back as told (a month written
  // over one damaged by hand: an entry of day 45, an amount of 1e99) is told
  // as replaced, so that the history holds only lines its reader takes.
  const std::string name(fileName);
  std::vector<std::string> out = DescribeLinesOf(name, oldBytes, newBytes);
  for (const std::string& line : out)
    if (!ToldLineFault(line).empty()) return {name + " replaced"};
  return out;
}

namespace {

std::vector<std::string> DescribeLinesOf(const std::string& name, const std::optional<std::string>& oldBytes,
                                         std::string_view newBytes) {
  std::vector<std::string> out;
  if (oldBytes && *oldBytes == newBytes) return out;
  const auto [before, after] =
      oldBytes ? ViewLinePair(*oldBytes, newBytes) : std::pair{std::optional<Views>(Views{}), ViewLines(newBytes)};
  if (!after || !before) {
    out.push_back(name + " replaced");
    return out;
  }
  if (oldBytes && IsMonthFileName(name)) {
    const std::optional<ViewParts> old = SplitViews(*before);
    const std::optional<ViewParts> now = SplitViews(*after);
    if (old && now) {
      DescribeMonth(name.substr(0, 3), *old, *now, out);
      return out;
    }
  }
  const bool summary = name == "SUMMARY.TMD" && before->size() == after->size() && !after->empty();
  const bool titles = name == "ACCTNAME.TMD" && before->size() == after->size() &&
                      after->size() == static_cast<std::size_t>(kPEAccounts + kSIAccounts);
  if (oldBytes && (summary || titles)) {
    const std::vector<std::string> months = summary ? SummaryMonthNames((*after)[0]) : std::vector<std::string>{};
    for (std::size_t i = 0; i < after->size(); ++i) {
      if (Same((*before)[i], (*after)[i])) continue;
      const std::size_t line = i + 1;
      std::string what;
      if (summary) {
        what = line == 1 ? "SUMMARY first line" : "SUMMARY line " + Numbered(static_cast<int>(line)) + ", " +
                                                       SummaryCell(line, months);
        if (line != 1 && SummaryCell(line, months).empty()) what = "SUMMARY line " + Numbered(static_cast<int>(line));
      } else {
        const bool pe = line <= static_cast<std::size_t>(kPEAccounts);
        what = "ACCTNAME line " + Numbered(static_cast<int>(line)) + (pe ? ", P/E " : ", S/I ") +
               Numbered(static_cast<int>(pe ? line : line - kPEAccounts));
      }
      out.push_back(what + ": " + HistoryText((*before)[i]) + " -> " + HistoryText((*after)[i]));
    }
    return out;
  }
  DescribeLines(name, *before, *after, out);
  return out;
}

}  // namespace

}  // namespace tallimon
