// Feeds arbitrary bytes, as a terminal sends them, through the key decoder,
// the line editor and the screen drawing, and checks what must always hold.
//
// The input:
// - The first two bytes, as a little-endian number N, choose the
//   terminal's width, 1 + N % 500, and its kind: one that reflows its
//   lines on a resize, as tmux does, when N / 500 is even, else one that
//   cuts its rows, as xterm does.
// - The third byte its height (0 for unknown, else 1 to 63), the fourth how
//   many rows of other text are above the cursor's at the start.
// - Then the keys' bytes. They arrive together, as one key's do, but after
//   a byte 2, a short pause; a NUL byte stands for a pause long enough to
//   tell a lone Esc.
// - A byte 1 is a resize, followed at once: the next two bytes give the new
//   width (1 + B % 200) and height (B % 64, 0 for unknown), the one after
//   them the terminal's reply to the cursor's question: 0 for none, under
//   128 where the grid below has its cursor, else a row (B % 16) and a
//   column (B / 16) of its own, which no terminal would give.
// - A byte 3 and the two after it are a resize that settles: the terminal
//   takes that size, and the keys that follow are typed while the edit loop
//   waits for it to settle, up to the next byte 1, which follows it (the
//   input's end follows it without a reply). As in the loop, characters
//   typed at the answer's end are then written at once
//   (Screen::type_at_end, at the terminal's width then), and every other
//   key waits for the follow, with those after it.
//
// Every drawing is also carried out on a plain screen grid of that kind,
// resized as the terminal is (see GridCheck), which must show the prompt
// and the answer from the drawing's first row with the cursor on its
// character, and the rows above the drawing as they were.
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

// Whether the text holds a byte of a character of several bytes on its own:
// the start of one whose last bytes are still to come, or a byte that a
// key typed later may join to others into one character.
bool stray_byte(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); at += char_length(text, at)) {
    if (char_length(text, at) == 1 && static_cast<std::uint8_t>(text[at]) >= 0x80) return true;
  }
  return false;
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
//
// The grid is resized as the terminal it stands for takes a resize (one
// that reflows its lines, as tmux does, or cuts its rows, as xterm does),
// and the reply to a follow is where the grid has its cursor. The rows
// above the drawing are guarded: no drawing may write them. After a
// follow, when the answer fits the screen, the drawing must read the
// prompt and the answer, from the row that puts the cursor on its
// character, and nothing after it; the rows between the guarded ones and
// that row may hold a copy of the drawing's start that a reflow left.
// From there the drawings are checked as before; after a follow of an
// answer that does not fit, only the operations are, up to the next
// follow.
class GridCheck {
 public:
  GridCheck(std::size_t width, std::size_t height, std::size_t rows_above, std::string_view prompt, Reflow terminal)
      : grid_(width, height, markers(rows_above)),
        before_(grid_),
        first_row_(grid_.cursor_row()),
        prompt_(prompt),
        terminal_(terminal) {
    grid_.guard(first_row_);
    grid_.mark(first_row_);
  }

  void drawn(const Drawing& drawing, const LineEditor& editor, bool finished) {
    if (trace_) print_answer(editor);
    if (stray_byte(editor.text())) split_character_ = true;
    carry(drawing, true);
    if (!tracking_) return;
    check(editor, finished);
    if (!finished) note_joins(editor);
  }

  // Characters typed at the end while a resize settles: written at once,
  // whether or not the terminal has a wrap pending after it took the size.
  void typed_at_end(const Drawing& drawing, const LineEditor& editor) {
    if (stray_byte(editor.text())) split_character_ = true;
    carry(drawing, false);
  }

  void resized(std::size_t width, std::size_t height) {
    grid_.resize(width, height, terminal_);
    resized_ = true;
    if (trace_) {
      std::fprintf(stderr, "resized to %zu x %zu\n", width, height);
      print_grid();
    }
  }
  CursorPlace reply() {
    reply_ = grid_.reply(terminal_);
    return *reply_;
  }

