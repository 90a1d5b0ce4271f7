// The quick way through a history's change sets: a change set as the
// program writes it is read in one pass over its bytes, and the checks of
// several change sets are formed side by side. Whatever is not of the
// writer's own form is left to the full reader (history_reader.h), which
// takes it or names its fault, so that these never decide a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "history/history_reader.h"

namespace tallimon {

// True, and set filled exactly as ParseChangeSetText fills it, when text
// begins with a change set in the writer's form whose every line the full
// reader takes; false when not sure (the full reader then decides).
// runsOn: text may go on past the change set; otherwise it must end with
// it. checkSelf: its own check is checked too.
bool ScanChangeSet(std::string_view text, ChangeSetView& set, bool runsOn, bool checkSelf);

// ParseChangeSetText without the quick way: every change set line by line.
std::string ParseChangeSetLines(std::string_view text, ChangeSetView& set, std::size_t& faultLine, bool checkSelf,
                                bool* incomplete);

// The book file a told line is of, when the line is one of the writer's
// commonest forms (an entry added, deleted or changed, a summary total, a
// quick amount) and the full reader takes it; -1 when not sure. end: the
// line's end ('\n' at *end) when found.
int ScanToldLine(const char* line, const char* limit, const char*& end);

// BytesCheck of each of n texts, the same values, formed several at a
// time: each check is one long chain of multiplies, and chains of
// different texts do not wait on each other.
void BytesChecks(const std::string_view* texts, std::size_t n, std::uint64_t* checks);

// FileShare of the book file kHistoryBookNames[index], the same value.
std::uint64_t BookShare(int index, std::uint64_t check);

// "YYYY-MM-DD HH:MM:SS", each part within its range.
bool IsWhen(std::string_view date, std::string_view time);

// What made a change set that gives no kind, from its words as the
// program knew it before change sets carried their kind.
ChangeKind KindFromWords(const ChangeSetView& set);

}  // namespace tallimon
