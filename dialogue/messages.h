// The messages both programs print.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace dialogue::messages {

// The parts one after another, in a string made once at its whole size.
inline std::string joined(std::initializer_list<std::string_view> parts) {
  // For the name a.pf, not_found passes parts of 13, 4 and 12 bytes, so size comes to 29; an empty
  // part adds nothing.
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  // The bytes are copied here, so the views need to stay valid only until the call returns.
  for (const std::string_view part : parts) text += part;
  return text;
}

// The name goes between the quotes byte for byte, with nothing escaped or shortened.
inline std::string not_found(std::string_view name) { return joined({"Error: File '", name, "' not found!"}); }
inline std::string cannot_create(std::string_view name) { return joined({"Error: Cannot create file '", name, "'!"}); }
inline std::string output_is_input(std::string_view name) {
  return joined({"Error: Output file '", name, "' is the input file!"});
}
inline std::string cannot_read(std::string_view name) { return joined({"Error: Cannot read file '", name, "'!"}); }
// With no name to put in, this one is a view of a literal, which lasts the whole run and allocates
// nothing.
inline constexpr std::string_view kCannotReadAnswer = "Error: Cannot read standard input!";
inline std::string cannot_write(std::string_view name) { return joined({"Error: Cannot write file '", name, "'!"}); }

}  // namespace dialogue::messages
