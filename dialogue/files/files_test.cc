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
    bool close_failed;  // the output was closed, and closing it failed
  } cases[] = {
      {"a file the run made", false, false},
      {"a file that was there", true, false},
      {"a file the run made, whose closing failed", false, true},
      {"a file that was there, whose closing failed", true, true},
  };
  for (const auto& [output, existed, close_failed] : cases) {
    SCOPED_TRACE(output);
    const testing_support::Folder folder;
    const std::string name = folder.file("out.fnt");
    if (existed) folder.write("out.fnt", "old font");
    Output opened = open_output(name);
    ASSERT_TRUE(opened.file.is_open());
    EXPECT_EQ(opened.created, !existed);
    EXPECT_TRUE(empty_file(opened.file));
    EXPECT_TRUE(write_all(opened.file.handle(), "half a font"));
    if (close_failed) {
      opened.file.close();
      opened.closing_failed = true;
    }
    discard_output(opened, name);
    EXPECT_FALSE(opened.file.is_open());
    EXPECT_FALSE(folder.exists("out.fnt"));
  }
}

}  // namespace
}  // namespace dialogue::files
