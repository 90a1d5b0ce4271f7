// The commands of the command line, one row each: its name, its help (the
// usage lines, what it does, its options, examples), its lines in the
// program's --help, and the function that runs it. Dispatch, both helps
// and the bash completion (which reads the helps) all come from this one
// table, so a new command is one row and the file that runs it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "books/devices.h"
#include "command/command_options.h"

namespace tallimon {

struct OptionHelp {
  std::string_view option;  // as typed, with its value's name: "--rules FILE"
  std::string_view text;    // what it does, one paragraph
};

// A row's short list, held in the row itself: the table is then constant
// data, made by the compiler, where a vector in each row would be built
// (and freed) by every run of the program, --version too. A list longer
// than N does not compile.
template <class T, std::size_t N>
class ShortList {
 public:
  constexpr ShortList() = default;
  constexpr ShortList(std::initializer_list<T> items) : size_(items.size()) {
    if (items.size() > N) throw "a row's list is longer than its room";
    std::size_t i = 0;
    for (const T& item : items) items_[i++] = item;
  }
  constexpr const T* begin() const { return items_; }
  constexpr const T* end() const { return items_ + size_; }
  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const T& operator[](std::size_t i) const { return items_[i]; }

 private:
  T items_[N] = {};
  std::size_t size_ = 0;
};

struct Command {
  std::string_view name;                 // "import"
  ShortList<std::string_view, 2> usages;  // each after "tallimon [-C DIR] "
  std::string_view about;                // what it does, one paragraph
  // Its own options, in this order: the only ones it is given (any other
  // is refused as "NAME takes no OPTION" before it runs).
  ShortList<OptionHelp, 8> options;
  ShortList<std::string_view, 3> examples;
  // Its lines under "Commands" in the program's --help.
  ShortList<OptionHelp, 3> overview;
  // The words its first argument may be, with their heading in its help
  // (print's reports); none for a command whose help lists none.
  std::string_view wordsHeading;
  std::vector<OptionHelp> (*words)() = nullptr;
  // Runs it once its options are known to be its own: the output on out,
  // the exit status returned; throws UsageError and the books' faults.
  int (*run)(const CommandOptions& options, std::ostream& out, Clock& clock) = nullptr;
};

// Every command, in the order the program's --help gives them.
std::span<const Command> Commands();

// The command named so, or nullptr.
const Command* FindCommand(std::string_view name);

// The first option given that the command does not take, as "--month";
// "" when there is none. With no command, the first option given but -C.
std::string StrayOption(const CommandOptions& options, const Command* command);

// Of the names, the one a mistyped word most likely meant: the nearest by
// letters changed, added, dropped or swapped, when it is near enough (one
// slip in a short word, two in a longer one) and no other is as near; ""
// otherwise.
std::string NearestName(std::string_view typed, const std::vector<std::string_view>& names);

// "no command is named 'exprot'; did you mean 'export'?" or without the
// question when no command is near; throws it as a UsageError.
[[noreturn]] void NoSuchCommand(const std::string& typed);

}  // namespace tallimon
