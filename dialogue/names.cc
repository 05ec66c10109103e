#include "dialogue/names.h"

namespace dialogue {

std::string_view trim_spaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

namespace {

std::string trimmed_name(std::string_view answer, const NameRules& rules) {
  std::string_view name = trim_spaces(answer);
  if (rules.quoted_answers && name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  }
  return std::string(name);
}

// Where the path's own file name begins.
std::size_t own_start(std::string_view name, const NameRules& rules) {
  const std::size_t last_separator = name.find_last_of(rules.separators);
  if (last_separator != std::string_view::npos) return last_separator + 1;
  const bool drive = rules.drive_prefix && name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return drive ? 2 : 0;
}

constexpr bool has_dot(std::string_view name) { return name.find('.') != std::string_view::npos; }

}  // namespace

ConversionFiles complete_names(const FontConversionKind& kind, std::string_view input_answer,
                               std::string_view output_answer, const NameRules& rules) {
  ConversionFiles files{trimmed_name(input_answer, rules), trimmed_name(output_answer, rules)};
  if (!has_dot(files.input_name)) files.input_name += kind.input_extension;

  if (files.output_name.empty()) {
    // The stem runs up to and including the first dot of the input's own
    // name (the first dot counts, not the last), or is all of it and a dot.
    const std::size_t dot = files.input_name.find('.', own_start(files.input_name, rules));
    files.output_name = dot == std::string::npos ? files.input_name + '.' : files.input_name.substr(0, dot + 1);
    files.output_name += kind.derived_suffix;
  } else if (!has_dot(files.output_name)) {
    files.output_name += kind.output_extension;
  }
  return files;
}

}  // namespace dialogue
