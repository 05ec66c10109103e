// The two records the dialogue works with, and the trimming and completion
// of the typed file names.
#pragma once

#include <string>
#include <string_view>

namespace dialogue {

// Every text in which the two programs' dialogues differ.
struct FontConversionKind {
  std::string_view input_prompt;
  std::string_view output_prompt;
  std::string_view input_extension;   // appended to an input name without a "."
  std::string_view output_extension;  // appended to a typed output name without a "."
  std::string_view derived_suffix;    // appended to the input's stem when no output name is typed
};

// The names the converter works on: byte strings handed to the file system unchanged.
struct ConversionFiles {
  std::string input_name;
  std::string output_name;
};

// Removes all leading and trailing spaces; every other byte stays.
std::string_view trim_spaces(std::string_view text);

// Trims both answers and completes them into the two file names. Only a
// name's own part, after the last of the `separators`, tells whether it has
// a dot and where its stem ends: dots in folder names do not count.
ConversionFiles complete_names(const FontConversionKind& kind, std::string_view input_answer,
                               std::string_view output_answer, std::string_view separators);

}  // namespace dialogue
