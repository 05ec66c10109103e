// The key decoder against the table of editing keys that both consoles
// share: each key's bytes give its action, and no other key that
// terminals send gives an editing key.
#include "dialogue/lineeditor/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/editing_keys.h"

namespace lineeditor {
namespace {

// The actions of the keys the bytes give, arriving together as one key's
// do, with a pause after them.
std::vector<KeyKind> actions(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<KeyKind> kinds;
  bool together = false;
  for (const char c : bytes) {
    for (const Key key : decoder.feed(static_cast<std::uint8_t>(c), together)) kinds.push_back(key.kind);
    together = true;
  }
  for (const Key key : decoder.timeout()) kinds.push_back(key.kind);
  return kinds;
}

// The bytes with the control ones as \xNN.
std::string escaped(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      const char digits[] = "0123456789abcdef";
      shown += {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
    }
  }
  return shown;
}

TEST(KeyDecoder, GivesEachEditingKeyItsAction) {
  for (const EditingKey& key : kEditingKeys) {
    for (const std::string_view bytes : key.terminal_bytes) {
      if (bytes.empty()) continue;
      EXPECT_EQ(actions(bytes), std::vector<KeyKind>{key.action}) << key.name << " as " << escaped(bytes);
    }
  }
}

// Each byte alone, and ESC [ and ESC O with any final byte after the
// parameters that keys come with: whatever gives an editing key alone is
// one of the ways the table gives for that key.
TEST(KeyDecoder, MapsNoKeyTheTableLacks) {
  std::vector<std::string> sent;
  for (int byte = 0; byte < 0x80; ++byte) sent.emplace_back(1, static_cast<char>(byte));
  std::vector<std::string> parameters = {"", "1;2", "1;3", "1;5"};
  for (int number = 0; number <= 34; ++number) parameters.push_back(std::to_string(number));
  for (int final_byte = 0x40; final_byte <= 0x7E; ++final_byte) {
    for (const std::string& parameter : parameters) {
      for (const std::string_view introducer : {"\x1b[", "\x1bO"}) {
        sent.push_back(std::string(introducer) + parameter + static_cast<char>(final_byte));
      }
    }
  }
  for (const std::string& bytes : sent) {
    const std::vector<KeyKind> kinds = actions(bytes);
    if (kinds.size() != 1 || kinds[0] == KeyKind::Insert || kinds[0] == KeyKind::CursorReport ||
        kinds[0] == KeyKind::StatusReport) {
      continue;
    }
    bool listed = false;
    for (const EditingKey& key : kEditingKeys) {
      for (const std::string_view way : key.terminal_bytes) listed |= key.action == kinds[0] && way == bytes;
    }
    EXPECT_TRUE(listed) << escaped(bytes) << " gives an editing key that the table of keys does not list";
  }
}

}  // namespace
}  // namespace lineeditor
