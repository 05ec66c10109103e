/*
 * Sends failed reads, opens, writes and closes down one path that removes the output and ends the
 * run with a message. Removal depends on output_created() having been called, so before that an
 * existing file of that name is left alone. Only try_read_up_to hands a failure back, as an empty
 * optional.
 */
#include "dialogue/conversion.h"

#include <utility>

#include "dialogue/dialogue.h"
#include "dialogue/messages.h"

namespace dialogue {

Conversion::Conversion(ConversionFiles files, files::File input, bool output_name_usable)
    : files_(std::move(files)), input_(std::move(input)), output_name_usable_(output_name_usable) {}

void Conversion::fail_with_output_removed(std::string_view message) {
  if (output_created_) {
    // Windows removes no open file.
    output_.close();
    files::discard_output(files_.output_name);
  }
  fail(message);
}

void Conversion::fail_read() { fail_with_output_removed(messages::cannot_read(files_.input_name)); }

std::optional<std::size_t> Conversion::try_read_up_to(std::span<std::uint8_t> buffer) {
  return files::read_up_to(input_, buffer);
}

std::size_t Conversion::read_up_to(std::span<std::uint8_t> buffer) {
  const auto got = try_read_up_to(buffer);
  // fail_read does not return, so the value below is present.
  if (!got) fail_read();
  return *got;
}

void Conversion::read_exactly(std::span<std::uint8_t> buffer) {
  // An input that ends early counts as a failed read: 10 bytes for a buffer of 16 end the run.
  if (read_up_to(buffer) != buffer.size()) fail_read();
}

void Conversion::open_output() {
  output_ = files::open_for_writing(files_.output_name);
  if (!output_.is_open()) fail_with_output_removed(messages::cannot_create(files_.output_name));
}

void Conversion::write(std::span<const std::uint8_t> data) {
  if (!files::write_all(output_, data)) fail_with_output_removed(messages::cannot_write(files_.output_name));
}

void Conversion::close_output() {
  if (!output_.close()) fail_with_output_removed(messages::cannot_write(files_.output_name));
}

}  // namespace dialogue
