#include "dialogue/run_files.h"

namespace dialogue {

std::optional<std::span<const std::uint8_t>> RunFiles::read_input(std::span<std::uint8_t> buffer) {
  const auto got = files::read_up_to(input_, buffer);
  if (!got) return std::nullopt;
  input_bytes_ = buffer.first(*got);
  return input_bytes_;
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
  if (files::can_be_emptied(output_.file)) return check;
  // One that cannot be emptied is left as it was found, unless the test
  // made it.
  if (output_.created) discard_output();
  output_.file.close();
  return OutputCheck::CannotCreate;
}

RunFiles::Replaced RunFiles::replace_output(std::span<const std::uint8_t> data) {
  const auto input_size_before = files::disk_file_size(input_);
  if (!files::empty_file(output_.file)) {
    discard_output();
    return Replaced::CannotWrite;
  }
  const auto input_size_now = files::disk_file_size(input_);
  if (input_size_before && input_size_now && *input_size_now < *input_size_before && input_bytes_) {
    // The input's bytes go back where they were, through the output.
    files::write_all(output_.file, *input_bytes_);
    files::sync(output_.file);
    output_.file.close();
    return Replaced::IsInput;
  }
  // A file whose name went, with its folder say, is no output written. A
  // failed close leaves the output open for the clean-up.
  if (!files::write_all(output_.file, data) || !files::sync(output_.file) || !files::has_name(output_.file) ||
      !files::close_output(output_)) {
    discard_output();
    return Replaced::CannotWrite;
  }
  return Replaced::Written;
}

void RunFiles::discard_output() { files::discard_output(output_, names_.output_name); }

}  // namespace dialogue
