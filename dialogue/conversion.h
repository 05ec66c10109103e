// The input and output files of one conversion and what a failure on them
// does: print its message, remove what the run wrote, end the run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "dialogue/files.h"
#include "dialogue/names.h"

namespace dialogue {

class Conversion {
 public:
  // `input` is the input as the existence test opened it; an output name
  // that is not usable (an answer too long for any name) is never created.
  Conversion(ConversionFiles files, files::File input, bool output_name_usable);

  const ConversionFiles& files() const { return files_; }
  bool output_name_usable() const { return output_name_usable_; }

  // --- The input. A failed read ends the run, removing the output if the
  // output-creation test made it.

  // The size of a regular input the file system knows; otherwise the input
  // is read to its end to learn it.
  std::optional<std::uint64_t> known_input_size() const { return files::known_size(input_); }
  // Reads until `buffer` is full or the input ends; the number of bytes read.
  std::size_t read_up_to(std::span<std::uint8_t> buffer);
  std::optional<std::size_t> try_read_up_to(std::span<std::uint8_t> buffer);
  void read_exactly(std::span<std::uint8_t> buffer);
  [[noreturn]] void fail_read();

  // --- The output.

  // Called by the output-creation test once it has created or emptied the
  // output: from then on a failure removes it.
  void output_created() { output_created_ = true; }
  // Opens the output for writing from its start.
  void open_output();
  void write(std::span<const std::uint8_t> data);
  void close_output();

 private:
  [[noreturn]] void fail_with_output_removed(std::string_view message);

  ConversionFiles files_;
  files::File input_;
  files::File output_;
  bool output_name_usable_;
  bool output_created_ = false;
};

}  // namespace dialogue
