// The bank's noise around a payee.
#include "import/import_payee.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "command/command_text.h"
#include "import/import_text.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// A token that is a date ("05/13", "13.05.", "08MAY26", "2026-05-13"), a
// number of four digits or more, a reference ("S386092636", "#1234",
// "XXXX1234", "*1234"), or punctuation alone.
bool NoiseToken(const std::string& token) {
  const std::size_t digits = static_cast<std::size_t>(std::count_if(token.begin(), token.end(), Digit));
  const std::size_t letters = static_cast<std::size_t>(
      std::count_if(token.begin(), token.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }));
  if (letters == 0 && (digits >= 4 || token.find_first_of("/.") != std::string::npos)) return true;
  if (token[0] == '#' && digits > 0) return true;
  if (digits >= 6) return true;  // S386092636, XXXX12345678
  if (token.size() >= 4 && token.starts_with("XX") && digits >= 2) return true;
  // 08MAY26: two digits, a month's name, two digits.
  static const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (token.size() == 7 && Digit(token[0]) && Digit(token[1]) && Digit(token[5]) && Digit(token[6]))
    for (const char* m : kMonths)
      if (token.substr(2, 3) == m) return true;
  return false;
}

}  // namespace

std::string PlainPayee(std::string_view text) {
  std::string upper = UpperAscii(TrimBlanks(text));
  std::string_view rest(upper);
  std::string source(TrimBlanks(text));
  // A French transfer names its party after "/DE " (or "/A ") up to the next
  // " /" ("VIR SEPA RECU /DE DAIRY FRESH CO /MOTIF ...").
  for (const char* mark : {"/DE ", "/A "}) {
    const std::size_t at = rest.find(mark);
    if (at != std::string_view::npos && (rest.starts_with("VIR") || rest.starts_with("PRLV"))) {
      const std::size_t from = at + std::char_traits<char>::length(mark);
      const std::size_t end = rest.find(" /", from);
      const std::size_t length = end == std::string_view::npos ? std::string::npos : end - from;
      const std::string party(TrimBlanks(source.substr(from, length)));
      if (!party.empty()) return party;
    }
  }
  // Words banks put before the merchant.
  static const char* kLead[] = {"RECURRING PAYMENT AUTHORIZED ON", "PURCHASE RETURN AUTHORIZED ON",
                                "PURCHASE AUTHORIZED ON", "DEBIT CARD PURCHASE", "CHECKCARD", "CHECK CARD",
                                "POS PURCHASE", "CARD PURCHASE", "POS DEBIT", "POS", "PURCHASE", "PAIEMENT CB",
                                "PRLV SEPA", "VIR SEPA", "CB", "CARTE", "VISA"};
  std::size_t cut = 0;
  for (bool again = true; again;) {
    again = false;
    for (const char* lead : kLead) {
      const std::string_view l(lead);
      const std::string_view at = std::string_view(upper).substr(cut);
      if (at.starts_with(l) && (at.size() == l.size() || at[l.size()] == ' ')) {
        cut += l.size();
        while (cut < upper.size() && upper[cut] == ' ') ++cut;
        again = true;
        break;
      }
    }
  }
  // The tokens left, without the noise, and without "CARD nnnn".
  std::vector<std::string> kept;
  std::vector<std::size_t> dropped;  // signs alone among kept
  std::size_t i = cut;
  bool changed = cut > 0;
  while (i < source.size()) {
    while (i < source.size() && source[i] == ' ') ++i;
    std::size_t end = source.find(' ', i);
    if (end == std::string::npos) end = source.size();
    if (end == i) break;
    const std::string token = source.substr(i, end - i);
    const std::string up = UpperAscii(token);
    i = end;
    if (up == "CARD" || up == "KARTE") {
      // "CARD 1234" and what follows it is the bank's; before the merchant
      // ("KARTE 1234 DAIRY FRESH CO") only the card and its number are.
      std::size_t j = i;
      while (j < source.size() && source[j] == ' ') ++j;
      if (j < source.size() && Digit(source[j])) {
        changed = true;
        if (kept.size() > dropped.size()) break;
        i = std::min(source.find(' ', j), source.size());
        continue;
      }
    }
    // Signs alone ("," "-") go only with the noise around them.
    const auto wordy = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80) != 0; };
    if (std::none_of(up.begin(), up.end(), wordy)) {
      dropped.push_back(kept.size());
      kept.push_back(token);
      continue;
    }
    if (NoiseToken(up)) {
      changed = true;
      continue;
    }
    kept.push_back(token);
  }
  if (!changed) return source;
  std::string out;
  for (std::size_t k = 0; k < kept.size(); ++k)
    if (std::find(dropped.begin(), dropped.end(), k) == dropped.end()) out += (out.empty() ? "" : " ") + kept[k];
  if (out.empty()) return source;
  return out;
}

