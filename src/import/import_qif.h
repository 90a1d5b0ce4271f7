// QIF statements (Quicken Interchange Format), known by their text
// whatever the file is named: "!Type:Bank" or "!Type:CCard", then one
// transaction a record of lines, each line a letter and its value (D the
// date, T or U the amount, P the payee, M the memo, N the check number),
// a record ended by "^".
#pragma once

#include <string>
#include <string_view>

#include "import/import_rules.h"
#include "import/import_statement.h"

namespace tallimon {

// True when the text's first line that holds anything starts a QIF file
// ("!Type:", "!Account", "!Option:", "!Clear:").
bool LooksLikeQif(std::string_view text);

// The QIF text's transactions as rows (their line the record's first);
// a record that cannot be read is a CommandFailure "FILE, line N: ...".
Statement ReadQifStatement(const std::string& text, const std::string& fileName, const ImportRules& rules,
                           const std::string& encoding);

}  // namespace tallimon
