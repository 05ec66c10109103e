// The two files of one run, each opened once and held open from its test to
// the end of the run: the input from the existence test on, the output from
// the output-creation test on. Nothing here prints; the dialogue says what
// a failure means.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "dialogue/files/files.h"
#include "dialogue/names.h"

namespace dialogue {

class RunFiles {
 public:
  // `input` is the input as the existence test opened it; an output name
  // that is not usable (an answer too long for any name) is never opened.
  RunFiles(ConversionFiles names, files::File input, bool output_name_usable)
      : names_(std::move(names)), input_(std::move(input)), output_name_usable_(output_name_usable) {}

  const ConversionFiles& names() const { return names_; }

  // Reads the input once, until `buffer` is full or the input ends: the
  // bytes read, or nothing when reading failed.
  std::optional<std::span<const std::uint8_t>> read_input(std::span<std::uint8_t> buffer);

  // The input's size, where the system gives it (a file on a disk).
  std::optional<std::uint64_t> input_size() const { return files::disk_file_size(input_); }

  enum class OutputCheck { Ready, CannotCreate, IsInput };

  // The output-creation test: opens the output, creating it when missing,
  // refuses it when it is the input itself, a device or the file standard
  // output writes to, and only then empties it. A refused output, or one
  // that cannot be emptied, is left as it was found.
  OutputCheck create_output();

  // Writes to the output at its next position; false on any error.
  bool write(std::span<const std::uint8_t> data) { return files::write_all(output_.file, data); }
  // Closes the output; false when closing reports an error.
  bool close_output();

  // Takes back what the run did to the output, after a failure.
  void discard_output();

 private:
  ConversionFiles names_;
  files::File input_;
  files::Output output_;
  bool output_name_usable_;
};

}  // namespace dialogue
