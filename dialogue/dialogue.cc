#include "dialogue/dialogue.h"

#include <cstdlib>

#include "dialogue/console.h"
#include "dialogue/messages.h"

namespace dialogue {
namespace {

// Set once the output-creation test has created or emptied the output: from
// then on a failed run removes what it left there.
bool output_touched = false;

}  // namespace

void print_line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  console::write_out(line);
}

void print_empty_line() { console::write_out("\r\n"); }

void end_run(int status) { std::exit(status); }

void fail(std::string_view message) {
  print_line(message);
  print_empty_line();
  end_run(1);
}

ConversionFiles run_dialogue(const FontConversionKind& kind) {
  const std::string input_answer = console::read_answer(kind.input_prompt);
  const std::string output_answer = console::read_answer(kind.output_prompt);
  ConversionFiles files = complete_names(kind, input_answer, output_answer);
  if (!files::open_for_reading(files.input_name).is_open()) {
    print_empty_line();
    fail(messages::not_found(files.input_name));
  }
  return files;
}

void test_output_creation(const ConversionFiles& files) {
  // Emptying the output would destroy the input before it is read.
  if (files::same_file(files.input_name, files.output_name)) fail(messages::output_is_input(files.output_name));
  files::File output = files::open_for_writing(files.output_name);
  if (!output.is_open() || !output.close()) fail(messages::cannot_create(files.output_name));
  output_touched = true;
}

Input::Input(const ConversionFiles& files) : files_(files), file_(files::open_for_reading(files.input_name)) {
  if (!file_.is_open()) fail_read();
}

void Input::fail_read() const {
  if (output_touched) files::discard_output(files_.output_name);
  fail(messages::cannot_read(files_.input_name));
}

std::uint64_t Input::size() const {
  const auto size = files::size_of(file_);
  if (!size) fail_read();
  return *size;
}

std::size_t Input::read_up_to(std::span<std::uint8_t> buffer) const {
  const auto got = files::read_up_to(file_, buffer);
  if (!got) fail_read();
  return *got;
}

void Input::read_exactly(std::span<std::uint8_t> buffer) const {
  if (read_up_to(buffer) != buffer.size()) fail_read();
}

Output::Output(const ConversionFiles& files) : files_(files), file_(files::open_for_writing(files.output_name)) {
  if (!file_.is_open()) fail(messages::cannot_create(files_.output_name));
}

void Output::write(std::span<const std::uint8_t> data) {
  if (!files::write_all(file_, data)) {
    file_.close();
    files::discard_output(files_.output_name);
    fail(messages::cannot_write(files_.output_name));
  }
}

void Output::close() {
  if (!file_.close()) {
    files::discard_output(files_.output_name);
    fail(messages::cannot_write(files_.output_name));
  }
}

}  // namespace dialogue
