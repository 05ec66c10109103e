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
  // bytes read, or nothing when reading failed. The run holds them to the
  // end: `buffer` must outlive it.
  std::optional<std::span<const std::uint8_t>> read_input(std::span<std::uint8_t> buffer);

  // The input's size, where the system gives it (a file on a disk).
  std::optional<std::uint64_t> input_size() const { return files::disk_file_size(input_); }

  enum class OutputCheck { Ready, CannotCreate, IsInput };

  // The output-creation test: opens the output, creating it when missing,
  // and refuses it when it is the input itself, a device, the file standard
  // output writes to, or one that cannot be emptied. What it holds stays
  // until the font replaces it; a refused output is left as it was found.
  OutputCheck create_output();

  // Waits until no other run writes the output.
  void lock_output() { files::lock_for_writing(output_.file); }

  enum class Replaced { Written, CannotWrite, IsInput };

  // Replaces what the output holds with `data`, in one step: empties it,
  // writes it, puts it on the disk and closes it. A failure takes back what
  // the run did to the output. An output that turns out to be the input,
  // another view of it that no identity showed (emptying it emptied the
  // input), gets the input's bytes back.
  Replaced replace_output(std::span<const std::uint8_t> data);

 private:
  ConversionFiles names_;
  files::File input_;
  files::Output output_;
  bool output_name_usable_;
  std::optional<std::span<const std::uint8_t>> input_bytes_;

  void discard_output();
};

}  // namespace dialogue
