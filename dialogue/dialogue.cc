#include "dialogue/dialogue.h"

#include <cstdlib>
#include <utility>

#include "dialogue/console/console.h"
#include "dialogue/messages.h"

namespace dialogue {

void print_line(std::string_view text) { console::write_out(messages::joined({text, "\r\n"})); }

void print_empty_line() { console::write_out("\r\n"); }

// Nothing the programs write is held back in the process (every write goes
// straight to the system), so the run ends at once: the system closes what
// is still open, and no exit handlers or destructors need run.
// A transcript that could not all be written fails the run, once its work
// is done.
void end_run(int status) {
  if (console::output_failed()) status = 1;
  console::restore();
  console::keep_window_open(status);
  std::_Exit(status);
}

void fail(std::string_view message) {
  print_line(message);
  print_empty_line();
  end_run(1);
}

namespace {

// The prompt's line ends, and the run with it; where the terminal has gone
// the lines go nowhere.
[[noreturn]] void fail_answer() {
  print_empty_line();
  fail(messages::kCannotReadAnswer);
}

}  // namespace

RunFiles run_dialogue(const FontConversionKind& kind) {
  console::prepare();
  const console::Answer input_answer = console::read_answer(kind.input_prompt);
  // A terminal that went away, or input that could not be read, leaves the
  // answer unfinished: it names nothing.
  if (input_answer.failed) fail_answer();
  const console::Answer output_answer = console::read_answer(kind.output_prompt);
  console::end_answers();
  if (output_answer.failed) fail_answer();

  ConversionFiles names = complete_names(kind, input_answer.text, output_answer.text, files::kNameRules);
  // An answer cut at the bound, or with a control byte, names no file.
  files::File input = input_answer.names_nothing ? files::File() : files::open_for_reading(names.input_name);
  if (!input.is_open()) {
    print_empty_line();
    fail(messages::not_found(names.input_name));
  }
  return RunFiles(std::move(names), std::move(input), !output_answer.names_nothing);
}

void create_output(RunFiles& files) {
  switch (files.create_output()) {
    case RunFiles::OutputCheck::Ready:
      return;
    case RunFiles::OutputCheck::IsInput:
      fail(messages::output_is_input(files.names().output_name));
    case RunFiles::OutputCheck::CannotCreate:
      fail(messages::cannot_create(files.names().output_name));
  }
}

void fail_read(const RunFiles& files) { fail(messages::cannot_read(files.names().input_name)); }

void write_output(RunFiles& files, std::span<const std::uint8_t> data) {
  files.lock_output();
  console::hold_interruptions();
  const RunFiles::Replaced replaced = files.replace_output(data);
  console::release_interruptions();
  switch (replaced) {
    case RunFiles::Replaced::Written:
      return;
    case RunFiles::Replaced::IsInput:
      fail(messages::output_is_input(files.names().output_name));
    case RunFiles::Replaced::CannotWrite:
      fail(messages::cannot_write(files.names().output_name));
  }
}

}  // namespace dialogue
