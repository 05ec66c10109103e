// The editing keys that the Windows console's key events give.
#pragma once

#include <windows.h>

#include <vector>

#include "dialogue/lineeditor/key_decoder.h"
#include "dialogue/lineeditor/line_editor.h"

namespace dialogue::console {

// Adds the keys one key event gives to `keys`: none, or as many as it
// repeats. Characters go through `encoder`, which joins the halves of a
// surrogate pair that come in two events.
void add_keys(const KEY_EVENT_RECORD& key, lineeditor::Utf16Decoder& encoder, std::vector<lineeditor::Key>& keys);

}  // namespace dialogue::console
