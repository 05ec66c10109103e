// The conversion dialogue both programs begin with, and the ways a run ends.
//
// Everything here that meets a failure prints its message and ends the
// process with status 1.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "dialogue/names.h"
#include "dialogue/run_files.h"

namespace dialogue {

// Asks for the two names, trims and completes them, and ends the run when
// the input does not exist; the input stays open for the converter.
RunFiles run_dialogue(const FontConversionKind& kind);

// Opens the output, creating it when missing, and returns; ends the run when
// it cannot be written or emptied, and refuses an output that is the input
// file itself. A file that is there keeps its bytes until write_output.
void create_output(RunFiles& files);

// Ends the run for an input that could not be read.
[[noreturn]] void fail_read(const RunFiles& files);

// Replaces the output's bytes with the whole font and closes it, once no
// other run writes it, with the signals and console events that would end
// or stop the program held from the emptying to the close: they act once it
// is closed. A failure takes back what the run did to the output and ends
// the run.
void write_output(RunFiles& files, std::span<const std::uint8_t> data);

// Console output, written at once; every line ends with CR LF.
void print_line(std::string_view text);
void print_empty_line();

[[noreturn]] void end_run(int status);

// Prints the message as a line, then an empty line, and ends with status 1.
[[noreturn]] void fail(std::string_view message);

}  // namespace dialogue
