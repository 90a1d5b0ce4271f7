// The history read a change set at a time, forward or from its end, and
// the checks of one change set's text (see history_reader.h).
#include "history/history_reader.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <system_error>

#include "history/change_set_scan.h"
#include "history/history_file.h"
#include "history/told_lines.h"

namespace tallimon {

// Reads the bytes of a history as change set views, forward or backward, and holds each change set
// against its neighbour. Both walks pass text to ParseChangeSetText, which tries ScanChangeSet and
// otherwise goes line by line through ParseChangeSetLines; the forward walk also scans several
// change sets ahead. Each walk then checks numbers, the chain of checks, own checks and kinds. A
// view points into the walk's own buffer, so it holds until the next call of Next. Next returns
// false both at the end and at a fault; the first fault is kept and stops the walk for good.
int HistoryBookIndex(std::string_view name) {
  // MON.TMD by its month, the two others whole.
  if (name.size() == 7 && name.substr(3) == ".TMD") {
    // Places 0 and 1 are the two names compared whole below, so the months begin at 2. The place
    // found also serves as a bit number in the masks of names seen.
    for (std::size_t i = 2; i < kHistoryBookNames.size(); ++i)
      if (kHistoryBookNames[i][0] == name[0] && kHistoryBookNames[i][1] == name[1] && kHistoryBookNames[i][2] == name[2])
        return static_cast<int>(i);
    return -1;
  }
  if (name == kHistoryBookNames[0]) return 0;
  if (name == kHistoryBookNames[1]) return 1;
  return -1;
}

// Takes the line without its LF and matches it whole, so one byte more gives 0. Both walks refuse
// a history whose version is 0.
int HistoryVersion(std::string_view firstLine) {
  if (firstLine == "tallimon history 1") return 1;
  if (firstLine == "tallimon history 2") return 2;
  if (firstLine == "tallimon history 3") return 3;
  return 0;
}

std::string_view ChangeKindWord(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::kScreen:
      return "screen";
    case ChangeKind::kImport:
      return "import";
    case ChangeKind::kUndo:
      return "undo";
    case ChangeKind::kRepair:
      return "repair";
    case ChangeKind::kNewYear:
      return "new-year";
  }
  return "screen";
}

// The inverse of ChangeKindWord, found by trying each kind in this list. A new kind has to be
// added here as well as to the switch, or ParseFirstLine refuses the word it is written with.
std::optional<ChangeKind> ChangeKindOfWord(std::string_view word) {
  for (const ChangeKind kind :
       {ChangeKind::kScreen, ChangeKind::kImport, ChangeKind::kUndo, ChangeKind::kRepair, ChangeKind::kNewYear})
    if (word == ChangeKindWord(kind)) return kind;
  return std::nullopt;
}

// Kind and words must agree: "undo of change 12" gives 12 for an undo, but 0 for a screen change
// that happens to be worded so. 0 can mean "none" because change numbers start at 1.
int ChangeSetView::Undoes() const {
  constexpr std::string_view kUndo = "undo of change ";
  if (kind != ChangeKind::kUndo || !what.starts_with(kUndo)) return 0;
  int number = 0;
  if (!ParseWhole(what.substr(kUndo.size()), 1, 999999999, number)) return 0;
  return number;
}

