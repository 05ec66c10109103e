#include "dialogue/lineeditor/key_decoder.h"

namespace lineeditor {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kMaxParams = 16;

bool is_plain(const std::string& params) { return params.empty() || params == "1"; }

}  // namespace

std::optional<Key> KeyDecoder::escape_timeout() {
  if (state_ != State::Escape) return std::nullopt;
  state_ = State::Ground;
  return Key{KeyKind::Clear};
}

Keys KeyDecoder::ground(std::uint8_t byte) {
  switch (byte) {
    case kEsc:
      state_ = State::Escape;
      return {};
    case '\r':
    case '\n':
      return Key{KeyKind::Enter};
    case 0x7F:
    case 0x08:
      return Key{KeyKind::Backspace};
    case '\t':
      return Key{KeyKind::Tab};
    default:
      if (byte < 0x20) return {};  // other control keys are ignored
      return Key{KeyKind::Insert, byte};
  }
}

std::optional<Key> KeyDecoder::csi_final(std::uint8_t final_byte) const {
  if (intermediates_) return std::nullopt;
  switch (final_byte) {
    case 'C':
      return is_plain(params_) ? std::optional(Key{KeyKind::Right}) : std::nullopt;
    case 'D':
      return is_plain(params_) ? std::optional(Key{KeyKind::Left}) : std::nullopt;
    case 'H':
      return is_plain(params_) ? std::optional(Key{KeyKind::Home}) : std::nullopt;
    case 'F':
      return is_plain(params_) ? std::optional(Key{KeyKind::End}) : std::nullopt;
    case '~':
      if (params_ == "1" || params_ == "7") return Key{KeyKind::Home};
      if (params_ == "4" || params_ == "8") return Key{KeyKind::End};
      if (params_ == "3") return Key{KeyKind::Delete};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

Keys KeyDecoder::feed(std::uint8_t byte) {
  switch (state_) {
    case State::Ground:
      return ground(byte);

    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
        params_.clear();
        intermediates_ = false;
        return {};
      }
      if (byte == 'O') {
        state_ = State::Ss3;
        return {};
      }
      if (byte == kEsc) return Key{KeyKind::Clear};  // the first Esc stood alone
      state_ = State::Ground;
      // No sequence goes on with a control byte: the Esc stood alone and
      // the byte is a key of its own, Enter say.
      if (byte < 0x20) {
        Keys both(Key{KeyKind::Clear});
        for (const Key key : ground(byte)) both.push(key);
        return both;
      }
      return {};  // Alt with a key

    case State::Csi:
      if (byte >= 0x30 && byte <= 0x3F) {
        if (params_.size() < kMaxParams) params_ += static_cast<char>(byte);
        else intermediates_ = true;  // too long for any key we know
        return {};
      }
      if (byte >= 0x20 && byte <= 0x2F) {
        intermediates_ = true;
        return {};
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        // The console's function keys: ESC [ [ and one more byte.
        if (byte == '[' && params_.empty() && !intermediates_) {
          state_ = State::CsiBracket;
          return {};
        }
        state_ = State::Ground;
        return csi_final(byte);
      }
      // Anything else breaks the sequence off and counts on its own.
      state_ = State::Ground;
      return ground(byte);

    case State::CsiBracket:
      state_ = State::Ground;
      return byte < 0x20 ? ground(byte) : Keys();

    case State::Ss3:
      state_ = State::Ground;
      switch (byte) {
        case 'H':
          return Key{KeyKind::Home};
        case 'F':
          return Key{KeyKind::End};
        case 'C':
          return Key{KeyKind::Right};
        case 'D':
          return Key{KeyKind::Left};
        default:
          return byte < 0x20 ? ground(byte) : Keys();
      }
  }
  return {};
}

}  // namespace lineeditor
