/*
 * Pins the byte layout of the header and offset table and the limits on height and size. Expected
 * values are mostly plain numbers rather than the header's constants, so a changed constant shows
 * up as a failure. The tests share no state and touch no file.
 */
#include "fontformat/fontformat.h"

#include <gtest/gtest.h>

#include <vector>

namespace fontformat {
namespace {

TEST(FontFormat, HeaderHoldsTagHeightAndFixedFields) {
  // From byte 12 on, the fields are two bytes wide, low byte first: height 254 sits at byte 14 and
  // width 8 at byte 16.
  const Header expected = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // tag, eleven zeros
                           1, 0, 254, 0, 8, 0, 8, 0, 0, 0};
  EXPECT_EQ(build_header(254), expected);
}

TEST(FontFormat, PackedOffsetsRunBackToBackFromTheFirstRecord) {
  const OffsetTable table = packed_offset_table(16).value();
  EXPECT_EQ(get_u16le(std::span<const std::uint8_t>(table).first<2>()), 534);
  EXPECT_EQ(get_u16le(std::span<const std::uint8_t>(table).subspan<2, 2>()), 550);
  // Code 255 starts after 255 glyphs of 16 rows: 534 + 4,080.
  EXPECT_EQ(get_u16le(std::span<const std::uint8_t>(table).last<2>()), 4614);

  // The tallest packable font still fits 16 bits: its last record starts at 65,304.
  const OffsetTable tallest = packed_offset_table(kMaxPackedHeight).value();
  EXPECT_EQ(tallest[510], 65304 & 0xFF);
  EXPECT_EQ(tallest[511], 65304 >> 8);
  // One row more and the offsets would wrap: no table is built.
  EXPECT_GT(packed_glyph_offset(255, kMaxPackedHeight + 1), 0xFFFFu);
  EXPECT_FALSE(packed_offset_table(kMaxPackedHeight + 1).has_value());
  EXPECT_FALSE(packed_offset_table(255).has_value());
}

TEST(FontFormat, PfHeightIsTheSizeOver256UpToTheLargestPackableFont) {
  EXPECT_EQ(pf_height(0), 0);
  EXPECT_EQ(pf_height(255), 0);
  EXPECT_EQ(pf_height(4096), 16);
  // 65,279 is 256 * 254 + 255; the remainder is dropped.
  EXPECT_EQ(pf_height(65279), 254);
  EXPECT_FALSE(pf_height(65280).has_value());
  // The low 32 bits of 2^40 are zero, so a size cut to 32 bits would pass as an empty PF.
  EXPECT_FALSE(pf_height(std::uint64_t{1} << 40).has_value());
}

TEST(FontFormat, ReadHeaderTakesTagHeightAndWidthBytes) {
  std::array<std::uint8_t, kHeaderPrefixSize> prefix{};
  prefix[0] = 3;
  prefix[kHeightByte] = 200;
  prefix[kHeightByte + 1] = 7;  // high bytes are not read
  prefix[kWidthByte] = 12;
  const HeaderInfo info = read_header(prefix);
  EXPECT_TRUE(info.is_font);
  EXPECT_EQ(info.height, 200);
  EXPECT_EQ(info.width, 12);

  for (const std::uint8_t tag : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{4}, std::uint8_t{255}}) {
    prefix[0] = tag;
    EXPECT_FALSE(read_header(prefix).is_font) << int{tag};
  }
}

TEST(FontFormat, RowsAreTwoBytesFromWidthNineOn) {
  EXPECT_EQ(row_size(0), 1u);
  EXPECT_EQ(row_size(8), 1u);
  EXPECT_EQ(row_size(9), 2u);
  EXPECT_EQ(row_size(255), 2u);
}

}  // namespace
}  // namespace fontformat