namespace {

// A login name as the history writes it: printable ASCII, no blank or colon.
bool IsWho(std::string_view who) {
  if (who.empty()) return false;
  // A byte above 127 is refused whether char is signed or not: as a negative value it falls under
  // the first test, as a positive one under the second.
  for (const char c : who)
    if (c <= ' ' || c >= 127 || c == ':') return false;
  return true;
}

// The first line: change N YYYY-MM-DD HH:MM:SS WHO[ KIND]: WHAT
std::string ParseFirstLine(std::string_view line, ChangeSetView& set) {
  // An empty result means the line was taken. Any other is the end of a sentence, which
  // HistoryForward puts after "is damaged: ".
  if (!line.starts_with("change ")) return "a change set should begin here";
  std::string_view rest = line.substr(7);
  const std::size_t space = rest.find(' ');
  if (space == std::string_view::npos || !ParseWhole(rest.substr(0, space), 1, 999999999, set.number))
    return "its first line gives no change number";
  // From here on the places are fixed: in "2027-03-02 14:05:11 alice screen: P/E menu" the date
  // fills 0 to 9, the time 11 to 18, and the user starts at 20. The size test asks for 21 bytes
  // and comes first, so the indexing after it stays inside the line.
  rest = rest.substr(space + 1);
  if (rest.size() < 21 || rest[10] != ' ' || rest[19] != ' ' || !IsWhen(rest.substr(0, 10), rest.substr(11, 8)))
    return "its first line gives no date and time";
  set.when = rest.substr(0, 19);
  rest = rest.substr(20);
  // The first ": " ends the user and kind, so a later one stays part of the words.
  const std::size_t colon = rest.find(": ");
  if (colon == std::string_view::npos) return "its first line gives no user";
  std::string_view who = rest.substr(0, colon);
  set.what = rest.substr(colon + 2);
  set.kindGiven = false;
  // "alice screen" splits at its first blank, and all that follows must be a kind word. Without a
  // blank kindGiven stays false, and ParseChangeSetLines works out the kind once the whole change
  // set is read.
  if (const std::size_t space = who.find(' '); space != std::string_view::npos) {
    const std::optional<ChangeKind> kind = ChangeKindOfWord(who.substr(space + 1));
    if (!kind) return "its first line gives a kind of change the program does not write";
    set.kind = *kind;
    set.kindGiven = true;
    who = who.substr(0, space);
  }
  if (!IsWho(who)) return "its first line gives no user";
  set.who = who;
  return "";
}

// A book or file line's name: one of the fourteen, and not named twice.
std::string NameFault(std::string_view name, unsigned& seen, int& index) {
  // Place i is bit i of seen, so place 3 is the value 8. The negative index is turned away before
  // the shift. Since a name passes once, and callers ask here before they take an array slot, a
  // change set fills no more slots than there are book names.
  index = HistoryBookIndex(name);
  if (index < 0) return "it names a file that is not one of the books'";
  if (seen & (1u << index)) return "it names a book file twice";
  seen |= 1u << index;
  return "";
}

// Takes the text up to the next blank and drops that blank from rest. At the end rest becomes
// empty and further calls give empty words; two blanks in a row give an empty word between them.
std::string_view Word(std::string_view& rest) {
  // Words are short: a loop of its own beats a call to find the blank.
  std::size_t space = 0;
  while (space < rest.size() && rest[space] != ' ') ++space;
  if (space == rest.size()) space = std::string_view::npos;
  const std::string_view word = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  return word;
}

}  // namespace

// The check ParseChangeSetLines makes of told lines, for a caller that has no use for the file the
// line speaks of.
std::string ToldLineFault(std::string_view line) {
  int file = -1;
  return ToldLineCheck(line, file);
}

