#include "dialogue/lineeditor/line_editor.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "dialogue/lineeditor/char_width_table.h"

namespace lineeditor {
namespace {

template <std::size_t N>
bool in(const width_table::Range (&ranges)[N], char32_t code) {
  const auto after = std::upper_bound(std::begin(ranges), std::end(ranges), code,
                                      [](char32_t c, const width_table::Range& range) { return c < range.first; });
  return after != std::begin(ranges) && code <= std::prev(after)->second;
}

bool continuation(std::string_view text, std::size_t at, std::uint8_t low = 0x80, std::uint8_t high = 0xBF) {
  if (at >= text.size()) return false;
  const auto byte = static_cast<std::uint8_t>(text[at]);
  return byte >= low && byte <= high;
}

}  // namespace

std::size_t char_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  // The second byte's range depends on the lead, which rules out overlong
  // forms, surrogates and values past U+10FFFF.
  std::size_t length = 1;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 1) return 1;
  if (!continuation(text, at + 1, low, high)) return 1;
  for (std::size_t i = 2; i < length; ++i) {
    if (!continuation(text, at + i)) return 1;
  }
  return length;
}

std::string Utf16Decoder::take(char32_t unit) {
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_ = unit;
    return {};
  }
  char32_t code = unit;
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (high_ == 0) return {};  // a low half alone is no character
    code = 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00);
  }
  high_ = 0;
  return utf8_of(code);
}

std::string utf8_of(char32_t code) {
  std::string out;
  const auto byte = [&out](char32_t value) { out += static_cast<char>(static_cast<std::uint8_t>(value)); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | (code >> 6));
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | (code >> 12));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | (code >> 18));
    byte(0x80 | ((code >> 12) & 0x3F));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
  return out;
}

std::size_t char_columns(std::string_view text, std::size_t at, std::size_t length) {
  if (length == 1) return 1;
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<std::uint8_t>(text[at + i])); };
  char32_t code = byte(0) & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3Fu);
  if (in(width_table::kZero, code)) return 0;
  return in(width_table::kWide, code) ? 2 : 1;
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += char_length(text, at)) ++count;
  return count;
}

// A character starts at or before byte `at`: the nearest of the four bytes up
// to `at` that is no continuation byte, for a sequence starts there and is at
// most four bytes long; or, when all four are, `at` itself, which then belongs
// to no sequence.
static std::size_t known_start(std::string_view text, std::size_t at) {
  for (std::size_t back = 0; back < 4 && back <= at; ++back) {
    const auto byte = static_cast<std::uint8_t>(text[at - back]);
    if (byte < 0x80 || byte > 0xBF) return at - back;
  }
  return at < 3 ? 0 : at;
}

// The start of the character that ends at `end`.
static std::size_t char_start_before(std::string_view text, std::size_t end) {
  std::size_t start = known_start(text, end - 1);
  for (std::size_t at = start; at < end; at += char_length(text, at)) start = at;
  return start;
}

static bool zero_width_at(std::string_view text, std::size_t at) {
  return char_columns(text, at, char_length(text, at)) == 0;
}

std::size_t LineEditor::previous_start() const {
  std::size_t start = char_start_before(text_, cursor_);
  while (start > 0 && zero_width_at(text_, start)) start = char_start_before(text_, start);
  return start;
}

std::size_t LineEditor::next_end() const {
  std::size_t end = cursor_ + char_length(text_, cursor_);
  while (end < text_.size() && zero_width_at(text_, end)) end += char_length(text_, end);
  return end;
}

// Bytes that join into one character around the cursor leave it inside
// that character, and a character typed before zero-width ones takes them
// on; the cursor then goes to the end of what is shown as one.
void LineEditor::snap_cursor() {
  if (cursor_ == 0) return;
  std::size_t at = known_start(text_, cursor_ - 1);
  while (at < cursor_) at += char_length(text_, at);
  while (at < text_.size() && zero_width_at(text_, at)) at += char_length(text_, at);
  cursor_ = at;
}

bool LineEditor::insert(std::string_view bytes) {
  const bool fits = text_.size() + bytes.size() <= kMaxAnswerBytes;
  if (!fits) bytes = bytes.substr(0, kMaxAnswerBytes - text_.size());
  text_.insert(cursor_, bytes);
  cursor_ += bytes.size();
  snap_cursor();
  return fits;
}

// The bytes of the character that `byte` starts, as its first byte tells
// them; 1 for any other byte.
static std::size_t lead_length(std::uint8_t byte) { return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1; }

bool LineEditor::type(std::string_view bytes) {
  dropping_ = false;
  if (text_.size() + bytes.size() <= kMaxAnswerBytes) return insert(bytes);
  std::size_t fit = 0;
  while (fit < bytes.size() &&
         text_.size() + fit + lead_length(static_cast<std::uint8_t>(bytes[fit])) <= kMaxAnswerBytes) {
    ++fit;
  }
  insert(bytes.substr(0, fit));
  return false;
}

bool LineEditor::apply(Key key) {
  if (key.kind != KeyKind::Insert) dropping_ = false;
  switch (key.kind) {
    case KeyKind::Insert: {
      // A character of several bytes comes a byte a key: one that does not
      // fit whole leaves none of its bytes.
      const std::uint8_t byte = key.byte;
      const bool continues = (byte & 0xC0) == 0x80;
      if (continues && dropping_) return false;
      const std::size_t length = lead_length(byte);
      dropping_ = length > 1 && text_.size() + length > kMaxAnswerBytes;
      if (dropping_) return false;
      const char c = static_cast<char>(byte);
      return insert(std::string_view(&c, 1));
    }
    case KeyKind::Tab:
      return insert(std::string(kTabStop - characters_before_cursor() % kTabStop, ' '));
    case KeyKind::Backspace:
      if (cursor_ > 0) {
        const std::size_t start = previous_start();
        text_.erase(start, cursor_ - start);
        cursor_ = start;
        snap_cursor();
      }
      break;
    case KeyKind::Delete:
      if (cursor_ < text_.size()) {
        text_.erase(cursor_, next_end() - cursor_);
        snap_cursor();
      }
      break;
    case KeyKind::Clear:
      text_.clear();
      cursor_ = 0;
      break;
    case KeyKind::Home:
      cursor_ = 0;
      break;
    case KeyKind::End:
      cursor_ = text_.size();
      break;
    case KeyKind::Left:
      if (cursor_ > 0) cursor_ = previous_start();
      break;
    case KeyKind::Right:
      if (cursor_ < text_.size()) cursor_ = next_end();
      break;
    case KeyKind::Enter:
    case KeyKind::CursorReport:
    case KeyKind::StatusReport:
      break;
  }
  return true;
}

}  // namespace lineeditor
