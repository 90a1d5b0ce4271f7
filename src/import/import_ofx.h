// OFX and QFX statements come in through tallimon-ofx, a small program of
// its own that reads them with libofx (src/ofx), so that libofx and what it
// needs are loaded only when a statement is imported. It hands the
// statement on as text, one line each: first its accounts, then its rows,
//   A <tab> account number <tab> type <tab> its number at the bank
//   R <tab> number <tab> account number <tab> YYYY-MM-DD <tab> cents <tab> FITID <tab> payee <tab> memo <tab> check
// and at most one line "F <tab> message" when the statement cannot be read.
// Accounts are numbered from 1 in the order of the file; a row names an
// account listed before it. In the texts (UTF-8) a backslash, a tab and a
// line end are written \\, \t and \n, so no text can start a line or a
// field of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_statement.h"

namespace tallimon {

// The longest text tallimon-ofx hands on (libofx itself keeps less).
inline constexpr std::size_t kOfxTextLimit = 1024;

// The statement's accounts and rows and the failure (empty when none), as
// tallimon-ofx writes them; a row's account is its StatementRow::account.
std::string WriteOfxRows(const Statement& statement, const std::string& failure);

// The accounts and rows of tallimon-ofx's output, each field checked: a
// real calendar day, an amount within kStatementCentsLimit, texts in UTF-8
// without control characters and within kOfxTextLimit. Throws
// CommandFailure with its failure line, or naming the statement (and the
// transaction) when a line is not of the form above.
Statement ParseOfxRows(std::string_view text, const std::string& fileName);

// What the file itself writes in one transaction (STMTTRN), in the file's
// order: the texts of DTPOSTED, TRNAMT and FITID as they stand, blanks
// trimmed; twice is set when one of them is given twice. libofx hands on
// DTPOSTED only as an instant, so the bank's own date is read from here.
struct OfxWritten {
  std::string posted, amount, fitid;
  bool twice = false;
};
std::vector<OfxWritten> ScanOfxTransactions(std::string_view bytes);

// The date of a DTPOSTED text as the bank wrote it: its first eight digits
// (YYYYMMDD), whatever time and zone follow; false when they are no date.
bool OfxPostedDate(std::string_view text, StatementDate& date);

// A TRNAMT text in cents: a sign, digits, "." or "," and at most two
// places that are not zero; false for anything else.
bool OfxAmountCents(std::string_view text, long long& cents);

// How long tallimon-ofx may take, in seconds: TALLIMON_OFX_TIME_LIMIT when
// set (a whole number from 1 to 86400), else kOfxDefaultSeconds. libofx
// slows down as the square of the file's length: 10,000 transactions take
// about a second, 40,000 about 20 s.
inline constexpr int kOfxDefaultSeconds = 60;
int OfxTimeLimit();

// The account the rows of a statement of several accounts are taken from:
// its number at the bank, the last digits of it, or its type ("savings")
// when only one account has that type; without a choice, the one account
// of the file, or of several the one that has transactions. Keeps only
// that account's rows, leaves out (StatementRow::leaveOut) those that are
// one side of a transfer to another account of the file, and names the
// accounts in the statement's description. Throws CommandFailure listing
// the accounts when a choice is needed and not given, or names none or
// more than one.
void ChooseOfxAccount(Statement& statement, const std::optional<std::string>& choice, const std::string& fileName);

// "CHECKING ending 6789": the account as the preview names it.
std::string OfxAccountName(const StatementAccount& account);

}  // namespace tallimon
