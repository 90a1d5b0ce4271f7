// OFX and QFX statements come in through tallimon-ofx, a small program of
// its own that reads them with libofx (src/ofx), so that libofx and what it
// needs are loaded only when a statement is imported. It hands the rows on
// as text, one line each:
//   R <tab> number <tab> YYYY-MM-DD <tab> cents <tab> FITID <tab> payee <tab> memo <tab> check
// and at most one line "F <tab> message" when the statement cannot be read.
// In the texts (UTF-8) a backslash, a tab and a line end are written \\, \t
// and \n, so no text can start a line or a field of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/import_statement.h"

namespace tallimon {

// The rows and the failure (empty when none), as tallimon-ofx writes them.
std::string WriteOfxRows(const std::vector<StatementRow>& rows, const std::string& failure);

// The rows of tallimon-ofx's output; throws CommandFailure with its failure
// line, or naming the statement when a line is not of the form above.
std::vector<StatementRow> ParseOfxRows(std::string_view text, const std::string& fileName);

}  // namespace tallimon
