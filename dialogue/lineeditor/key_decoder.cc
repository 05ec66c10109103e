#include "dialogue/lineeditor/key_decoder.h"

#include <optional>
#include <string_view>
#include <utility>

#include "dialogue/lineeditor/line_editor.h"

namespace lineeditor {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

bool is_plain(const std::string& params) { return params.empty() || params == "1"; }
// A number of 1 to kMaxReportDigits digits.
std::optional<std::size_t> number(std::string_view digits) {
  if (digits.empty() || digits.size() > kMaxReportDigits ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t value = 0;
  for (const char digit : digits) value = value * 10 + static_cast<std::size_t>(digit - '0');
  return value;
}

// A cursor position report's parameters: two numbers and a semicolon
// between them, the row and the column counted from 1.
Keys cursor_report(std::string_view params) {
  const std::size_t semicolon = params.find(';');
  if (semicolon == std::string_view::npos) return {};
  const auto row = number(params.substr(0, semicolon));
  const auto column = number(params.substr(semicolon + 1));
  if (!row || !column) return {};
  return Key{KeyKind::CursorReport, 0, *row > 0 ? *row - 1 : 0, *column > 0 ? *column - 1 : 0};
}
bool is_parameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool is_intermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool is_final(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// What the keypad types in application mode: ESC O j to ESC O y, and ESC O X.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyX";
constexpr std::string_view kKeypadCharacters = "*+,-./0123456789=";
// The other keys that terminals send as ESC O and one byte: the arrows,
// Home and End, keypad 5 and Enter, F1 to F4, and rxvt's arrows with Ctrl.
constexpr std::string_view kOtherSs3Finals = "ABCDEFHMPQRSabcd";
// A mouse report in xterm's first form: ESC [ M and three bytes, the
// button and the column and row, each of any value.
constexpr int kMouseReportBytes = 3;

}  // namespace

Keys KeyDecoder::ground(std::uint8_t byte) {
  switch (byte) {
    case kEsc:
      state_ = State::Escape;
      sequence_.clear();
      params_.clear();
      unknown_ = false;
      return {};
    case '\r':
    case '\n':
      return Key{KeyKind::Enter, byte};
    case 0x7F:
    case 0x08:
      return Key{KeyKind::Backspace};
    case '\t':
      return Key{KeyKind::Tab};
    default:
      if (is_control(byte)) return {};  // other control keys are ignored
      return Key{KeyKind::Insert, byte};
  }
}

Keys KeyDecoder::lone_escape(std::string rest) {
  state_ = State::Ground;
  Keys keys(Key{KeyKind::Clear});
  for (const char c : rest) keys.push(feed(static_cast<std::uint8_t>(c)));
  return keys;
}

Keys KeyDecoder::timeout() {
  if (alt_escape_) {
    // Two Escs: the first stood alone.
    alt_escape_ = false;
    Keys keys(Key{KeyKind::Clear});
    keys.push(timeout_step());
    return keys;
  }
  return without_alt(timeout_step());
}

Keys KeyDecoder::without_alt(Keys keys) {
  if (!with_alt_ || state_ != State::Ground) return keys;
  with_alt_ = false;
  return {};
}

Keys KeyDecoder::timeout_step() {
  if (state_ == State::Ground) return {};
  if (state_ == State::Mouse || state_ == State::AltCharacter) {
    // A mouse report or a character with Alt cut short types nothing.
    state_ = State::Ground;
    return {};
  }
  return lone_escape(std::move(sequence_));
}

void KeyDecoder::keep(std::uint8_t byte) {
  if (sequence_.size() < kMaxSequenceBytes) sequence_ += static_cast<char>(byte);
  else unknown_ = true;
}

Keys KeyDecoder::csi_final(std::uint8_t final_byte) const {
  if (unknown_) return {};
  switch (final_byte) {
    case 'C':
      return is_plain(params_) ? Keys(Key{KeyKind::Right}) : Keys();
    case 'D':
      return is_plain(params_) ? Keys(Key{KeyKind::Left}) : Keys();
    case 'H':
      return is_plain(params_) ? Keys(Key{KeyKind::Home}) : Keys();
    case 'F':
      return is_plain(params_) ? Keys(Key{KeyKind::End}) : Keys();
    case 'P':
      // st sends this for Delete outside keypad transmit mode.
      return is_plain(params_) ? Keys(Key{KeyKind::Delete}) : Keys();
    case 'R':
      return cursor_report(params_);
    case 'n':
      return number(params_) ? Keys(Key{KeyKind::StatusReport}) : Keys();
    case '~':
      if (params_ == "1" || params_ == "7") return Key{KeyKind::Home};
      if (params_ == "4" || params_ == "8") return Key{KeyKind::End};
      if (params_ == "3") return Key{KeyKind::Delete};
      return {};
    default:
      return {};
  }
}

Keys KeyDecoder::ss3_final(std::uint8_t final_byte) {
  const auto final_char = static_cast<char>(final_byte);
  const std::size_t keypad = kKeypadFinals.find(final_char);
  if (keypad == std::string_view::npos && kOtherSs3Finals.find(final_char) == std::string_view::npos) {
    // No key sends this: the Esc stood alone.
    std::string rest = std::move(sequence_);
    rest += final_char;
    return lone_escape(std::move(rest));
  }
  state_ = State::Ground;
  if (unknown_ || !params_.empty()) return {};  // a key with a modifier
  if (keypad != std::string_view::npos) return Key{KeyKind::Insert, static_cast<std::uint8_t>(kKeypadCharacters[keypad])};
  switch (final_char) {
    case 'H':
      return Key{KeyKind::Home};
    case 'F':
      return Key{KeyKind::End};
    case 'C':
      return Key{KeyKind::Right};
    case 'D':
      return Key{KeyKind::Left};
    case 'M':
      return Key{KeyKind::Enter};
    default:
      return {};
  }
}

Keys KeyDecoder::feed(std::uint8_t byte, bool together) {
  if (alt_escape_) {
    alt_escape_ = false;
    if (together && (byte == '[' || byte == 'O')) {
      // rxvt sends a key that has a sequence, with Alt, as Esc and then
      // that sequence: a key with Alt, ignored.
      with_alt_ = true;
    } else {
      Keys keys(Key{KeyKind::Clear});  // the first Esc stood alone
      keys.push(step(byte, together));
      return keys;
    }
  }
  return without_alt(step(byte, together));
}

Keys KeyDecoder::step(std::uint8_t byte, bool together) {
  switch (state_) {
    case State::Ground:
      return ground(byte);

    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
        keep(byte);
        return {};
      }
      if (byte == 'O') {
        state_ = State::Ss3;
        keep(byte);
        return {};
      }
      if (byte == kEsc) {
        // Esc and Esc at once may be a key with Alt; else the first stood
        // alone.
        if (together) {
          alt_escape_ = true;
          return {};
        }
        return Key{KeyKind::Clear};
      }
      // A key with Alt, but Enter: an Enter is never lost, as when Esc and
      // Enter are pressed quickly through a terminal multiplexer.
      if (together && byte != '\r' && byte != '\n') {
        // A character of several bytes goes with its lead byte.
        alt_bytes_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        state_ = alt_bytes_ > 0 ? State::AltCharacter : State::Ground;
        return {};
      }
      return lone_escape(std::string(1, static_cast<char>(byte)));

    case State::Csi:
      if (is_parameter(byte) || is_intermediate(byte)) {
        keep(byte);
        if (is_intermediate(byte)) unknown_ = true;
        else if (params_.size() < kMaxSequenceBytes) params_ += static_cast<char>(byte);
        return {};
      }
      if (is_final(byte)) {
        // The Linux console's function keys: ESC [ [ and one more byte.
        if (byte == '[' && sequence_ == "[") {
          state_ = State::CsiBracket;
          keep(byte);
          return {};
        }
        if (byte == 'M' && sequence_ == "[") {
          state_ = State::Mouse;
          mouse_bytes_ = kMouseReportBytes;
          return {};
        }
        state_ = State::Ground;
        return csi_final(byte);
      }
      break;

    case State::CsiBracket:
      if (is_final(byte)) {
        state_ = State::Ground;
        return {};
      }
      break;

    case State::Mouse:
      if (--mouse_bytes_ == 0) state_ = State::Ground;
      return {};

    case State::AltCharacter:
      if ((byte & 0xC0) == 0x80) {
        if (--alt_bytes_ == 0) state_ = State::Ground;
        return {};
      }
      state_ = State::Ground;
      return ground(byte);

    case State::Ss3:
      if (is_parameter(byte)) {
        keep(byte);
        if (params_.size() < kMaxSequenceBytes) params_ += static_cast<char>(byte);
        return {};
      }
      if (is_final(byte)) return ss3_final(byte);
      break;
  }
  // A byte that no sequence goes on with: the Esc stood alone.
  std::string rest = std::move(sequence_);
  rest += static_cast<char>(byte);
  return lone_escape(std::move(rest));
}

}  // namespace lineeditor
