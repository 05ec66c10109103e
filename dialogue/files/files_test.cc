// What a failed run leaves of its output: the output is opened as the
// output-creation test opens it, written to, and taken back.
#include "dialogue/files/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "dialogue/files/files_test_support.h"

namespace dialogue::files {
namespace {

TEST(DiscardOutput, TakesBackWhatTheRunWrote) {
  const struct {
    const char* output;
    bool existed;       // a file of that name was there before the run
    bool replaced;      // another file was put at its name meanwhile
  } cases[] = {
      {"a file the run made", false, false},
      {"a file that was there", true, false},
      {"another file put at the name", true, true},
  };
  for (const auto& [output, existed, replaced] : cases) {
    SCOPED_TRACE(output);
    const testing_support::Folder folder;
    const std::string name = folder.file("out.fnt");
    if (existed) folder.write("out.fnt", "old font");
    Output opened = open_output(name);
    ASSERT_TRUE(opened.file.is_open());
    EXPECT_EQ(opened.created, !existed);
    EXPECT_TRUE(can_be_emptied(opened.file));
    EXPECT_TRUE(empty_file(opened.file));
    EXPECT_TRUE(write_all(opened.file.handle(), "half a font"));
    if (replaced) {
      folder.write("new.fnt", "another program's");
      // Windows refuses it while the run holds the file open.
      std::error_code refused;
      std::filesystem::rename(folder.native("new.fnt"), folder.native("out.fnt"), refused);
      if (refused) continue;
    }
    discard_output(opened, name);
    EXPECT_FALSE(opened.file.is_open());
    EXPECT_EQ(folder.read("out.fnt"), replaced ? std::optional<std::string>("another program's") : std::nullopt);
  }
}

// The creation test asks whether the file can be emptied; what it holds
// stays until it is.
TEST(CanBeEmptied, LeavesTheFileAsItIs) {
  const testing_support::Folder folder;
  folder.write("out.fnt", "old font");
  Output opened = open_output(folder.file("out.fnt"));
  ASSERT_TRUE(opened.file.is_open());
  EXPECT_TRUE(can_be_emptied(opened.file));
  opened.file.close();
  EXPECT_EQ(folder.read("out.fnt"), "old font");
}

}  // namespace
}  // namespace dialogue::files
