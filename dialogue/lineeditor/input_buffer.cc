/*
 * Reads one piped line byte by byte into a PipedAnswer, then echoes what that kept.
 */
#include "dialogue/lineeditor/input_buffer.h"

#include "dialogue/lineeditor/piped_answer.h"

namespace lineeditor::console {

Answer read_piped_answer(std::string_view prompt, InputBuffer& input) {
  write_out(prompt);
  PipedAnswer answer;
  std::size_t read = 0;
  while (!input.empty() || input.read_some() > 0) {
    const std::uint8_t byte = input.take();
    if (byte == '\n') break;
    answer.add(byte);
    // Stops without looking for LF, so the rest of the line stays for the next answer.
    if (++read == kMaxLineBytes) {
      answer.set_overflowed();
      break;
    }
  }
  // The end of input ends the answer as Enter would.
  write_out(answer.text());
  write_out("\r\n");
  return {answer.text(), answer.overflowed(), false};
}

}  // namespace lineeditor::console
