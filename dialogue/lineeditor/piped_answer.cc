/*
 * Bytes pass one at a time through add, which filters them and widens Tabs; whatever it keeps goes
 * through append, which enforces the bound.
 */
#include "dialogue/lineeditor/piped_answer.h"

#include "dialogue/lineeditor/line_editor.h"

namespace lineeditor {

void PipedAnswer::append(std::string_view bytes) {
  if (text_.size() + bytes.size() > kMaxAnswerBytes) {
    overflowed_ = true;
    // text_ never outgrows the bound, so this cannot wrap below zero; a full answer takes nothing
    // more.
    bytes = bytes.substr(0, kMaxAnswerBytes - text_.size());
  }
  text_ += bytes;
}

void PipedAnswer::add(std::uint8_t byte) {
  if (byte == '\t') {
    const std::size_t column = settled_count_ + char_count(std::string_view(text_).substr(settled_));
    // After "ab" column is 2, giving 6 spaces; a two-byte character and another Tab then give
    // column 9 and 7 spaces.
    const std::size_t spaces = kTabStop - column % kTabStop;
    append(std::string(spaces, ' '));
    settled_ = text_.size();
    settled_count_ = column + spaces;
  } else if (byte >= 0x20 && byte != 0x7F) {
    const char c = static_cast<char>(byte);
    append(std::string_view(&c, 1));
  }
}

PipedAnswer answer_from_line(std::string_view line) {
  PipedAnswer answer;
  for (const char c : line) answer.add(static_cast<std::uint8_t>(c));
  return answer;
}

}  // namespace lineeditor
