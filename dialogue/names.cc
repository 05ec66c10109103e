#include "dialogue/names.h"

namespace dialogue {

std::string_view trim_spaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

namespace {

// Where the first dot of the name's own part is.
std::size_t own_dot(std::string_view name, std::string_view separators) {
  const std::size_t last_separator = name.find_last_of(separators);
  const std::size_t own_start = last_separator == std::string_view::npos ? 0 : last_separator + 1;
  return name.find('.', own_start);
}

}  // namespace

ConversionFiles complete_names(const FontConversionKind& kind, std::string_view input_answer,
                               std::string_view output_answer, std::string_view separators) {
  ConversionFiles files{std::string(trim_spaces(input_answer)), std::string(trim_spaces(output_answer))};

  // The stem runs up to and including the first dot; the first dot counts, not the last.
  std::size_t stem_length = own_dot(files.input_name, separators);
  if (stem_length == std::string::npos) {
    stem_length = files.input_name.size() + 1;
    files.input_name += kind.input_extension;
  } else {
    stem_length += 1;
  }

  if (files.output_name.empty()) {
    files.output_name = files.input_name.substr(0, stem_length);
    files.output_name += kind.derived_suffix;
  } else if (own_dot(files.output_name, separators) == std::string::npos) {
    files.output_name += kind.output_extension;
  }
  return files;
}

}  // namespace dialogue
