// Turns the bytes a terminal sends into editing keys.
//
// Escape sequences are read to their end and then acted on or dropped, so
// no key a terminal sends as a sequence ever types a character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace lineeditor {

enum class KeyKind { Insert, Enter, Backspace, Delete, Clear, Home, End, Left, Right, Tab };

struct Key {
  KeyKind kind;
  std::uint8_t byte = 0;  // the byte to insert, for Insert

  friend bool operator==(const Key&, const Key&) = default;
};

// The keys one byte completes: none, one, or two when it ends a lone Esc
// and is a key of its own.
class Keys {
 public:
  Keys() = default;
  Keys(Key key) { push(key); }  // NOLINT(google-explicit-constructor): one key is a list of one
  Keys(std::optional<Key> key) {  // NOLINT(google-explicit-constructor)
    if (key) push(*key);
  }
  void push(Key key) { keys_[count_++] = key; }
  const Key* begin() const { return keys_.data(); }
  const Key* end() const { return keys_.data() + count_; }
  std::size_t size() const { return count_; }

 private:
  std::array<Key, 2> keys_{};
  std::size_t count_ = 0;
};

class KeyDecoder {
 public:
  // Takes one byte; yields the keys it completes.
  Keys feed(std::uint8_t byte);

  // After an Esc byte the next byte tells a lone Esc from a sequence; the
  // caller waits briefly for it and calls escape_timeout() when none came.
  bool awaiting_escape() const { return state_ == State::Escape; }
  std::optional<Key> escape_timeout();

 private:
  enum class State { Ground, Escape, Csi, CsiBracket, Ss3 };

  Keys ground(std::uint8_t byte);
  std::optional<Key> csi_final(std::uint8_t final_byte) const;

  State state_ = State::Ground;
  std::string params_;  // parameter bytes of the sequence being read, capped
  bool intermediates_ = false;
};

}  // namespace lineeditor
