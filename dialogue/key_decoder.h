// Turns the bytes a terminal sends into editing keys.
//
// Escape sequences are read to their end and then acted on or dropped, so
// no key a terminal sends as a sequence ever types a character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dialogue {

enum class KeyKind { Insert, Enter, Backspace, Delete, Clear, Home, End, Left, Right, Tab };

struct Key {
  KeyKind kind;
  std::uint8_t byte = 0;  // the byte to insert, for Insert

  friend bool operator==(const Key&, const Key&) = default;
};

class KeyDecoder {
 public:
  // Takes one byte; yields the key it completes, if any.
  std::optional<Key> feed(std::uint8_t byte);

  // After an Esc byte the next byte tells a lone Esc from a sequence; the
  // caller waits briefly for it and calls escape_timeout() when none came.
  bool awaiting_escape() const { return state_ == State::Escape; }
  std::optional<Key> escape_timeout();

 private:
  enum class State { Ground, Escape, Csi, CsiBracket, Ss3 };

  std::optional<Key> ground(std::uint8_t byte);
  std::optional<Key> csi_final(std::uint8_t final_byte) const;

  State state_ = State::Ground;
  std::string params_;  // parameter bytes of the sequence being read, capped
  bool intermediates_ = false;
};

}  // namespace dialogue
