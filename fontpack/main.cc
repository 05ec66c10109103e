// fontpack: converts a PF font into an FNT font of fixed width 8.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dialogue/dialogue.h"
#include "fontformat/fontformat.h"
#include "fontpack/messages.h"

namespace ff = fontformat;

int main() {
  dialogue::Conversion conversion = dialogue::run_dialogue(fontpack::kKind);
  dialogue::print_empty_line();

  // The whole FNT is built in one buffer: header, offset table, then the PF
  // itself, every byte of it.
  std::vector<std::uint8_t> font;
  const auto known_size = conversion.known_input_size();
  std::uint64_t size = 0;
  if (known_size) {
    size = *known_size;
  } else {
    // A pipe or a device tells no size: it is read to its end, up to one
    // byte past the largest PF that fits, so an endless one is too large.
    font.resize(ff::kFirstRecord + ff::kMaxPfSize + 1);
    size = conversion.read_up_to(std::span(font).subspan(ff::kFirstRecord));
    font.resize(ff::kFirstRecord + size);
  }
  if (size % ff::kGlyphCount != 0) dialogue::print_line(fontpack::kUntypicalSize);
  const auto height = ff::pf_height(size);
  if (!height) dialogue::fail(fontpack::kTooLarge);

  dialogue::test_output_creation(conversion);
  dialogue::print_line(fontpack::creating(std::to_string(*height)));
  conversion.open_output();

  if (known_size) {
    font.resize(ff::kFirstRecord + size);
    conversion.read_exactly(std::span(font).subspan(ff::kFirstRecord));
  }
  const ff::Header header = ff::build_header(*height);
  std::copy(header.begin(), header.end(), font.begin());
  const ff::OffsetTable table = ff::packed_offset_table(*height).value();  // the height is packable
  std::copy(table.begin(), table.end(), font.begin() + ff::kOffsetTableStart);
  conversion.write(font);
  conversion.close_output();

  dialogue::print_line(fontpack::kWritten);
  dialogue::print_empty_line();
  dialogue::end_run(0);
}
