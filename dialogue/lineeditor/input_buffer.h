// Bytes read from standard input and not yet used: typed-ahead keys and
// piped lines carry over from one answer to the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogue/lineeditor/console.h"
#include "dialogue/lineeditor/line_editor.h"

namespace lineeditor::console {

class InputBuffer {
 public:
  // Reads at most `size` bytes: the count, 0 for nothing (at the end of
  // piped input, or nothing typed yet at a terminal), or -1 on an error.
  using ReadFunction = long (*)(std::uint8_t* into, std::size_t size);

  explicit InputBuffer(ReadFunction read) : read_(read) {}

  // Reads more, as one read; the count, 0 or -1 as the read function gives.
  long read_some() {
    const long got = read_(bytes_.data(), bytes_.size());
    if (got > 0) {
      start_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    return got;
  }

  bool empty() const { return start_ == end_; }
  std::uint8_t take() { return bytes_[start_++]; }

 private:
  ReadFunction read_;
  std::array<std::uint8_t, 4096> bytes_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

// The most bytes of piped input one answer reads: a line that runs on past
// this (standard input from an endless device, say) ends its answer as too
// long.
inline constexpr std::size_t kMaxLineBytes = 16 * kMaxAnswerBytes;

// Shows the prompt and reads the next answer of piped input: its line up
// to LF or the end of input, by the piped-answer rules, echoed after the
// prompt and followed by CR LF, as a terminal would show it.
Answer read_piped_answer(std::string_view prompt, InputBuffer& input);

}  // namespace lineeditor::console
