// Reading the rules file of the import and matching its payee rules.
#include "import/import_rules.h"

#include <algorithm>
#include <cctype>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_csv.h"
#include "import/import_statement.h"
#include "datafiles/file_io.h"
#include "books/errors.h"

namespace tallimon {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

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
  const std::string t = Lower(TrimBlanks(text));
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

ImportRules ReadImportRules(const std::filesystem::path& file) {
  ImportRules rules;
  rules.fileName = file.string();
  std::string bytes;
  try {
    bytes = ReadStatementSource(file);
  } catch (const CommandFailure& error) {
    throw CommandFailure(std::string("cannot read the rules ") + error.what());
  }
  const std::string text = StatementUtf8(bytes, StatementEncoding::Guess, rules.fileName);
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only a whole line is a comment: a payee's words may hold "#".
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const auto fail = [&](const std::string& what) {
      throw CommandFailure(rules.fileName + ", line " + std::to_string(lineNumber) + ": " + what);
    };
    const std::size_t space = trimmed.find_first_of(" \t");
    const std::string keyword = Lower(trimmed.substr(0, space));
    const std::string_view value = space == std::string::npos ? std::string_view() : TrimBlanks(trimmed.substr(space));
    const std::string lowerValue = Lower(value);
    if (keyword == "payee") {
      const std::size_t arrow = value.rfind("=>");
      if (arrow == std::string::npos) fail("a payee rule reads 'payee WORDS => P/E N', '=> S/I N' or '=> skip'");
      PayeeRule rule;
      rule.line = lineNumber;
      rule.key = PayeeKey(FieldBytes(value.substr(0, arrow), 200, true));
      if (rule.key.empty()) fail("a payee rule needs words (letters) before '=>'");
      if (Lower(TrimBlanks(value.substr(arrow + 2))) == "skip")
        rule.skip = true;
      else if (!ParseAccount(value.substr(arrow + 2), rule.kind, rule.account))
        fail("'" + std::string(TrimBlanks(value.substr(arrow + 2))) +
             "' is no account: write P/E 1 to P/E 60 or S/I 1 to S/I 15");
      rules.payees.push_back(rule);
    } else if (keyword == "skip" && lowerValue.starts_with("rows matching")) {
      const std::string text = FoldedText(TrimBlanks(value.substr(13)));
      if (text.empty()) fail("skip rows matching needs the text that marks them");
      rules.skipMatching.push_back({text, lineNumber});
    } else if (keyword == "skip" && lowerValue.starts_with("rows from")) {
      const std::string text = FoldedText(TrimBlanks(value.substr(9)));
      if (text.empty()) fail("skip rows from needs the text of the first row to leave out");
      rules.skipFrom.push_back({text, lineNumber});
    } else if (keyword == "amounts") {
      if (lowerValue == "negate")
        rules.negate = true;
      else if (lowerValue == "as written")
        rules.negate = false;
      else
        fail("amounts takes 'negate' or 'as written'");
    } else if (keyword == "direction") {
      const std::size_t gap = lowerValue.find_first_of(" \t");
      const std::string way = lowerValue.substr(0, gap);
      if ((way != "out" && way != "in") || gap == std::string::npos)
        fail("direction reads 'direction out WORDS' or 'direction in WORDS'");
      std::string word;
      for (char c : lowerValue.substr(gap) + ",") {
        if (c == ',' || c == ' ' || c == '\t') {
          if (!word.empty()) (way == "out" ? rules.outWords : rules.inWords).push_back(HeaderWords(word));
          word.clear();
        } else {
          word += c;
        }
      }
    } else if (keyword == "currency") {
      const std::string_view code = TrimBlanks(lowerValue);
      if (code.empty() || code.find_first_of(" \t,") != std::string_view::npos)
        fail("currency takes the one currency of the rows to take, as 'currency USD'");
      rules.currency = std::string(code);
    } else if (keyword == "status") {
      std::string word;
      for (char c : lowerValue + ",") {
        if (c == ',') {
          if (const std::string_view w = TrimBlanks(word); !w.empty()) rules.statusTaken.emplace_back(w);
          word.clear();
        } else {
          word += c;
        }
      }
      if (rules.statusTaken.empty()) fail("status takes the words of the rows to take, as 'status Completed'");
    } else if (keyword == "amount") {
      if (lowerValue == "gross")
        rules.processor = ProcessorAmount::Gross;
      else if (lowerValue == "net")
        rules.processor = ProcessorAmount::Net;
      else
        fail("amount takes gross or net");
    } else if (keyword == "fee") {
      EntryKind kind = EntryKind::PE;
      if (!value.starts_with("=>") || !ParseAccount(value.substr(2), kind, rules.feeAccount) || kind != EntryKind::PE)
        fail("a fee rule reads 'fee => P/E N'");
    } else if (keyword == "skip") {
      int n = 0;
      if (!WholeNumber(value, 0, 1000, n)) fail("skip takes a number of lines, 0 to 1000");
      rules.skip = n;
    } else if (keyword == "header") {
      if (lowerValue != "yes" && lowerValue != "no") fail("header takes yes or no");
      rules.header = lowerValue == "yes";
    } else if (keyword == "separator") {
      if (value == "," || value == ";")
        rules.separator = value[0];
      else if (lowerValue == "tab")
        rules.separator = '\t';
      else
        fail("separator takes ',', ';' or tab");
    } else if (keyword == "decimal") {
      if (value != "," && value != ".") fail("decimal takes '.' or ','");
      rules.decimal = value[0];
    } else if (keyword == "dates") {
      if (lowerValue == "ymd")
        rules.dates = DateOrder::YMD;
      else if (lowerValue == "dmy")
        rules.dates = DateOrder::DMY;
      else if (lowerValue == "mdy")
        rules.dates = DateOrder::MDY;
      else
        fail("dates takes YMD, DMY or MDY");
    } else if (keyword == "encoding") {
      if (lowerValue == "utf-8" || lowerValue == "utf8")
        rules.encoding = StatementEncoding::Utf8;
      else if (lowerValue == "latin-1" || lowerValue == "latin1" || lowerValue == "windows-1252")
        rules.encoding = StatementEncoding::Latin1;
      else
        fail("encoding takes utf-8 or latin-1");
    } else if (keyword == "column") {
      const std::size_t gap = value.find_first_of(" \t");
      const std::string field = Lower(value.substr(0, gap));
      if (std::find_if(std::begin(kStatementFields), std::end(kStatementFields),
                       [&](const char* f) { return field == f; }) == std::end(kStatementFields))
        fail("column takes date, payee, amount, debit, credit, check, memo, direction, status, fee, net or "
             "currency, then the column");
      const std::string_view name = gap == std::string::npos ? std::string_view() : TrimBlanks(value.substr(gap));
      if (name.empty()) fail("column " + field + " needs the column's header or number");
      ColumnName column;
      int n = 0;
      if (WholeNumber(name, 1, 1000, n))
        column.number = n;
      else
        column.header = Lower(name);
      rules.columns[field] = column;
    } else {
      fail("no rule is named '" + keyword + "'");
    }
  }
  if (!rules.header)
    for (const auto& [field, column] : rules.columns)
      if (column.number == 0)
        throw CommandFailure(rules.fileName + ": with 'header no' every column is named by its number");
  IndexPayeeRules(rules);
  return rules;
}

