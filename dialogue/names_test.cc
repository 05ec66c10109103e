#include "dialogue/names.h"

#include <gtest/gtest.h>

#include "dialogue/console/line_input.h"

namespace dialogue {
namespace {

constexpr FontConversionKind kPack = {"Enter PF font file name: ", "Enter FNT file name: ", ".pf", ".fnt", "fnt"};
constexpr FontConversionKind kUnpack = {"Enter FNT file name: ", "Enter PF font file name: ", ".fnt", ".pf", "pf"};

struct NameCase {
  const FontConversionKind* kind;
  std::string_view input_line;  // as piped in, before trimming
  std::string_view output_line;
  std::string_view input_name;
  std::string_view output_name;
  NameRules rules = kPosixNames;
};

// Each answer goes through the piped-line rules, then trimming and completion.
TEST(Names, TrimAndComplete) {
  const NameCase cases[] = {
      {&kPack, "font", "", "font.pf", "font.fnt"},
      {&kPack, "  font.pf  ", "", "font.pf", "font.fnt"},
      {&kPack, "my.font.pf", "", "my.font.pf", "my.fnt"},  // the first dot counts
      {&kPack, "font", "out", "font.pf", "out.fnt"},
      {&kPack, "font", "out.bin", "font.pf", "out.bin"},
      // A name with a dot anywhere, in a folder's name too, is used as
      // typed; the derived output stays in the input's folder.
      {&kPack, "old.dir/font", "", "old.dir/font", "old.dir/font.fnt"},
      {&kPack, "old.dir/font.pf", "", "old.dir/font.pf", "old.dir/font.fnt"},
      {&kPack, "./font.pf", "", "./font.pf", "./font.fnt"},
      {&kPack, "../font.pf", "", "../font.pf", "../font.fnt"},
      {&kPack, "a.b/c.d", "", "a.b/c.d", "a.b/c.fnt"},
      {&kPack, "a.b/my.font.pf", "", "a.b/my.font.pf", "a.b/my.fnt"},
      {&kPack, "font", "sub.d/out", "font.pf", "sub.d/out"},
      {&kPack, "font", "sub.d/out.bin", "font.pf", "sub.d/out.bin"},
      {&kPack, "dir/", "", "dir/.pf", "dir/.fnt"},
      // A backslash and a drive's colon part folders on Windows only, and
      // no other colon does.
      {&kPack, "C:\\Users\\john.doe\\font.pf", "", "C:\\Users\\john.doe\\font.pf", "C:\\Users\\john.fnt"},
      {&kPack, "C:\\Users\\john.doe\\font.pf", "", "C:\\Users\\john.doe\\font.pf",
       "C:\\Users\\john.doe\\font.fnt", kWindowsNames},
      {&kPack, "C:font.pf", "", "C:font.pf", "C:font.fnt", kWindowsNames},
      {&kPack, "C:font", "", "C:font.pf", "C:font.fnt", kWindowsNames},
      {&kPack, "a.b:c", "", "a.b:c", "a.fnt", kWindowsNames},
      {&kPack, "1:a.b", "", "1:a.b", "1:a.fnt", kWindowsNames},
      {&kPack, "D:font", "sub.d\\out", "D:font.pf", "sub.d\\out", kWindowsNames},
      {&kPack, "a.b/c", "", "a.b/c", "a.b/c.fnt", kWindowsNames},
      // On Windows an answer in double quotes is the name between them.
      {&kPack, " \"C:\\My Fonts\\my font.pf\" ", "\"out\"", "C:\\My Fonts\\my font.pf", "out.fnt",
       kWindowsNames},
      {&kPack, "\"font\"", "", "font.pf", "font.fnt", kWindowsNames},
      {&kPack, "\"font\"", "", "\"font\".pf", "\"font\".fnt"},
      {&kPack, "\"", "", "\".pf", "\".fnt", kWindowsNames},
      {&kPack, "", "", ".pf", ".fnt"},
      {&kPack, "   ", "   ", ".pf", ".fnt"},
      {&kPack, " a b, 'c\" ", "", "a b, 'c\".pf", "a b, 'c\".fnt"},  // only spaces are trimmed
      {&kPack, "font.", "", "font.", "font.fnt"},
      {&kPack, ".hidden", "", ".hidden", ".fnt"},
      {&kUnpack, "font", "", "font.fnt", "font.pf"},
      {&kUnpack, "font.fnt", "copy", "font.fnt", "copy.pf"},
      // A CR before the LF never reaches the name.
      {&kPack, "font\r", "out\r", "font.pf", "out.fnt"},
      // A Tab fills with spaces up to the next multiple of 8 characters;
      // spaces from a Tab are trimmed like typed ones.
      {&kPack, "a\tb", "\tout", "a       b.pf", "out.fnt"},
      {&kPack, "abcdefgh\tx", "", "abcdefgh        x.pf", "abcdefgh        x.fnt"},
      {&kPack, "\xc3\xa9\tx", "", "\xc3\xa9       x.pf", "\xc3\xa9       x.fnt"},  // one character
      {&kPack, "\xff\xc3\tx", "", "\xff\xc3      x.pf", "\xff\xc3      x.fnt"},  // two characters
      {&kPack, "font\t", "", "font.pf", "font.fnt"},
      {&kPack, "caf\xc3\xa9", "", "caf\xc3\xa9.pf", "caf\xc3\xa9.fnt"},  // bytes kept exactly
  };
  for (const NameCase& c : cases) {
    const ConversionFiles files =
        complete_names(*c.kind, console::answer_from_line(c.input_line, false).text,
                       console::answer_from_line(c.output_line, false).text, c.rules);
    EXPECT_EQ(files.input_name, c.input_name) << "input line: " << c.input_line;
    EXPECT_EQ(files.output_name, c.output_name) << "input line: " << c.input_line;
  }
}

}  // namespace
}  // namespace dialogue
