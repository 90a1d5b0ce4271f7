// Whole-file reads, crash-safe saves, the error mapping and the file
// printer.
#include "datafiles/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>

#include "datafiles/company_files.h"
#include "datafiles/file_printer.h"
#include "datafiles/month_files.h"
#include "books/errors.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Tests reading, saving and printing files on a real file system, with failures brought about by
// real causes such as missing folders, a file size limit, links and pipes. CodeOf turns a thrown
// FileError into its number, with 0 for success, and CodeWithSmallFileLimit wraps it to imitate a
// full disk. After a failed or refused save the tests check both that the old content is still
// there and that HasTempFiles finds nothing left over. Each test works in its own temporary
// folder.
int CodeOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const FileError& error) {
    return error.Code();
  }
  return 0;
}

// Looks at the names directly in the folder, not in folders below it.
bool HasTempFiles(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().ends_with(".tmp")) return true;
  return false;
}

TEST(FailureCodes, SystemErrorsMapOntoTheTrapsCodes) {
  // Several system errors share one code: a full disk, a used-up quota and a file over its size
  // limit all give 61. The size limit used further down can therefore stand in for a full disk.
  // EISDIR has no code of its own and falls to kOther.
  const std::pair<int, int> cases[] = {
      {ENOENT, 53}, {ENOSPC, 61}, {EDQUOT, 61}, {EFBIG, 61}, {EMFILE, 67}, {ENFILE, 67},
      {EACCES, 70}, {EPERM, 70},  {EROFS, 70},  {EIO, 72},   {ENOMEDIUM, 71}, {EISDIR, failure::kOther},
  };
  for (const auto& [errorNumber, code] : cases) EXPECT_EQ(FailureCodeForErrno(errorNumber), code) << errorNumber;
  // The printer has its own mapping: the same ENOSPC is 61 for a data file and 25 here.
  EXPECT_EQ(PrinterFailureCode(ENOSPC), 25);
}

TEST(ReadWholeFileTest, GivesTheBytesOrCode53WhenMissing) {
  TempDir dir;
  // The length is given because the text holds a NUL; without it the string would end after the x.
  WriteBytes(dir.Path() / "A.TMD", std::string("x\0y\r\n", 5));
  EXPECT_EQ(ReadWholeFile(dir.Path() / "A.TMD"), std::string("x\0y\r\n", 5));
  EXPECT_EQ(CodeOf([&] { ReadWholeFile(dir.Path() / "MISSING.TMD"); }), 53);
  // A folder is reported by its own exception type, not as a missing file.
  EXPECT_THROW(ReadWholeFile(dir.Path()), NotAFile);
}

