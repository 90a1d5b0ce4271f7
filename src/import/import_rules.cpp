// Reading the rules file of the import and matching its payee rules.
#include "import/import_rules.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_csv.h"
#include "import/import_encoding.h"
#include "import/import_statement.h"
#include "import/import_text.h"
#include "datafiles/file_io.h"
#include "books/errors.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

// Reads the rules file line by line into an ImportRules, and finds the payee rule that fits a
// payee. ReadImportRules hands each line to ApplyImportRule, which looks its keyword up in
// kRuleKinds and calls the parser filed there; a parser stores its setting or fails with the
// line's number. FinishImportRules must come after the last line, as it checks settings against
// each other and builds the index that RuleForPayee searches. The order of the payee rules is kept
// throughout, because the first that fits wins.
bool WholeNumber(std::string_view text, int low, int high, int& value) {
  if (text.empty() || text.size() > 6) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return false;
  value = n;
  return true;
}

// "P/E 12", "pe 12", "S/I 3": the kind and the account.
bool ParseAccount(std::string_view text, EntryKind& kind, int& account) {
  // The blank before the number may be missing: "P/E 12" and "pe12" both give PE and 12. The kind
  // is set before the number is checked, so on false it may already have changed; the account is
  // written only on success.
  const std::string t = LowerAscii(TrimBlanks(text));
  std::size_t at = 0;
  if (t.starts_with("p/e") || t.starts_with("s/i"))
    at = 3;
  else if (t.starts_with("pe") || t.starts_with("si"))
    at = 2;
  else
    return false;
  kind = t[0] == 'p' ? EntryKind::PE : EntryKind::DetailedSI;
  return WholeNumber(TrimBlanks(std::string_view(t).substr(at)), 1, kind == EntryKind::PE ? kPEAccounts : kSIAccounts,
                     account);
}

}  // namespace

