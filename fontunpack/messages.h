// What fontunpack prints besides the dialogue's messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dialogue/names.h"

namespace fontunpack {

inline constexpr dialogue::FontConversionKind kKind = {
    .input_prompt = "Enter FNT file name: ",
    .output_prompt = "Enter PF font file name: ",
    .input_extension = ".fnt",
    .output_extension = ".pf",
    .derived_suffix = "pf",
};

inline constexpr std::string_view kNotAFont = "Error: Input file is not a Trelvik font!";
inline constexpr std::string_view kCreatingFrom = "Creating font from: Height = ";
inline constexpr std::string_view kVariableWidth = "variable width...";
inline constexpr std::string_view kCreated = "Successfully created font";

inline std::string fixed_width(std::uint8_t width) { return "Width = " + std::to_string(width) + "..."; }
inline std::string truncated(std::uint8_t code) { return "Truncated character #" + std::to_string(code); }

}  // namespace fontunpack
