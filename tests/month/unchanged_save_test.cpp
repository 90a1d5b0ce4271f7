// A save whose bytes are the files' own writes nothing: changing month and
// quitting with nothing changed leave the books folder untouched (no
// temporary, no flush, no rename), while a month whose file holds other
// bytes (a change, or the same books in another tool's line ends) is
// saved, and only the files that differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/month_files.h"
#include "shell/main_menu.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

struct Steps {
  std::vector<DiskStep> steps;
  Steps() { WatchDiskSteps(&steps); }
  ~Steps() { WatchDiskSteps(nullptr); }
  // The files put in place by renames, in order.
  std::vector<std::string> Renamed() const {
    std::vector<std::string> names;
    for (const DiskStep& s : steps)
      if (s.kind == DiskStep::kRename) names.push_back(std::filesystem::path(s.to).filename().string());
    return names;
  }
};

TEST(UnchangedSave, ChangingMonthAndQuittingWithNothingChangedWriteNothing) {
  TestProgram t;
  t.CopyDemoBooks();
  t.terminal.Type("1jan\r1feb\r");
  t.terminal.Keys({"r"});
  Steps watch;
  EXPECT_EQ(RunTallimon(t.program), 0);
  EXPECT_TRUE(t.terminal.Empty());
  EXPECT_TRUE(watch.steps.empty()) << watch.steps.size() << " disk steps, the first on " << watch.steps[0].name;
}

TEST(UnchangedSave, OnlyTheFilesWhoseBytesDifferAreSaved) {
  TestProgram t;
  t.CopyDemoBooks();
  // The same January with LF line ends: read as the same month, written
  // back as the program writes it. The summary is left as it is.
  std::string jan = ReadBytes(t.dir.Path() / "JAN.TMD");
  std::erase(jan, '\r');
  WriteBytes(t.dir.Path() / "JAN.TMD", jan);
  const std::string summary = ReadBytes(t.dir.Path() / "SUMMARY.TMD");
  t.terminal.Type("1jan\r1feb\r");
  t.terminal.Keys({"r"});
  Steps watch;
  EXPECT_EQ(RunTallimon(t.program), 0);
  EXPECT_EQ(watch.Renamed(), std::vector<std::string>{"JAN.TMD"});
  EXPECT_EQ(ReadBytes(t.dir.Path() / "JAN.TMD"), ReadBytes(std::filesystem::path(TALLIMON_SOURCE_DIR) / "data/demo/JAN.TMD"));
  EXPECT_EQ(ReadBytes(t.dir.Path() / "SUMMARY.TMD"), summary);
}

TEST(UnchangedSave, ChangedFilesKeepsThoseThatDifferOrCannotBeRead) {
  TempDir dir;
  WriteBytes(dir.Path() / "A.TMD", "same\r\n");
  WriteBytes(dir.Path() / "B.TMD", "old\r\n");
  std::filesystem::create_directory(dir.Path() / "D.TMD");
  const std::vector<FileImage> changed = ChangedFiles(
      dir.Path(), {{"A.TMD", "same\r\n"}, {"B.TMD", "new\r\n"}, {"C.TMD", "missing\r\n"}, {"D.TMD", "a folder\r\n"}});
  std::vector<std::string> names;
  for (const FileImage& f : changed) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B.TMD", "C.TMD", "D.TMD"}));
}

}  // namespace
}  // namespace tallimon::testing