namespace {

// book NAME CHECK, into the next of the set's book checks.
std::string BookLine(std::string_view rest, ChangeSetView& set, unsigned& names) {
  const std::string_view name = Word(rest);
  int index = -1;
  if (std::string why = NameFault(name, names, index); !why.empty()) return "a book line: " + why;
  // The slot is counted before its check is parsed. A failure refuses the whole change set, so the
  // half-filled slot is not used.
  ChangeSetView::BookCheck& book = set.bookChecks[static_cast<std::size_t>(set.bookCount++)];
  book.file = index;
  if (!ParseCheck(rest, book.check)) return "a book line is not whole";
  return "";
}

// file NAME OLD NEW, into the next of the set's file checks.
std::string FileLine(std::string_view rest, ChangeSetView& set, unsigned& names) {
  const std::string_view name = Word(rest);
  int index = -1;
  // The line as the writer puts it ("OLD NEW" or "- NEW", nothing after)
  // is read in place; anything else takes the word by word way, which
  // gives the same answer for these and the fault for the rest.
  std::uint64_t before = 0, after = 0;
  bool had = true;
  // Two checks of 16 digits and a blank make 33 bytes; "- " and one check make 18. The lengths
  // exclude each other, so a failed first form leaves before at 0 for the second.
  bool whole = rest.size() == 33 && rest[16] == ' ' && ParseCheck(rest.substr(0, 16), before) &&
               ParseCheck(rest.substr(17), after);
  if (!whole && rest.size() == 18 && rest[0] == '-' && rest[1] == ' ' && ParseCheck(rest.substr(2), after)) {
    whole = true;
    had = false;
  }
  if (whole) {
    if (std::string why = NameFault(name, names, index); !why.empty()) return "a file line: " + why;
    ChangeSetView::FileCheck& file = set.fileChecks[static_cast<std::size_t>(set.fileCount++)];
    file.file = index;
    file.had = had;
    file.before = before;
    file.after = after;
    return "";
  }
  const std::string_view oldCheck = Word(rest);
  const std::string_view newCheck = Word(rest);
  if (std::string why = NameFault(name, names, index); !why.empty()) return "a file line: " + why;
  ChangeSetView::FileCheck& file = set.fileChecks[static_cast<std::size_t>(set.fileCount++)];
  file.file = index;
  file.had = oldCheck != "-";
  // A file that did not exist keeps 0 here, as in the quick way above.
  file.before = 0;
  if ((file.had && !ParseCheck(oldCheck, file.before)) || !ParseCheck(newCheck, file.after) || !rest.empty())
    return "a file line is not whole";
  return "";
}

// check PREVIOUS BOOKS [SELF]
std::string CheckLine(std::string_view rest, ChangeSetView& set) {
  // As the writer puts it, read in place; else word by word as below.
  if ((rest.size() == 33 || (rest.size() == 50 && rest[33] == ' ')) && rest[16] == ' ' &&
      ParseCheck(rest.substr(0, 16), set.previousCheck) && ParseCheck(rest.substr(17, 16), set.booksValue) &&
      (rest.size() == 33 || ParseCheck(rest.substr(34), set.selfCheck))) {
    // The lengths are 16 + 1 + 16 = 33 for two checks, and 17 more, 50, when the change set's own
    // check follows.
    set.previous = rest.substr(0, 16);
    set.booksCheck = rest.substr(17, 16);
    set.hasSelf = rest.size() == 50;
    return "";
  }
  // The attempt above may have filled some of the set's values before it failed; all that count
  // are set again here. An empty third word means the change set carries no check of its own.
  set.previous = Word(rest);
  set.booksCheck = Word(rest);
  const std::string_view self = Word(rest);
  set.hasSelf = !self.empty();
  if (!ParseCheck(set.previous, set.previousCheck) || !ParseCheck(set.booksCheck, set.booksValue) || !rest.empty() ||
      (set.hasSelf && !ParseCheck(self, set.selfCheck)))
    return "its check line is not whole";
  return "";
}

// The body must be longer than the word, so a bare "check " is not taken for a check line and goes
// on to the told line check. The length test also makes body[0] valid.
bool StartsWith(std::string_view body, std::string_view word) {
  return body.size() > word.size() && body[0] == word[0] && body.starts_with(word);
}

}  // namespace

// With incomplete null the text must be exactly one change set, as HistoryBackward cuts it.
// Otherwise more may follow, and a text that stops early sets *incomplete, on which HistoryForward
// reads on. faultLine counts from 0 at the change set's first line.
std::string ParseChangeSetText(std::string_view text, ChangeSetView& set, std::size_t& faultLine, bool checkSelf,
                               bool* incomplete) {
  // The writer's own form in one pass; anything else line by line, which
  // takes it or names its fault.
  if (ScanChangeSet(text, set, incomplete != nullptr, checkSelf)) {
    faultLine = 0;
    return "";
  }
  return ParseChangeSetLines(text, set, faultLine, checkSelf, incomplete);
}

