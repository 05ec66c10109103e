#include "dialogue/console/key_events_windows.h"

namespace dialogue::console {

using lineeditor::Key;
using lineeditor::KeyKind;

void add_keys(const KEY_EVENT_RECORD& key, lineeditor::Utf16Decoder& encoder, std::vector<Key>& keys) {
  const wchar_t unit = key.uChar.UnicodeChar;
  const auto insert = [&](wchar_t character) {
    // Control characters (Ctrl with a letter gives them) are no part of a name.
    if (lineeditor::is_control(character)) return;
    for (const char byte : encoder.take(character)) keys.push_back(Key{KeyKind::Insert, static_cast<std::uint8_t>(byte)});
  };
  // A character typed with Alt on the numeric keypad comes with Alt's release.
  if (!key.bKeyDown) {
    if (key.wVirtualKeyCode == VK_MENU && unit != 0) insert(unit);
    return;
  }
  const DWORD state = key.dwControlKeyState;
  const bool chord = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED | LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  // A line feed is Enter, as at a POSIX terminal: Ctrl+Enter gives one, and
  // so does an Enter that some terminals pass on typed ahead.
  if (unit == L'\n') {
    keys.push_back(Key{KeyKind::Enter, '\n'});
    return;
  }
  Key typed{KeyKind::Insert};
  switch (key.wVirtualKeyCode) {
    case VK_RETURN: typed = Key{KeyKind::Enter, '\r'}; break;
    case VK_BACK: typed.kind = KeyKind::Backspace; break;
    case VK_DELETE: typed.kind = KeyKind::Delete; break;
    case VK_ESCAPE: typed.kind = KeyKind::Clear; break;
    case VK_HOME: typed.kind = KeyKind::Home; break;
    case VK_END: typed.kind = KeyKind::End; break;
    case VK_LEFT: typed.kind = KeyKind::Left; break;
    case VK_RIGHT: typed.kind = KeyKind::Right; break;
    case VK_TAB: typed.kind = KeyKind::Tab; break;
    default:
      // A character is typed whatever Ctrl and Alt are held: Windows takes
      // Ctrl+Alt for AltGr, which types @, \ and the like on many layouts.
      // Function keys, Up, Down, Insert and the page keys bring none and
      // are ignored, and so are the control characters Ctrl gives.
      if (unit == 0) return;
      for (WORD i = 0; i < key.wRepeatCount; ++i) insert(unit);
      return;
  }
  // The editor's own keys do nothing with Ctrl or Alt.
  if (chord) return;
  for (WORD i = 0; i < key.wRepeatCount; ++i) keys.push_back(typed);
}

}  // namespace dialogue::console
