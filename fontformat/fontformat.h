// The PF and FNT font layouts.
//
// PF: 256 glyphs of `height` row bytes each, in code order, no header.
// FNT: a 22-byte header, a table of 256 little-endian 16-bit glyph
// offsets at byte 22, then the glyph records the offsets point to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace fontformat {

inline constexpr std::uint8_t kFormatTag = 3;
inline constexpr std::size_t kHeaderSize = 22;
inline constexpr std::size_t kOffsetTableStart = 22;
inline constexpr std::size_t kGlyphCount = 256;
inline constexpr std::size_t kOffsetTableSize = 2 * kGlyphCount;
inline constexpr std::size_t kFirstRecord = kOffsetTableStart + kOffsetTableSize;
inline constexpr std::size_t kHeightByte = 14;
inline constexpr std::size_t kWidthByte = 16;
// The header bytes a reader looks at: the tag, the height and the width.
inline constexpr std::size_t kHeaderPrefixSize = kWidthByte + 1;

static_assert(kFirstRecord == 534);

// Little-endian 16-bit fields, packed and read byte by byte.
constexpr void put_u16le(std::span<std::uint8_t, 2> field, std::uint16_t value) {
  field[0] = static_cast<std::uint8_t>(value & 0xFFu);
  field[1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr std::uint16_t get_u16le(std::span<const std::uint8_t, 2> field) {
  return static_cast<std::uint16_t>(field[0] | (field[1] << 8));
}

using Header = std::array<std::uint8_t, kHeaderSize>;
using OffsetTable = std::array<std::uint8_t, kOffsetTableSize>;

// The FNT header of a fixed-width 8 font of the given height.
Header build_header(std::uint8_t height);

// Where the record of `code` lies in an FNT whose glyphs are packed back to
// back from the first record on, as a PF converts. Fits 16 bits for every
// height up to kMaxPackedHeight.
std::uint32_t packed_glyph_offset(std::size_t code, std::uint8_t height);

// The tallest packed font whose last offset fits 16 bits, and the largest
// PF that converts to one: 256 glyphs of that height and up to 255 bytes
// more.
inline constexpr std::uint8_t kMaxPackedHeight = 254;
inline constexpr std::size_t kMaxPackablePfSize = kGlyphCount * (kMaxPackedHeight + 1) - 1;
static_assert(kFirstRecord + (kGlyphCount - 1) * kMaxPackedHeight <= 0xFFFF);
static_assert(kFirstRecord + (kGlyphCount - 1) * (kMaxPackedHeight + 1) > 0xFFFF);

// The height of a PF of `size` bytes: size / 256; nothing for a PF too
// large for a packed font.
std::optional<std::uint8_t> pf_height(std::uint64_t size);

// The offset table of such a packed font; nothing for a height above
// kMaxPackedHeight, whose offsets would not fit.
std::optional<OffsetTable> packed_offset_table(std::uint8_t height);

struct HeaderInfo {
  bool is_font;         // byte 0 is the format tag
  std::uint8_t height;  // rows per glyph
  std::uint8_t width;   // 0: every glyph record starts with its own width
};

HeaderInfo read_header(std::span<const std::uint8_t, kHeaderPrefixSize> prefix);

// Bytes per glyph row: one up to 8 pixels, two from 9 on.
constexpr std::size_t row_size(std::uint8_t width) { return width <= 8 ? 1 : 2; }

}  // namespace fontformat
