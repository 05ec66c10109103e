/*
 * Reads answers a line at a time from input that is not edited in place. The raw line is decoded
 * if asked, then replayed as keys through a LineEditor, so tabs and bounds act as they do for
 * typed keys.
 */
#include "dialogue/line_input.h"

#include <optional>

namespace dialogue::console {
namespace {

using lineeditor::Key;
using lineeditor::KeyKind;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::optional<Key> key_of(std::uint8_t byte) {
  if (byte == '\t') return Key{KeyKind::Tab};
  // Drops control bytes, so the CR of a CR LF ending vanishes; bytes from 0x80 up pass, and UTF-8
  // goes in byte by byte.
  if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  return Key{KeyKind::Insert, byte};
}

}  // namespace

Line read_line(InputBuffer& input) {
  Line line;
  for (std::size_t read = 0; !input.ended(); ++read) {
    if (input.empty()) {
      const long got = input.read_some();
      if (got < 0) line.failed = true;
      if (got <= 0) break;  // the end of input ends the line as LF would
    }
    const std::uint8_t byte = input.take();
    if (byte == '\n') break;
    if (line.bytes.size() < kMaxLineBytes) {
      line.bytes += static_cast<char>(byte);
    } else {
      // The excess is still taken up to LF, or the next call would start in the middle of this
      // line.
      line.too_long = true;
      if (read == kEndlessLineBytes) input.end();
    }
  }
  // Only the first line of the input can lose a mark, so this test comes before lines_begun is
  // set.
  if (!input.lines_begun && line.bytes.starts_with(kByteOrderMark)) line.bytes.erase(0, kByteOrderMark.size());
  input.lines_begun = true;
  return line;
}

Answer answer_from_line(std::string_view line, bool too_long) {
  lineeditor::LineEditor editor;
  for (const char c : line) {
    const auto key = key_of(static_cast<std::uint8_t>(c));
    if (key && !editor.apply(*key)) {
      too_long = true;
      break;
    }
  }
  return {editor.text(), too_long, false};
}

void echo_answer(const Answer& answer) {
  std::string shown = answer.text;
  shown += "\r\n";
  write_out(shown);
}

Answer read_line_answer(std::string_view prompt, InputBuffer& input, Decode decode, bool echo) {
  write_out(prompt);
  Line line = read_line(input);
  if (line.failed) return {line.bytes, false, true};
  Answer answer = answer_from_line(decode != nullptr ? decode(std::move(line.bytes)) : line.bytes, line.too_long);
  if (echo) echo_answer(answer);
  return answer;
}

}  // namespace dialogue::console
