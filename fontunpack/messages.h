// What fontunpack prints besides the dialogue's messages.
#pragma once

#include <string>
#include <string_view>

#include "dialogue/messages.h"
#include "dialogue/names.h"

namespace fontunpack {

// Supplies the dialogue's prompts and extensions and main's own lines, where the height line is
// built from two parts chosen by the header's width.
inline constexpr dialogue::FontConversionKind kKind = {
    .input_prompt = "Enter FNT file name: ",
    .output_prompt = "Enter PF font file name: ",
    .input_extension = ".fnt",
    .output_extension = ".pf",
    .derived_suffix = "pf",
};

inline constexpr std::string_view kNotAFont = "Error: Input file is not a Trelvik font!";
inline constexpr std::string_view kVariableWidth = "variable width...";
inline constexpr std::string_view kCreated = "Successfully created font";

// Numbers in decimal digits.
inline std::string creating(std::string_view height, std::string_view rest) {
  // `rest` brings the closing dots, so none are added here: 16 and `fixed_width("8")` give
  // "Creating font from: Height = 16, Width = 8...".
  return dialogue::messages::joined({"Creating font from: Height = ", height, ", ", rest});
}
inline std::string fixed_width(std::string_view width) {
  return dialogue::messages::joined({"Width = ", width, "..."});
}
// Printed once per code wider than 8, whose rows keep only their first byte.
inline std::string truncated(std::string_view code) {
  return dialogue::messages::joined({"Truncated character #", code});
}

}  // namespace fontunpack