namespace {

using RuleFail = std::function<void(const std::string&)>;

// What a rule's parser is given: the text after its keyword as written and
// in lower case, the line's number, and how to fail naming the line.
struct RuleText {
  // The value is a view into the caller's line and fail a reference to the caller's function, so a
  // RuleText is good only during the parse call. The parsers rely on fail throwing: they go on as
  // if what they tested holds.
  std::string_view value;
  std::string lower;
  int line = 0;
  const RuleFail& fail;
};

// A comma- or blank-separated list of words, each passed to add.
template <typename Add>
void EachWord(std::string_view text, bool blanksPart, const Add& add) {
  std::string word;
  // The comma added at the end closes the last word, so it needs no handling after the loop. Empty
  // words are dropped: "a,,b" gives a and b.
  for (char c : std::string(text) + ",") {
    if (c == ',' || (blanksPart && (c == ' ' || c == '\t'))) {
      if (const std::string_view w = TrimBlanks(word); !w.empty()) add(std::string(w));
      word.clear();
    } else {
      word += c;
    }
  }
}

void PayeeRuleLine(ImportRules& rules, const RuleText& t) {
  // The last "=>" is the one that parts words from account, so the words themselves may hold an
  // arrow.
  const std::size_t arrow = t.value.rfind("=>");
  if (arrow == std::string::npos) t.fail("a payee rule reads 'payee WORDS => P/E N', '=> S/I N' or '=> skip'");
  PayeeRule rule;
  rule.line = t.line;
  // The words go through PayeeKey, the form RuleForPayee compares with; words that leave no key
  // are refused, as there would be nothing to look for.
  rule.key = PayeeKey(FieldBytes(t.value.substr(0, arrow), 200, true));
  if (rule.key.empty()) t.fail("a payee rule needs words (letters) before '=>'");
  if (LowerAscii(TrimBlanks(t.value.substr(arrow + 2))) == "skip")
    rule.skip = true;
  else if (!ParseAccount(t.value.substr(arrow + 2), rule.kind, rule.account))
    t.fail("'" + std::string(TrimBlanks(t.value.substr(arrow + 2))) +
           "' is no account: write P/E 1 to P/E 60 or S/I 1 to S/I 15");
  // Added at the end, since the place in this list decides which of two fitting rules wins.
  rules.payees.push_back(rule);
}

void SkipMatchingLine(ImportRules& rules, const RuleText& t) {
  // Compared with the cells as FoldedText makes both: without case or accents.
  const std::string text = FoldedText(t.value);
  if (text.empty()) t.fail("skip rows matching needs the text that marks them");
  rules.skipMatching.push_back({text, t.line});
}

void SkipFromLine(ImportRules& rules, const RuleText& t) {
  const std::string text = FoldedText(t.value);
  if (text.empty()) t.fail("skip rows from needs the text of the first row to leave out");
  rules.skipFrom.push_back({text, t.line});
}

// Both words set the optional: "as written" stores false, which is not the same as having no
// amounts rule.
void AmountsLine(ImportRules& rules, const RuleText& t) {
  if (t.lower == "negate")
    rules.negate = true;
  else if (t.lower == "as written")
    rules.negate = false;
  else
    t.fail("amounts takes 'negate' or 'as written'");
}

void DirectionLine(ImportRules& rules, const RuleText& t) {
  const std::size_t gap = t.lower.find_first_of(" \t");
  const std::string way = t.lower.substr(0, gap);
  // A value without a blank has a direction but no words. The value comes trimmed, so a blank
  // found here has something after it.
  if ((way != "out" && way != "in") || gap == std::string::npos)
    t.fail("direction reads 'direction out WORDS' or 'direction in WORDS'");
  // Several direction lines add to the same list. The words pass through HeaderWords, so a cell
  // must be brought to that form before it is compared.
  EachWord(std::string_view(t.lower).substr(gap), true,
           [&](const std::string& w) { (way == "out" ? rules.outWords : rules.inWords).push_back(HeaderWords(w)); });
}

void CurrencyLine(ImportRules& rules, const RuleText& t) {
  // A blank or comma would mean a second currency, so "currency USD, EUR" fails rather than being
  // taken as one odd code.
  if (t.lower.empty() || t.lower.find_first_of(" \t,") != std::string::npos)
    t.fail("currency takes the one currency of the rows to take, as 'currency USD'");
  rules.currency = t.lower;
}

void StatusLine(ImportRules& rules, const RuleText& t) {
  // Only commas part the words here, so "status Completed, Partially refunded" gives "completed"
  // and "partially refunded".
  EachWord(t.lower, false, [&](const std::string& w) { rules.statusTaken.push_back(w); });
  if (rules.statusTaken.empty()) t.fail("status takes the words of the rows to take, as 'status Completed'");
}

void AmountLine(ImportRules& rules, const RuleText& t) {
  if (t.lower == "gross")
    rules.processor = ProcessorAmount::Gross;
  else if (t.lower == "net")
    rules.processor = ProcessorAmount::Net;
  else
    t.fail("amount takes gross or net");
}

void FeeLine(ImportRules& rules, const RuleText& t) {
  EntryKind kind = EntryKind::PE;
  // ParseAccount also takes S/I accounts, so the kind is tested after it: a fee is money out and
  // can go to P/E only.
  if (!t.value.starts_with("=>") || !ParseAccount(t.value.substr(2), kind, rules.feeAccount) || kind != EntryKind::PE)
    t.fail("a fee rule reads 'fee => P/E N'");
}

void SkipLine(ImportRules& rules, const RuleText& t) {
  int n = 0;
  if (!WholeNumber(t.value, 0, 1000, n)) t.fail("skip takes a number of lines, 0 to 1000");
  // The optional now holds a number even for "skip 0", which keeps that apart from a file without
  // a skip rule.
  rules.skip = n;
}

void HeaderLine(ImportRules& rules, const RuleText& t) {
  if (t.lower != "yes" && t.lower != "no") t.fail("header takes yes or no");
  rules.header = t.lower == "yes";
}

void SeparatorLine(ImportRules& rules, const RuleText& t) {
  if (t.value == "," || t.value == ";")
    rules.separator = t.value[0];
  else if (t.lower == "tab")
    rules.separator = '\t';
  else
    t.fail("separator takes ',', ';' or tab");
}

void DecimalLine(ImportRules& rules, const RuleText& t) {
  if (t.value != "," && t.value != ".") t.fail("decimal takes '.' or ','");
  rules.decimal = t.value[0];
}

void DatesLine(ImportRules& rules, const RuleText& t) {
  if (t.lower == "ymd")
    rules.dates = DateOrder::YMD;
  else if (t.lower == "dmy")
    rules.dates = DateOrder::DMY;
  else if (t.lower == "mdy")
    rules.dates = DateOrder::MDY;
  else
    t.fail("dates takes YMD, DMY or MDY");
}

void EncodingLine(ImportRules& rules, const RuleText& t) {
  // UTF-8 and Latin-1 are decoded here; any other name is the converter's
  // (iconv), checked when the statement is read.
  if (t.lower.empty() || t.lower.find_first_of(" \t") != std::string::npos)
    t.fail("encoding takes the name of one encoding, as 'encoding utf-8', 'encoding windows-1250' or "
           "'encoding shift_jis'");
  // Both fields are reset first, so that a later encoding line replaces an earlier one whole. A
  // converter's name leaves encoding at Guess, and encodingName, no longer empty, tells the two
  // cases apart.
  rules.encoding = StatementEncoding::Guess;
  rules.encodingName.clear();
  if (t.lower == "utf-8" || t.lower == "utf8")
    rules.encoding = StatementEncoding::Utf8;
  else if (t.lower == "latin-1" || t.lower == "latin1" || t.lower == "windows-1252" || t.lower == "cp1252")
    rules.encoding = StatementEncoding::Latin1;
  else if (!EncodingKnown(t.lower))
    t.fail("'" + std::string(t.value) + "' is no encoding this system converts (see iconv -l)");
  else
    rules.encodingName = t.lower;
}

void ColumnLine(ImportRules& rules, const RuleText& t) {
  const std::size_t gap = t.value.find_first_of(" \t");
  const std::string field = LowerAscii(t.value.substr(0, gap));
  if (std::find_if(std::begin(kStatementFields), std::end(kStatementFields),
                   [&](const char* f) { return field == f; }) == std::end(kStatementFields))
    t.fail("column takes date, payee, amount, debit, credit, check, memo, direction, status, fee, net, "
           "currency or balance, then the column");
  // All that follows the field's name is the column's, blanks included: "column date Booking Date"
  // names the header "booking date".
  const std::string_view name = gap == std::string::npos ? std::string_view() : TrimBlanks(t.value.substr(gap));
  if (name.empty()) t.fail("column " + field + " needs the column's header or number");
  ColumnName column;
  int n = 0;
  // A whole number from 1 to 1000 is a column's place, anything else a header. "column amount 3"
  // is the third column, while "column amount 2024" is out of range and so looks for a header
  // reading "2024".
  if (WholeNumber(name, 1, 1000, n))
    column.number = n;
  else
    column.header = LowerAscii(name);
  // A second line for the same field replaces the first.
  rules.columns[field] = column;
}

// Every rule: its keyword (the longest that a line starts with is taken),
// its parser, and its line of help.
struct RuleKind {
  const char* keyword;
  void (*parse)(ImportRules&, const RuleText&);
  const char* help;
};

// The first keyword that fits is taken, so longer ones must stand before those they begin with.
// With "skip" first, "skip rows from Total" would go to SkipLine and fail, as "rows from Total" is
// no number. "amount" and "amounts" may stand in either order, since a keyword must be followed by
// a blank or the line's end.
const RuleKind kRuleKinds[] = {
    {"skip rows matching", SkipMatchingLine, "rows with TEXT in a cell are left out"},
    {"skip rows from", SkipFromLine, "the first row with TEXT and all after it are left out"},
    {"skip", SkipLine, "N lines before the header (or before the rows)"},
    {"header", HeaderLine, "header no: the statement has no header row"},
    {"separator", SeparatorLine, "',' ';' or tab"},
    {"decimal", DecimalLine, "the decimal mark, '.' or ','"},
    {"dates", DatesLine, "YMD, DMY or MDY"},
    {"encoding", EncodingLine, "the statement's encoding: utf-8, latin-1, windows-1250, shift_jis, ..."},
    {"column", ColumnLine, "column FIELD NAME: the column of a field, by its header or number"},
    {"amounts", AmountsLine, "negate (money out written as positive) or as written"},
    {"direction", DirectionLine, "direction out WORDS / direction in WORDS: the direction column's words"},
    {"status", StatusLine, "only rows whose status is one of these words"},
    {"currency", CurrencyLine, "only rows of this currency"},
    {"amount", AmountLine, "gross (each fee an entry of its own) or net"},
    {"fee", FeeLine, "fee => P/E N: the account of a processor's fees"},
    {"payee", PayeeRuleLine, "payee WORDS => P/E N, => S/I N or => skip"},
};

}  // namespace

