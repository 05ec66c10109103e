#include "fontunpack/unpack.h"

#include <algorithm>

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

namespace {

// Whether a fixed-width font of one-byte rows is laid out as fontpack
// writes one: the offset table of a packed font of its height, then the
// glyphs back to back in code order, which are the PF as they stand.
bool packed(std::span<const std::uint8_t> fnt, const ff::HeaderInfo& header) {
  if (header.width == 0 || ff::row_size(header.width) != 1) return false;
  const auto table = ff::packed_offset_table(header.height);
  return table && fnt.size() >= ff::kFirstRecord + ff::kGlyphCount * header.height &&
         std::equal(table->begin(), table->end(), fnt.begin() + ff::kOffsetTableStart);
}

}  // namespace

std::span<const std::uint8_t> unpack_into(std::span<const std::uint8_t> fnt, const ff::HeaderInfo& header,
                                          std::span<std::uint8_t> storage, TruncatedCodes& truncated) {
  const std::size_t height = header.height;
  if (packed(fnt, header)) return fnt.subspan(ff::kFirstRecord, ff::kGlyphCount * height);

  const ZeroFilled input(fnt);
  const bool variable_width = header.width == 0;
  std::uint8_t* out = storage.data();
  for (std::size_t code = 0; code < ff::kGlyphCount; ++code, out += height) {
    const std::size_t offset = input.u16le_at(ff::kOffsetTableStart + 2 * code);
    if (offset == 0) {  // no glyph: blank rows
      std::fill_n(out, height, std::uint8_t{0});
      continue;
    }
    std::size_t position = offset;
    const std::uint8_t width = variable_width ? input.at(position++) : header.width;
    const std::size_t row = ff::row_size(width);
    if (row > 1) truncated.push_back(static_cast<std::uint8_t>(code));
    // A record wholly inside the input is copied without looking at the
    // input's end for every byte.
    if (position + row * height <= fnt.size()) {
      const std::uint8_t* record = fnt.data() + position;
      for (std::size_t r = 0; r < height; ++r) out[r] = record[row * r];
      continue;
    }
    for (std::size_t r = 0; r < height; ++r, position += row) out[r] = input.at(position);
  }
  return storage.first(ff::kGlyphCount * height);
}

Unpacked unpack(std::span<const std::uint8_t> fnt, const ff::HeaderInfo& header) {
  Unpacked result;
  result.pf.resize(ff::kGlyphCount * header.height);
  const auto pf = unpack_into(fnt, header, result.pf, result.truncated_codes);
  if (pf.data() != result.pf.data()) std::copy(pf.begin(), pf.end(), result.pf.begin());
  return result;
}

}  // namespace fontunpack
