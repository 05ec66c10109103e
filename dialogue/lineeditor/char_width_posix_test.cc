// The width table against the C library's wcwidth (glibc, C.UTF-8) for
// every code point, as terminals that follow it show them.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <map>
#include <string>

#include "dialogue/lineeditor/line_editor.h"
#include "dialogue/lineeditor/screen.h"

namespace lineeditor {
namespace {

TEST(CharWidths, AsTheCLibrarySaysForEveryCodePoint) {
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  std::map<char32_t, std::string> differences;
  std::size_t compared = 0;
  for (char32_t code = 0x80; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;  // surrogates are no characters
    const int expected = ::wcwidth(static_cast<wchar_t>(code));
    if (expected < 0) continue;  // unassigned, or a control character
    ++compared;
    const std::string text = utf8_of(code);
    const std::size_t columns = char_columns(text, 0, char_length(text, 0));
    if (columns != static_cast<std::size_t>(expected)) {
      differences[code] = std::to_string(columns) + " where wcwidth gives " + std::to_string(expected);
    }
  }
  EXPECT_GT(compared, 100'000u);
  for (const auto& [code, what] : differences) ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(code) << ": " << what;
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace lineeditor
