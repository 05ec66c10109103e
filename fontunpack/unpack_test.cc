/*
 * Checks the FNT to PF conversion on small fonts assembled in memory. Each case holds an input;
 * the test reads the header from its bytes, runs unpack and compares both the PF and the list of
 * truncated codes. None of these fonts has its 256 glyphs back to back, so unpack_into goes glyph
 * by glyph here and never returns a part of the input.
 */
#include "fontunpack/unpack.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace fontunpack {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An FNT put together byte by byte: a header, offsets and records anywhere.
struct Fnt {
  Bytes bytes;
  // The 534 bytes are the header and the whole offset table; zero offsets mean that a code has no
  // glyph until offset() gives it one.
  Fnt(std::uint8_t height, std::uint8_t width) : bytes(534, 0) {
    bytes[0] = 3;
    bytes[14] = height;
    bytes[16] = width;
  }
  // Code 65 has its entry at bytes 152 and 153, low byte first.
  Fnt& offset(std::uint8_t code, std::uint16_t at) {
    bytes[22u + 2u * code] = static_cast<std::uint8_t>(at & 0xFF);
    bytes[23u + 2u * code] = static_cast<std::uint8_t>(at >> 8);
    return *this;
  }
  Fnt& put(std::size_t at, std::initializer_list<std::uint8_t> record) {
    // Grows the font just to the record's end, which lets a case cut a record short by giving
    // fewer bytes than its rows need. A gap before the record is filled with zeros.
    if (bytes.size() < at + record.size()) bytes.resize(at + record.size());
    std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return *this;
  }
};

// The PF expected: zero rows but for the glyphs given.
Bytes pf(std::uint8_t height, std::initializer_list<std::pair<std::uint8_t, Bytes>> glyphs) {
  Bytes out(256u * height, 0);
  // Rows fewer than the height leave zeros after them; more would run into the next code's glyph.
  for (const auto& [code, rows] : glyphs) std::copy(rows.begin(), rows.end(), out.begin() + code * height);
  return out;
}

struct Case {
  std::string name;
  Fnt fnt;
  Bytes pf;
  Bytes truncated;
};

// In the case with widths 5 and 10, code 10's record is a width byte and two rows, so code 11's
// starts at 534 + 3 = 537. Width 10 takes two bytes a row, and the first of each pair, 0x33 and
// 0x55, is kept.
TEST(Unpack, GlyphRecordsToPfRows) {
  const Case cases[] = {
      {"fixed width 8: one byte a row",
       Fnt(2, 8).offset(65, 600).put(600, {0x18, 0x24}).offset(66, 534).put(534, {0xFF, 0x81}),
       pf(2, {{65, {0x18, 0x24}}, {66, {0xFF, 0x81}}}),
       {}},
      {"fixed width 12: two bytes a row, the first kept, every present code reported",
       Fnt(2, 12).offset(1, 534).put(534, {0xAB, 0xCD, 0xEF, 0x12}).offset(200, 538).put(538, {1, 2, 3, 4}),
       pf(2, {{1, {0xAB, 0xEF}}, {200, {1, 3}}}),
       {1, 200}},
      {"variable width: widths 5 and 10, only the wide one reported",
       Fnt(2, 0).offset(10, 534).put(534, {5, 0x11, 0x22}).offset(11, 537).put(537, {10, 0x33, 0x44, 0x55, 0x66}),
       pf(2, {{10, {0x11, 0x22}}, {11, {0x33, 0x55}}}),
       {11}},
      {"variable width: an absent code between two glyphs reads no width byte",
       Fnt(1, 0).offset(1, 534).put(534, {9, 0x77, 0}).offset(2, 0).offset(3, 537).put(537, {8, 0x88}),
       pf(1, {{1, {0x77}}, {3, {0x88}}}),
       {1}},
      {"fixed width: an offset past the end gives zero rows",
       Fnt(3, 8).offset(0, 60000).offset(1, 534).put(534, {1, 2, 3, 4}),
       pf(3, {{1, {1, 2, 3}}}),
       {}},
      {"fixed width: a record running past the end is zero-filled",
       Fnt(3, 8).offset(7, 534).put(534, {9}),
       pf(3, {{7, {9, 0, 0}}}),
       {}},
      {"variable width: past the end the width reads 0, so rows are one byte",
       Fnt(2, 0).offset(5, 65535),
       pf(2, {}),
       {}},
      {"a record shared by two codes is reported for each",
       Fnt(1, 16).offset(65, 534).offset(97, 534).put(534, {0x5A, 0xA5}),
       pf(1, {{65, {0x5A}}, {97, {0x5A}}}),
       {65, 97}},
      {"height 0: an empty PF, wide glyphs still reported",
       Fnt(0, 0).offset(3, 534).put(534, {200}).offset(4, 535).put(535, {8}),
       {},
       {3}},
      {"height 200: every glyph has 200 rows",
       Fnt(200, 8).offset(255, 534).put(534 + 199, {0xEE}),
       [] { Bytes out(256u * 200, 0); out[255 * 200 + 199] = 0xEE; return out; }(),
       {}},
      {"header width 200: two-byte rows for every present code",
       Fnt(1, 200).offset(0, 534).offset(128, 536).put(534, {1, 2, 3, 4}),
       pf(1, {{0, {1}}, {128, {3}}}),
       {0, 128}},
      {"glyph width byte 200: two-byte rows",
       Fnt(2, 0).offset(9, 534).put(534, {200, 1, 2, 3, 4}),
       pf(2, {{9, {1, 3}}}),
       {9}},
      {"the offset table itself cut short",
       [] { Fnt f(1, 8); f.offset(0, 1).bytes.resize(100); return f; }(),
       pf(1, {{0, {0}}}),
       {}},
  };
  for (const Case& c : cases) {
    // unpack does not look at the tag itself; Fnt has set it.
    const Unpacked result = unpack(c.fnt.bytes, read_header(c.fnt.bytes));
    EXPECT_EQ(result.pf, c.pf) << c.name;
    EXPECT_EQ(result.truncated_codes, c.truncated) << c.name;
  }
}

TEST(Unpack, HeaderOfShortInputsReadsAsZeros) {
  EXPECT_FALSE(read_header({}).is_font);
  const Bytes tag_only = {3};
  // The tag alone makes this a font, and its height of 0 would convert to an empty PF.
  const fontformat::HeaderInfo header = read_header(tag_only);
  EXPECT_TRUE(header.is_font);
  EXPECT_EQ(header.height, 0);
  EXPECT_EQ(header.width, 0);
}

}  // namespace
}  // namespace fontunpack
