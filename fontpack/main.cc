// fontpack: converts a PF font into an FNT font of fixed width 8.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dialogue/dialogue.h"
#include "fontformat/fontformat.h"
#include "fontpack/messages.h"

namespace {

namespace ff = fontformat;

// The largest PF whose height fits the header byte and whose last glyph
// offset fits 16 bits.
constexpr std::uint64_t kMaxPfSize = 256 * (ff::kMaxPackedHeight + 1) - 1;

}  // namespace

int main() {
  const dialogue::ConversionFiles files = dialogue::run_dialogue(fontpack::kKind);
  dialogue::print_empty_line();

  const dialogue::Input input(files);
  const std::uint64_t size = input.size();
  if (size % 256 != 0) dialogue::print_line(fontpack::kUntypicalSize);
  if (size > kMaxPfSize) dialogue::fail(fontpack::kTooLarge);
  const auto height = static_cast<std::uint8_t>(size / 256);

  dialogue::test_output_creation(files);
  dialogue::print_line(fontpack::creating(std::to_string(height)));
  dialogue::Output output(files);

  // Header, offset table and glyph data go out as one block; the glyph data
  // is the PF itself, every byte of it.
  std::vector<std::uint8_t> font(ff::kFirstRecord + size);
  const ff::Header header = ff::build_header(height);
  std::copy(header.begin(), header.end(), font.begin());
  ff::build_packed_offset_table(std::span(font).subspan<ff::kOffsetTableStart, ff::kOffsetTableSize>(), height);
  input.read_exactly(std::span(font).subspan(ff::kFirstRecord));
  output.write(font);
  output.close();

  dialogue::print_line(fontpack::kWritten);
  dialogue::print_empty_line();
  dialogue::end_run(0);
}