TEST(SaveFileAtomicallyTest, ReplacesTheFileAndLeavesNoTempFile) {
  TempDir dir;
  const auto file = dir.Path() / "JAN.TMD";
  SaveFileAtomically(file, "first\r\n");
  EXPECT_EQ(ReadBytes(file), "first\r\n");
  ::chmod(file.c_str(), 0600);
  // The second save replaces an existing file, whose mode was just narrowed to 0600. A replacement
  // that came with default permissions would fail the mode check below.
  SaveFileAtomically(file, "second\r\n");
  EXPECT_EQ(ReadBytes(file), "second\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(HasTempFiles(dir.Path()));
}

// Runs the step with files limited to a few hundred bytes, so that a write
// fails half-way with EFBIG as on a full disk; gives the failure code.
int CodeWithSmallFileLimit(const std::function<void()>& step) {
  rlimit saved{};
  EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Passing the size limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write returns EFBIG instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Just the soft limit is lowered. An unprivileged process may raise that again up to the hard
  // limit, so the old value can be put back afterwards.
  small.rlim_cur = 512;
  EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int code = CodeOf(step);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // The limit and the signal handling belong to the whole process, so both are put back before
  // later code writes files.
  std::signal(SIGXFSZ, oldHandler);
  return code;
}

// A disk that fills half-way through a save: the old file stays whole, no
// temporary file is left, and the retry after the key succeeds.
TEST(SaveFileAtomicallyTest, AFailingWriteLeavesTheOldFileByteIdentical) {
  TempDir dir;
  LedgerState state;
  state.CompanyName = "NEW";
  // Makes the titles file long enough to fail: 60 titles of 18 bytes, with quotes and line end,
  // are 1080 bytes, well over the limit of 512.
  for (int a = 1; a <= kPEAccounts; ++a) state.PETitles(a) = PadTo("New title", kTitleWidth);
  state.DailyComments(1) = "New";
  struct Case {
    const char* file;
    std::function<void()> save;
  };
  const Case cases[] = {
      {"PLAIN.TMD", [&] { SaveFileAtomically(dir.Path() / "PLAIN.TMD", std::string(20000, '7')); }},
      {"JAN.TMD", [&] { WriteMonthFile(state, dir.Path(), "JAN"); }},
      {"SUMMARY.TMD", [&] { WriteSummaryFile(state, dir.Path()); }},
      {"ACCTNAME.TMD", [&] { WriteTitlesFile(state, dir.Path()); }},
  };
  for (const Case& c : cases) {
    const std::string old = std::string("old ") + c.file + "\r\n";
    // Written before the limit applies, so a complete old file is in place when the save fails.
    WriteBytes(dir.Path() / c.file, old);
    EXPECT_EQ(CodeWithSmallFileLimit(c.save), failure::kDiskFull) << c.file;
    EXPECT_EQ(ReadBytes(dir.Path() / c.file), old) << c.file;
    EXPECT_FALSE(HasTempFiles(dir.Path())) << c.file;
    // The same save without the limit must now go through, which shows that the failed attempt
    // left nothing in its way.
    c.save();
    EXPECT_NE(ReadBytes(dir.Path() / c.file), old) << c.file;
  }
}

TEST(SaveFileAtomicallyTest, AFolderThatIsNotThereFailsWithItsCode) {
  TempDir dir;
  // A missing folder gives the same code as a missing file.
  EXPECT_EQ(CodeOf([&] { SaveFileAtomically(dir.Path() / "gone" / "JAN.TMD", "0\r\n"); }), 53);
}

TEST(RemoveStaleTempFilesTest, RemovesOnlyTheTempFilesOfDataFiles) {
  TempDir dir;
  const std::vector<std::string> temps = {".JAN.TMD.tmp", ".SUMMARY.TMD.tmp", ".JAN.TMD.412-3.tmp",
                                          ".tallimon-commit.412-5.tmp", ".NOTES.TXT.412-6-0123456789abcdef.tmp"};
  const std::vector<std::string> kept = {"JAN.TMD",          ".profile",       "notes.tmp",
                                         ".tallimon-commit", ".tallimon.lock", ".notes.412-6.tmp",
                                         ".notes.412-6-0123456789ABCDEF.tmp"};
  for (const auto& name : temps) WriteBytes(dir.Path() / name, "x");
  for (const auto& name : kept) WriteBytes(dir.Path() / name, "x");
  RemoveStaleTempFiles(dir.Path());
  for (const auto& name : temps) EXPECT_FALSE(std::filesystem::exists(dir.Path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.Path() / name)) << name;
}

// Two runs in a row inside a fresh process-id space (a container) both
// have process id 1 and make their first save: the names still differ.
TEST(TempFileForTest, TwoRunsWithTheSameProcessIdGetNamesOfTheirOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a process-id space of its own";
  TempDir dir;
  auto firstNameInNewSpace = [&]() -> std::string {
    int out[2];
    if (::pipe(out) != 0) return "";
    const pid_t outer = ::fork();
    if (outer == 0) {
      if (::unshare(CLONE_NEWPID) != 0) ::_exit(3);
      const pid_t inner = ::fork();
      if (inner == 0) {
        const std::string name = ::getpid() == 1 ? TempFileFor(dir.Path() / "FEB.TMD").filename().string() : "";
        [[maybe_unused]] const ssize_t n = ::write(out[1], name.data(), name.size());
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(inner, &status, 0);
      ::_exit(0);
    }
    ::close(out[1]);
    std::string name;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) name.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(outer, &status, 0);
    return name;
  };
  const std::string first = firstNameInNewSpace();
  const std::string second = firstNameInNewSpace();
  if (first.empty()) GTEST_SKIP() << "no process-id space of its own here";
  EXPECT_TRUE(first.starts_with(".FEB.TMD.1-")) << first;
  EXPECT_TRUE(second.starts_with(".FEB.TMD.1-")) << second;
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsTempName(first)) << first;
}

