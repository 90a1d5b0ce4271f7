// Whole-file reads, crash-safe saves, the error mapping and the file
// printer.
#include "datafiles/file_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>

#include "datafiles/company_files.h"
#include "datafiles/file_printer.h"
#include "datafiles/month_files.h"
#include "shell/errors.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

int CodeOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const FileError& error) {
    return error.Code();
  }
  return 0;
}

bool HasTempFiles(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().ends_with(".tmp")) return true;
  return false;
}

TEST(FailureCodes, SystemErrorsMapOntoTheTrapsCodes) {
  const std::pair<int, int> cases[] = {
      {ENOENT, 53}, {ENOSPC, 61}, {EDQUOT, 61}, {EFBIG, 61}, {EMFILE, 67}, {ENFILE, 67},
      {EACCES, 70}, {EPERM, 70},  {EROFS, 70},  {EIO, 72},   {ENOMEDIUM, 71}, {EISDIR, failure::kOther},
  };
  for (const auto& [errorNumber, code] : cases) EXPECT_EQ(FailureCodeForErrno(errorNumber), code) << errorNumber;
  EXPECT_EQ(PrinterFailureCode(ENOSPC), 25);
}

TEST(ReadWholeFileTest, GivesTheBytesOrCode53WhenMissing) {
  TempDir dir;
  WriteBytes(dir.Path() / "A.TMD", std::string("x\0y\r\n", 5));
  EXPECT_EQ(ReadWholeFile(dir.Path() / "A.TMD"), std::string("x\0y\r\n", 5));
  EXPECT_EQ(CodeOf([&] { ReadWholeFile(dir.Path() / "MISSING.TMD"); }), 53);
  EXPECT_THROW(ReadWholeFile(dir.Path()), NotAFile);
}

TEST(SaveFileAtomicallyTest, ReplacesTheFileAndLeavesNoTempFile) {
  TempDir dir;
  const auto file = dir.Path() / "JAN.TMD";
  SaveFileAtomically(file, "first\r\n");
  EXPECT_EQ(ReadBytes(file), "first\r\n");
  ::chmod(file.c_str(), 0600);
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
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 512;
  EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int code = CodeOf(step);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  return code;
}

// A disk that fills half-way through a save: the old file stays whole, no
// temporary file is left, and the retry after the key succeeds.
TEST(SaveFileAtomicallyTest, AFailingWriteLeavesTheOldFileByteIdentical) {
  TempDir dir;
  LedgerState state;
  state.CompanyName = "NEW";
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
    WriteBytes(dir.Path() / c.file, old);
    EXPECT_EQ(CodeWithSmallFileLimit(c.save), failure::kDiskFull) << c.file;
    EXPECT_EQ(ReadBytes(dir.Path() / c.file), old) << c.file;
    EXPECT_FALSE(HasTempFiles(dir.Path())) << c.file;
    c.save();
    EXPECT_NE(ReadBytes(dir.Path() / c.file), old) << c.file;
  }
}

TEST(SaveFileAtomicallyTest, AFolderThatIsNotThereFailsWithItsCode) {
  TempDir dir;
  EXPECT_EQ(CodeOf([&] { SaveFileAtomically(dir.Path() / "gone" / "JAN.TMD", "0\r\n"); }), 53);
}

TEST(RemoveStaleTempFilesTest, RemovesOnlyTheTempFilesOfDataFiles) {
  TempDir dir;
  const std::vector<std::string> temps = {".JAN.TMD.tmp", ".SUMMARY.TMD.tmp", ".JAN.TMD.412-3.tmp",
                                          ".tallimon-commit.412-5.tmp"};
  const std::vector<std::string> kept = {"JAN.TMD", ".profile", "notes.tmp", ".tallimon-commit", ".tallimon.lock"};
  for (const auto& name : temps) WriteBytes(dir.Path() / name, "x");
  for (const auto& name : kept) WriteBytes(dir.Path() / name, "x");
  RemoveStaleTempFiles(dir.Path());
  for (const auto& name : temps) EXPECT_FALSE(std::filesystem::exists(dir.Path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.Path() / name)) << name;
}

TEST(TempFileForTest, EachSaveGetsAFreshTemporaryName) {
  TempDir dir;
  const auto first = TempFileFor(dir.Path() / "JAN.TMD");
  const auto second = TempFileFor(dir.Path() / "JAN.TMD");
  EXPECT_NE(first, second);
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
  printer.PrintLine("\f");
  printer.EndReport();
  EXPECT_EQ(ReadBytes(file), "earlier\r\nReport\r\n\f\r\n");
  // A closed report lets go of the file: the next one opens it afresh.
  std::filesystem::remove(file);
  printer.PrintLine("Next");
  printer.EndReport();
  EXPECT_EQ(ReadBytes(file), "Next\r\n");
}

TEST(FilePrinterTest, OpenAndWriteFailuresAreDeviceFaults) {
  TempDir dir;
  FilePrinter nowhere(dir.Path() / "gone" / "PRINTER.TXT");
  EXPECT_EQ(CodeOf([&] { nowhere.PrintLine("x"); }), failure::kDeviceFault);
  FilePrinter full("/dev/full");
  EXPECT_EQ(CodeOf([&] { full.PrintLine("x"); }), failure::kDeviceFault);
  EXPECT_EQ(CodeOf([&] { full.PrintLine("x"); }), failure::kDeviceFault);
}

}  // namespace
}  // namespace tallimon
