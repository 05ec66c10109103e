// The conversion dialogue both programs begin with, and the ways a run ends.
//
// Everything here that meets a failure prints its message and ends the
// process with status 1.
#pragma once

#include <string_view>

#include "dialogue/conversion.h"
#include "dialogue/names.h"

namespace dialogue {

// Asks for the two names, trims and completes them, and ends the run when
// the input does not exist; the input stays open for the converter.
Conversion run_dialogue(const FontConversionKind& kind);

// Returns when the output can be created, having created or emptied it;
// refuses an output that is the input file itself.
void test_output_creation(Conversion& conversion);

// Console output, written at once; every line ends with CR LF.
void print_line(std::string_view text);
void print_empty_line();

[[noreturn]] void end_run(int status);

// Prints the message as a line, then an empty line, and ends with status 1.
[[noreturn]] void fail(std::string_view message);

}  // namespace dialogue
