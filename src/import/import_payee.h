// A bank's payee text made plain: the merchant, without what the bank
// writes around it ("PURCHASE AUTHORIZED ON 05/13", card and reference
// numbers, store numbers, dates).
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tallimon {

// The merchant of a payee text; the text itself when nothing is left out
// or nothing would be left.
std::string PlainPayee(std::string_view text);

// A word of a payee text as the statement's own words are compared: its
// nearest ASCII in lower case ("Kartenzahlung" and "KARTENZAHLUNG" alike).
using StatementWords = std::set<std::string, std::less<>>;

// The words that say nothing of the payee because the statement writes
// them in most of its rows beside the words of at least three different
// payees: a bank's "KARTENZAHLUNG", "COMPRA CON TARJETA EN", a card's
// number, in whatever language. Found from the rows' own texts, so that a
// payee that fills most of a statement keeps its name.
StatementWords StatementBoilerplate(const std::vector<std::string_view>& texts);
// ... of count texts, each asked for by its number (as often as needed).
StatementWords StatementBoilerplate(std::size_t count, const std::function<std::string_view(std::size_t)>& textOf);

// The text without those words (blanks between the rest), or the text as
// it is when no word of three letters would be left.
std::string WithoutStatementWords(std::string_view text, const StatementWords& words);

}  // namespace tallimon
