#include "dialogue/run_files.h"

namespace dialogue {

std::optional<std::span<const std::uint8_t>> RunFiles::read_input(std::span<std::uint8_t> buffer) {
  const auto got = files::read_up_to(input_, buffer);
  if (!got) return std::nullopt;
  return buffer.first(*got);
}

RunFiles::OutputCheck RunFiles::create_output() {
  if (!output_name_usable_) return OutputCheck::CannotCreate;
  output_ = files::open_output(names_.output_name);
  if (!output_.file.is_open()) return OutputCheck::CannotCreate;
  // Emptying an output that is the input, or writing a font over a
  // device, would destroy what it holds; one that standard output writes
  // to would get the run's lines inside the font.
  const OutputCheck check =
      files::same_file(input_, output_.file) ? OutputCheck::IsInput
      : files::is_refused_output(output_.file) || files::is_standard_output(output_.file) ? OutputCheck::CannotCreate
                                                                                           : OutputCheck::Ready;
  if (check != OutputCheck::Ready) {
    // Left as it was found, unless the test made it.
    if (output_.created) discard_output();
    output_.file.close();
    return check;
  }
  if (files::empty_file(output_.file)) return check;
  // One that cannot be emptied is left as it was found, unless the test
  // made it.
  if (output_.created) discard_output();
  output_.file.close();
  return OutputCheck::CannotCreate;
}

bool RunFiles::close_output() {
  if (output_.file.close()) return true;
  output_.closing_failed = true;
  return false;
}

void RunFiles::discard_output() {
  if (output_.file.is_open() || output_.closing_failed) files::discard_output(output_, names_.output_name);
}

}  // namespace dialogue
