#include "dialogue/dialogue.h"

#include <cstdlib>
#include <utility>

#include "dialogue/lineeditor/console.h"
#include "dialogue/messages.h"
#include "dialogue/process.h"

namespace dialogue {

namespace console = lineeditor::console;

void print_line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  console::write_out(line);
}

void print_empty_line() { console::write_out("\r\n"); }

// Nothing the programs write is held back in the process (every write goes
// straight to the system), so the run ends at once: the system closes what
// is still open, and no exit handlers or destructors need run.
void end_run(int status) {
  console::restore();
  std::_Exit(status);
}

void fail(std::string_view message) {
  print_line(message);
  print_empty_line();
  end_run(1);
}

Conversion run_dialogue(const FontConversionKind& kind) {
  process::prepare();
  const console::Answer input_answer = console::read_answer(kind.input_prompt);
  // A terminal that went away took the rest of the answer with it.
  if (input_answer.hung_up) end_run(1);
  const console::Answer output_answer = console::read_answer(kind.output_prompt);
  if (output_answer.hung_up) end_run(1);

  ConversionFiles names = complete_names(kind, input_answer.text, output_answer.text);
  // An answer cut at the bound names no file, whatever its first part does.
  files::File input = input_answer.overflowed ? files::File() : files::open_for_reading(names.input_name);
  if (!input.is_open()) {
    print_empty_line();
    fail(messages::not_found(names.input_name));
  }
  return Conversion(std::move(names), std::move(input), !output_answer.overflowed);
}

void test_output_creation(Conversion& conversion) {
  const ConversionFiles& names = conversion.files();
  if (!conversion.output_name_usable()) fail(messages::cannot_create(names.output_name));
  // Emptying the output would destroy the input before it is read.
  if (files::same_file(names.input_name, names.output_name)) fail(messages::output_is_input(names.output_name));
  files::File output = files::open_for_writing(names.output_name);
  if (!output.is_open() || !output.close()) fail(messages::cannot_create(names.output_name));
  conversion.output_created();
}

}  // namespace dialogue
