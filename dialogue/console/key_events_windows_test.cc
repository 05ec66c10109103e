// The Windows console's key events against the table of editing keys that
// both consoles share: each key's event gives its action, and no other
// key pressed alone gives a key.
#include "dialogue/console/key_events_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dialogue/lineeditor/editing_keys.h"

namespace dialogue::console {
namespace {

using lineeditor::KeyKind;

// The actions of the keys that one key pressed gives.
std::vector<KeyKind> actions(WORD virtual_key, wchar_t character) {
  KEY_EVENT_RECORD record{};
  record.bKeyDown = TRUE;
  record.wRepeatCount = 1;
  record.wVirtualKeyCode = virtual_key;
  record.uChar.UnicodeChar = character;
  lineeditor::Utf16Decoder encoder;
  std::vector<lineeditor::Key> keys;
  add_keys(record, encoder, keys);
  std::vector<KeyKind> kinds;
  for (const lineeditor::Key& key : keys) kinds.push_back(key.kind);
  return kinds;
}

TEST(KeyEvents, GiveEachEditingKeyItsAction) {
  for (const lineeditor::EditingKey& key : lineeditor::kEditingKeys) {
    EXPECT_EQ(actions(key.virtual_key, static_cast<wchar_t>(key.character)), std::vector<KeyKind>{key.action})
        << key.name;
  }
}

// Every other virtual key, pressed with no character, gives none.
TEST(KeyEvents, MapNoKeyTheTableLacks) {
  for (WORD virtual_key = 1; virtual_key < 0xFF; ++virtual_key) {
    if (std::any_of(std::begin(lineeditor::kEditingKeys), std::end(lineeditor::kEditingKeys),
                    [&](const lineeditor::EditingKey& key) { return key.virtual_key == virtual_key; })) {
      continue;
    }
    EXPECT_EQ(actions(virtual_key, 0), std::vector<KeyKind>{}) << "virtual key " << virtual_key;
  }
}

}  // namespace
}  // namespace dialogue::console
