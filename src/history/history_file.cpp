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
#include <sstream>

#include "text/cp437.h"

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
    for (int k = 7; k >= 0; --k) word = word << 8 | static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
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
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(check));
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

std::optional<std::string> BookText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      if (i + 4 > text.size() || text[i + 1] != 'x') return std::nullopt;
      const int high = HexDigit(text[i + 2]);
      const int low = HexDigit(text[i + 3]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 4;
    } else if (c < 128) {
      if (c < 32 || c == 127) return std::nullopt;
      out += static_cast<char>(c);
      ++i;
    } else {
      // One UTF-8 sequence of two or three bytes: the glyphs are all in
      // the Basic Multilingual Plane.
      unsigned code = 0;
      std::size_t length = 0;
      if ((c & 0xE0) == 0xC0) {
        code = c & 0x1F;
        length = 2;
      } else if ((c & 0xF0) == 0xE0) {
        code = c & 0x0F;
        length = 3;
      } else {
        return std::nullopt;
      }
      if (i + length > text.size()) return std::nullopt;
      for (std::size_t k = 1; k < length; ++k) {
        const unsigned char more = static_cast<unsigned char>(text[i + k]);
        if ((more & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (more & 0x3F);
      }
      const int byte = UnicodeToCp437(code);
      if (byte < 128) return std::nullopt;
      out += static_cast<char>(byte);
      i += length;
    }
  }
  return out;
}

int ChangeSet::Undoes() const {
  constexpr std::string_view kUndo = "undo of change ";
  if (!what.starts_with(kUndo)) return 0;
  return std::atoi(what.c_str() + kUndo.size());
}

std::string ChangeSetBytes(const ChangeSetParts& parts) {
  std::string out = "change " + std::to_string(parts.number) + " " + parts.when + " " + parts.who + ": " + parts.what +
                    "\n";
  for (const std::string& line : parts.lines) out += "  " + line + "\n";
  for (const auto& [name, check] : parts.book) out += "  book " + name + " " + check + "\n";
  for (const ChangeSet::File& file : parts.files)
    out += "  file " + file.name + " " + file.oldCheck + " " + file.newCheck + "\n";
  out += "  check " + parts.previous + " " + parts.books + "\n\n";
  return out;
}

