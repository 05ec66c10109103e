// An output that another program holds open, as the C runtime's fopen
// holds a file: it shares reading and writing, and deletion only where the
// program asks for it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dialogue/files/files.h"
#include "dialogue/files/files_test_support.h"

namespace dialogue::files {
namespace {

TEST(DiscardOutput, AnOutputAnotherProgramHoldsIsOpenedAndTakenBack) {
  const struct {
    const char* holder;
    DWORD access;
    DWORD sharing;
    const char* left;  // what the file holds once the holder has closed it; nullptr: it is gone
  } cases[] = {
      // Nothing can remove a file while a handle that does not share
      // deletion is open: it is emptied.
      {"reading, sharing reading and writing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, ""},
      {"reading and writing, sharing reading and writing", GENERIC_READ | GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE, ""},
      {"reading, sharing everything", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr},
  };
  for (const auto& [holder, access, sharing, left] : cases) {
    SCOPED_TRACE(holder);
    const testing_support::Folder folder;
    const std::string name = folder.file("out.fnt");
    folder.write("out.fnt", "old font");
    const HANDLE held = ::CreateFileW(folder.native("out.fnt").c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Output opened = open_output(name);
    EXPECT_TRUE(opened.file.is_open());
    if (opened.file.is_open()) {
      EXPECT_TRUE(empty_file(opened.file));
      EXPECT_TRUE(write_all(opened.file.handle(), "half a font"));
      discard_output(opened, name);
      EXPECT_FALSE(opened.file.is_open());
    }
    ::CloseHandle(held);
    if (left != nullptr) {
      EXPECT_EQ(folder.read("out.fnt"), std::optional<std::string>(left));
    } else {
      EXPECT_FALSE(folder.exists("out.fnt"));
    }
  }
}

}  // namespace
}  // namespace dialogue::files
