// The messages both programs print.
#pragma once

#include <string>
#include <string_view>

namespace dialogue::messages {

inline std::string quoted(std::string_view before, std::string_view name, std::string_view after) {
  std::string text(before);
  text += name;
  text += after;
  return text;
}

inline std::string not_found(std::string_view name) { return quoted("Error: File '", name, "' not found!"); }
inline std::string cannot_create(std::string_view name) { return quoted("Error: Cannot create file '", name, "'!"); }
inline std::string output_is_input(std::string_view name) {
  return quoted("Error: Output file '", name, "' is the input file!");
}
inline std::string cannot_read(std::string_view name) { return quoted("Error: Cannot read file '", name, "'!"); }
inline constexpr std::string_view kCannotReadAnswer = "Error: Cannot read standard input!";
inline std::string cannot_write(std::string_view name) { return quoted("Error: Cannot write file '", name, "'!"); }

}  // namespace dialogue::messages
