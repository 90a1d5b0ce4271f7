// A bank statement read into rows: CSV (layout guessed from the header or
// given by the rules file) and OFX/QFX (through libofx).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "import/import_rules.h"

namespace tallimon {

struct StatementDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

struct StatementRow {
  int line = 0;  // CSV: the line the row starts on; OFX: the transaction's number
  bool fee = false;  // a payment processor's fee of the row before, its own P/E entry
  StatementDate date;
  std::string payee;  // UTF-8
  std::string memo;
  std::string check;
  long long cents = 0;  // signed: below 0 money out, above 0 money in
  std::string id;       // OFX FITID; empty in a CSV
};

struct Statement {
  std::string where;  // "line" (CSV) or "transaction" (OFX): what StatementRow::line counts
  // Why --apply must wait for a rule (the order of day and month not
  // settled), one sentence each; the preview shows them.
  std::vector<std::string> refusals;
  // What was read and how, one line each, for the preview.
  std::vector<std::string> description;
  std::vector<StatementRow> rows;
};

// Reads the statement; OFX when the file starts like one (after blanks)
// or is named .ofx or .qfx, CSV otherwise. A row that cannot be read is a
// CommandFailure "FILE, line N: ..." (for OFX "transaction N").
Statement ReadStatement(const std::filesystem::path& file, const ImportRules& rules);

// The CSV reader on its own, over the file's bytes (for the tests).
Statement ReadCsvStatement(const std::string& bytes, const std::string& fileName, const ImportRules& rules);

// The bytes of a statement or a rules file, wherever it comes from: a
// file, a symbolic link, a pipe, "/dev/stdin" or "-" for standard input
// (read once: a second call gives the same bytes). Throws CommandFailure
// "NAME: why" when it cannot be read or is larger than a statement is.
std::string ReadStatementSource(const std::filesystem::path& file);

// The OFX reader; throws CommandFailure when this build has no libofx or
// libofx cannot read the file.
Statement ReadOfxStatement(const std::filesystem::path& file);

}  // namespace tallimon
