// Feeds arbitrary bytes, as a terminal sends them, through the key decoder,
// the line editor and the screen drawing, and checks what must always hold.
//
// The first two bytes choose the terminal's width (1 to 500), the third its
// height (0 for unknown, else 1 to 63) and the fourth how many rows of
// other text are above the cursor's at the start. The bytes arrive
// together, as one key's do, but after a byte 2, a short pause; a NUL byte
// stands for a pause long enough to tell a lone Esc, and a byte 1 for a
// resize: the next two bytes give the new width and height, the one after
// them the terminal's reply (none, or a row and a column of its own). A
// byte 3 and the two after it are a resize that settles: the terminal
// takes that size, and the keys that follow are typed while the edit loop
// waits for it to settle, up to the next byte 1, which follows it (the
// input's end follows it without a reply). As in the loop, characters
// typed at the answer's end are then written at once
// (Screen::type_at_end), and every other key waits for the follow, with
// those after it.
//
// Until the first resize every drawing is also carried out on a plain
// screen grid, which must then show the prompt and the answer from the
// drawing's first row with the cursor on its character, and the rows above
// the drawing as they were.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/lineeditor/key_decoder.h"
#include "dialogue/lineeditor/line_editor.h"
#include "dialogue/lineeditor/screen.h"
#include "fuzz/screen_grid.h"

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
    case KeyKind::StatusReport:
      break;
  }
  check_answer(editor);
}

// The prompt and the answer as a terminal lays them out from a row's
// start, on a grid tall enough that nothing scrolls.
struct LaidOut {
  ScreenGrid grid;
  std::size_t text_rows;  // the rows the text takes
  std::size_t rows;       // with the cursor's, when that is the row after them
  std::size_t cursor_row;
  std::size_t cursor_column;
};

LaidOut lay_out(std::string_view text, std::size_t cursor_at, std::size_t width) {
  ScreenGrid grid(width, text.size() + 2);
  grid.write(text.substr(0, cursor_at));
  // The cursor's character goes where the next one is written: after a
  // full row, or when it is wide and does not fit, at the next row's start.
  std::size_t row = grid.cursor_row();
  std::size_t column = grid.cursor_column();
  const std::size_t columns =
      cursor_at < text.size() ? std::min(char_columns(text, cursor_at, char_length(text, cursor_at)), width) : 1;
  if (grid.wrap_pending() || column + columns > width) {
    ++row;
    column = 0;
  }
  grid.write(text.substr(cursor_at));
  const std::size_t text_rows = grid.cursor_row() + 1;
  return {std::move(grid), text_rows, std::max(text_rows, row + 1), row, column};
}

// Prints the rows from `from` to `to`, no more than 20 before `near`.
void print_rows(const ScreenGrid& grid, std::size_t from, std::size_t to, std::size_t near) {
  for (std::size_t row = std::max(from, near - std::min<std::size_t>(near, 20)); row < to && row < near + 20; ++row) {
    std::fprintf(stderr, "%5zu |%s\n", row, grid.row_text(row).c_str());
  }
}

// Carries out each drawing on a plain screen grid with other text above
// the cursor's first row, and checks what the grid then shows.
class GridCheck {
 public:
  GridCheck(std::size_t width, std::size_t height, std::size_t rows_above, std::string_view prompt)
      : grid_(width, height, markers(rows_above)), before_(grid_), first_row_(grid_.cursor_row()), prompt_(prompt) {}

