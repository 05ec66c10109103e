// The answer that a line of piped input gives, by the console's rules for
// typed bytes: 32 to 255 are kept but for 127, which is a key there and not
// a character; a Tab becomes spaces up to the next tab stop; every other
// byte is dropped. At most kMaxAnswerBytes are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lineeditor {

class PipedAnswer {
 public:
  // Takes the next byte of the line, the LF that ends it excluded.
  void add(std::uint8_t byte);

  const std::string& text() const { return text_; }
  // Whether bytes were dropped for the bound.
  bool overflowed() const { return overflowed_; }
  void set_overflowed() { overflowed_ = true; }

 private:
  void append(std::string_view bytes);

  std::string text_;
  // Characters before `settled_`, which an ASCII byte ends: no later byte can
  // join with them, so each Tab counts only the characters after it.
  std::size_t settled_ = 0;
  std::size_t settled_count_ = 0;
  bool overflowed_ = false;
};

// The answer of a whole line.
PipedAnswer answer_from_line(std::string_view line);

}  // namespace lineeditor
