// Turns the bytes a terminal sends into editing keys.
//
// An escape sequence that terminals send for a key is read to its end and
// then acted on or, for a key the editor does not use, dropped, so no such
// key ever types a character. An Esc and a byte that arrived with it, as a
// terminal sends a key with Alt, are that key with Alt, ignored as other
// keys are. An Esc followed by bytes that make no such sequence stood
// alone: it clears the answer, and the bytes after it are keys of their
// own. The bytes of one sequence may come apart (a slow link,
// or a terminal multiplexer that holds an Esc back): the caller waits a
// little for the rest, and a sequence still unfinished then was a lone Esc
// and its bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lineeditor {

// CursorReport and StatusReport are no keys but a terminal's replies,
// which come in among the keys: a cursor position report, ESC [ row ;
// column R, and a device status report, ESC [ 0 n. Only the console code
// can tell a reply from a key that looks like one (Ctrl+F3 is ESC [ 1 ; 5 R
// in xterm): the editor ignores both.
enum class KeyKind { Insert, Enter, Backspace, Delete, Clear, Home, End, Left, Right, Tab, CursorReport, StatusReport };

struct Key {
  KeyKind kind;
  std::uint8_t byte = 0;  // the byte to insert, for Insert; for Enter the byte that sent it
  // Where a cursor position report puts the cursor, counted from 0.
  std::size_t row = 0;
  std::size_t column = 0;

  friend bool operator==(const Key&, const Key&) = default;
};

// How long the bytes of one sequence may take to come one after another.
inline constexpr long kSequenceWaitMilliseconds = 100;

// The most digits of a number in a cursor position report.
inline constexpr std::size_t kMaxReportDigits = 6;

// The most bytes after an Esc that are kept of a sequence being read: a
// longer one is no key the editor knows, and past these its bytes are
// dropped.
inline constexpr std::size_t kMaxSequenceBytes = 32;

// The keys one byte completes: none, one, or more when it shows that an Esc
// stood alone and the bytes after it are keys of their own.
class Keys {
 public:
  Keys() = default;
  Keys(Key key) { push(key); }  // NOLINT(google-explicit-constructor): one key is a list of one
  void push(Key key) {
    if (count_ < keys_.size()) keys_[count_++] = key;
  }
  void push(const Keys& keys) {
    for (const Key key : keys) push(key);
  }
  const Key* begin() const { return keys_.data(); }
  const Key* end() const { return keys_.data() + count_; }
  std::size_t size() const { return count_; }

 private:
  std::array<Key, kMaxSequenceBytes + 4> keys_{};
  std::size_t count_ = 0;
};

class KeyDecoder {
 public:
  // Takes one byte; yields the keys it completes. `together`: the byte
  // arrived with the one before, in the same read, as a terminal sends
  // the bytes of one key: an Esc and a byte that starts no sequence are
  // then that byte's key with Alt, which no editing key is.
  Keys feed(std::uint8_t byte, bool together = false);

  // Whether bytes of an unfinished sequence wait for the rest: the caller
  // waits up to kSequenceWaitMilliseconds for the next byte and calls
  // timeout() when none came.
  bool pending() const { return state_ != State::Ground; }
  Keys timeout();

 private:
  enum class State { Ground, Escape, Csi, CsiBracket, Ss3, Mouse, AltCharacter };

  Keys step(std::uint8_t byte, bool together);
  Keys timeout_step();
  // The keys of a sequence that came with Alt are dropped once it ends.
  Keys without_alt(Keys keys);
  Keys ground(std::uint8_t byte);
  // The Esc stood alone: it clears, and `rest`, the bytes that came after
  // it, are read again as keys.
  Keys lone_escape(std::string rest);
  Keys csi_final(std::uint8_t final_byte) const;
  Keys ss3_final(std::uint8_t final_byte);
  void keep(std::uint8_t byte);

  State state_ = State::Ground;
  std::string sequence_;  // the bytes after the Esc so far
  std::string params_;    // the parameter bytes among them
  bool unknown_ = false;  // intermediate bytes, or too long: no key the editor uses
  int mouse_bytes_ = 0;   // the bytes of a mouse report still to come
  int alt_bytes_ = 0;     // the bytes of a character typed with Alt still to come
  bool alt_escape_ = false;  // an Esc came at once after an Esc
  bool with_alt_ = false;    // the sequence under way came with Alt
};

}  // namespace lineeditor
