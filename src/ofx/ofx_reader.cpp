// tallimon-ofx FILE: reads an OFX or QFX statement (the SGML 1.x and the
// XML 2.x forms) with libofx and writes its transactions to standard
// output in the form ParseOfxRows reads (cli/import_ofx.h). A program of
// its own so that libofx, OpenSP and the shared C and C++ runtimes they
// need are loaded only when a statement is imported, never at the start
// of tallimon itself. Status 0 when the rows were written, 1 when the
// statement cannot be read (the reason on standard output), 2 for a wrong
// call.
#include <libofx/libofx.h>

#include <cmath>
#include <ctime>
#include <iostream>
#include <string>

#include "import/import_ofx.h"
#include "import/import_text.h"

// libofx's switches for the kinds of message it prints on standard error.
extern int ofx_PARSER_msg, ofx_DEBUG_msg, ofx_DEBUG1_msg, ofx_DEBUG2_msg, ofx_DEBUG3_msg, ofx_DEBUG4_msg,
    ofx_DEBUG5_msg, ofx_STATUS_msg, ofx_INFO_msg, ofx_WARNING_msg, ofx_ERROR_msg, ofx_show_position;

namespace tallimon {
namespace {

void SilenceLibOfx() {
  for (int* flag : {&ofx_PARSER_msg, &ofx_DEBUG_msg, &ofx_DEBUG1_msg, &ofx_DEBUG2_msg, &ofx_DEBUG3_msg,
                    &ofx_DEBUG4_msg, &ofx_DEBUG5_msg, &ofx_STATUS_msg, &ofx_INFO_msg, &ofx_WARNING_msg,
                    &ofx_ERROR_msg, &ofx_show_position})
    *flag = 0;
}

struct Reading {
  Statement statement;
  std::string fileName;
  std::string failure;  // the first transaction that cannot be taken
};

std::string Text(const char* text, int valid) {
  if (!valid) return "";
  // libofx hands texts on in UTF-8; one whose bytes are not is Latin-1.
  return StatementUtf8(text, StatementEncoding::Guess, "");
}

int OnTransaction(const OfxTransactionData data, void* context) {
  Reading& reading = *static_cast<Reading*>(context);
  StatementRow row;
  row.line = static_cast<int>(reading.statement.rows.size()) + 1;
  row.id = Text(data.fi_id, data.fi_id_valid);
  const std::string where = reading.fileName + ", transaction " + std::to_string(row.line) +
                            (row.id.empty() ? "" : " (FITID " + row.id + ")") + ": ";
  if (!reading.failure.empty()) return 0;
  if (!data.amount_valid || !std::isfinite(data.amount)) {
    reading.failure = where + "no amount";
    return 0;
  }
  const double cents = data.amount * 100;
  if (std::fabs(cents - std::round(cents)) > 1e-6 || std::fabs(cents) > 1e15) {
    reading.failure = where + "the amount is not to the cent";
    return 0;
  }
  row.cents = std::llround(cents);
  if (!data.date_posted_valid) {
    reading.failure = where + "no date posted";
    return 0;
  }
  // libofx gives the instant in UTC; a date without a time is 10:59 UTC
  // of that day, so the UTC calendar date is the statement's date.
  std::tm tm{};
  const std::time_t posted = data.date_posted;
  if (!::gmtime_r(&posted, &tm)) {
    reading.failure = where + "no date posted";
    return 0;
  }
  row.date = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  row.payee = Text(data.name, data.name_valid);
  row.memo = Text(data.memo, data.memo_valid);
  row.check = Text(data.check_number, data.check_number_valid);
  reading.statement.rows.push_back(std::move(row));
  return 0;
}

}  // namespace
}  // namespace tallimon

int main(int argc, char* argv[]) {
  using namespace tallimon;
  if (argc != 2) {
    std::cerr << "usage: tallimon-ofx FILE (run by tallimon import)\n";
    return 2;
  }
  SilenceLibOfx();
  Reading reading;
  reading.fileName = argv[1];
  LibofxContextPtr context = libofx_get_new_context();
  ofx_set_transaction_cb(context, OnTransaction, &reading);
  const int result = libofx_proc_file(context, argv[1], AUTODETECT);
  libofx_free_context(context);
  if (reading.failure.empty() && result != 0)
    reading.failure = "libofx cannot read " + reading.fileName + " as an OFX statement";
  std::cout << WriteOfxRows(reading.statement.rows, reading.failure) << std::flush;
  if (!std::cout) return 2;
  return reading.failure.empty() ? 0 : 1;
}
