// Answers that come as lines of bytes: piped input, and a terminal's own
// line input where the program cannot draw on it (on Windows the console's,
// with standard output elsewhere). A line goes to the line editor as typed
// text, each Tab as the Tab key, so typed and piped answers keep one bound
// and one Tab rule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogue/console/console.h"
#include "dialogue/lineeditor/line_editor.h"

namespace dialogue::console {

// Bytes read from standard input and not yet used: typed-ahead keys and
// piped lines carry over from one answer to the next.
class InputBuffer {
 public:
  // Reads at most `size` bytes: the count, 0 for nothing (at the end of
  // piped input, or nothing typed yet at a terminal), or -1 on an error or
  // a hang-up.
  using ReadFunction = long (*)(std::uint8_t* into, std::size_t size);
  // Reads at most `size` of the first bytes of a file that is read from
  // past its start, a program before this one having taken the lines
  // before, and leaves where the next read starts: the count, or -1 for an
  // input read from its start, one that cannot tell (a pipe, a terminal)
  // or a failed read.
  using StartFunction = long (*)(std::uint8_t* into, std::size_t size);

  // Constant, so that a buffer of static storage starts zeroed, as the
  // program loads, with no work at its start.
  constexpr explicit InputBuffer(ReadFunction read, StartFunction start = nullptr)
      : read_(read), read_start_(start) {}

  // The input's first bytes when it is read from past them, as the start
  // function gives them; -1 without one.
  long read_start(std::uint8_t* into, std::size_t size) const {
    return read_start_ != nullptr ? read_start_(into, size) : -1;
  }

  // Reads more, as one read; the count, 0 or -1 as the read function gives.
  long read_some() {
    const long got = read_(bytes_.data(), bytes_.size());
    if (got > 0) {
      start_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    return got;
  }

  bool empty() const { return start_ == end_ && back_start_ == back_end_; }
  // The bytes read and not yet taken.
  std::size_t unread() const { return (end_ - start_) + (back_end_ - back_start_); }
  std::uint8_t take() { return back_start_ < back_end_ ? back_[back_start_++] : bytes_[start_++]; }

  // The most bytes put back at once: the first bytes of the input, read
  // to tell a byte-order mark.
  static constexpr std::size_t kPutBackSize = 2;
  // Holds bytes that were taken again, at most kPutBackSize, to be taken
  // before the rest; the ones put back before must have been taken.
  void put_back(std::string_view bytes) {
    back_start_ = 0;
    back_end_ = bytes.copy(reinterpret_cast<char*>(back_.data()), back_.size());
  }

  // Reads nothing more: the input is taken to have ended.
  void end() {
    start_ = end_;
    ended_ = true;
  }
  bool ended() const { return ended_; }

  // Whether a line was read from this input before, and whether its lines
  // are UTF-16, as its byte-order mark showed.
  bool lines_begun = false;
  bool utf16 = false;

 private:
  ReadFunction read_;
  StartFunction read_start_;
  std::array<std::uint8_t, 4096> bytes_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  std::array<std::uint8_t, kPutBackSize> back_{};
  std::size_t back_start_ = 0;
  std::size_t back_end_ = 0;
  bool ended_ = false;
};

// The most bytes of one line that are kept. A line that runs on past this
// is too long, and the rest of it is dropped up to its end.
inline constexpr std::size_t kMaxLineBytes = 16 * lineeditor::kMaxAnswerBytes;

// A line that has not ended after this many bytes never will (standard
// input from an endless device, say): the input is taken to end there.
inline constexpr std::size_t kEndlessLineBytes = 16 << 20;

struct Line {
  std::string bytes;      // up to LF or the end of input, neither included
  bool too_long = false;  // bytes past kMaxLineBytes were dropped
  bool failed = false;    // a read failed before the line ended
};

// Reads the next line. A UTF-8 byte-order mark, as some editors write one,
// is no part of the first line; after the UTF-16 one (FF FE), as Windows
// PowerShell writes text, the lines are UTF-16 and read as UTF-8. A file
// read from past its start has its lines in UTF-16 when the mark is at
// its start.
Line read_line(InputBuffer& input);

// The answer a line gives: bytes 32 to 255 but 127 are typed and a Tab is
// the Tab key; a CR at its end ends it, as LF does. Any other control byte
// is shown as "?" and the answer names no file: a name with it cannot have
// been meant, and one without it would be another file. A line past the
// answer's bound names no file either.
Answer answer_from_line(std::string_view line, bool too_long);

// Shows the answer after its prompt and ends it with one CR LF, as a
// terminal shows it.
void echo_answer(const Answer& answer);

// Turns a line's bytes into the bytes the answer is typed from.
using Decode = std::string (*)(std::string bytes);

// Shows the prompt, reads the next line and gives its answer, echoed
// unless `echo` is false (the console shows what it reads itself); a line
// cut short by a failed read gives a failed answer, not echoed.
Answer read_line_answer(std::string_view prompt, InputBuffer& input, Decode decode = nullptr, bool echo = true);

}  // namespace dialogue::console