std::vector<ImportRuleHelp> ImportRuleKeywords() {
  std::vector<ImportRuleHelp> out;
  for (const RuleKind& kind : kRuleKinds) out.push_back({kind.keyword, kind.help});
  return out;
}

void ApplyImportRule(ImportRules& rules, std::string_view line, int lineNumber) {
  const auto fail = [&](const std::string& what) {
    throw CommandFailure(rules.fileName + ", line " + std::to_string(lineNumber) + ": " + what);
  };
  // RuleText keeps only a reference, so the function is held here by name for as long as a parser
  // may call it.
  const RuleFail failAt = fail;
  const std::string_view trimmed = TrimBlanks(line);
  const std::string lower = LowerAscii(trimmed);
  for (const RuleKind& kind : kRuleKinds) {
    const std::size_t n = std::strlen(kind.keyword);
    if (!lower.starts_with(kind.keyword) || (lower.size() > n && lower[n] != ' ' && lower[n] != '\t')) continue;
    // Cut from the line as written, not from the lower-case copy, so that messages can quote the
    // user's own spelling.
    const std::string_view value = TrimBlanks(trimmed.substr(n));
    kind.parse(rules, RuleText{value, LowerAscii(value), lineNumber, failAt});
    return;
  }
  std::string known;
  for (const RuleKind& kind : kRuleKinds) known += std::string(known.empty() ? "" : ", ") + kind.keyword;
  fail("no rule is named '" + lower.substr(0, lower.find_first_of(" \t")) + "' (the rules: " + known + ")");
}

