// A statement's bytes as UTF-8: the byte-order marks, UTF-16, the single-
// byte code pages of Europe's banks and Shift_JIS, told apart by a charset
// detector (uchardet) or named by the rule 'encoding NAME'; and the files
// that are no text at all (a spreadsheet's workbook), refused.
#pragma once

#include <string>
#include <string_view>

#include "import/import_rules.h"

namespace tallimon {

// True for an encoding name the rule 'encoding NAME' takes (lower case):
// utf-8, utf-16le/be, latin-1, windows-1252, windows-1250, iso-8859-1,
// iso-8859-2, iso-8859-15, shift_jis.
bool EncodingKnown(const std::string& name);

// The statement's text in UTF-8, and in described the encoding it was read
// in ("UTF-8", "UTF-16LE", "windows-1250 (detected)"). Throws
// CommandFailure naming the file for a spreadsheet workbook (.xlsx, .xls or
// .ods, known by its first bytes) or UTF-16 cut short.
std::string StatementText(std::string_view bytes, const ImportRules& rules, const std::string& fileName,
                          std::string& described);

}  // namespace tallimon
