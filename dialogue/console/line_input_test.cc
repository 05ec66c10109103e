#include "dialogue/console/line_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace dialogue::console {
namespace {

using lineeditor::kMaxAnswerBytes;

// Standard input for the tests: the bytes of `source`, at most `chunk` a
// read, then the end of input or, with `fails`, an error; with `start`, a
// file read from past its start, whose first bytes these are.
struct Source {
  Source(std::string bytes_of = {}, std::size_t chunk_of = 4096, bool fails_of = false,  // NOLINT
         std::optional<std::string> start_of = std::nullopt)
      : bytes(std::move(bytes_of)), chunk(chunk_of), fails(fails_of), start(std::move(start_of)) {}
  std::string bytes;
  std::size_t chunk;
  bool fails;
  std::optional<std::string> start;
  std::size_t at = 0;
};
Source source;

long read_source(std::uint8_t* into, std::size_t size) {
  if (source.at == source.bytes.size()) return source.fails ? -1 : 0;
  const std::size_t count = std::min({size, source.chunk, source.bytes.size() - source.at});
  std::memcpy(into, source.bytes.data() + source.at, count);
  source.at += count;
  return static_cast<long>(count);
}

long read_source_start(std::uint8_t* into, std::size_t size) {
  if (!source.start) return -1;
  return static_cast<long>(source.start->copy(reinterpret_cast<char*>(into), size));
}

std::vector<Line> lines_of(Source input, std::size_t count) {
  source = std::move(input);
  InputBuffer buffer(read_source, read_source_start);
  std::vector<Line> lines;
  for (std::size_t i = 0; i < count; ++i) lines.push_back(read_line(buffer));
  return lines;
}

TEST(LineInput, LinesEndAtLfOrTheEndOfInput) {
  struct LinesCase {
    std::string name;
    Source input;
    std::vector<std::string> lines;  // as read, "!" for a failed read
  };
  const std::string bom = "\xEF\xBB\xBF";
  const LinesCase cases[] = {
      {"two lines", {"font\nout\n"}, {"font", "out", ""}},
      {"the end of input ends a line", {"font"}, {"font", ""}},
      {"a CR stays for the answer to drop", {"font\r\n"}, {"font\r", ""}},
      {"lines split over reads", {"fo\nou\nx", 1}, {"fo", "ou", "x"}},
      {"a byte-order mark before the first line", {bom + "font\n" + bom + "out\n"}, {"font", bom + "out", ""}},
      {"a byte-order mark over three reads", {bom + "font\n", 1}, {"font", ""}},
      {"a failed read", {"fo", 4096, true}, {"!", "!"}},
      // UTF-16 after its mark, a character beyond the first plane as two
      // units, and a unit whose low byte is an LF's.
      {"UTF-16 after its byte-order mark",
       {std::string("\xFF\xFE" "a\0\x3D\xD8\x00\xDE\n\0\x0A\x01\n\0", 14), 1},
       {"a\xF0\x9F\x98\x80", "\xC4\x8A", ""}},
      // A program before this one took the first line, the mark with it.
      {"UTF-16 after the byte-order mark at the start of the file",
       {std::string("a\0\n\0b\0", 6), 1, false, std::string("\xFF\xFE" "x\0\n\0", 6)},
       {"a", "b"}},
      {"FF FE is no mark past the start of the file",
       {"\xFF\xFE" "a\n", 4096, false, "x\n"},
       {"\xFF\xFE" "a", ""}},
  };
  for (const LinesCase& c : cases) {
    std::vector<std::string> read;
    for (const Line& line : lines_of(c.input, c.lines.size())) read.push_back(line.failed ? "!" : line.bytes);
    EXPECT_EQ(read, c.lines) << c.name;
  }
}

TEST(LineInput, ALineTooLongIsDroppedUpToItsEnd) {
  const std::vector<Line> lines = lines_of({std::string(70'000, 'x') + "\nout\n"}, 2);
  EXPECT_TRUE(lines[0].too_long);
  EXPECT_EQ(lines[0].bytes, std::string(kMaxLineBytes, 'x'));
  EXPECT_FALSE(lines[1].too_long);
  EXPECT_EQ(lines[1].bytes, "out");
}

TEST(LineInput, AnswersKeepAtMostTheBound) {
  const std::string line(kMaxAnswerBytes + 10, 'n');
  const Answer piped = answer_from_line(line, false);
  EXPECT_EQ(piped.text, line.substr(0, kMaxAnswerBytes));
  EXPECT_TRUE(piped.names_nothing);
  EXPECT_FALSE(answer_from_line(line.substr(0, kMaxAnswerBytes), false).names_nothing);
  // The CR of a CR LF line end takes no room.
  EXPECT_FALSE(answer_from_line(std::string(kMaxAnswerBytes, 'n') + "\r", false).names_nothing);
  // A Tab near the bound fills only up to it: the two-byte character makes
  // the Tab's three spaces one too many.
  const Answer tabbed = answer_from_line("\xc3\xa9" + std::string(kMaxAnswerBytes - 4, 'n') + "\tx", false);
  EXPECT_EQ(tabbed.text.size(), kMaxAnswerBytes);
  EXPECT_TRUE(tabbed.names_nothing);
  // A character of several bytes that reaches past the bound leaves none of
  // its bytes, as typed.
  const Answer cut = answer_from_line(std::string(kMaxAnswerBytes - 2, 'n') + "\xe6\xbc\xa2", false);
  EXPECT_EQ(cut.text, std::string(kMaxAnswerBytes - 2, 'n'));
  EXPECT_TRUE(cut.names_nothing);
  // Spaces and control bytes at the ends count for nothing past the bound,
  // and leave what is between them when that fits.
  const std::string padded = std::string(10, ' ') + line.substr(0, kMaxAnswerBytes) + "\t  \r";
  EXPECT_EQ(answer_from_line(padded, false).text, line.substr(0, kMaxAnswerBytes));
  EXPECT_FALSE(answer_from_line(padded, false).names_nothing);
  // A line cut short on reading is too long whatever its answer.
  EXPECT_TRUE(answer_from_line("font", true).names_nothing);
}

// A control byte in a line leaves a name that cannot have been meant, and
// dropping it would name another file: the answer names none.
TEST(LineInput, AControlByteNamesNoFile) {
  const struct {
    std::string line;
    std::string text;
    bool names_nothing;
  } cases[] = {
      {"notes.fnt", "notes.fnt", false},
      {"notes.fnt\r", "notes.fnt", false},
      {"not\tes", "not     es", false},
      {std::string("not\0es.fnt", 10), "not?es.fnt", true},
      {"not\x01" "es.fnt", "not?es.fnt", true},
      {"not\x1b" "es.fnt", "not?es.fnt", true},
      {"not\x7f" "es.fnt", "not?es.fnt", true},
      {"not\res.fnt", "not?es.fnt", true},
      {"notes.fnt\r\r", "notes.fnt?", true},
      {"notes.fnt\x01", "notes.fnt?", true},
  };
  for (const auto& [line, text, names_nothing] : cases) {
    const Answer answer = answer_from_line(line, false);
    EXPECT_EQ(answer.text, text) << line;
    EXPECT_EQ(answer.names_nothing, names_nothing) << line;
  }
}

}  // namespace
}  // namespace dialogue::console
