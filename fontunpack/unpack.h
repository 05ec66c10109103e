// FNT to PF: follows each code's offset to its glyph record and keeps one
// byte of every row.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fontformat/fontformat.h"

namespace fontunpack {

// No read of a conversion reaches past this many bytes of the input: an
// offset is at most 0xFFFF, and a record there holds a width byte and 255
// two-byte rows.
inline constexpr std::size_t kMaxReadExtent = 0xFFFF + 1 + 2 * 255;
static_assert(kMaxReadExtent == 66046);

// The largest PF a conversion writes: 256 glyphs of 255 rows.
inline constexpr std::size_t kMaxUnpackedPfSize = fontformat::kGlyphCount * 255;

// Codes wider than 8, in order, once per code.
using TruncatedCodes = std::vector<std::uint8_t>;

// Converts an FNT whose format tag has been checked into `storage`, which
// holds at least 256 x height bytes; reads past the end of `fnt` yield zero
// bytes. The PF is the part of `storage` filled, or, for a font laid out
// as fontpack writes one (the packed offset table of its height, then the
// glyphs back to back in code order, one row byte each), that part of
// `fnt` itself.
std::span<const std::uint8_t> unpack_into(std::span<const std::uint8_t> fnt, const fontformat::HeaderInfo& header,
                                          std::span<std::uint8_t> storage, TruncatedCodes& truncated);

struct Unpacked {
  std::vector<std::uint8_t> pf;  // 256 x height bytes
  TruncatedCodes truncated_codes;
};

// The same into a PF of its own.
Unpacked unpack(std::span<const std::uint8_t> fnt, const fontformat::HeaderInfo& header);

// The header of `fnt`, with zero bytes past its end.
fontformat::HeaderInfo read_header(std::span<const std::uint8_t> fnt);

}  // namespace fontunpack
