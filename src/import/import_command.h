// tallimon import: a bank statement's rows as P/E entries (money out) and
// detailed S/I entries (money in), each row's account from the rules or
// from what the books have learned, rows already in the books left out.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace tallimon {

// How far a statement's date may stand from a book entry of the same
// amount for the two to be one payment: a card payment posts one to three
// business days after the receipt's date, so over a weekend up to five
// days later; an entry dated a day after its posting is a receipt typed
// with the next day's date.
inline constexpr int kDaysBeforePosting = 5;
inline constexpr int kDaysAfterPosting = 1;

struct ImportOptions {
  std::filesystem::path books;
  std::filesystem::path statement;
  std::optional<std::filesystem::path> rules;  // default: import.rules in the books when present
  bool apply = false;
  bool skipUnknown = false;
  // OFX: the account of the file to import (the last digits of its number,
  // or its type); needed when the file holds more than one.
  std::optional<std::string> account;
};

// Shows what the statement holds against the books and, with apply,
// writes the new entries: every touched month file and SUMMARY.TMD as
// one commit. Returns 0, or 1 when rows need an account (nothing is
// written then unless skipUnknown); throws CommandFailure for a wrong
// statement or rules file and for a month that would need more than its
// 200 slots.
int ImportStatement(const ImportOptions& options, std::ostream& out);

}  // namespace tallimon