TEST(TempFileForTest, EachSaveGetsAFreshTemporaryName) {
  TempDir dir;
  const auto first = TempFileFor(dir.Path() / "JAN.TMD");
  const auto second = TempFileFor(dir.Path() / "JAN.TMD");
  EXPECT_NE(first, second);
  // The temporary has to be in the data file's own folder, because a rename cannot cross from one
  // file system to another.
  EXPECT_EQ(first.parent_path(), dir.Path());
  EXPECT_TRUE(IsTempName(first.filename().string())) << first;
  EXPECT_TRUE(first.filename().string().starts_with(".JAN.TMD.")) << first;
}

TEST(FilePrinterTest, AppendsCrLfLinesAndReopensForEachReport) {
  TempDir dir;
  const auto file = dir.Path() / "PRINTER.TXT";
  WriteBytes(file, "earlier\r\n");
  FilePrinter printer(file);
  printer.PrintLine("Report");
  // Each line is on disk before the report ends.
  EXPECT_EQ(ReadBytes(file), "earlier\r\nReport\r\n");
  // A form feed is treated as a line like the others and gets its own CR LF.
  printer.PrintLine("\f");
  printer.EndReport();
  EXPECT_EQ(ReadBytes(file), "earlier\r\nReport\r\n\f\r\n");
  // A closed report lets go of the file: the next one opens it afresh.
  std::filesystem::remove(file);
  // On this platform an open file can be removed and still be written to. Had the printer held on
  // to it, this line would have gone into the removed file and the read below would not find it.
  printer.PrintLine("Next");
  printer.EndReport();
  EXPECT_EQ(ReadBytes(file), "Next\r\n");
}

TEST(FilePrinterTest, OpenAndWriteFailuresAreDeviceFaults) {
  TempDir dir;
  FilePrinter nowhere(dir.Path() / "gone" / "PRINTER.TXT");
  // For the printer a missing folder is a device fault, unlike the 53 a data file gives.
  EXPECT_EQ(CodeOf([&] { nowhere.PrintLine("x"); }), failure::kDeviceFault);
  // Fills the file exactly to the 512-byte limit, so the first byte added to it fails.
  WriteBytes(dir.Path() / "PRINTER.TXT", std::string(512, 'x'));
  FilePrinter full(dir.Path() / "PRINTER.TXT");
  EXPECT_EQ(CodeWithSmallFileLimit([&] { full.PrintLine("x"); }), failure::kDeviceFault);
  // Printing again after a failure must report the fault again and not pass as done.
  EXPECT_EQ(CodeWithSmallFileLimit([&] { full.PrintLine("x"); }), failure::kDeviceFault);
}

// PRINTER.TXT as a named pipe is a print spooler's: a report is written
// into it as it reads; with nobody reading, or once the reader has gone,
// it is the printer's fault (as a printer that is off), and the pipe is
// left a pipe.
TEST(FilePrinterTest, ANamedPipeIsWrittenToAsToASpooler) {
  TempDir dir;
  const std::filesystem::path file = dir.Path() / "PRINTER.TXT";
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  FilePrinter printer(file);
  EXPECT_EQ(CodeOf([&] { printer.PrintLine("nobody reads"); }), failure::kDeviceFault);
  const int spooler = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(spooler, 0);
  printer.PrintLine("Report");
  printer.PrintLine("\f");
  printer.EndReport();
  char got[64] = {};
  EXPECT_EQ(::read(spooler, got, sizeof got), 11);
  EXPECT_EQ(std::string(got), "Report\r\n\f\r\n");
  printer.PrintLine("open again");
  ::close(spooler);
  const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(CodeOf([&] { printer.PrintLine("the reader has gone"); }), failure::kDeviceFault);
  std::signal(SIGPIPE, oldPipe);
  struct stat st {};
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(HasTempFiles(dir.Path()));
}