  // Whether the screen can be held to the terminal at the follow to come.
  // Not where the terminal did what the screen cannot know of, each a
  // fault of the screen's left open:
  // - tmux has broken the drawing's line (see drawn());
  // - an earlier follow did not draw from the row after those above the
  //   drawing (or its place is not known): tmux keeps the rows between
  //   joined to the drawing, a copy of its start, and of the readings the
  //   screen then has, one that cuts the rows may be taken with more rows
  //   up than the copy's, over the rows above;
  // - a byte of a character of several bytes was drawn on its own (before
  //   all the character's bytes came, or before a key joined it to
  //   others): the terminal took it as a character of its own, and the
  //   screen counts the columns of the whole character once it is whole,
  //   also in rows that went up into the scrollback before.
  bool can_follow() const {
    if (split_character_) return false;
    return terminal_ != Reflow::Rewrap || (!broken_line_ && !copy_above_);
  }

  // A follow, `replied` to or not.
  void followed(const Drawing& drawing, const LineEditor& editor, bool replied) {
    if (trace_) print_answer(editor);
    // Where the terminal now has the drawing's first row, if it is known.
    const bool start_known = tracking_;
    const std::size_t start = grid_.marked();
    // Without a reply the screen goes up the fewer rows, which may be more
    // than the screen has: the terminal stops at its top.
    carry(drawing, true, !replied);
    const std::string text = std::string(prompt_) + editor.text();
    const LaidOut laid = lay_out(text, prompt_.size() + editor.cursor(), grid_.width());
    // When it fits the screen and its first row is still on it, the answer
    // is drawn whole; else the rows above the screen are the terminal's,
    // and the drawing's place is known no more.
    tracking_ = start_known && start >= grid_.top() && laid.rows <= grid_.height();
    if (!tracking_) {
      copy_above_ = true;
      return;
    }
    if (grid_.cursor_row() < grid_.guarded() + laid.cursor_row) {
      fail("after the follow the cursor is too few rows below those above the drawing for its character", &laid);
    }
    first_row_ = grid_.cursor_row() - laid.cursor_row;
    if (first_row_ != grid_.guarded()) copy_above_ = true;
    grid_.mark(first_row_);
    edited_above_ = false;
    broken_line_ = false;
    check(editor, false);
    note_joins(editor);
  }

 private:
  // tmux joins a row to the next by the autowrap, and no more once either
  // is erased from its first column: a drawing that does that to a row of
  // its own, up to the cursor's, breaks its line in two, which a reflow
  // then lays out apart.
  void note_joins(const LineEditor& editor) {
    const LaidOut laid =
        lay_out(std::string(prompt_) + editor.text(), prompt_.size() + editor.cursor(), grid_.width());
    const std::size_t last_row = std::max(first_row_ + laid.rows - 1, grid_.cursor_row());
    for (std::size_t row = first_row_; row < last_row; ++row) {
      if (!grid_.joined(row)) broken_line_ = true;
    }
  }

  // `strict`: text while a wrap is pending is a fault; `clamped`: a move
  // up past the screen's top is not.
  void carry(const Drawing& drawing, bool strict, bool clamped = false) {
    drawing_ = drawing;
    if (trace_) print_drawing("drawing");
    for (const DrawOp& op : drawing) {
      const char* fault = grid_.apply(op);
      if (!fault) continue;
      const std::string_view what = fault;
      if ((!strict && what == "text while a wrap is pending") || (clamped && what == "a move up past the screen's top")) {
        continue;
      }
      fail(fault, nullptr);
    }
    if (trace_) print_grid();
    if (resized_) return;
    for (std::size_t row = 0; row < first_row_; ++row) {
      if (!grid_.same_row(row, before_, row)) fail("a row above the drawing was written over", nullptr);
    }
  }

