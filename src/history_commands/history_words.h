// The history's lines in the words an owner reads: entries as the screens
// show them, with the account's title, and the stored totals as money
// ("DEC S/I 14 (Catering): 9,239.54 → 9,285.80"). HISTORY.TXT keeps its
// own exact form (history/history_file.h); only what "history" and "undo"
// print is told this way.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallimon {

// The account titles of the books, as the screens show them (UTF-8,
// without their padding); empty when ACCTNAME.TMD cannot be read, and the
// words then give the account's number alone.
struct AccountTitles {
  std::vector<std::string> pe, si;  // [0] is account 1
  static AccountTitles Read(const std::filesystem::path& dir);
  std::string_view Of(bool pe, int account) const;  // "" when unknown
};

// One line of a change set, or of what an undo does, in words; a line of
// no form known here is given as it is.
std::string InWords(const std::string& line, const AccountTitles& titles);
// The same words appended to out.
void AppendInWords(std::string& out, std::string_view line, const AccountTitles& titles);

// A change set's lines in words, an edit's "was" and "now" pair told as
// one line naming the fields it changed.
std::vector<std::string> ChangeInWords(const std::vector<std::string>& lines, const AccountTitles& titles);
// The same words appended to out, each after indent and ended by a line
// end: a listing's many change sets told into one text.
void AppendChangeInWords(std::string& out, std::span<const std::string_view> lines, const AccountTitles& titles,
                         std::string_view indent);

}  // namespace tallimon
