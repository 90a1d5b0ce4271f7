// The history file's texts, checks and change sets (see history_file.h).
#include "history/history_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <algorithm>
#include <bit>
#include <sstream>

#include "history/history_reader.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace tallimon {

std::uint64_t BytesCheck(std::string_view bytes) {
  // FNV-1a taken eight bytes at a time (then the last few one by one),
  // each word's product folded back, so that a save's two checks of its
  // files cost little beside the save.
  std::uint64_t hash = 14695981039346656037ull ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    // Little-endian whatever the machine, so a history reads the same
    // everywhere.
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    hash ^= word;
    hash *= 1099511628211ull;
    hash ^= hash >> 29;
  }
  for (; i < bytes.size(); ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string CheckHex(std::uint64_t check) {
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, check >>= 4) text[static_cast<std::size_t>(i)] = "0123456789abcdef"[check & 15];
  return text;
}

std::uint64_t FileShare(std::string_view name, std::uint64_t check) {
  std::uint64_t hash = check ^ 14695981039346656037ull;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash * 1099511628211ull;
}

std::string HistoryText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (const unsigned char b : cp437) {
    if (b >= 32 && b < 127 && b != '\\') {
      out += static_cast<char>(b);
    } else if (b >= 128 && UnicodeToCp437(Cp437ToUnicode(b)) == b) {
      out += Utf8Bytes(Cp437ToUnicode(b));
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int NextBookByte(std::string_view text, std::size_t& at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (c == '\\') {
    if (at + 4 > text.size() || text[at + 1] != 'x') return -1;
    const int high = HexDigit(text[at + 2]);
    const int low = HexDigit(text[at + 3]);
    if (high < 0 || low < 0) return -1;
    at += 4;
    return high * 16 + low;
  }
  if (c < 128) {
    if (c < 32 || c == 127) return -1;
    ++at;
    return c;
  }
  // One glyph of the code page's upper half, as UTF-8: nothing else (no
  // bidi mark, no control of the upper half) stands for a byte.
  std::size_t next = at;
  const std::optional<char32_t> code = NextUtf8(text, next);
  const int byte = code ? UnicodeToCp437(static_cast<unsigned>(*code)) : -1;
  if (byte < 128) return -1;
  at = next;
  return byte;
}

std::optional<std::string> BookText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const int byte = NextBookByte(text, i);
    if (byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

int ChangeSet::Undoes() const {
  ChangeSetView view;
  view.what = what;
  view.kind = kind;
  return view.Undoes();
}

std::string ChangeSetBytes(const ChangeSetParts& parts) {
  std::string out = "change " + std::to_string(parts.number) + " " + parts.when + " " + parts.who + " " +
                    std::string(ChangeKindWord(parts.kind)) + ": " + parts.what + "\n";
  for (const std::string& line : parts.lines) out += "  " + line + "\n";
  for (const auto& [name, check] : parts.book) out += "  book " + name + " " + check + "\n";
  for (const ChangeSet::File& file : parts.files)
    out += "  file " + file.name + " " + file.oldCheck + " " + file.newCheck + "\n";
  out += "  check " + parts.previous + " " + parts.books;
  // Its own check last, of everything before it: a change to the newest
  // change set, which no later one checks, is found all the same.
  out += " " + CheckHex(BytesCheck(out)) + "\n\n";
  return out;
}

ChangeSet OwnedChangeSet(const ChangeSetView& view) {
  ChangeSet set;
  set.number = view.number;
  set.when = view.when;
  set.who = view.who;
  set.what = view.what;
  set.kind = view.kind;
  ForEachLine(view.told, [&](std::string_view line) { set.lines.emplace_back(line); });
  ForEachLine(view.books, [&](std::string_view line) {
    const std::size_t space = line.find(' ', 5);
    set.book[std::string(line.substr(5, space - 5))] = std::string(line.substr(space + 1));
  });
  ForEachLine(view.files, [&](std::string_view line) {
    const std::size_t first = line.find(' ', 5);
    const std::size_t second = line.find(' ', first + 1);
    set.files.push_back({std::string(line.substr(5, first - 5)), std::string(line.substr(first + 1, second - first - 1)),
                         std::string(line.substr(second + 1))});
  });
  set.previous = view.previous;
  set.books = view.booksCheck;
  set.offset = static_cast<std::size_t>(view.offset);
  set.size = view.bytes.size();
  return set;
}

History ReadHistory(std::string_view bytes) {
  History history;
  const HistorySource source(bytes);
  HistoryForward reader(source);
  ChangeSetView view;
  while (reader.Next(view)) history.sets.push_back(OwnedChangeSet(view));
  history.fault = reader.Fault();
  return history;
}

LastChangeSet FindLastChangeSet(std::string_view tail) {
  LastChangeSet last;
  // The last change set begins after the last blank line but one.
  if (!tail.ends_with("\n\n")) return last;
  std::size_t start = tail.rfind("\n\nchange ", tail.size() - 2);
  if (start == std::string_view::npos) {
    const std::size_t header = tail.find('\n') + 1;
    if (header == 0 || HistoryVersion(tail.substr(0, header - 1)) == 0 || tail.substr(header, 7) != "change ")
      return last;
    start = header;
  } else {
    start += 2;
  }
  ChangeSetView view;
  std::size_t faultLine = 0;
  if (!ParseChangeSetText(tail.substr(start), view, faultLine).empty()) return last;
  const ChangeSet set = OwnedChangeSet(view);
  last.found = true;
  last.number = set.number;
  last.check = CheckHex(BytesCheck(tail.substr(start)));
  last.books = set.books;
  last.start = start;
  last.files = set.files;
  return last;
}

std::string HistoryNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

namespace {

// A login name as the history writes it: one word of printable ASCII.
std::string PlainWord(std::string_view name) {
  std::string word;
  for (const char c : name)
    if (c > ' ' && c < 127 && c != ':') word += c;
  return word;
}

}  // namespace

std::string HistoryUser() {
  // The passwd file read directly: the program is linked statically, where
  // the C library's own lookup would need its shared modules.
  const uid_t uid = ::geteuid();
  std::ifstream passwd("/etc/passwd");
  std::string line;
  while (std::getline(passwd, line)) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    const std::size_t third = second == std::string::npos ? second : line.find(':', second + 1);
    if (third == std::string::npos) continue;
    if (line.substr(second + 1, third - second - 1) == std::to_string(uid)) {
      const std::string word = PlainWord(line.substr(0, first));
      if (!word.empty()) return word;
    }
  }
  for (const char* name : {"LOGNAME", "USER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && !PlainWord(value).empty()) return PlainWord(value);
  }
  return "uid" + std::to_string(uid);
}

}  // namespace tallimon