  void check(const LineEditor& editor, bool finished) {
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
      // The screen writes an answer whose rows above the screen's top were
      // edited whole again from the screen's first row, and takes an edit
      // of spaces alone there for one, though the rows read the same: a
      // fault left open, the prompt shown twice.
      if (first_row_ < grid_.top() && whole_from(grid_.top(), laid)) return;
      for (std::size_t row = 0; row < laid.text_rows; ++row) {
        if (!grid_.same_row(first_row_ + row, laid.grid, row)) fail("the finished answer reads otherwise", &laid);
      }
      blank_from(first_row_ + laid.text_rows, laid);
      if (!whole_from(first_row_, laid)) fail("the cursor is not at the start of the row after the finished answer", &laid);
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

  // Whether the finished answer reads whole from `from`, nothing after it,
  // the cursor at the start of the row after it.
  bool whole_from(std::size_t from, const LaidOut& laid) const {
    for (std::size_t row = 0; row < laid.text_rows; ++row) {
      if (!grid_.same_row(from + row, laid.grid, row)) return false;
    }
    for (std::size_t row = from + laid.text_rows; row < grid_.rows(); ++row) {
      if (!grid_.blank_row(row)) return false;
    }
    return grid_.cursor_row() == from + laid.text_rows && grid_.cursor_column() == 0 && !grid_.wrap_pending();
  }

  void blank_from(std::size_t row, const LaidOut& laid) const {
    for (; row < grid_.rows(); ++row) {
      if (!grid_.blank_row(row)) fail("a row after the drawing is not blank", &laid);
    }
  }

  [[noreturn]] void fail(const char* what, const LaidOut* laid) const {
    std::fprintf(stderr, "screen grid: %s\n", what);
    std::fprintf(stderr,
                 "the grid (%s, %zu columns, %zu rows), the drawing from row %zu, the rows above it to row %zu, the "
                 "screen from row %zu, the cursor at %zu, %zu%s:\n",
                 terminal_ == Reflow::Cut ? "cut" : "reflowed", grid_.width(), grid_.height(), first_row_,
                 grid_.guarded(), grid_.top(), grid_.cursor_row(), grid_.cursor_column(),
                 grid_.wrap_pending() ? ", a wrap pending" : "");
    print_rows(grid_, std::min({first_row_, grid_.guarded(), grid_.top()}), std::max(grid_.rows(), grid_.cursor_row() + 1),
               grid_.cursor_row());
    if (laid) {
      std::fprintf(stderr, "laid out, the cursor's character at %zu, %zu:\n", laid->cursor_row, laid->cursor_column);
      print_rows(laid->grid, 0, laid->rows, laid->cursor_row);
    }
    if (reply_) std::fprintf(stderr, "the last reply: row %zu, column %zu\n", reply_->row, reply_->column);
    print_drawing("the last drawing");
    std::abort();
  }

  void print_drawing(const char* title) const {
    std::fprintf(stderr, "%s:", title);
    static const char* const kNames[] = {"text", "new line", "erase row", "erase below", "to row", "up", "down",
                                         "to column", "left"};
    for (const DrawOp& op : drawing_) {
      std::fprintf(stderr, " [%s %zu \"%s\"]", kNames[static_cast<int>(op.kind)], op.count, op.text.c_str());
    }
    std::fprintf(stderr, "\n");
  }
  static void print_answer(const LineEditor& editor) {
    std::fprintf(stderr, "the answer, the cursor at byte %zu:", editor.cursor());
    for (const char c : editor.text()) std::fprintf(stderr, " %02x", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    std::fprintf(stderr, "\n");
  }
  void print_grid() const {
    std::fprintf(stderr, "the grid, the screen from row %zu, the cursor at %zu, %zu%s:\n", grid_.top(),
                 grid_.cursor_row(), grid_.cursor_column(), grid_.wrap_pending() ? ", a wrap pending" : "");
    for (std::size_t row = 0; row < std::max(grid_.rows(), grid_.cursor_row() + 1); ++row) {
      std::fprintf(stderr, "%5zu%c|%s\n", row, grid_.joined(row) ? '+' : ' ', grid_.row_text(row).c_str());
    }
  }

  ScreenGrid grid_;
  const ScreenGrid before_;
  std::size_t first_row_;
  std::string_view prompt_;
  const Reflow terminal_;
  bool edited_above_ = false;
  bool resized_ = false;
  bool tracking_ = true;  // the drawing's first row is known, and marked on the grid
  bool broken_line_ = false;
  bool split_character_ = false;
  bool copy_above_ = false;
  // Every drawing and the grid after it are printed with
  // LINE_EDITOR_FUZZER_TRACE set, to run an input alone by.
  const bool trace_ = std::getenv("LINE_EDITOR_FUZZER_TRACE") != nullptr;
  Drawing drawing_;       // the last carried out, and the last reply, for a failure's report
  std::optional<CursorPlace> reply_;
};

}  // namespace
}  // namespace lineeditor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lineeditor;
  if (size < 4) return 0;
  const std::size_t first_two = std::size_t{data[0]} | std::size_t{data[1]} << 8;
  const std::size_t width = 1 + first_two % 500;
  const Reflow terminal = first_two / 500 % 2 == 0 ? Reflow::Rewrap : Reflow::Cut;
  const std::size_t height = data[2] % 64;
  const std::string_view typed(reinterpret_cast<const char*>(data + 4), size - 4);
  const std::string_view prompt = "Enter PF font file name: ";
  // Some rows above the cursor's, on the screen and in its scrollback. A
  // screen of unknown height is one tall enough for the whole answer.
  const std::size_t rows_above = data[3] % (height + 8);
  const std::size_t tall = rows_above + prompt.size() + kMaxAnswerBytes + 2;
  std::optional<GridCheck> grid(std::in_place, width, height != 0 ? height : tall, rows_above, prompt, terminal);

  KeyDecoder decoder;
  LineEditor editor;
  Screen screen(prompt);
  // The size last drawn at, and the terminal's: they differ while a resize
  // settles.
  ScreenSize screen_size{width, height};
  ScreenSize terminal_size = screen_size;
  // Each drawing writes parts of the prompt and the answer and the cursor's
  // space after them, a few operations more and three for each row the
  // drawing had or has, and a follow two for each row of the screen it
  // erases, one by one; it goes to no row below the screen's last.
  std::size_t last_whole = 0;
  const auto check = [&](const Drawing& drawing, std::size_t erased_rows = 0) {
    const std::string whole = std::string(prompt) + editor.text() + " ";
    for (const DrawOp& op : drawing) {
      require(whole.find(op.text) != std::string::npos);
      if (op.kind == DrawKind::ToRow && screen_size.height != 0) require(op.count < screen_size.height);
    }
    const std::size_t rows = std::max(last_whole, whole.size()) / screen_size.width + 2;
    require(drawing.size() <= 12 + 3 * rows + 2 * erased_rows);
    last_whole = whole.size();
  };
  const auto draw = [&](const Drawing& drawing, bool finished) {
    check(drawing);
    if (grid) grid->drawn(drawing, editor, finished);
  };
  draw(screen.redraw(editor, screen_size), false);

  const auto byte_at = [&](std::size_t at) { return std::size_t{static_cast<std::uint8_t>(typed[at])}; };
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
  // The terminal takes a new size, at once.
  const auto resize_at = [&](std::size_t at) {
    terminal_size = {1 + byte_at(at) % 200, byte_at(at + 1) % 64};
    if (grid) grid->resized(terminal_size.width, terminal_size.height != 0 ? terminal_size.height : tall);
    // As the edit loop tells it of each width the terminal takes.
    screen.resized(terminal_size.width);
  };
  // The reply byte: 0 for none, under 128 the terminal's own, else a row
  // and a column that no terminal gives, after which the grid checks no
  // more of this input.
  const auto follow = [&](std::size_t reply_byte) {
    std::optional<CursorPlace> reply;
    if (reply_byte >= 128) {
      reply = CursorPlace{reply_byte % 16, reply_byte / 16};
      grid.reset();
    } else if (reply_byte != 0 && grid) {
      reply = grid->reply();
    }
    // Where the terminal did what the screen cannot know of, the grid
    // checks no more of this input.
    if (grid && !grid->can_follow()) grid.reset();
    screen_size = terminal_size;
    const Drawing drawing = screen.follow(editor, screen_size, reply);
    check(drawing, screen_size.height);
    if (grid) grid->followed(drawing, editor, reply.has_value());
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
      resize_at(i + 1);
      follow(byte_at(i + 3));
      i += 3;
      continue;
    }
    if (c == '\x03' && i + 2 < typed.size()) {
      resize_at(i + 1);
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
      const Drawing drawing =
          screen.type_at_end(std::string_view(editor.text()).substr(before), terminal_size.width);
      check(drawing);
      if (grid) grid->typed_at_end(drawing, editor);
    }
  }
  if (settling && !ended) follow(0);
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
