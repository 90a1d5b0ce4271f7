// tallimon-ofx FILE [NAME]: reads an OFX or QFX statement (the SGML 1.x
// and the XML 2.x forms) with libofx and writes its accounts and
// transactions to standard output in the form ParseOfxRows reads
// (import/import_ofx.h); NAME is the statement's name for the messages
// (FILE by default). A program of its own so that libofx, OpenSP and the
// shared C and C++ runtimes they need are loaded only when a statement is
// imported, never at the start of tallimon itself. Status 0 when the rows
// were written, 1 when the statement cannot be read (the reason on
// standard output), 2 for a wrong call, 3 when it ran past its time limit,
// 128 + N when signal N ended it.
//
// The reader ends on its own a little after TALLIMON_OFX_TIME_LIMIT (or
// the default limit) should tallimon not stop it first. Run by tallimon
// (TALLIMON_OFX_PARENT names tallimon's process) it also ends with
// tallimon, however tallimon ends, and before it ends either way it takes
// its private folder away (the statement's copy and libofx's own
// temporary files), which tallimon, killed, cannot.
//
// libofx reads the structure, the accounts and the texts. It hands dates
// on only as instants, turned by the zone of the file's [-5:EST] and of
// the machine, which moves an evening's payment to the next day; so the
// date is the one the bank wrote in DTPOSTED, read from the file itself,
// and so is the amount, to the cent as TRNAMT writes it. The two readings
// are held against each other, transaction by transaction: any
// disagreement refuses the statement rather than guess.
#include <libofx/libofx.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

#include "import/import_ofx.h"
#include "import/import_text.h"
#include "text/utf8.h"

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

// A transaction as libofx hands it on.
struct Taken {
  std::string accountId;
  bool amountValid = false;
  double amount = 0;
  bool investment = false;  // a buy, sell, income ... of an investment statement
  std::string fitid, payee, memo, check;
};

struct Reading {
  Statement statement;
  std::map<std::string, std::string> accountKeys;  // libofx's account id -> StatementAccount::key
  std::vector<Taken> taken;
};

// A text of libofx as it may be shown and stored: UTF-8 (bytes that are
// not are Latin-1), control characters as blanks, blanks trimmed, and at
// most kOfxTextLimit bytes.
std::string Text(const char* text, int valid) {
  if (!valid) return "";
  const std::string utf8 = StatementUtf8(text, StatementEncoding::Guess, "");
  std::string out;
  for (char32_t c : CodePoints(utf8)) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = ' ';
    std::string one;
    AppendUtf8(one, c);
    if (out.size() + one.size() > kOfxTextLimit) break;
    out += one;
  }
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string AccountType(int type) {
  switch (type) {
    case OfxAccountData::OFX_CHECKING: return "CHECKING";
    case OfxAccountData::OFX_SAVINGS: return "SAVINGS";
    case OfxAccountData::OFX_MONEYMRKT: return "MONEYMRKT";
    case OfxAccountData::OFX_CREDITLINE: return "CREDITLINE";
    case OfxAccountData::OFX_CMA: return "CMA";
    case OfxAccountData::OFX_CREDITCARD: return "CREDITCARD";
    case OfxAccountData::OFX_INVESTMENT: return "INVESTMENT";
    default: return "";
  }
}

int OnAccount(const OfxAccountData data, void* context) {
  Reading& reading = *static_cast<Reading*>(context);
  const std::string id = data.account_id_valid ? data.account_id : "";
  if (reading.accountKeys.count(id)) return 0;
  StatementAccount account;
  account.key = std::to_string(reading.statement.accounts.size() + 1);
  account.type = data.account_type_valid ? AccountType(data.account_type) : "";
  account.number = Text(data.account_number, data.account_number_valid);
  reading.accountKeys[id] = account.key;
  reading.statement.accounts.push_back(std::move(account));
  return 0;
}

int OnTransaction(const OfxTransactionData data, void* context) {
  Reading& reading = *static_cast<Reading*>(context);
  Taken t;
  t.accountId = data.account_id_valid ? data.account_id : "";
  t.amountValid = data.amount_valid && std::isfinite(data.amount);
  t.amount = data.amount;
  t.investment = data.invtransactiontype_valid && data.invtransactiontype != OFX_INVBANKTRAN;
  t.fitid = Text(data.fi_id, data.fi_id_valid);
  t.payee = Text(data.name, data.name_valid);
  t.memo = Text(data.memo, data.memo_valid);
  t.check = Text(data.check_number, data.check_number_valid);
  reading.taken.push_back(std::move(t));
  return 0;
}

