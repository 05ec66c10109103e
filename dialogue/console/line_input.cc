#include "dialogue/console/line_input.h"

#include <algorithm>
#include <array>
#include <optional>

namespace dialogue::console {
namespace {

using lineeditor::Key;
using lineeditor::KeyKind;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A control byte is shown as this in the answer, which then names no file.
constexpr std::uint8_t kShownControl = '?';

bool is_named_control(std::uint8_t byte) { return byte != '\t' && lineeditor::is_control(byte); }

}  // namespace

namespace {

// Takes the next byte, reading more when none is left: false at the end of
// input, or after a failed read, which the line notes.
bool next_byte(InputBuffer& input, Line& line, std::uint8_t& byte) {
  if (input.empty()) {
    const long got = input.read_some();
    if (got < 0) line.failed = true;
    if (got <= 0) return false;  // the end of input ends the line as LF would
  }
  byte = input.take();
  return true;
}

// Adds bytes to the line, up to its bound; past that the line is too long,
// and one that never ends ends the input.
void keep(InputBuffer& input, Line& line, std::string_view bytes, std::size_t read) {
  if (line.bytes.size() + bytes.size() <= kMaxLineBytes) {
    line.bytes += bytes;
  } else {
    line.too_long = true;
    if (read >= kEndlessLineBytes) input.end();
  }
}

// Whether the input begins with the UTF-16 byte-order mark, FF FE, as
// Windows PowerShell writes text: taken if so, else left to be read. A
// file read from past its start, after the lines a program before this
// one took, has the mark at its start, read there.
bool starts_utf16(InputBuffer& input, Line& line) {
  std::array<std::uint8_t, 2> start{};
  const long got = input.read_start(start.data(), start.size());
  if (got >= 0) return got == 2 && start[0] == 0xFF && start[1] == 0xFE;
  std::uint8_t first = 0;
  std::uint8_t second = 0;
  if (!next_byte(input, line, first)) return false;
  if (first == 0xFF && next_byte(input, line, second)) {
    if (second == 0xFE) return true;
    input.put_back(std::string{static_cast<char>(first), static_cast<char>(second)});
  } else {
    input.put_back(std::string(1, static_cast<char>(first)));
  }
  return false;
}

// A line of UTF-16 units, little-endian, as UTF-8.
void read_utf16_line(InputBuffer& input, Line& line) {
  lineeditor::Utf16Decoder decoder;
  for (std::size_t read = 0; !input.ended(); read += 2) {
    std::uint8_t low_byte = 0;
    std::uint8_t high_byte = 0;
    if (!next_byte(input, line, low_byte) || !next_byte(input, line, high_byte)) break;
    const char32_t unit = low_byte | static_cast<char32_t>(high_byte) << 8;
    if (unit == '\n') break;
    keep(input, line, decoder.take(unit), read);
  }
}

}  // namespace

Line read_line(InputBuffer& input) {
  Line line;
  const bool first = !input.lines_begun;
  input.lines_begun = true;
  if (first) input.utf16 = starts_utf16(input, line);
  if (input.utf16) {
    read_utf16_line(input, line);
    return line;
  }
  std::uint8_t byte = 0;
  for (std::size_t read = 0; !input.ended() && next_byte(input, line, byte); ++read) {
    if (byte == '\n') break;
    keep(input, line, std::string_view(reinterpret_cast<const char*>(&byte), 1), read);
  }
  if (first && line.bytes.starts_with(kByteOrderMark)) line.bytes.erase(0, kByteOrderMark.size());
  return line;
}

namespace {

// The answer the line's bytes type: each Tab is the Tab key, and the bytes
// between go in as one piece, a control byte among them shown as "?". It
// names nothing when they do not all fit.
Answer typed_from(std::string_view line) {
  lineeditor::LineEditor editor;
  for (std::size_t start = 0;;) {
    const std::size_t tab = std::min(line.find('\t', start), line.size());
    std::string piece(line.substr(start, tab - start));
    const auto control = [](char c) { return lineeditor::is_control(static_cast<std::uint8_t>(c)); };
    std::replace_if(piece.begin(), piece.end(), control, static_cast<char>(kShownControl));
    if (!editor.type(piece)) return {editor.text(), true, false};
    if (tab == line.size()) return {editor.text(), false, false};
    if (!editor.apply(Key{KeyKind::Tab})) return {editor.text(), true, false};
    start = tab + 1;
  }
}

// Whether a byte at a line's end leaves nothing of a name: a space, which
// names are trimmed of, or a Tab's spaces.
bool trimmed_away(char byte) { return byte == ' ' || byte == '\t'; }

}  // namespace

Answer answer_from_line(std::string_view line, bool too_long) {
  // CR LF ends a line as LF does.
  if (line.ends_with('\r')) line.remove_suffix(1);
  const bool control =
      std::any_of(line.begin(), line.end(), [](char c) { return is_named_control(static_cast<std::uint8_t>(c)); });
  Answer answer = typed_from(line);
  const bool past_bound = answer.names_nothing;
  answer.names_nothing = past_bound || too_long || control;
  if (too_long || control || !past_bound) return answer;
  // Past the bound, the spaces at its ends, which names are trimmed of,
  // count for nothing: the answer is what is left, if that fits.
  std::size_t from = 0;
  std::size_t to = line.size();
  while (from < to && trimmed_away(line[from])) ++from;
  while (to > from && trimmed_away(line[to - 1])) --to;
  const Answer trimmed = typed_from(line.substr(from, to - from));
  return trimmed.names_nothing ? answer : trimmed;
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