std::string ParseChangeSetLines(std::string_view text, ChangeSetView& set, std::size_t& faultLine, bool checkSelf,
                                bool* incomplete) {
  // A text that stops before the change set does is "not whole" when it is
  // all there is, and "read on" to a reader that has more.
  auto cut = [&] {
    if (incomplete != nullptr) *incomplete = true;
    return std::string("it ends before its check");
  };
  // The view is used again from call to call, and a failed scan may have left values in it, so it
  // is cleared first. Number 0 also tells HistoryForward that a fault came before the number could
  // be read. The bytes are provisional until the closing blank line is found.
  set.bytes = text;
  set.number = 0;
  set.hasSelf = false;
  set.kind = ChangeKind::kScreen;
  set.kindGiven = false;
  set.bookCount = set.fileCount = 0;
  faultLine = 0;
  std::size_t at = text.find('\n');
  if (at == std::string_view::npos) return cut();
  if (std::string why = ParseFirstLine(text.substr(0, at), set); !why.empty()) return why;
  ++at;
  // The blocks in the order the writer puts them: told lines, book lines,
  // file lines, the check line; each begins where the one before ends.
  const std::size_t toldAt = at;
  // npos stands for a block not begun. As the largest value it loses every std::min below, so the
  // told block ends at the first block that did begin, or at the check line.
  std::size_t booksAt = std::string_view::npos, filesAt = std::string_view::npos;
  unsigned toldFiles = 0, bookNames = 0, fileNames = 0;
  for (;;) {
    ++faultLine;
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return cut();
    const std::string_view line = text.substr(at, end - at);
    if (line.size() < 2 || line[0] != ' ' || line[1] != ' ')
      return line.empty() ? "a blank line stands before its check" : "a line of it is not indented";
    const std::string_view body = line.substr(2);
    const std::size_t lineAt = at;
    at = end + 1;
    std::string why;
    if (StartsWith(body, "check ")) {
      const std::size_t told = std::min({booksAt, filesAt, lineAt});
      set.told = text.substr(toldAt, told - toldAt);
      set.books = booksAt == std::string_view::npos ? std::string_view{}
                                                     : text.substr(booksAt, std::min(filesAt, lineAt) - booksAt);
      set.files = filesAt == std::string_view::npos ? std::string_view{} : text.substr(filesAt, lineAt - filesAt);
      if (set.fileCount == 0) return "it gives no file";
      if (why = CheckLine(body.substr(6), set); !why.empty()) return why;
      // The check line is there but its blank line is not yet: a reader with more bytes tries
      // again, and without them the change set is not whole.
      if (at >= text.size()) return cut();
      if (text[at] != '\n' || (incomplete == nullptr && at + 1 != text.size()))
        return "it does not end with a blank line";
      // Cut down to this change set before its own check is formed, because SelfCheckHolds counts
      // back from the end of bytes.
      set.bytes = text.substr(0, at + 1);
      if (checkSelf && !SelfCheckHolds(set)) {
        // The fault belongs to no single line, so it is told at the change set's first.
        faultLine = 0;
        return "it was changed since it was written";
      }
      // Told bits without a file bit are left over: told 101 and files 001 leave 100. A book line
      // does not make up for the missing file line.
      if ((toldFiles & ~fileNames) != 0) return "it tells of a file it gives no file line for";
      if (!set.kindGiven) set.kind = KindFromWords(set);
      // faultLine stands at the check line, and the first line and the blank one are added. One
      // told line, one file line and the check make 3, so 5 lines in all.
      set.lineCount = faultLine + 2;
      faultLine = 0;
      return "";
    }
    if (StartsWith(body, "book ")) {
      if (filesAt != std::string_view::npos) return "a book line stands after its file lines";
      if (booksAt == std::string_view::npos) booksAt = lineAt;
      why = BookLine(body.substr(5), set, bookNames);
    } else if (StartsWith(body, "file ")) {
      if (filesAt == std::string_view::npos) filesAt = lineAt;
      why = FileLine(body.substr(5), set, fileNames);
      // Testing here is enough for both orders, since a book line after a file line has been
      // refused already.
      if (why.empty() && (bookNames & fileNames)) why = "a file has both a book line and a file line";
    } else {
      if (booksAt != std::string_view::npos || filesAt != std::string_view::npos)
        return "a line stands after its file lines";
      int file = -1;
      why = ToldLineCheck(body, file);
      // The index is used only after the line passed; shifting by the -1 it starts with would be
      // undefined.
      if (why.empty()) toldFiles |= 1u << file;
    }
    if (!why.empty()) return why;
  }
}

