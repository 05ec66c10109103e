// fontpack: converts a PF font into an FNT font of fixed width 8.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dialogue/dialogue.h"
#include "fontformat/fontformat.h"
#include "fontpack/messages.h"

namespace ff = fontformat;

int main() {
  dialogue::RunFiles files = dialogue::run_dialogue(fontpack::kKind);
  dialogue::print_empty_line();

  // The whole FNT is built in one buffer: header, offset table, then the PF
  // itself, every byte of it. The PF is read once, up to one byte past the
  // largest that fits, so a larger or endless input shows as too large.
  static std::array<std::uint8_t, ff::kFirstRecord + ff::kMaxPackablePfSize + 1> font;
  const auto pf = files.read_input(std::span(font).subspan(ff::kFirstRecord));
  if (!pf) dialogue::fail_read(files);
  const std::size_t size = pf->size();
  const auto height = ff::pf_height(size);
  // Past the bound only a file on a disk tells its whole size; a stream
  // read that far has none known.
  const auto whole_size = height ? std::optional<std::uint64_t>(size) : files.input_size();
  if (whole_size && *whole_size % ff::kGlyphCount != 0) dialogue::print_line(fontpack::kUntypicalSize);
  if (!height) dialogue::fail(fontpack::kTooLarge);

  dialogue::create_output(files);
  dialogue::print_line(fontpack::creating(std::to_string(*height)));

  const ff::Header header = ff::build_header(*height);
  std::copy(header.begin(), header.end(), font.begin());
  const ff::OffsetTable table = ff::packed_offset_table(*height).value();  // the height is packable
  std::copy(table.begin(), table.end(), font.begin() + ff::kOffsetTableStart);
  dialogue::write_output(files, std::span(font).first(ff::kFirstRecord + size));

  dialogue::print_line(fontpack::kWritten);
  dialogue::print_empty_line();
  dialogue::end_run(0);
}
