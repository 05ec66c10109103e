// The conversion dialogue both programs begin with, and the ways a run ends.
//
// Everything here that meets a failure prints its message and ends the
// process with status 1.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "dialogue/files.h"
#include "dialogue/names.h"

namespace dialogue {

// Asks for the two names, trims and completes them, and ends the run when
// the input does not exist.
ConversionFiles run_dialogue(const FontConversionKind& kind);

// Returns when the output can be created, having created or emptied it;
// refuses an output that is the input file itself.
void test_output_creation(const ConversionFiles& files);

// Console output, written at once; every line ends with CR LF.
void print_line(std::string_view text);
void print_empty_line();

[[noreturn]] void end_run(int status);

// Prints the message as a line, then an empty line, and ends with status 1.
[[noreturn]] void fail(std::string_view message);

// The input from its opening by the converter on; a failure to read it ends
// the run, leaving no partial output behind.
class Input {
 public:
  explicit Input(const ConversionFiles& files);
  std::uint64_t size() const;
  // Reads until `buffer` is full or the input ends; the number of bytes read.
  std::size_t read_up_to(std::span<std::uint8_t> buffer) const;
  void read_exactly(std::span<std::uint8_t> buffer) const;

 private:
  [[noreturn]] void fail_read() const;
  const ConversionFiles& files_;
  files::File file_;
};

// The output from its opening by the converter on; a failure to write it
// ends the run, leaving no partial output behind.
class Output {
 public:
  explicit Output(const ConversionFiles& files);
  void write(std::span<const std::uint8_t> data);
  void close();

 private:
  const ConversionFiles& files_;
  files::File file_;
};

}  // namespace dialogue
