/*
 * Builds key event records by hand and checks the verdict of types_or_acts on them one by one, so
 * no console or real key press is needed. The rows pair keys that count with modifiers, lock keys
 * and releases that do not.
 */
#include "dialogue/console/any_key_windows.h"

#include <gtest/gtest.h>

namespace dialogue::console {
namespace {

KEY_EVENT_RECORD key(WORD virtual_key, wchar_t character, bool down = true, DWORD state = 0) {
  // Zeroed first, so the scan code, which no row sets, is 0 rather than indeterminate.
  KEY_EVENT_RECORD record{};
  record.bKeyDown = down ? TRUE : FALSE;
  record.wRepeatCount = 1;
  record.wVirtualKeyCode = virtual_key;
  record.uChar.UnicodeChar = character;
  // The verdict rests on bKeyDown and wVirtualKeyCode alone: 'A' with SHIFT_PRESSED still counts,
  // while VK_SHIFT with the same state does not.
  record.dwControlKeyState = state;
  return record;
}

// A window that waits for any key stays open while the user holds Shift,
// Ctrl or Alt, as on the way to Alt+Tab, or switches a lock key.
TEST(AnyKey, IsAKeyThatTypesOrActs) {
  const struct {
    const char* name;
    KEY_EVENT_RECORD event;
    // The expected verdict. Enter let go is false before its key code is looked at; Enter pressed
    // reaches the switch's default and is true, as does key code 0.
    bool closes;
  } cases[] = {
      {"a letter", key('A', L'a'), true},
      {"a letter typed with Shift", key('A', L'A', true, SHIFT_PRESSED), true},
      {"a character with no key, as a paste gives it", key(0, L'\u5b57'), true},
      {"Enter", key(VK_RETURN, L'\r'), true},
      {"Esc", key(VK_ESCAPE, L'\x1b'), true},
      {"Space", key(VK_SPACE, L' '), true},
      {"an arrow", key(VK_LEFT, 0, true, ENHANCED_KEY), true},
      {"a function key", key(VK_F1, 0), true},
      {"Delete", key(VK_DELETE, 0, true, ENHANCED_KEY), true},
      {"Page Down", key(VK_NEXT, 0, true, ENHANCED_KEY), true},
      {"Ctrl with a letter", key('X', L'\x18', true, LEFT_CTRL_PRESSED), true},
      {"a letter let go", key('A', L'a', false), false},
      {"Enter let go", key(VK_RETURN, L'\r', false), false},
      {"Shift", key(VK_SHIFT, 0, true, SHIFT_PRESSED), false},
      {"right Shift", key(VK_RSHIFT, 0, true, SHIFT_PRESSED), false},
      {"Ctrl", key(VK_CONTROL, 0, true, LEFT_CTRL_PRESSED), false},
      {"right Ctrl", key(VK_CONTROL, 0, true, RIGHT_CTRL_PRESSED | ENHANCED_KEY), false},
      {"Alt", key(VK_MENU, 0, true, LEFT_ALT_PRESSED), false},
      {"AltGr", key(VK_MENU, 0, true, RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED | ENHANCED_KEY), false},
      {"the Windows key", key(VK_LWIN, 0, true, ENHANCED_KEY), false},
      {"the right Windows key", key(VK_RWIN, 0, true, ENHANCED_KEY), false},
      {"Caps Lock", key(VK_CAPITAL, 0, true, CAPSLOCK_ON), false},
      {"Num Lock", key(VK_NUMLOCK, 0, true, NUMLOCK_ON | ENHANCED_KEY), false},
      {"Scroll Lock", key(VK_SCROLL, 0, true, SCROLLLOCK_ON), false},
  };
  for (const auto& [name, event, closes] : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, and the name tells which row failed.
    EXPECT_EQ(types_or_acts(event), closes) << name;
  }
}

}  // namespace
}  // namespace dialogue::console