namespace {

// The blank-separated tokens of a text.
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    if (end > i) out.push_back(text.substr(i, end - i));
    i = end;
  }
  return out;
}

std::size_t Letters(std::string_view folded) {
  return static_cast<std::size_t>(
      std::count_if(folded.begin(), folded.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
}

// True when some word of the text has three letters or more.
bool HoldsAWord(std::string_view text) {
  for (std::string_view token : Tokens(text))
    if (Letters(FoldedText(token)) >= 3) return true;
  return false;
}

}  // namespace

StatementWords StatementBoilerplate(const std::vector<std::string_view>& texts) {
  return StatementBoilerplate(texts.size(), [&](std::size_t r) { return texts[r]; });
}

StatementWords StatementBoilerplate(std::size_t count, const std::function<std::string_view(std::size_t)>& textOf) {
  // A row's words, each once, folded. They are made again for the second
  // pass rather than kept for every row: a statement of many rows would
  // hold a list of strings a row.
  std::vector<std::string> words;
  const auto wordsOf = [&](std::string_view text) {
    words.clear();
    for (std::string_view token : Tokens(text)) words.push_back(FoldedText(token));
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
  };
  // How many rows hold each word (once a row).
  std::unordered_map<std::string, std::size_t> rowsHolding;
  std::size_t rows = 0;
  for (std::size_t r = 0; r < count; ++r) {
    wordsOf(textOf(r));
    if (words.empty()) continue;
    ++rows;
    for (const std::string& w : words) ++rowsHolding[w];
  }
  // Too few rows prove nothing.
  StatementWords out;
  if (rows < 5) return out;
  StatementWords common;
  for (const auto& [w, n] : rowsHolding)
    if (2 * n > rows) common.insert(w);
  if (common.empty()) return out;
  // What each row says besides the common words, as the books would know
  // the merchant; a common word beside three such texts or more is the
  // statement's, not a payee's.
  std::map<std::string, std::set<std::string>, std::less<>> beside;
  for (std::size_t r = 0; r < count; ++r) {
    const std::string_view text = textOf(r);
    wordsOf(text);
    // Only the common words of the row are told what stands beside them.
    if (std::none_of(words.begin(), words.end(), [&](const std::string& w) { return common.count(w) != 0; }))
      continue;
    std::string rest;
    for (std::string_view token : Tokens(text))
      if (!common.count(FoldedText(token))) rest += std::string(rest.empty() ? "" : " ") + std::string(token);
    std::string key;
    if (HoldsAWord(rest)) {
      const std::string merchant = PlainPayee(rest);
      const std::string merchantKey = PayeeKey(FieldBytes(merchant, 2 * static_cast<int>(merchant.size()) + 8, true));
      for (std::string_view token : Tokens(merchantKey))
        if (token.size() >= 3) key += std::string(key.empty() ? "" : " ") + std::string(token);
    }
    if (key.empty()) continue;
    for (const std::string& w : words)
      if (common.count(w)) {
        std::set<std::string>& seen = beside[w];
        if (seen.size() < 3) seen.insert(key);
      }
  }
  for (const auto& [w, seen] : beside)
    if (seen.size() >= 3) out.insert(w);
  return out;
}

std::string WithoutStatementWords(std::string_view text, const StatementWords& words) {
  if (words.empty()) return std::string(text);
  std::string rest;
  bool dropped = false;
  for (std::string_view token : Tokens(text)) {
    if (words.count(FoldedText(token))) {
      dropped = true;
      continue;
    }
    rest += std::string(rest.empty() ? "" : " ") + std::string(token);
  }
  if (!dropped || !HoldsAWord(rest)) return std::string(text);
  return rest;
}

}  // namespace tallimon