bool SelfCheckHolds(const ChangeSetView& set) {
  // Its own check covers its bytes up to " CHECK\n\n".
  return !set.hasSelf || BytesCheck(set.bytes.substr(0, set.bytes.size() - 19)) == set.selfCheck;
}

// Gives fewer bytes than asked for at the end of the source, or when the file has become shorter
// than size_. A failed read throws. pread takes its own offset and does not move the descriptor's
// position.
std::size_t HistorySource::ReadAt(std::uint64_t offset, char* to, std::size_t n) const {
  if (offset >= size_) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
  if (inMemory_) {
    std::memcpy(to, bytes_.data() + offset, n);
    return n;
  }
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd_, to + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      // A signal interrupted the read before it gave anything; it is simply made again.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot read HISTORY.TXT");
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

namespace {

// 262144 bytes: the least room of the forward buffer, and the most the backward walk reads at a
// time.
constexpr std::size_t kBlock = std::size_t{256} << 10;

// The header line of the source, "" when it has no whole first line.
std::string HeaderLine(const HistorySource& source) {
  char text[32];
  const std::size_t got = source.ReadAt(0, text, sizeof text);
  const void* end = std::memchr(text, '\n', got);
  // The added "?" keeps a line without its LF from matching a version: "tallimon history 3" cut
  // off before the LF gives 0, not 3.
  if (end == nullptr) return std::string(text, got) + "?";
  return std::string(text, static_cast<std::size_t>(static_cast<const char*>(end) - text));
}

std::string Named(int number) { return "change " + std::to_string(number); }

// What a header's version promises of every change set after it.
void Promises(int version, bool& everySelf, bool& everyKind) {
  // Versions 0 and 1 promise nothing. In a version 1 history the walks still require that once
  // checks or kinds have begun they go on.
  everySelf = version >= 2;
  everyKind = version >= 3;
}

}  // namespace

HistoryForward::HistoryForward(const HistorySource& source) : source_(source) {
  // An empty source is a history without change sets, not a fault.
  if (source.Size() == 0) return;
  const std::string header = HeaderLine(source);
  const int version = HistoryVersion(header);
  if (version == 0) {
    Fail("line 1: its first line is not \"tallimon history 3\"");
    return;
  }
  Promises(version, everySelf_, everyKind_);
  // base_ is the source offset of the buffer's first byte. It starts after the header and its LF,
  // at 19 for "tallimon history 3".
  base_ = header.size() + 1;
}

// Starts in the middle, at an offset where change set number must begin. The check of the one
// before is not known, so chained_ is false and the first change set's link is not compared; from
// the second on the chain is held as usual.
HistoryForward::HistoryForward(const HistorySource& source, std::uint64_t offset, int number)
    : source_(source), base_(offset), number_(number - 1), chained_(false) {
  Promises(HistoryVersion(HeaderLine(source)), everySelf_, everyKind_);
}

bool HistoryForward::Fail(std::string why) {
  if (fault_.empty()) fault_ = std::move(why);
  return false;
}

bool HistoryForward::Fill() {
  // What is left moves to the front; the room grows only for a change set
  // longer than the room.
  if (at_ > 0) {
    // This moves bytes that views point into, those in ahead_ too. Next therefore calls Fill only
    // when every change set scanned ahead has been taken.
    std::memmove(data_.get(), data_.get() + at_, size_ - at_);
    size_ -= at_;
    base_ += at_;
    at_ = 0;
  }
  const std::uint64_t from = base_ + size_;
  if (from >= source_.Size()) return false;
  // At least half a block is kept free for each read. With 200000 bytes left in a room of 262144,
  // 62144 are free, less than 131072, so the room doubles to 524288.
  if (capacity_ - size_ < kBlock / 2) {
    const std::size_t capacity = std::max(kBlock, capacity_ * 2);
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }
  const std::size_t got = source_.ReadAt(from, data_.get() + size_, capacity_ - size_);
  size_ += got;
  return got > 0;
}

namespace {

// A view as its counts fill it: its two arrays hold far more checks than
// a change set gives, and a change set is handed on at every step.
void CopyView(const ChangeSetView& from, ChangeSetView& to) {
  // Copies in three parts: all before the arrays, the filled slots, and all from bookCount on.
  // Slots past the counts keep old values. A field placed between or around the arrays so that
  // they no longer adjoin fails the assertion.
  constexpr std::size_t head = offsetof(ChangeSetView, bookChecks);
  constexpr std::size_t tail = offsetof(ChangeSetView, bookCount);
  static_assert(offsetof(ChangeSetView, fileChecks) == head + sizeof(ChangeSetView::bookChecks) &&
                    tail == offsetof(ChangeSetView, fileChecks) + sizeof(ChangeSetView::fileChecks),
                "the two arrays stand together between the rest");
  std::memcpy(static_cast<void*>(&to), &from, head);
  std::copy_n(from.bookChecks.begin(), from.bookCount, to.bookChecks.begin());
  std::copy_n(from.fileChecks.begin(), from.fileCount, to.fileChecks.begin());
  std::memcpy(reinterpret_cast<char*>(&to) + tail, reinterpret_cast<const char*>(&from) + tail, sizeof(ChangeSetView) - tail);
}

}  // namespace

void HistoryForward::ScanAhead() {
  // The change sets whole in the buffer and of the writer's own form, up
  // to kAhead of them, read at once and their checks formed side by side;
  // each is held against the one before as it is taken.
  aheadAt_ = aheadCount_ = 0;
  if (!ahead_) ahead_ = std::make_unique<ChangeSetView[]>(kAhead);
  std::array<std::string_view, kAhead> texts;
  for (std::size_t at = at_; aheadCount_ < kAhead && at < size_;) {
    ChangeSetView& set = ahead_[aheadCount_];
    // Stops at the first change set that is cut short or not of the writer's form; Next reads that
    // one by itself after those before it are taken. Own checks are not tested here, since the
    // link in the following change set covers the same bytes.
    if (!ScanChangeSet(std::string_view(data_.get() + at, size_ - at), set, true, false)) break;
    texts[aheadCount_++] = set.bytes;
    // Only the local position advances. at_ stays at the first change set not yet taken, and Take
    // moves it one change set at a time.
    at += set.bytes.size();
  }
  BytesChecks(texts.data(), aheadCount_, aheadChecks_.data());
}

bool HistoryForward::Next(ChangeSetView& set) {
  if (!fault_.empty()) return false;
  if (aheadAt_ == aheadCount_) ScanAhead();
  if (aheadAt_ < aheadCount_) {
    CopyView(ahead_[aheadAt_], set);
    return Take(set, aheadChecks_[aheadAt_++]);
  }
  std::string why;
  std::size_t faultLine = 0;
  for (;;) {
    // Nothing left and nothing more to read is the regular end, so no fault is set.
    if (at_ == size_ && !Fill()) return false;
    bool incomplete = false;
    why = ParseChangeSetText(std::string_view(data_.get() + at_, size_ - at_), set, faultLine, false, &incomplete);
    // Leaves the loop when the text is whole, when its fault is not one of length, or when the
    // source has no more to give. Otherwise the same change set is parsed again from its start
    // with more bytes behind it.
    if (why.empty() || !incomplete || base_ + size_ >= source_.Size()) break;
    // Bounds the memory a text without an end can make the buffer take.
    if (size_ - at_ > kLargestChangeSet)
      return Fail("line " + std::to_string(line_) + ": a change set longer than any the program writes");
    if (!Fill()) break;
  }
  if (!why.empty())
    return Fail("line " + std::to_string(line_ + faultLine) + ": " +
                (set.number != 0 ? Named(set.number)
                                 : "the change set " + (number_ == 0 ? std::string("at its start") : "after " + Named(number_))) +
                " is damaged: " + why);
  return Take(set, BytesCheck(set.bytes));
}

bool HistoryForward::Take(ChangeSetView& set, std::uint64_t check) {
  const std::string_view text = set.bytes;
  if (base_ + at_ + text.size() == source_.Size() && !SelfCheckHolds(set))
    // The newest change set, which no later one checks.
    return Fail("line " + std::to_string(line_) + ": " + Named(set.number) +
                " is damaged: it was changed since it was written");
  auto where = [&] { return "line " + std::to_string(line_) + ": "; };
  if (number_ != 0 && set.number != number_ + 1)
    return Fail(where() + Named(set.number) + " stands after " + Named(number_));
  // The check is formed over all bytes of the earlier change set, so an edit there shows up here,
  // and the message names the earlier one as changed.
  if (chained_ && set.previousCheck != previous_)
    return Fail(where() + Named(set.number) + " does not follow from the one before it" +
                (number_ == 0 ? "" : " (" + Named(number_) + " was changed since)"));
  // Once one change set has its own check every later one needs it, even under a version 1 header:
  // lacking, having, lacking fails at the third.
  if (!set.hasSelf && (everySelf_ || selfSeen_))
    return Fail(where() + Named(set.number) + " has no check of its own text");
  selfSeen_ = selfSeen_ || set.hasSelf;
  if (!set.kindGiven && (everyKind_ || kindSeen_))
    return Fail(where() + Named(set.number) + " does not say what kind of change it is");
  kindSeen_ = kindSeen_ || set.kindGiven;
  // Offset and line are noted before at_ and line_ move on. The walk's state changes after the
  // tests, so a refused change set does not become the one the next is held against.
  set.offset = base_ + at_;
  set.firstLine = line_;
  previous_ = check;
  chained_ = true;
  number_ = set.number;
  line_ += set.lineCount;
  at_ += text.size();
  return true;
}

HistoryBackward::HistoryBackward(const HistorySource& source) : source_(source) {
  if (source.Size() == 0) return;
  const std::string header = HeaderLine(source);
  const int version = HistoryVersion(header);
  if (version == 0) {
    Fail("its first line is not \"tallimon history 3\"");
    return;
  }
  Promises(version, everySelf_, everyKind_);
  // Left unset for an empty source, and Next takes 0 as nothing to read.
  header_ = header.size() + 1;
  // The buffer starts out empty at the end of the source, and Next puts earlier blocks in front of
  // it.
  base_ = source.Size();
}

bool HistoryBackward::Fail(std::string why) {
  if (fault_.empty()) fault_ = std::move(why);
  return false;
}

bool HistoryBackward::Next(ChangeSetView& set) {
  if (!fault_.empty() || header_ == 0) return false;
  const std::uint64_t endOffset = base_ + end_;
  if (endOffset <= header_) {
    if (endOffset < header_) return Fail("a change set runs into the first line");
    if (expected_ != 0) return Fail(Named(expected_ + 1) + " stands at the start");
    return false;
  }
  std::size_t start = std::string::npos;
  for (;;) {
    // Where the change sets begin within the buffer, once it reaches back into the header: base_ 0
    // and header_ 19 give 19.
    const std::size_t low = base_ < header_ ? static_cast<std::size_t>(header_ - base_) : 0;
    // The blank line before: the last "\n\n" that ends before the end of
    // this change set's own blank line.
    std::size_t found = std::string::npos;
    // The search leaves out the last two bytes, this change set's own blank line, and goes back
    // from LF to LF until two stand together. The change set begins just after that pair.
    for (std::size_t limit = end_ >= 2 ? end_ - 2 : 0; limit > 1;) {
      const void* nl = ::memrchr(data_.get(), '\n', limit);
      if (nl == nullptr) break;
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(nl) - data_.get());
      if (at > 0 && data_[at - 1] == '\n') {
        found = at - 1;
        break;
      }
      limit = at;
    }
    if (found != std::string::npos && found + 1 >= low) {
      start = found + 2;
      break;
    }
    // The buffer reaches back to the header and no blank line was found, so this change set is the
    // first and begins right after the header.
    if (base_ <= header_) {
      start = low;
      break;
    }
    if (end_ > kLargestChangeSet) return Fail("a change set longer than any the program writes");
    // The block before goes in front of what is left, in room kept from
    // one block to the next.
    const std::uint64_t from = base_ > kBlock ? base_ - kBlock : 0;
    const std::size_t size = static_cast<std::size_t>(base_ - from);
    if (capacity_ < end_ + size) {
      const std::size_t capacity = std::max(end_ + size, capacity_ * 2);
      std::unique_ptr<char[]> data(new char[capacity]);
      // The kept bytes go behind a gap the size of the new block, which ReadAt then fills. When
      // the room is enough the same shift is done in place, where the ranges may overlap, hence
      // memmove.
      if (end_ > 0) std::memcpy(data.get() + size, data_.get(), end_);
      data_ = std::move(data);
      capacity_ = capacity;
    } else {
      std::memmove(data_.get() + size, data_.get(), end_);
    }
    // A short read would leave a gap in front of the kept bytes, so it is a fault here.
    if (source_.ReadAt(from, data_.get(), size) != size) return Fail("it could not be read whole");
    end_ += size;
    base_ = from;
  }
  const std::string_view text = std::string_view(data_.get(), end_).substr(start, end_ - start);
  std::size_t faultLine = 0;
  if (!text.ends_with("\n\n")) return Fail("its last change set is not whole");
  // The own check is tested for the newest change set alone. Each older one is held against
  // wantCheck_, the check its successor gives for all its bytes.
  if (std::string why = ParseChangeSetText(text, set, faultLine, !chained_); !why.empty())
    return Fail(why);
  if (expected_ != 0 && set.number != expected_) return Fail(Named(set.number) + " stands before " + Named(expected_ + 1));
  if (chained_ && BytesCheck(text) != wantCheck_)
    return Fail(Named(expected_ + 1) + " does not follow from the one before it");
  // The forward rule seen from the other side: going back, once a change set lacks its own check,
  // no older one may have it. The kind is held to the same rule below.
  if (set.hasSelf && withoutSelf_) return Fail(Named(set.number) + " stands before one with no check of its own");
  if (!set.hasSelf && everySelf_) return Fail(Named(set.number) + " has no check of its own text");
  withoutSelf_ = withoutSelf_ || !set.hasSelf;
  if (set.kindGiven && withoutKind_)
    return Fail(Named(set.number) + " stands before one that does not say what kind of change it is");
  if (!set.kindGiven && everyKind_) return Fail(Named(set.number) + " does not say what kind of change it is");
  withoutKind_ = withoutKind_ || !set.kindGiven;
  set.offset = base_ + start;
  const bool first = set.offset == header_;
  if (first && set.previousCheck != 0) return Fail(Named(set.number) + " does not follow from the one before it");
  // Without this a number 1 further on would set expected_ to 0, which means that no number is
  // expected, and the one before it would go unchecked.
  if (!first && set.number == 1) return Fail("change 1 does not stand at the start");
  expected_ = first ? 0 : set.number - 1;
  wantCheck_ = set.previousCheck;
  chained_ = true;
  // Gives up this change set's bytes without touching them, so the view handed out stays readable
  // until the next call shifts or replaces the buffer.
  end_ = start;
  return true;
}

}  // namespace tallimon
