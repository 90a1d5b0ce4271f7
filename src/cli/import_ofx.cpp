// OFX and QFX statements (the SGML 1.x and the XML 2.x forms), read by
// libofx. The library is opened only when an OFX statement is imported:
// linked into the program it would bring OpenSP and the shared C++
// runtime into every start of every command, which triples the time a
// command takes to start.
#include <dlfcn.h>

#include <cmath>
#include <ctime>

#include "cli/books_access.h"
#include "cli/import_statement.h"
#include "cli/import_text.h"

#ifdef TALLIMON_LIBOFX_SONAME
#include <libofx/libofx.h>
#endif

namespace tallimon {

#ifdef TALLIMON_LIBOFX_SONAME

namespace {

// The functions and switches of libofx the import uses, found in the
// library once it is opened.
struct LibOfx {
  void* handle = nullptr;
  decltype(&libofx_get_new_context) newContext = nullptr;
  decltype(&libofx_free_context) freeContext = nullptr;
  decltype(&ofx_set_transaction_cb) setTransactionCallback = nullptr;
  decltype(&libofx_proc_file) processFile = nullptr;

  LibOfx() {
    handle = ::dlopen(TALLIMON_LIBOFX_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
      throw CommandFailure(std::string("OFX statements need libofx (") + TALLIMON_LIBOFX_SONAME +
                           "), which is not installed: apt-get install libofx7");
    newContext = reinterpret_cast<decltype(newContext)>(::dlsym(handle, "libofx_get_new_context"));
    freeContext = reinterpret_cast<decltype(freeContext)>(::dlsym(handle, "libofx_free_context"));
    setTransactionCallback = reinterpret_cast<decltype(setTransactionCallback)>(::dlsym(handle, "ofx_set_transaction_cb"));
    processFile = reinterpret_cast<decltype(processFile)>(::dlsym(handle, "libofx_proc_file"));
    if (!newContext || !freeContext || !setTransactionCallback || !processFile)
      throw CommandFailure(std::string(TALLIMON_LIBOFX_SONAME) + " lacks the functions of libofx");
    // The library's own messages would go to the terminal; the import
    // reports what matters itself.
    for (const char* name : {"ofx_PARSER_msg", "ofx_DEBUG_msg", "ofx_DEBUG1_msg", "ofx_DEBUG2_msg", "ofx_DEBUG3_msg",
                             "ofx_DEBUG4_msg", "ofx_DEBUG5_msg", "ofx_STATUS_msg", "ofx_INFO_msg", "ofx_WARNING_msg",
                             "ofx_ERROR_msg", "ofx_show_position"})
      if (int* flag = static_cast<int*>(::dlsym(handle, name))) *flag = 0;
  }
  ~LibOfx() {
    if (handle) ::dlclose(handle);
  }
  LibOfx(const LibOfx&) = delete;
  LibOfx& operator=(const LibOfx&) = delete;
};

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

Statement ReadOfxStatement(const std::filesystem::path& file) {
  LibOfx ofx;
  Reading reading;
  reading.fileName = file.string();
  reading.statement.where = "transaction";
  reading.statement.description.push_back("OFX, read by libofx");
  LibofxContextPtr context = ofx.newContext();
  ofx.setTransactionCallback(context, OnTransaction, &reading);
  const int result = ofx.processFile(context, file.c_str(), AUTODETECT);
  ofx.freeContext(context);
  if (!reading.failure.empty()) throw CommandFailure(reading.failure);
  if (result != 0) throw CommandFailure("libofx cannot read " + reading.fileName + " as an OFX statement");
  return std::move(reading.statement);
}

#else

Statement ReadOfxStatement(const std::filesystem::path& file) {
  throw CommandFailure("this Tallimon was built without libofx and cannot read the OFX statement " + file.string());
}

#endif

}  // namespace tallimon