// The rows: libofx's transactions held against what the file writes.
// Returns the failure, or "" when every transaction was taken.
std::string TakeRows(Reading& reading, const std::vector<OfxWritten>& written, const std::string& name) {
  for (std::size_t i = 0; i < reading.taken.size(); ++i)
    if (reading.taken[i].investment)
      return name + ", transaction " + std::to_string(i + 1) + " (FITID " + reading.taken[i].fitid.substr(0, 40) +
             "): a trade of an investment account, which tallimon does not import";
  if (reading.taken.size() != written.size())
    return "libofx cannot read " + name + " as an OFX statement: it found " + std::to_string(reading.taken.size()) +
           " transactions where the file writes " + std::to_string(written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    const Taken& t = reading.taken[i];
    const OfxWritten& w = written[i];
    const std::string where = name + ", transaction " + std::to_string(i + 1) +
                              (w.fitid.empty() ? std::string() : " (FITID " + w.fitid.substr(0, 40) + ")") + ": ";
    if (w.twice) return where + "DTPOSTED, TRNAMT or FITID is written twice";
    StatementRow row;
    row.line = static_cast<int>(i + 1);
    if (w.posted.empty()) return where + "no date posted (DTPOSTED)";
    if (!OfxPostedDate(w.posted, row.date)) return where + "the date posted " + w.posted.substr(0, 40) + " is no date";
    if (w.amount.empty() || !t.amountValid) return where + "no amount (TRNAMT)";
    if (!OfxAmountCents(w.amount, row.cents))
      return where + "the amount " + w.amount.substr(0, 40) + " is not an amount to the cent";
    // libofx's double, to the cent, must be the same amount: else the two
    // readings are not of the same transaction.
    if (std::fabs(t.amount * 100 - static_cast<double>(row.cents)) > 0.5)
      return where + "libofx reads its amount as " + std::to_string(t.amount) + ", the file writes " + w.amount;
    if (!w.fitid.empty() && w.fitid.find('&') == std::string::npos && w.fitid.size() < 200 &&
        Text(w.fitid.c_str(), 1) != t.fitid)
      return where + "libofx reads its FITID as " + t.fitid.substr(0, 40);
    const auto account = reading.accountKeys.find(t.accountId);
    if (account == reading.accountKeys.end()) return where + "it names no account of the file";
    row.account = account->second;
    row.id = t.fitid;
    row.payee = t.payee;
    row.memo = t.memo;
    row.check = t.check;
    reading.statement.rows.push_back(std::move(row));
  }
  return "";
}

// The reader's status when it ran past its own time limit.
constexpr int kOutOfTime = 3;

// How much longer than tallimon's limit the reader gives itself: tallimon
// stops it first, and tells why, whenever it can.
constexpr int kOwnMarginSeconds = 2;

// The folder tallimon made for this run, holding the statement's copy:
// the copy's folder, when it is TMPDIR as tallimon sets it, is named as
// tallimon names it and is this user's alone. Empty when it is not such a
// folder (then it is never taken away).
std::filesystem::path PrivateFolderOf(const char* copy) {
  const std::filesystem::path folder = std::filesystem::path(copy).parent_path();
  const char* tmp = std::getenv("TMPDIR");
  struct stat st {};
  if (tmp == nullptr || folder != std::filesystem::path(tmp) || !folder.filename().string().starts_with("tallimon-ofx.") ||
      ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 07777) != 0700)
    return {};
  return folder;
}

[[noreturn]] void CleanUpAndEnd(const std::filesystem::path& folder, int status) {
  std::error_code ec;
  if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  std::_Exit(status);
}

// A thread of the reader's own waits for its time limit, for an interrupt
// or hangup of the terminal, or, when tallimon runs it, for SIGTERM, sent
// when tallimon ends (the reader ends at once if tallimon has already
// gone), whichever comes first, to take the private folder away (when
// tallimon made it) and end. The signals are blocked everywhere else, so
// that none of them ends the reader before the folder is gone.
void GuardTheRun(const char* copy) {
  const char* parentText = std::getenv("TALLIMON_OFX_PARENT");
  int limit = kOfxDefaultSeconds;
  try {
    limit = OfxTimeLimit();
  } catch (const std::exception&) {
  }
  const std::filesystem::path folder = parentText != nullptr ? PrivateFolderOf(copy) : std::filesystem::path();
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  // Checked after the death signal is set: a tallimon that ended before
  // then is no longer the parent.
  if (parentText != nullptr &&
      (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != static_cast<pid_t>(std::atol(parentText))))
    CleanUpAndEnd(folder, 128 + SIGTERM);
  std::thread([ending, folder, limit] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit + kOwnMarginSeconds);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) CleanUpAndEnd(folder, kOutOfTime);
      const timespec wait{static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
      const int signal = ::sigtimedwait(&ending, nullptr, &wait);
      if (signal > 0) CleanUpAndEnd(folder, 128 + signal);
    }
  }).detach();
}

}  // namespace
}  // namespace tallimon

int main(int argc, char* argv[]) {
  using namespace tallimon;
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: tallimon-ofx FILE [NAME] (run by tallimon import)\n";
    return 2;
  }
  const std::string name = argc == 3 ? argv[2] : argv[1];
  GuardTheRun(argv[1]);
  SilenceLibOfx();
  Reading reading;
  std::string failure;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    failure = "cannot read " + name;
  } else {
    LibofxContextPtr context = libofx_get_new_context();
    ofx_set_account_cb(context, OnAccount, &reading);
    ofx_set_transaction_cb(context, OnTransaction, &reading);
    const int result = libofx_proc_file(context, argv[1], AUTODETECT);
    libofx_free_context(context);
    const std::vector<OfxWritten> written = ScanOfxTransactions(bytes);
    if (result != 0) {
      failure = "libofx cannot read " + name + " as an OFX statement";
      // A transaction without what OFX requires of it is the likely cause.
      for (std::size_t i = 0; i < written.size(); ++i)
        if (written[i].posted.empty() || written[i].amount.empty()) {
          failure = name + ", transaction " + std::to_string(i + 1) +
                    (written[i].fitid.empty() ? std::string() : " (FITID " + written[i].fitid.substr(0, 40) + ")") +
                    (written[i].posted.empty() ? ": no date posted (DTPOSTED)" : ": no amount (TRNAMT)") +
                    ", so libofx cannot read the statement";
          break;
        }
    } else {
      failure = TakeRows(reading, written, name);
    }
  }
  if (!failure.empty()) reading.statement.rows.clear();
  std::cout << WriteOfxRows(reading.statement, failure) << std::flush;
  if (!std::cout) return 2;
  return failure.empty() ? 0 : 1;
}
