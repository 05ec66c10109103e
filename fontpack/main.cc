// fontpack: converts a PF font into an FNT font of fixed width 8.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "dialogue/dialogue.h"
#include "fontformat/fontformat.h"
#include "fontpack/messages.h"

namespace ff = fontformat;

int main() {
  dialogue::Conversion conversion = dialogue::run_dialogue(fontpack::kKind);
  dialogue::print_empty_line();

  // The whole FNT is built in one buffer: header, offset table, then the PF
  // itself, every byte of it. Every byte is written before it goes out, so
  // the buffer starts uninitialised.
  const auto known_size = conversion.known_input_size();
  std::uint64_t size = 0;
  std::unique_ptr<std::uint8_t[]> font;
  if (known_size) {
    size = *known_size;
  } else {
    // A pipe or a device tells no size: it is read to its end, up to one
    // byte past the largest PF that fits, so an endless one is too large.
    font = std::make_unique_for_overwrite<std::uint8_t[]>(ff::kFirstRecord + ff::kMaxPfSize + 1);
    size = conversion.read_up_to(std::span(font.get() + ff::kFirstRecord, ff::kMaxPfSize + 1));
  }
  if (size % ff::kGlyphCount != 0) dialogue::print_line(fontpack::kUntypicalSize);
  const auto height = ff::pf_height(size);
  if (!height) dialogue::fail(fontpack::kTooLarge);

  dialogue::test_output_creation(conversion);
  dialogue::print_line(fontpack::creating(std::to_string(*height)));
  conversion.open_output();

  std::span<std::uint8_t> fnt(font.get(), ff::kFirstRecord + size);
  if (known_size) {
    font = std::make_unique_for_overwrite<std::uint8_t[]>(ff::kFirstRecord + size);
    fnt = std::span(font.get(), ff::kFirstRecord + size);
    conversion.read_exactly(fnt.subspan(ff::kFirstRecord));
  }
  const ff::Header header = ff::build_header(*height);
  std::copy(header.begin(), header.end(), fnt.begin());
  const ff::OffsetTable table = ff::packed_offset_table(*height).value();  // the height is packable
  std::copy(table.begin(), table.end(), fnt.begin() + ff::kOffsetTableStart);
  conversion.write(fnt);
  conversion.close_output();

  dialogue::print_line(fontpack::kWritten);
  dialogue::print_empty_line();
  dialogue::end_run(0);
}
