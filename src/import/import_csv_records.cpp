// Splitting CSV text into records.
#include <algorithm>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_csv.h"
#include "import/import_text.h"

namespace tallimon {

std::vector<CsvRecord> SplitCsv(std::string_view text, char separator, const std::string& fileName) {
  std::vector<CsvRecord> records;
  CsvRecord record;
  std::string field;
  int line = 1;
  std::size_t i = 0;
  bool recordStarted = false;
  auto endField = [&] {
    record.fields.push_back(field);
    field.clear();
  };
  auto endRecord = [&] {
    endField();
    const bool blank = std::all_of(record.fields.begin(), record.fields.end(),
                                   [](const std::string& f) { return TrimBlanks(f).empty(); });
    const std::size_t width = record.fields.size();
    if (!blank) records.push_back(std::move(record));
    record = CsvRecord();
    // Records mostly keep one width: each made as wide as the one before
    // holds just its fields, not the room a growing array leaves.
    record.fields.reserve(width);
    recordStarted = false;
  };
  // A line end: CR LF, LF or a lone CR.
  auto atLineEnd = [&](std::size_t k) { return text[k] == '\n' || text[k] == '\r'; };
  auto skipLineEnd = [&](std::size_t& k) {
    if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    ++k;
    ++line;
  };
  while (i < text.size()) {
    if (!recordStarted) {
      record.line = line;
      recordStarted = true;
    }
    // Blanks before an opening quote belong to no field.
    std::size_t q = i;
    while (q < text.size() && (text[q] == ' ') && field.empty()) ++q;
    if (field.empty() && q < text.size() && text[q] == '"') {
      const int opened = line;
      i = q + 1;
      for (;;) {
        if (i >= text.size())
          throw CommandFailure(fileName + ", line " + std::to_string(opened) + ": a quoted field is never closed");
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (atLineEnd(i)) {
          field += '\n';
          skipLineEnd(i);
          continue;
        }
        field += text[i++];
      }
      while (i < text.size() && text[i] == ' ') ++i;
      if (i < text.size() && text[i] != separator && !atLineEnd(i))
        throw CommandFailure(fileName + ", line " + std::to_string(line) + ": text after a closing quote");
      if (i >= text.size()) break;
      if (text[i] == separator) {
        endField();
        ++i;
        // A separator at the very end still ends a field.
        if (i >= text.size()) {
          endRecord();
          return records;
        }
      } else {
        skipLineEnd(i);
        endRecord();
      }
      continue;
    }
    const char c = text[i];
    if (c == separator) {
      endField();
      ++i;
    } else if (atLineEnd(i)) {
      skipLineEnd(i);
      endRecord();
    } else {
      field += c;
      ++i;
    }
  }
  if (recordStarted) endRecord();
  return records;
}

}  // namespace tallimon
