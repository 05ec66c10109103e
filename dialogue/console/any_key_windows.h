// The key that closes a console window waiting for "any key".
#pragma once

#include <windows.h>

namespace dialogue::console {

// Whether a key event is a key pressed that types or acts, as cmd's pause
// waits for: a character, Enter, Esc, an arrow, a function key and the
// like. Shift, Ctrl, Alt and the Windows keys pressed alone, as on the way
// to Alt+Tab, and the lock keys are none, and neither is a key let go.
bool types_or_acts(const KEY_EVENT_RECORD& key);

}  // namespace dialogue::console
