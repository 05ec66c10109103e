#include "fontunpack/unpack.h"

#include <algorithm>
#include <cstring>

namespace fontunpack {
namespace {

namespace ff = fontformat;

// The input, where every byte past its end reads as 0.
class ZeroFilled {
 public:
  explicit ZeroFilled(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t at(std::size_t position) const { return position < bytes_.size() ? bytes_[position] : 0; }
  std::uint16_t u16le_at(std::size_t position) const {
    const std::array<std::uint8_t, 2> field = {at(position), at(position + 1)};
    return ff::get_u16le(field);
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace

ff::HeaderInfo read_header(std::span<const std::uint8_t> fnt) {
  std::array<std::uint8_t, ff::kHeaderPrefixSize> prefix{};
  std::copy_n(fnt.begin(), std::min(fnt.size(), prefix.size()), prefix.begin());
  return ff::read_header(prefix);
}

Unpacked unpack(std::span<const std::uint8_t> fnt, const ff::HeaderInfo& header) {
  const ZeroFilled input(fnt);
  const bool variable_width = header.width == 0;
  const std::size_t height = header.height;
  Unpacked result;
  result.pf.assign(ff::kGlyphCount * height, 0);
  std::uint8_t* out = result.pf.data();

  for (std::size_t code = 0; code < ff::kGlyphCount; ++code, out += height) {
    const std::size_t offset = input.u16le_at(ff::kOffsetTableStart + 2 * code);
    if (offset == 0) continue;  // no glyph: blank rows, already zero
    std::size_t position = offset;
    const std::uint8_t width = variable_width ? input.at(position++) : header.width;
    const std::size_t row = ff::row_size(width);
    if (row > 1) result.truncated_codes.push_back(static_cast<std::uint8_t>(code));
    // A record wholly inside the input is copied without looking at the
    // input's end for every byte.
    if (position + row * height <= fnt.size()) {
      const std::uint8_t* record = fnt.data() + position;
      if (row == 1) {
        if (height > 0) std::memcpy(out, record, height);
      } else {
        for (std::size_t r = 0; r < height; ++r) out[r] = record[2 * r];
      }
      continue;
    }
    for (std::size_t r = 0; r < height; ++r, position += row) out[r] = input.at(position);
  }
  return result;
}

}  // namespace fontunpack
