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

struct Unpacked {
  std::vector<std::uint8_t> pf;                  // 256 x height bytes
  std::vector<std::uint8_t> truncated_codes;     // codes wider than 8, in order, once per code
};

// Converts an FNT whose format tag has been checked. Reads past the end of
// `fnt` yield zero bytes.
Unpacked unpack(std::span<const std::uint8_t> fnt, const fontformat::HeaderInfo& header);

// The header of `fnt`, with zero bytes past its end.
fontformat::HeaderInfo read_header(std::span<const std::uint8_t> fnt);

}  // namespace fontunpack
