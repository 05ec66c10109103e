// fontunpack: converts a fixed- or variable-width FNT font into a PF font.
#include <array>
#include <cstdint>
#include <string>

#include "dialogue/dialogue.h"
#include "fontunpack/messages.h"
#include "fontunpack/unpack.h"

int main() {
  dialogue::RunFiles files = dialogue::run_dialogue(fontunpack::kKind);

  // Every read of the conversion lies in this prefix, so it is read once and
  // the rest of the input, however long, never is.
  static std::array<std::uint8_t, fontunpack::kMaxReadExtent> buffer;
  const auto fnt = files.read_input(buffer);
  if (!fnt) {
    dialogue::print_empty_line();
    dialogue::fail_read(files);
  }

  const fontformat::HeaderInfo header = fontunpack::read_header(*fnt);
  if (!header.is_font) {
    dialogue::print_empty_line();
    dialogue::fail(fontunpack::kNotAFont);
  }

  dialogue::create_output(files);
  dialogue::print_empty_line();
  const std::string width =
      header.width == 0 ? std::string(fontunpack::kVariableWidth) : fontunpack::fixed_width(std::to_string(header.width));
  dialogue::print_line(fontunpack::creating(std::to_string(header.height), width));

  static std::array<std::uint8_t, fontunpack::kMaxUnpackedPfSize> storage;
  fontunpack::TruncatedCodes truncated;
  const auto pf = fontunpack::unpack_into(*fnt, header, storage, truncated);
  for (const std::uint8_t code : truncated) dialogue::print_line(fontunpack::truncated(std::to_string(code)));
  dialogue::write_output(files, pf);

  dialogue::print_line(fontunpack::kCreated);
  dialogue::print_empty_line();
  dialogue::end_run(0);
}