  void drawn(const Drawing& drawing, const LineEditor& editor, bool finished) {
    for (const DrawOp& op : drawing) {
      if (const char* fault = grid_.apply(op)) fail(fault, nullptr);
    }
    for (std::size_t row = 0; row < first_row_; ++row) {
      if (!grid_.same_row(row, before_, row)) fail("a row above the drawing was written over", nullptr);
    }
    const std::string text = std::string(prompt_) + editor.text();
    const std::size_t width = grid_.width();
    // An edit of a row that has gone up into the scrollback leaves that row
    // as it was there: from then on the screen's rows are held only to a
    // piece of the text, the end's at the end.
    {
      const LaidOut laid = lay_out(text, text.size(), width);
      for (std::size_t row = first_row_; row < grid_.top() && !edited_above_; ++row) {
        edited_above_ = !grid_.same_row(row, laid.grid, row - first_row_);
      }
      // So does the row after the finished answer, if it has gone up too.
      if (finished && first_row_ + laid.text_rows < grid_.top()) edited_above_ = true;
    }
    if (edited_above_) {
      std::string shown;
      for (std::size_t row = grid_.top(); row < grid_.rows(); ++row) shown += grid_.row_text(row);
      const std::string want = without_spaces(text);
      shown = without_spaces(shown);
      if (want.find(shown) == std::string::npos || (finished && !want.ends_with(shown))) {
        fail("the screen's rows hold no piece of the text", nullptr);
      }
      return;
    }
    if (finished) {
      // The whole answer once from the drawing's first row, the scrollback
      // included, and the cursor at the start of the row after it.
      const LaidOut laid = lay_out(text, text.size(), width);
      for (std::size_t row = 0; row < laid.text_rows; ++row) {
        if (!grid_.same_row(first_row_ + row, laid.grid, row)) fail("the finished answer reads otherwise", &laid);
      }
      blank_from(first_row_ + laid.text_rows, laid);
      if (grid_.cursor_row() != first_row_ + laid.text_rows || grid_.cursor_column() != 0 || grid_.wrap_pending()) {
        fail("the cursor is not at the start of the row after the finished answer", &laid);
      }
      return;
    }
    const LaidOut laid = lay_out(text, prompt_.size() + editor.cursor(), width);
    if (laid.rows <= grid_.height() && first_row_ >= grid_.top()) {
      // All of it from its first row, nothing after it.
      if (first_row_ + laid.cursor_row < grid_.top()) fail("the cursor's row is above the screen", &laid);
      for (std::size_t row = 0; row < laid.rows; ++row) {
        if (!grid_.same_row(first_row_ + row, laid.grid, row)) fail("the drawing reads otherwise", &laid);
      }
      blank_from(first_row_ + laid.rows, laid);
      if (grid_.cursor_row() != first_row_ + laid.cursor_row) fail("the cursor is not on its character's row", &laid);
    } else if (first_row_ >= grid_.top()) {
      // Taller than the screen, its first row still on it: a row of the
      // answer leaves the screen only up into the scrollback, so the rows
      // from there to the screen's bottom are its first ones.
      for (std::size_t row = first_row_; row < grid_.top() + grid_.height(); ++row) {
        if (!grid_.same_row(row, laid.grid, row - first_row_)) {
          fail("the rows from the drawing's first row on the screen are not its first rows", &laid);
        }
      }
      if (first_row_ + laid.cursor_row >= grid_.top() + grid_.height()) {
        fail("the cursor's row is below the screen", &laid);
      }
      if (grid_.cursor_row() != first_row_ + laid.cursor_row) fail("the cursor is not on its character's row", &laid);
    } else {
      // Its first row gone up into the scrollback, and those after it that
      // went too, the screen holds rows of it one after another, the
      // cursor's among them, and blanks after its last.
      const std::size_t above = grid_.cursor_row() - grid_.top();
      if (above > laid.cursor_row) fail("the cursor is not on its character's row", &laid);
      const std::size_t shift = laid.cursor_row - above;
      for (std::size_t row = grid_.top(); row < grid_.top() + grid_.height(); ++row) {
        if (!grid_.same_row(row, laid.grid, row - grid_.top() + shift)) {
          fail("the screen holds no piece of the drawing", &laid);
        }
      }
    }
    if (grid_.cursor_column() != laid.cursor_column || grid_.wrap_pending()) {
      fail("the cursor is not on its character", &laid);
    }
  }

 private:
  static std::vector<std::string> markers(std::size_t count) {
    std::vector<std::string> rows;
    for (std::size_t i = 1; i <= count; ++i) rows.push_back("line-" + std::to_string(i));
    return rows;
  }

  static std::string without_spaces(std::string_view text) {
    std::string out;
    for (const char c : text) {
      if (c != ' ') out += c;
    }
    return out;
  }

  void blank_from(std::size_t row, const LaidOut& laid) const {
    for (; row < grid_.rows(); ++row) {
      if (!grid_.blank_row(row)) fail("a row after the drawing is not blank", &laid);
    }
  }

  [[noreturn]] void fail(const char* what, const LaidOut* laid) const {
    std::fprintf(stderr, "screen grid: %s\n", what);
    std::fprintf(stderr, "the grid, the drawing from row %zu, the screen from row %zu, the cursor at %zu, %zu%s:\n",
                 first_row_, grid_.top(), grid_.cursor_row(), grid_.cursor_column(),
                 grid_.wrap_pending() ? ", a wrap pending" : "");
    print_rows(grid_, std::min(first_row_, grid_.top()), std::max(grid_.rows(), grid_.cursor_row() + 1),
               grid_.cursor_row());
    if (laid) {
      std::fprintf(stderr, "laid out, the cursor's character at %zu, %zu:\n", laid->cursor_row, laid->cursor_column);
      print_rows(laid->grid, 0, laid->rows, laid->cursor_row);
    }
    std::abort();
  }

