// The rules' table against the manual: every keyword the reader takes is
// described under IMPORT RULES, and every rule described there is one the
// reader takes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/import_rules.h"

namespace tallimon {
namespace {

// The first argument of each .TP/.TQ item of the manual's IMPORT RULES:
// ".BI skip \" n\"" -> "skip", ".BI \"skip rows matching\" \" text\"" ->
// "skip rows matching", ".B amounts negate" -> "amounts negate".
std::vector<std::string> ManualRules() {
  std::ifstream in(std::string(TALLIMON_SOURCE_DIR) + "/doc/tallimon.1");
  std::vector<std::string> items;
  std::string line;
  bool inSection = false, item = false;
  while (std::getline(in, line)) {
    if (line.starts_with(".SH")) inSection = line == ".SH IMPORT RULES";
    if (!inSection) continue;
    if (line == ".TP" || line == ".TQ") {
      item = true;
      continue;
    }
    if (!item) continue;
    item = false;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string rest = line.substr(space + 1);
    std::string words;
    if (rest.starts_with("\"")) {
      words = rest.substr(1, rest.find('"', 1) - 1);
    } else if (line.starts_with(".B ")) {
      words = rest;  // ".B amounts negate": all bold, all the rule
    } else {
      words = rest.substr(0, rest.find(' '));
    }
    items.push_back(words);
  }
  return items;
}

TEST(ImportRulesTable, EveryKeywordIsInTheManualAndEveryManualRuleInTheTable) {
  const std::vector<std::string> manual = ManualRules();
  const std::vector<ImportRuleHelp> table = ImportRuleKeywords();
  ASSERT_GE(manual.size(), 10u);
  for (const ImportRuleHelp& rule : table) {
    EXPECT_FALSE(rule.help.empty()) << rule.keyword;
    bool described = false;
    for (const std::string& item : manual)
      if (item == rule.keyword || item.starts_with(rule.keyword + " ")) described = true;
    EXPECT_TRUE(described) << "'" << rule.keyword << "' is not under IMPORT RULES in doc/tallimon.1";
  }
  for (const std::string& item : manual) {
    bool known = false;
    for (const ImportRuleHelp& rule : table)
      if (item == rule.keyword || item.starts_with(rule.keyword + " ")) known = true;
    EXPECT_TRUE(known) << "the manual describes '" << item << "', which no rule of the table reads";
  }
  ImportRules rules;
  for (const char* line : {"amounts negate", "header no", "separator ;", "encoding windows-1250", "column balance 4"})
    EXPECT_NO_THROW(ApplyImportRule(rules, line, 1)) << line;
  EXPECT_EQ(rules.encodingName, "windows-1250");
  EXPECT_THROW(ApplyImportRule(rules, "encoding klingon-7", 2), std::exception);
}

}  // namespace
}  // namespace tallimon
