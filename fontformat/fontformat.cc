/*
 * Computes an FNT's header and offset table from a height alone and reads the header back, with no
 * shared state; a height that pf_height returns is one that packed_offset_table accepts.
 */
#include "fontformat/fontformat.h"

namespace fontformat {

Header build_header(std::uint8_t height) {
  Header header{};
  header[0] = kFormatTag;
  // Bytes 1 to 11 stay zero.
  const auto field = [&header](std::size_t at) { return std::span<std::uint8_t, 2>(header.data() + at, 2); };
  put_u16le(field(12), 1);
  put_u16le(field(kHeightByte), height);
  put_u16le(field(kWidthByte), 8);
  put_u16le(field(18), 8);
  put_u16le(field(20), 0);
  return header;
}

std::uint32_t packed_glyph_offset(std::size_t code, std::uint8_t height) {
  return static_cast<std::uint32_t>(kFirstRecord + code * height);
}

std::optional<std::uint8_t> pf_height(std::uint64_t size) {
  // The bound also keeps the cast below exact: 65,279 / 256 is 254, while 65,280 would give 255,
  // one row too tall.
  if (size > kMaxPackablePfSize) return std::nullopt;
  return static_cast<std::uint8_t>(size / kGlyphCount);
}

std::optional<OffsetTable> packed_offset_table(std::uint8_t height) {
  if (height > kMaxPackedHeight) return std::nullopt;
  OffsetTable table;
  for (std::size_t code = 0; code < kGlyphCount; ++code) {
    // The cast drops no bits once the height is checked: code 255 at height 254 gives 534 + 64,770
    // = 65,304.
    put_u16le(std::span(table).subspan(2 * code).first<2>(),
              static_cast<std::uint16_t>(packed_glyph_offset(code, height)));
  }
  return table;
}

HeaderInfo read_header(std::span<const std::uint8_t, kHeaderPrefixSize> prefix) {
  return {prefix[0] == kFormatTag, prefix[kHeightByte], prefix[kWidthByte]};
}

}  // namespace fontformat
