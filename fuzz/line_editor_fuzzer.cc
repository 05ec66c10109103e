// Feeds arbitrary bytes, as a terminal sends them, through the key decoder,
// the line editor and the screen drawing, and checks what must always hold.
//
// The first two bytes choose the terminal's width (1 to 500) and the third
// its height (0 for unknown, else 1 to 63); a NUL byte stands for a pause
// long enough to tell a lone Esc, and a byte 1 for a resize: the next two
// bytes give the new width and height, the one after them the terminal's
// reply (none, or a row and a column of its own).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/lineeditor/key_decoder.h"
#include "dialogue/lineeditor/line_editor.h"
#include "dialogue/lineeditor/screen.h"

namespace lineeditor {
namespace {

void require_at(bool condition, int line) {
  if (!condition) {
    std::fprintf(stderr, "requirement on line %d failed\n", line);
    std::abort();
  }
}
#define require(condition) require_at((condition), __LINE__)

bool on_boundary(std::string_view text, std::size_t at) {
  std::size_t i = 0;
  while (i < at) i += char_length(text, i);
  return i == at;
}

// The start of the character that ends at `at`, a boundary.
std::size_t start_before(std::string_view text, std::size_t at) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < at; i += char_length(text, i)) start = i;
  return start;
}

// What a terminal shows as one character: one with the zero-width ones
// after it, its start before `at` and its end after `at`.
bool zero_width(std::string_view text, std::size_t at) { return char_columns(text, at, char_length(text, at)) == 0; }
std::size_t shown_start_before(std::string_view text, std::size_t at) {
  std::size_t start = start_before(text, at);
  while (start > 0 && zero_width(text, start)) start = start_before(text, start);
  return start;
}
std::size_t shown_end_after(std::string_view text, std::size_t at) {
  std::size_t end = at + char_length(text, at);
  while (end < text.size() && zero_width(text, end)) end += char_length(text, end);
  return end;
}

void check_answer(const LineEditor& editor) {
  const std::string& text = editor.text();
  require(text.size() <= kMaxAnswerBytes);
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    require(byte >= 0x20 && byte != 0x7f);
  }
  require(editor.cursor() <= text.size());
  require(on_boundary(text, editor.cursor()));
}

// Applies the key and checks that it took or moved over whole characters,
// each with the zero-width characters after it.
void apply_checked(LineEditor& editor, Key key) {
  const std::string before = editor.text();
  const std::size_t cursor = editor.cursor();
  editor.apply(key);
  const std::string& after = editor.text();
  switch (key.kind) {
    case KeyKind::Backspace:
      if (cursor > 0) {
        const std::size_t start = shown_start_before(before, cursor);
        require(after == before.substr(0, start) + before.substr(cursor));
      } else {
        require(after == before);
      }
      break;
    case KeyKind::Delete:
      if (cursor < before.size()) {
        require(after == before.substr(0, cursor) + before.substr(shown_end_after(before, cursor)));
      } else {
        require(after == before);
      }
      break;
    case KeyKind::Left:
      require(after == before);
      require(editor.cursor() == (cursor > 0 ? shown_start_before(before, cursor) : 0));
      break;
    case KeyKind::Right:
      require(after == before);
      require(editor.cursor() == (cursor < before.size() ? shown_end_after(before, cursor) : cursor));
      break;
    case KeyKind::Home:
      require(after == before && editor.cursor() == 0);
      break;
    case KeyKind::End:
      require(after == before && editor.cursor() == after.size());
      break;
    case KeyKind::Clear:
      require(after.empty() && editor.cursor() == 0);
      break;
    case KeyKind::Insert:
    case KeyKind::Tab:
    case KeyKind::Enter:
    case KeyKind::CursorReport:
      break;
  }
  check_answer(editor);
}

}  // namespace
}  // namespace lineeditor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lineeditor;
  if (size < 3) return 0;
  const std::size_t width = 1 + (std::size_t{data[0]} | std::size_t{data[1]} << 8) % 500;
  const std::size_t height = data[2] % 64;
  const std::string_view typed(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::string_view prompt = "Enter PF font file name: ";

  KeyDecoder decoder;
  LineEditor editor;
  Screen screen(prompt);
  ScreenSize screen_size{width, height};
  // Each drawing writes the prompt and the answer, or a part of them, once,
  // the cursor's space after them, a few operations more and two for each
  // row the last drawing used; it goes to no row below the screen's last.
  std::size_t last_text = 0;
  const auto check = [&](const Drawing& drawing) {
    std::string text;
    for (const DrawOp& op : drawing) {
      text += op.text;
      if (op.kind == DrawKind::ToRow && screen_size.height != 0) require(op.count < screen_size.height);
    }
    const std::string whole = std::string(prompt) + editor.text() + " ";
    require(whole.find(text) != std::string::npos);
    require(drawing.size() <= 8 + 2 * last_text);
    last_text = text.size();
  };
  check(screen.redraw(editor, screen_size));

  bool ended = false;
  for (std::size_t i = 0; i < typed.size() && !ended; ++i) {
    const char c = typed[i];
    if (c == '\x01' && i + 3 < typed.size()) {
      const auto byte_at = [&](std::size_t at) { return std::size_t{static_cast<std::uint8_t>(typed[at])}; };
      screen_size = {1 + byte_at(i + 1) % 200, byte_at(i + 2) % 64};
      std::optional<CursorPlace> reply;
      if (byte_at(i + 3) != 0) reply = CursorPlace{byte_at(i + 3) % 16, byte_at(i + 3) / 16};
      check(screen.follow(editor, screen_size, reply));
      i += 3;
      continue;
    }
    if (c == '\0') {
      for (const Key key : decoder.timeout()) apply_checked(editor, key);
    } else {
      for (const Key key : decoder.feed(static_cast<std::uint8_t>(c))) {
        if (key.kind == KeyKind::Enter) {
          ended = true;
          break;
        }
        apply_checked(editor, key);
      }
    }
    if (!ended) check(screen.redraw(editor, screen_size));
  }
  check(screen.finish(editor, screen_size));

  // Without editing keys the editor keeps every byte typed, up to the bound,
  // but the control bytes.
  if (typed.find_first_of(std::string_view("\x1b\x7f\x08\t\r\n\x01", 7)) == std::string_view::npos) {
    std::string kept;
    for (const char c : typed) {
      if (static_cast<std::uint8_t>(c) >= 0x20 && kept.size() < kMaxAnswerBytes) kept += c;
    }
    require(editor.text() == kept);
  }
  return 0;
}
