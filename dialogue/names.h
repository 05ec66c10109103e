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

// How a platform spells its paths, as far as completing a name needs.
struct NameRules {
  // A path's own file name begins after the last of these...
  std::string_view separators;
  // ...or after a drive's colon, as in C:font.pf.
  bool drive_prefix;
  // An answer in double quotes, as a file manager copies a path, is the
  // name between them: no file name can hold a double quote.
  bool quoted_answers;
};

inline constexpr NameRules kPosixNames{"/", false, false};
inline constexpr NameRules kWindowsNames{"/\\", true, true};

// Removes all leading and trailing spaces; every other byte stays.
std::string_view trim_spaces(std::string_view text);

// Trims both answers and completes them into the two file names. A name
// with a dot anywhere, in a folder's name too, gets no extension. A derived
// output name keeps the input's folder: its stem ends at the first dot of
// the input's own file name.
ConversionFiles complete_names(const FontConversionKind& kind, std::string_view input_answer,
                               std::string_view output_answer, const NameRules& rules);

}  // namespace dialogue