  ScreenGrid grid_;
  const ScreenGrid before_;
  const std::size_t first_row_;
  std::string_view prompt_;
  bool edited_above_ = false;
};

}  // namespace
}  // namespace lineeditor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lineeditor;
  if (size < 4) return 0;
  const std::size_t width = 1 + (std::size_t{data[0]} | std::size_t{data[1]} << 8) % 500;
  const std::size_t height = data[2] % 64;
  const std::string_view typed(reinterpret_cast<const char*>(data + 4), size - 4);
  const std::string_view prompt = "Enter PF font file name: ";
  // Some rows above the cursor's, on the screen and in its scrollback. A
  // screen of unknown height is one tall enough for the whole answer.
  const std::size_t rows_above = data[3] % (height + 8);
  const std::size_t grid_height = height != 0 ? height : rows_above + prompt.size() + kMaxAnswerBytes + 2;
  std::optional<GridCheck> grid(std::in_place, width, grid_height, rows_above, prompt);

  KeyDecoder decoder;
  LineEditor editor;
  Screen screen(prompt);
  // The size last drawn at, and the terminal's: they differ while a resize
  // settles.
  ScreenSize screen_size{width, height};
  ScreenSize terminal_size = screen_size;
  // Each drawing writes parts of the prompt and the answer and the cursor's
  // space after them, a few operations more and three for each row the
  // drawing had or has; it goes to no row below the screen's last.
  std::size_t last_whole = 0;
  const auto check = [&](const Drawing& drawing) {
    const std::string whole = std::string(prompt) + editor.text() + " ";
    for (const DrawOp& op : drawing) {
      require(whole.find(op.text) != std::string::npos);
      if (op.kind == DrawKind::ToRow && screen_size.height != 0) require(op.count < screen_size.height);
    }
    const std::size_t rows = std::max(last_whole, whole.size()) / screen_size.width + 2;
    require(drawing.size() <= 12 + 3 * rows);
    last_whole = whole.size();
  };
  const auto draw = [&](const Drawing& drawing, bool finished) {
    check(drawing);
    if (grid) grid->drawn(drawing, editor, finished);
  };
  draw(screen.redraw(editor, screen_size), false);

  const auto byte_at = [&](std::size_t at) { return std::size_t{static_cast<std::uint8_t>(typed[at])}; };
  const auto size_at = [&](std::size_t at) { return ScreenSize{1 + byte_at(at) % 200, byte_at(at + 1) % 64}; };
  bool ended = false;
  bool together = false;
  // While a resize settles, as the edit loop has it: characters typed at
  // the answer's end are written at once, other keys wait for the follow,
  // and so does every key after one of them.
  bool settling = false;
  std::vector<Key> held;
  // Applies keys up to an Enter, then draws them.
  const auto apply_keys = [&](const std::vector<Key>& keys) {
    for (const Key key : keys) {
      if (key.kind == KeyKind::Enter) {
        ended = true;
        return;
      }
      apply_checked(editor, key);
    }
    draw(screen.redraw(editor, screen_size), false);
  };
  const auto follow = [&](std::optional<CursorPlace> reply) {
    // The grid knows no resize: it checks no more of this input.
    grid.reset();
    screen_size = terminal_size;
    check(screen.follow(editor, screen_size, reply));
    settling = false;
    if (!held.empty()) apply_keys(std::exchange(held, {}));
  };
  for (std::size_t i = 0; i < typed.size() && !ended; ++i) {
    const char c = typed[i];
    if (c == '\x02') {
      together = false;
      continue;
    }
    if (c == '\x01' && i + 3 < typed.size()) {
      terminal_size = size_at(i + 1);
      std::optional<CursorPlace> reply;
      if (byte_at(i + 3) != 0) reply = CursorPlace{byte_at(i + 3) % 16, byte_at(i + 3) / 16};
      follow(reply);
      i += 3;
      continue;
    }
    if (c == '\x03' && i + 2 < typed.size()) {
      terminal_size = size_at(i + 1);
      grid.reset();
      settling = true;
      i += 2;
      continue;
    }
    const Keys keys_of = c == '\0' ? decoder.timeout() : decoder.feed(static_cast<std::uint8_t>(c), together);
    together = c != '\0';
    const std::vector<Key> keys(keys_of.begin(), keys_of.end());
    if (!settling) {
      apply_keys(keys);
      continue;
    }
    // Typed as EditSession::type_at_end types them.
    const std::size_t before = editor.text().size();
    bool at_end = false;
    for (const Key key : keys) {
      if (held.empty() && key.kind == KeyKind::Insert && editor.cursor() == editor.text().size()) {
        apply_checked(editor, key);
        at_end = true;
      } else {
        held.push_back(key);
      }
    }
    if (at_end) {
      check(screen.type_at_end(editor, std::string_view(editor.text()).substr(before), terminal_size.width));
    }
  }
  if (settling && !ended) follow(std::nullopt);
  draw(screen.finish(editor, screen_size), true);

  // Without editing keys the editor keeps every byte typed, up to the bound,
  // but the control bytes.
  if (typed.find_first_of(std::string_view("\x1b\x7f\x08\t\r\n\x01\x03", 8)) == std::string_view::npos) {
    std::string kept;
    for (const char c : typed) {
      if (static_cast<std::uint8_t>(c) >= 0x20 && kept.size() < kMaxAnswerBytes) kept += c;
    }
    require(editor.text() == kept);
  }
  return 0;
}
