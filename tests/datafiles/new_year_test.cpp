// The year's thirteen files written as one commit, and last year kept in
// a subfolder that opens as the books were.
#include "datafiles/new_year.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datafiles/books_store.h"
#include "history/history_file.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "books/errors.h"
#include "support/file_size_limit.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::TestProgram;
using testing::WriteBytes;

std::vector<std::string> FolderNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::error_code ec;
    names.push_back(entry.path().filename().string() + (entry.is_directory(ec) ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> BooksIn(const std::filesystem::path& dir) {
  std::map<std::string, std::string> books;
  for (const std::string& name : YearBookNames()) books[name] = ReadBytes(dir / name);
  return books;
}

// The whole books of a folder as the program reads them: titles, summary
// and each month in turn.
struct ReadBooks {
  LedgerState company;
  std::vector<LedgerState> months;
};

ReadBooks ReadWithTheRealReaders(const std::filesystem::path& dir) {
  ReadBooks books;
  ReadTitlesFile(books.company, dir);
  ReadSummaryFile(books.company, dir);
  BuildMonthNames(books.company);
  for (int m = 1; m <= 12; ++m) {
    LedgerState month;
    ReadMonthFileNamed(month, dir, books.company.MonthNames(m));
    books.months.push_back(month);
  }
  return books;
}

void ExpectSameBooks(const ReadBooks& a, const ReadBooks& b) {
  EXPECT_EQ(a.company.CompanyName, b.company.CompanyName);
  EXPECT_EQ(a.company.CurrentYear, b.company.CurrentYear);
  EXPECT_EQ(a.company.StartMonth, b.company.StartMonth);
  EXPECT_EQ(TitlesFileBytes(a.company), TitlesFileBytes(b.company));
  EXPECT_EQ(SummaryFileBytes(a.company), SummaryFileBytes(b.company));
  ASSERT_EQ(a.months.size(), b.months.size());
  for (std::size_t m = 0; m < a.months.size(); ++m) {
    SCOPED_TRACE("month " + std::to_string(m + 1));
    EXPECT_EQ(a.months[m].PEEntries.Count, b.months[m].PEEntries.Count);
    EXPECT_EQ(a.months[m].DetailedSIEntries.Count, b.months[m].DetailedSIEntries.Count);
    EXPECT_EQ(MonthFileBytes(a.months[m]), MonthFileBytes(b.months[m]));
  }
}

TEST(KeepYearBooks, TheKeptFolderOpensAsTheBooksWere) {
  TestProgram t;
  t.CopyDemoBooks();
  const auto before = BooksIn(t.dir.Path());
  const ReadBooks read = ReadWithTheRealReaders(t.dir.Path());
  ASSERT_GT(read.months[0].PEEntries.Count + read.months[1].PEEntries.Count, 0);  // books worth keeping

  const std::string kept = KeepYearBooks(t.dir.Path(), read.company.CurrentYear);
  EXPECT_EQ(kept, KeptFolderName(read.company.CurrentYear));
  const std::filesystem::path folder = t.dir.Path() / kept;
  // Byte for byte, the fourteen files and nothing else; the books folder
  // itself untouched but for the new subfolder.
  EXPECT_EQ(BooksIn(folder), before);
  EXPECT_EQ(FolderNames(folder).size(), 14u);
  EXPECT_EQ(BooksIn(t.dir.Path()), before);
  EXPECT_EQ(FolderNames(t.dir.Path()).size(), 15u);
  ExpectSameBooks(ReadWithTheRealReaders(folder), read);
}

TEST(KeepYearBooks, FolderNames) {
  struct Case {
    const char* year;
    const char* name;
  };
  const Case cases[] = {
      {"2026", "2026"},   {" 26 ", "26"},      {"    ", "year"},      {"", "year"},
      {"20/6", "20_6"},   {"..", "__"},        {"FY-1", "FY-1"},      {"a b\\", "a_b_"},
      {"\xE9t\xE9", "_t_"}, {"12345678901234567890", "1234567890123456"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeptFolderName(c.year), c.name) << "year \"" << c.year << "\"";
}

// A name already taken, by a folder or a file, is left alone and the next
// free one is used; a staging folder a killed set-up left is cleared away.
TEST(KeepYearBooks, TakenNamesAreSkippedAndALeftoverStagingFolderCleared) {
  TestProgram t;
  t.CopyStarterBooks();
  std::filesystem::create_directory(t.dir.Path() / "2026");
  WriteBytes(t.dir.Path() / "2026" / "note", "mine");
  std::filesystem::create_directory(t.dir.Path() / "2026-2");  // empty: still taken
  WriteBytes(t.dir.Path() / "2026-3", "a file");
  std::filesystem::create_directory(t.dir.Path() / ".tallimon-keep.tmp");
  WriteBytes(t.dir.Path() / ".tallimon-keep.tmp" / "JAN.TMD", "half a copy");

  EXPECT_EQ(KeepYearBooks(t.dir.Path(), "2026"), "2026-4");
  // The books have not changed since: 2026-4 is their copy, taken again.
  EXPECT_EQ(KeepYearBooks(t.dir.Path(), "2026 "), "2026-4");
  EXPECT_FALSE(std::filesystem::exists(t.dir.Path() / "2026-5"));
  EXPECT_EQ(ReadBytes(t.dir.Path() / "2026" / "note"), "mine");
  EXPECT_TRUE(std::filesystem::is_empty(t.dir.Path() / "2026-2"));
  EXPECT_EQ(ReadBytes(t.dir.Path() / "2026-3"), "a file");
  EXPECT_EQ(BooksIn(t.dir.Path() / "2026-4"), BooksIn(t.dir.Path()));
  EXPECT_FALSE(std::filesystem::exists(t.dir.Path() / ".tallimon-keep.tmp"));
  // Once they have changed, a copy of them is a new one.
  WriteBytes(t.dir.Path() / "JAN.TMD", ReadBytes(t.dir.Path() / "FEB.TMD") + "\r\n");
  EXPECT_EQ(KeepYearBooks(t.dir.Path(), "2026"), "2026-5");
}

// Books that only their owner may read stay so in the kept copy.
TEST(KeepYearBooks, TheCopyKeepsTheModesOfTheBooks) {
  TestProgram t;
  t.CopyStarterBooks();
  ASSERT_EQ(::chmod(t.dir.Path().c_str(), 0700), 0);
  for (const std::string& name : YearBookNames())
    ASSERT_EQ(::chmod((t.dir.Path() / name).c_str(), name == "ACCTNAME.TMD" ? 0640 : 0600), 0);
  const std::filesystem::path kept = t.dir.Path() / KeepYearBooks(t.dir.Path(), "2026");
  struct stat st {};
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  for (const std::string& name : YearBookNames()) {
    ASSERT_EQ(::stat((kept / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, name == "ACCTNAME.TMD" ? 0640u : 0600u) << name;
  }
}

TEST(KeepYearBooks, AFileThatCannotBeCopiedLeavesNoKeptFolder) {
  struct Case {
    const char* what;
    int code;
    void (*spoil)(const std::filesystem::path& dir);
  };
  const Case cases[] = {
      {"a month file missing", failure::kFileNotFound,
       [](const std::filesystem::path& dir) { std::filesystem::remove(dir / "NOV.TMD"); }},
      {"a month file that links to itself", failure::kOther,
       [](const std::filesystem::path& dir) {
         std::filesystem::remove(dir / "MAR.TMD");
         std::filesystem::create_symlink("MAR.TMD", dir / "MAR.TMD");
       }},
      {"a directory in the summary's place", failure::kOther,
       [](const std::filesystem::path& dir) {
         std::filesystem::remove(dir / "SUMMARY.TMD");
         std::filesystem::create_directory(dir / "SUMMARY.TMD");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram t;
    t.CopyStarterBooks();
    c.spoil(t.dir.Path());
    const auto names = FolderNames(t.dir.Path());
    try {
      KeepYearBooks(t.dir.Path(), "2026");
      ADD_FAILURE() << "the copy succeeded";
    } catch (const FileError& error) {
      EXPECT_EQ(error.Code(), c.code);
    } catch (const ProgramEnd& end) {
      // A reader may take what is not a file for a damaged one; either way
      // nothing is kept.
      EXPECT_EQ(c.code, failure::kOther) << end.what();
    }
    EXPECT_EQ(FolderNames(t.dir.Path()), names);
  }
}

TEST(WriteNewYearFiles, ThirteenFreshFilesAsOneCommitTitlesKept) {
  TestProgram t;
  t.CopyDemoBooks();
  const std::string titles = ReadBytes(t.dir.Path() / kTitlesFileName);
  LedgerState old;
  ReadTitlesFile(old, t.dir.Path());
  ReadSummaryFile(old, t.dir.Path());
  old.StartMonth = 7;
  BuildMonthNames(old);
  old.WorkingMonth = "AUG";
  ReadMonthFileNamed(old, t.dir.Path(), "AUG");

  const LedgerState fresh = FreshYear(old, PadTo("Acme", kCompanyWidth), "2027");
  EXPECT_EQ(fresh.StartMonth, 1);
  EXPECT_EQ(fresh.WorkingMonth, "AUG");
  EXPECT_EQ(fresh.PEEntries.Count, 0);
  EXPECT_EQ(fresh.PETitles(1), old.PETitles(1));
  WriteNewYearFiles(fresh, t.dir.Path());

  const ReadBooks read = ReadWithTheRealReaders(t.dir.Path());
  EXPECT_EQ(read.company.CompanyName, PadTo("Acme", kCompanyWidth));
  EXPECT_EQ(read.company.CurrentYear, "2027");
  EXPECT_EQ(read.company.StartMonth, 1);
  for (int a = 1; a <= kPEAccounts; ++a)
    for (int c = 2; c <= 24; c += 2) ASSERT_EQ(read.company.PETotals(a, c), 0.0);
  LedgerState empty;
  for (const LedgerState& month : read.months) EXPECT_EQ(MonthFileBytes(month), MonthFileBytes(empty));
  EXPECT_EQ(ReadBytes(t.dir.Path() / kTitlesFileName), titles);
  // The commit leaves no record or temporary behind; the new year's
  // history begins with it.
  EXPECT_EQ(FolderNames(t.dir.Path()).size(), 15u);
  const History history = ReadHistory(ReadBytes(t.dir.Path() / kHistoryFileName));
  EXPECT_EQ(history.fault, "");
  ASSERT_EQ(history.sets.size(), 1u);
  EXPECT_EQ(history.sets[0].number, 1);
  EXPECT_EQ(history.sets[0].files.size(), 13u);
  EXPECT_EQ(history.sets[0].book.count(kTitlesFileName), 1u);
}

// The thirteen files are decided together: a failure before the commit
// record is in place (here the disk fills: no file may pass 512 bytes)
// leaves every file of the old year as it was, and nothing beside them.
TEST(WriteNewYearFiles, AFailureLeavesTheOldYearWhole) {
  TestProgram t;
  t.CopyDemoBooks();
  const auto before = BooksIn(t.dir.Path());
  const auto names = FolderNames(t.dir.Path());
  LedgerState old;
  ReadSummaryFile(old, t.dir.Path());
  BuildMonthNames(old);
  {
    testing::FileSizeLimit full(512);
    EXPECT_THROW(WriteNewYearFiles(FreshYear(old, "Acme", "2027"), t.dir.Path()), FileError);
  }
  EXPECT_EQ(BooksIn(t.dir.Path()), before);
  EXPECT_EQ(FolderNames(t.dir.Path()), names);
  // Tried again with room on the disk, the new year is written.
  WriteNewYearFiles(FreshYear(old, "Acme", "2027"), t.dir.Path());
  EXPECT_NE(BooksIn(t.dir.Path()), before);
}

}  // namespace
}  // namespace tallimon
