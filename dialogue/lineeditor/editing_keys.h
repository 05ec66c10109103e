// The keys that edit an answer and what each does, one table for both
// consoles: the bytes terminals send for each key, which the key decoder
// reads, and the key event the Windows console gives for it. The tests of
// both hold their maps to it, so a key mapped on one platform alone fails
// one of them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dialogue/lineeditor/key_decoder.h"

namespace lineeditor {

struct EditingKey {
  std::string_view name;
  KeyKind action;
  // Every way terminals send the key, each its bytes arriving together; an
  // Esc alone is read after a pause. The rest are empty.
  std::array<std::string_view, 5> terminal_bytes;
  // The Windows console's key event: the virtual-key code, as Windows
  // numbers them, and the character it comes with (0 for none).
  std::uint16_t virtual_key;
  char16_t character;
};

inline constexpr EditingKey kEditingKeys[] = {
    {"Left", KeyKind::Left, {"\x1b[D", "\x1b[1D", "\x1bOD"}, 0x25 /* VK_LEFT */, 0},
    {"Right", KeyKind::Right, {"\x1b[C", "\x1b[1C", "\x1bOC"}, 0x27 /* VK_RIGHT */, 0},
    {"Home", KeyKind::Home, {"\x1b[H", "\x1b[1H", "\x1bOH", "\x1b[1~", "\x1b[7~"}, 0x24 /* VK_HOME */, 0},
    {"End", KeyKind::End, {"\x1b[F", "\x1b[1F", "\x1bOF", "\x1b[4~", "\x1b[8~"}, 0x23 /* VK_END */, 0},
    // st sends CSI P outside keypad transmit mode.
    {"Delete", KeyKind::Delete, {"\x1b[3~", "\x1b[P", "\x1b[1P"}, 0x2E /* VK_DELETE */, 0},
    {"Backspace", KeyKind::Backspace, {"\x7f", "\x08"}, 0x08 /* VK_BACK */, u'\b'},
    {"Esc", KeyKind::Clear, {"\x1b"}, 0x1B /* VK_ESCAPE */, u'\x1b'},
    {"Tab", KeyKind::Tab, {"\t"}, 0x09 /* VK_TAB */, u'\t'},
    // LF too, and the keypad's Enter in application mode.
    {"Enter", KeyKind::Enter, {"\r", "\n", "\x1bOM"}, 0x0D /* VK_RETURN */, u'\r'},
};

}  // namespace lineeditor
