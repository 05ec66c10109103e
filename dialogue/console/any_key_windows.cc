#include "dialogue/console/any_key_windows.h"

namespace dialogue::console {

bool types_or_acts(const KEY_EVENT_RECORD& key) {
  if (key.bKeyDown == 0) return false;
  switch (key.wVirtualKeyCode) {
    // Held for another key, or switching a lock: pressed alone, they
    // neither type nor act.
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return false;
    default:
      return true;
  }
}

}  // namespace dialogue::console
