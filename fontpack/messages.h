// What fontpack prints besides the dialogue's messages.
#pragma once

#include <string>
#include <string_view>

#include "dialogue/messages.h"
#include "dialogue/names.h"

namespace fontpack {

// Holds the wording and file-name endings that main passes to the dialogue as `kKind`, and the
// lines it prints itself once the dialogue has returned.
inline constexpr dialogue::FontConversionKind kKind = {
    .input_prompt = "Enter PF font file name: ",
    .output_prompt = "Enter FNT file name: ",
    .input_extension = ".pf",
    .output_extension = ".fnt",
    .derived_suffix = "fnt",
};

inline constexpr std::string_view kUntypicalSize = "Warning: Font file size does not look like the typical PF!";
// Covers sizes from 65280 bytes on: at height 255 the last glyph's offset, 534 + 255 * 255 =
// 65559, would not fit 16 bits.
inline constexpr std::string_view kTooLarge = "Error: Font file is too large for a Trelvik font!";
inline constexpr std::string_view kWritten = "Write successful!";

// The height in decimal digits.
inline std::string creating(std::string_view height) {
  return dialogue::messages::joined({"Creating 8x", height, " font..."});
}

}  // namespace fontpack