// Only now is it known whether "header no" stands anywhere in the file: it may come after the
// column lines it rules out.
void FinishImportRules(ImportRules& rules) {
  if (!rules.header)
    for (const auto& [field, column] : rules.columns)
      if (column.number == 0)
        throw CommandFailure(rules.fileName + ": with 'header no' every column is named by its number");
  IndexPayeeRules(rules);
}

ImportRules ReadImportRules(const std::filesystem::path& file) {
  ImportRules rules;
  rules.fileName = file.string();
  std::shared_ptr<const std::string> bytes;
  try {
    bytes = ReadStatementSource(file);
  } catch (const CommandFailure& error) {
    // The source's own message is kept behind the words that tell the rules file from the
    // statement.
    throw CommandFailure(std::string("cannot read the rules ") + error.what());
  }
  // The encoding is guessed because an "encoding" rule speaks of the statement, and could not be
  // known before this text is decoded anyway.
  const std::string text = StatementUtf8(*bytes, StatementEncoding::Guess, rules.fileName);
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // The lines are split at LF alone, so a file with CR LF ends leaves a CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only a whole line is a comment: a payee's words may hold "#".
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    ApplyImportRule(rules, trimmed, lineNumber);
  }
  FinishImportRules(rules);
  return rules;
}

// Files each rule's position, not a pointer, under the first word of its key; a key of one word is
// filed whole. Must be run again after payees changes, or the positions no longer match. They rise
// within each list, which RuleForPayee counts on.
void IndexPayeeRules(ImportRules& rules) {
  rules.payeeIndex.clear();
  for (std::size_t i = 0; i < rules.payees.size(); ++i) {
    const std::string& key = rules.payees[i].key;
    rules.payeeIndex[key.substr(0, key.find(' '))].push_back(i);
  }
}

// The pointer returned leads into rules.payees and holds only until that list changes. Take the
// rules "shop" and "corner shop" in that order and the payee "corner shop": the word "corner"
// finds rule 1, then "shop" finds rule 0, which is returned for standing earlier in the file.
const PayeeRule* RuleForPayee(const ImportRules& rules, const std::string& payeeKey, EntryKind kind) {
  const auto fits = [&](const PayeeRule& rule) { return rule.skip || rule.kind == kind; };
  if (rules.payeeIndex.empty() && !rules.payees.empty()) {  // rules built by hand, not indexed
    // Blanks on both sides make the search one of whole words, as the indexed search below does by
    // its own test.
    const std::string padded = " " + payeeKey + " ";
    for (const PayeeRule& rule : rules.payees)
      if (fits(rule) && padded.find(" " + rule.key + " ") != std::string::npos) return &rule;
    return nullptr;
  }
  // Every word of the payee may start a rule's words: the rules filed under
  // it are tried there, and the first in the file's order wins.
  std::size_t best = rules.payees.size();
  // From here best is the lowest position found so far; the list's size stands for none.
  const std::string_view key(payeeKey);
  std::size_t start = 0;
  while (start < key.size()) {
    std::size_t end = key.find(' ', start);
    if (end == std::string_view::npos) end = key.size();
    const auto at = rules.payeeIndex.find(key.substr(start, end - start));
    if (at != rules.payeeIndex.end()) {
      for (const std::size_t i : at->second) {
        // The positions rise, so nothing later in this list can beat the rule already found.
        if (i >= best) break;
        const PayeeRule& rule = rules.payees[i];
        const std::string_view rest = key.substr(start);
        // The rule's words must end where a word of the payee ends: "corner shop" fits "corner
        // shop 12" but not "corner shopping".
        if (fits(rule) && rest.starts_with(rule.key) &&
            (rest.size() == rule.key.size() || rest[rule.key.size()] == ' ')) {
          best = i;
          break;
        }
      }
    }
    start = end + 1;
  }
  return best < rules.payees.size() ? &rules.payees[best] : nullptr;
}

}  // namespace tallimon