// Something other than a plain file in the place of a file the program
// reads or writes is refused, naming it, and left as it was: a link is
// never followed (the file it points to is never read, written or
// replaced), a device or a pipe never written to, a folder never taken for
// a fault that a retry would get past.
TEST(NotAFileTest, LinksFoldersDevicesAndPipesAreRefusedAndLeftAlone) {
  TempDir dir;
  const std::filesystem::path outside = dir.Path() / "outside";
  std::filesystem::create_directory(outside);
  WriteBytes(outside / "bashrc", "mine\n");
  struct Case {
    const char* name;
    const char* kind;  // what is put in the file's place
    std::function<void(const std::filesystem::path&)> step;
  };
  LedgerState state;
  const Case cases[] = {
      {"read through a link", "link", [](const std::filesystem::path& f) { ReadWholeFile(f); }},
      {"save over a link", "link", [](const std::filesystem::path& f) { SaveFileAtomically(f, "new"); }},
      {"save over a dangling link", "dangling", [](const std::filesystem::path& f) { SaveFileAtomically(f, "new"); }},
      {"titles over a link", "link",
       [&](const std::filesystem::path& f) { WriteTitlesFile(state, f.parent_path()); }},
      {"print through a link", "link",
       [](const std::filesystem::path& f) { FilePrinter(f.parent_path() / "PRINTER.TXT").PrintLine("x"); }},
      {"print to a device", "device",
       [](const std::filesystem::path& f) { FilePrinter(f.parent_path() / "PRINTER.TXT").PrintLine("x"); }},
      {"save over a folder", "folder", [](const std::filesystem::path& f) { SaveFileAtomically(f, "new"); }},
      {"titles over a folder", "folder",
       [&](const std::filesystem::path& f) { WriteTitlesFile(state, f.parent_path()); }},
      {"print to a folder", "folder",
       [](const std::filesystem::path& f) { FilePrinter(f.parent_path() / "PRINTER.TXT").PrintLine("x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name).starts_with("print") ? "PRINTER.TXT"
                             : std::string(c.name).starts_with("titles") ? "ACCTNAME.TMD"
                                                                          : "JAN.TMD";
    const std::filesystem::path file = dir.Path() / name;
    const std::string kind = c.kind;
    if (kind == "link") std::filesystem::create_symlink(outside / "bashrc", file);
    if (kind == "dangling") std::filesystem::create_symlink(outside / "nothing", file);
    if (kind == "device" && ::mknod(file.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) continue;  // not root
    if (kind == "pipe") {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    }
    if (kind == "folder") std::filesystem::create_directory(file);
    try {
      c.step(file);
      ADD_FAILURE() << "not refused";
    } catch (const NotAFile& refused) {
      EXPECT_EQ(refused.File(), name);
      const std::string what = refused.what();
      EXPECT_EQ(what.rfind(name + " is a ", 0), 0u) << what;
      if (kind == "folder") {
        EXPECT_EQ(what.rfind(name + " is a folder, not a data file.", 0), 0u) << what;
      }
    }
    EXPECT_EQ(ReadBytes(outside / "bashrc"), "mine\n");
    EXPECT_FALSE(std::filesystem::exists(outside / "nothing"));
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    EXPECT_FALSE(HasTempFiles(dir.Path()));
    std::filesystem::remove(file);
  }
}

// A save keeps the mode of the file it replaces and, where the process may
// (root), its owner and group.
TEST(SaveFileAtomicallyTest, KeepsTheModeAndTheOwner) {
  TempDir dir;
  const std::filesystem::path file = dir.Path() / "JAN.TMD";
  WriteBytes(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  // Giving a file to another owner takes privilege, so the owner checks are left out for ordinary
  // users.
  const bool root = ::geteuid() == 0;
  if (root) {
    // User and group differ so that mixing them up would be noticed.
    ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
  }
  SaveFileAtomically(file, "new");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
}

}  // namespace
}  // namespace tallimon