namespace {

bool IsCheck(std::string_view text) {
  if (text.size() != 16) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The words of a line split at single blanks (no empty words).
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// Parses the change set whose first line starts at at; false when it is
// not whole or not well formed. next is the offset after its blank line.
bool ParseChangeSet(std::string_view bytes, std::size_t at, ChangeSet& set, std::size_t& next, std::string& why) {
  std::size_t pos = at;
  auto nextLine = [&](std::string_view& line) {
    const std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) return false;
    line = bytes.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
  std::string_view line;
  if (!nextLine(line) || !line.starts_with("change ")) {
    why = "a change set should begin here";
    return false;
  }
  {
    // change N YYYY-MM-DD HH:MM:SS WHO: WHAT
    const std::string_view head = line.substr(7);
    const std::vector<std::string_view> words = Words(head.substr(0, std::min(head.size(), std::size_t{40})));
    const std::string_view number = words.size() > 0 ? words[0] : "";
    const std::string_view date = words.size() > 1 ? words[1] : "";
    const std::string_view time = words.size() > 2 ? words[2] : "";
    const std::size_t colon = head.find(": ");
    if (number.empty() || date.size() != 10 || time.size() != 8 || colon == std::string::npos) {
      why = "its first line is not whole";
      return false;
    }
    set.number = std::atoi(std::string(number).c_str());
    set.when = std::string(date) + " " + std::string(time);
    const std::size_t whoAt = number.size() + 1 + date.size() + 1 + time.size() + 1;
    if (whoAt > colon) {
      why = "its first line is not whole";
      return false;
    }
    set.who = std::string(head.substr(whoAt, colon - whoAt));
    set.what = std::string(head.substr(colon + 2));
  }
  for (;;) {
    if (!nextLine(line)) {
      why = "it ends before its check";
      return false;
    }
    if (!line.starts_with("  ")) {
      why = "a line of it is not indented";
      return false;
    }
    const std::string_view body = line.substr(2);
    if (body.starts_with("file ")) {
      const std::vector<std::string_view> words = Words(body.substr(5));
      ChangeSet::File file;
      if (words.size() == 3) {
        file.name = words[0];
        file.oldCheck = words[1];
        file.newCheck = words[2];
      }
      if (words.size() != 3 || (file.oldCheck != "-" && !IsCheck(file.oldCheck)) || !IsCheck(file.newCheck)) {
        why = "a file line is not whole";
        return false;
      }
      set.files.push_back(file);
    } else if (body.starts_with("book ")) {
      const std::vector<std::string_view> words = Words(body.substr(5));
      if (words.size() != 2 || !IsCheck(words[1])) {
        why = "a book line is not whole";
        return false;
      }
      set.book[std::string(words[0])] = std::string(words[1]);
    } else if (body.starts_with("check ")) {
      const std::vector<std::string_view> words = Words(body.substr(6));
      if (words.size() == 2) {
        set.previous = words[0];
        set.books = words[1];
      }
      if (words.size() != 2 || !IsCheck(set.previous) || !IsCheck(set.books)) {
        why = "its check line is not whole";
        return false;
      }
      break;
    } else {
      if (!set.files.empty()) {
        why = "a line stands after its file lines";
        return false;
      }
      set.lines.emplace_back(body);
    }
  }
  if (!nextLine(line) || !line.empty()) {
    why = "it does not end with a blank line";
    return false;
  }
  set.offset = at;
  set.size = pos - at;
  next = pos;
  return true;
}

}  // namespace

History ReadHistory(std::string_view bytes) {
  History history;
  if (bytes.empty()) return history;
  if (!bytes.starts_with(kHistoryHeader)) {
    history.fault = "its first line is not \"tallimon history 1\"";
    return history;
  }
  std::size_t at = std::string_view(kHistoryHeader).size();
  std::string previous = CheckHex(0);
  while (at < bytes.size()) {
    ChangeSet set;
    std::size_t next = 0;
    std::string why;
    const std::string after = history.sets.empty() ? "at its start" : "after change " + std::to_string(history.sets.back().number);
    if (!ParseChangeSet(bytes, at, set, next, why)) {
      history.fault = "the change set " + after + " is damaged: " + why;
      return history;
    }
    const int expected = history.sets.empty() ? set.number : history.sets.back().number + 1;
    if (set.number != expected || set.number < 1) {
      history.fault = "change " + std::to_string(set.number) + " stands " + after;
      return history;
    }
    if (set.previous != previous) {
      history.fault = "change " + std::to_string(set.number) + " does not follow from the one before it" +
                      (history.sets.empty() ? "" : " (change " + std::to_string(history.sets.back().number) +
                                                       " was changed since)");
      return history;
    }
    previous = CheckHex(BytesCheck(bytes.substr(at, next - at)));
    history.sets.push_back(std::move(set));
    at = next;
  }
  return history;
}

LastChangeSet FindLastChangeSet(std::string_view tail) {
  LastChangeSet last;
  // The last change set begins after the last blank line but one.
  if (!tail.ends_with("\n\n")) return last;
  std::size_t start = tail.rfind("\n\nchange ", tail.size() - 2);
  if (start == std::string_view::npos) {
    const std::size_t header = std::string_view(kHistoryHeader).size();
    if (!tail.starts_with(kHistoryHeader) || tail.substr(header, 7) != "change ") return last;
    start = header;
  } else {
    start += 2;
  }
  ChangeSet set;
  std::size_t next = 0;
  std::string why;
  if (!ParseChangeSet(tail, start, set, next, why) || next != tail.size()) return last;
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

namespace tallimon {

namespace {

std::uint64_t FromHex(const std::string& text) {
  std::uint64_t value = 0;
  for (const char c : text) value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  return value;
}

}  // namespace

HistoryVerdict VerifyHistory(const History& history, const std::map<std::string, std::string>& bookChecks) {
  HistoryVerdict verdict;
  if (!history.fault.empty()) verdict.faults.push_back(history.fault);
  std::map<std::string, std::string> state;
  std::uint64_t books = 0;
  for (const ChangeSet& set : history.sets) {
    // The books check as the writer forms it: from the book lines and the
    // new files where a history begins, otherwise from the one before with
    // each file's old share taken out and its new one put in.
    if (!set.book.empty() || &set == &history.sets.front()) {
      books = 0;
      for (const auto& [name, check] : set.book) books ^= FileShare(name, FromHex(check));
      for (const ChangeSet::File& file : set.files) books ^= FileShare(file.name, FromHex(file.newCheck));
    } else {
      for (const ChangeSet::File& file : set.files) {
        if (file.oldCheck != "-") books ^= FileShare(file.name, FromHex(file.oldCheck));
        books ^= FileShare(file.name, FromHex(file.newCheck));
      }
    }
    if (FromHex(set.books) != books)
      verdict.faults.push_back("change " + std::to_string(set.number) + "'s check of the books is wrong");
    for (const auto& [name, check] : set.book) state[name] = check;
    for (const ChangeSet::File& file : set.files) {
      const auto known = state.find(file.name);
      const std::string held = known == state.end() ? "-" : known->second;
      if (held != file.oldCheck && !(known == state.end() && !set.book.empty()))
        verdict.notes.push_back(file.name + " had been changed outside the program before change " +
                                std::to_string(set.number));
      state[file.name] = file.newCheck;
    }
    verdict.last = set.number;
  }
  for (const auto& [name, check] : state) {
    const auto onDisk = bookChecks.find(name);
    const std::string now = onDisk == bookChecks.end() ? "-" : onDisk->second;
    if (now != check) verdict.outside.push_back({name, check, now});
  }
  return verdict;
}

}  // namespace tallimon