void IndexPayeeRules(ImportRules& rules) {
  rules.payeeIndex.clear();
  for (std::size_t i = 0; i < rules.payees.size(); ++i) {
    const std::string& key = rules.payees[i].key;
    rules.payeeIndex[key.substr(0, key.find(' '))].push_back(i);
  }
}

const PayeeRule* RuleForPayee(const ImportRules& rules, const std::string& payeeKey, EntryKind kind) {
  const auto fits = [&](const PayeeRule& rule) { return rule.skip || rule.kind == kind; };
  if (rules.payeeIndex.empty() && !rules.payees.empty()) {  // rules built by hand, not indexed
    const std::string padded = " " + payeeKey + " ";
    for (const PayeeRule& rule : rules.payees)
      if (fits(rule) && padded.find(" " + rule.key + " ") != std::string::npos) return &rule;
    return nullptr;
  }
  // Every word of the payee may start a rule's words: the rules filed under
  // it are tried there, and the first in the file's order wins.
  std::size_t best = rules.payees.size();
  const std::string_view key(payeeKey);
  std::size_t start = 0;
  while (start < key.size()) {
    std::size_t end = key.find(' ', start);
    if (end == std::string_view::npos) end = key.size();
    const auto at = rules.payeeIndex.find(key.substr(start, end - start));
    if (at != rules.payeeIndex.end()) {
      for (const std::size_t i : at->second) {
        if (i >= best) break;
        const PayeeRule& rule = rules.payees[i];
        const std::string_view rest = key.substr(start);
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
