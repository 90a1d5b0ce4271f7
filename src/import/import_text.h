// Texts of a bank statement on their way into the books: the statement's
// bytes as UTF-8, a text as the bytes an entry field may hold, and the key
// by which payees are compared.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallimon {

enum class StatementEncoding { Guess, Utf8, Latin1 };

// The statement's bytes as UTF-8 without a byte-order mark. Guess takes
// UTF-8 when the bytes are valid UTF-8 and Windows-1252 (Latin-1 with the
// printable 0x80..0x9F of Windows) otherwise. Throws CommandFailure naming
// the file for UTF-16, which no bank CSV reader here takes.
std::string StatementUtf8(std::string_view bytes, StatementEncoding encoding, const std::string& fileName,
                          bool* wasLatin1 = nullptr);

// The code points of UTF-8 text; an invalid byte stands for itself as
// Latin-1.
std::vector<char32_t> CodePoints(std::string_view utf8);

// A statement text as an entry field holds it, cut or blank-padded to
// width bytes. With cp437, characters code page 437 holds become its
// bytes; everything else becomes its nearest ASCII ("Ł" -> "L", "€" ->
// "EUR", a curly quote -> "'"), "?" where there is none. The double quote
// (which the record syntax cannot hold) becomes "'", a control character a
// blank; runs of blanks become one and the ends are trimmed.
std::string FieldBytes(std::string_view utf8, int width, bool cp437);

// A text as rules compare it with a statement's cells: its nearest ASCII
// (as FieldBytes makes it without code page 437), in lower case, so that
// "Überweisung" holds as "ÜBERWEISUNG" and "uberweisung" do.
std::string FoldedText(std::string_view utf8);

// The key payees are compared by: upper case, accents dropped, digits and
// punctuation left out, words separated by one blank. "POS 4431 Acme
// Supply." -> "POS ACME SUPPLY". Takes the books' code-page-437 bytes.
std::string PayeeKey(std::string_view cp437Bytes);

// True when the two keys are the same or the shorter is a run of whole
// words of the longer of at least four letters: "ACME SUPPLY" meets "POS
// ACME SUPPLY", "ACME" does not meet "ACMEX".
bool PayeeKeysMeet(std::string_view a, std::string_view b);

}  // namespace tallimon
