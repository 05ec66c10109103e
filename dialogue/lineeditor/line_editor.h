// The answer being typed and the cursor in it.
//
// A character is one valid UTF-8 sequence, or one byte that is not part of
// such a sequence. The cursor moves and deletes by what a terminal shows as
// one: a character with the zero-width ones that follow it, as a letter
// with its combining accents. The answer keeps exactly the bytes typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dialogue/lineeditor/key_decoder.h"

namespace lineeditor {

// The length of the character that starts at `at` (at < text.size()).
std::size_t char_length(std::string_view text, std::size_t at);

// The columns a character takes on a terminal: two for East Asian wide
// and fullwidth ones, none for combining marks and format characters, one
// for the rest and for a byte that is no valid sequence, as the table made
// from the Unicode data says. `length` is char_length(text, at).
std::size_t char_columns(std::string_view text, std::size_t at, std::size_t length);

// The number of characters in `text`.
std::size_t char_count(std::string_view text);

// Whether a character is a control character, no part of a name: those
// below 32 and DEL. A terminal's and the console's keys bring them, as
// piped lines may.
inline constexpr bool is_control(char32_t code) { return code < 0x20 || code == 0x7F; }

// The UTF-8 bytes of a code point.
std::string utf8_of(char32_t code);

// UTF-16 units into UTF-8 bytes, as the Windows console and text written
// as UTF-16 give them; a high surrogate waits for its low half, and a half
// alone is dropped.
class Utf16Decoder {
 public:
  std::string take(char32_t unit);

 private:
  char32_t high_ = 0;
};

inline constexpr std::size_t kTabStop = 8;

// The most bytes an answer keeps, typed or piped. No file name is this long,
// so an answer that reached past it names no file.
inline constexpr std::size_t kMaxAnswerBytes = 4096;

class LineEditor {
 public:
  // Applies an editing key; Enter is the caller's to handle. No character
  // goes past kMaxAnswerBytes: false when the key's characters did not all
  // fit.
  bool apply(Key key);
  // Puts the bytes in at the cursor as one piece, as a paste does, up to
  // the bound, where a character of several bytes that does not fit whole
  // leaves none of its bytes, as typed: false when they did not all fit.
  bool type(std::string_view bytes);

  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }  // a byte index at a character's start
  std::size_t characters_before_cursor() const { return char_count(std::string_view(text_).substr(0, cursor_)); }
 private:
  bool insert(std::string_view bytes);
  // Where the shown character before the cursor starts, and where the one
  // at the cursor ends.
  std::size_t previous_start() const;
  std::size_t next_end() const;
  void snap_cursor();

  std::string text_;
  std::size_t cursor_ = 0;
  bool dropping_ = false;  // the bytes left of a character that did not fit
};

}  // namespace lineeditor
