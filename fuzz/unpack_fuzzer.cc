// Feeds arbitrary bytes to the FNT reader and checks what must always hold
// against a reader written as plainly as possible.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fontunpack/unpack.h"

namespace {

// Byte by byte from the input; 0 for every byte past its end.
struct ReferenceReader {
  const std::uint8_t* data;
  std::size_t size;

  std::uint8_t byte(std::size_t at) const { return at < size ? data[at] : 0; }

  void convert(std::vector<std::uint8_t>& pf, std::vector<std::uint8_t>& truncated) const {
    const std::size_t height = byte(14);
    const std::size_t width = byte(16);
    for (std::size_t code = 0; code < 256; ++code) {
      std::size_t at = byte(22 + 2 * code) + 256 * byte(23 + 2 * code);
      if (at == 0) {
        for (std::size_t row = 0; row < height; ++row) pf.push_back(0);
        continue;
      }
      std::size_t glyph_width = width;
      if (width == 0) glyph_width = byte(at++);
      if (glyph_width > 8) truncated.push_back(static_cast<std::uint8_t>(code));
      for (std::size_t row = 0; row < height; ++row) {
        pf.push_back(byte(at));
        at += glyph_width > 8 ? 2 : 1;
      }
    }
  }
};

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> fnt(data, size);
  const fontformat::HeaderInfo header = fontunpack::read_header(fnt);
  require(header.is_font == (size > 0 && data[0] == 3));
  const fontunpack::Unpacked result = fontunpack::unpack(fnt, header);

  require(result.pf.size() == 256u * header.height);
  std::vector<std::uint8_t> pf;
  std::vector<std::uint8_t> truncated;
  ReferenceReader{data, size}.convert(pf, truncated);
  require(result.pf == pf);
  require(result.truncated_codes == truncated);

  // Nothing past the bounded prefix can change the result.
  if (size > fontunpack::kMaxReadExtent) {
    const fontunpack::Unpacked prefix_result = fontunpack::unpack(fnt.first(fontunpack::kMaxReadExtent), header);
    require(prefix_result.pf == result.pf && prefix_result.truncated_codes == result.truncated_codes);
  }
  return 0;
}
