// What the drawing shows, read back through a model terminal.
#include "dialogue/lineeditor/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/terminal_model.h"

namespace lineeditor {
namespace {

// What the screen is told of the terminal: how it treats its rows, and
// where its cursor is after a resize; or only the cursor, whose reply shows
// the rest; or nothing.
enum class Told { Kind, Cursor, Nothing };

// An answer typed key by key on a terminal of the given size, each key
// followed by a redraw as the console does.
class Typing {
 public:
  Typing(std::string_view prompt, std::size_t width, std::size_t height, TerminalKind kind = TerminalKind::Xterm,
         const std::vector<std::string>& lines_before = {}, Told told = Told::Kind)
      : screen_(prompt, told == Told::Kind ? std::optional(kind == TerminalKind::Xterm ? Reflow::Cut : Reflow::Rewrap)
                                           : std::nullopt),
        terminal_(width, height, kind),
        bare_(width, height, kind),
        cuts_(kind == TerminalKind::Xterm),
        asks_(told != Told::Nothing),
        size_{width, height} {
    for (const std::string& line : lines_before) {
      terminal_.draw({{DrawKind::Text, 0, line}, {DrawKind::NewLine}});
      bare_.draw({{DrawKind::Text, 0, line}, {DrawKind::NewLine}});
    }
    draw();
    if (asks_) screen_.locate(terminal_.row());
  }
  void type(std::string_view bytes) {
    for (const char c : bytes) key(Key{KeyKind::Insert, static_cast<std::uint8_t>(c)});
  }
  void key(Key key) {
    editor_.apply(key);
    draw();
  }
  void finish() { terminal_.draw(screen_.finish(editor_, size_)); }
  // The terminal takes a new size, and the answer is drawn again for it.
  void resize(std::size_t width, std::size_t height) {
    terminal_.resize(width, height);
    bare_.resize(width, height);
    size_ = {width, height};
    if (asks_) {
      size_.cursor_row = terminal_.row();
      size_.cursor_column = terminal_.column();
    }
    draw();
    size_.cursor_row = size_.cursor_column = ScreenSize::kNotKnown;
  }
  const TerminalModel& terminal() const { return terminal_; }
  const Screen& screen() const { return screen_; }
  // Whether the lines before the answer are all still there, in order, as
  // the terminal shows them had the program drawn nothing: wrapped again
  // by the resizes, or cut at the screen's width.
  bool lines_before_kept(const std::vector<std::string>& lines) const {
    std::vector<std::string> expected = bare_.all_rows();
    expected.erase(std::remove(expected.begin(), expected.end(), ""), expected.end());
    const std::vector<std::string> rows = terminal_.all_rows();
    if (!cuts_) return std::search(rows.begin(), rows.end(), expected.begin(), expected.end()) != rows.end();
    const auto cut_from = [&](std::size_t first) {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& row = rows[first + i];
        if (row.empty() || !lines[i].starts_with(row)) return false;
      }
      return true;
    };
    for (std::size_t first = 0; first + lines.size() <= rows.size(); ++first) {
      if (cut_from(first)) return true;
    }
    return false;
  }
  std::size_t longest_drawing() const { return longest_; }

 private:
  void draw() {
    const Drawing drawing = screen_.redraw(editor_, size_);
    longest_ = std::max(longest_, drawing.size());
    terminal_.draw(drawing);
  }
  LineEditor editor_;
  Screen screen_;
  TerminalModel terminal_;
  TerminalModel bare_;
  bool cuts_;
  bool asks_;
  ScreenSize size_;
  std::size_t longest_ = 0;
};

void expect_clean(const TerminalModel& terminal) {
  EXPECT_EQ(terminal.clamped(), 0u);
  EXPECT_EQ(terminal.control_bytes(), 0u);
  EXPECT_EQ(terminal.misplaced(), 0u);
}

TEST(Screen, LongAnswersWrapAndTheCursorFollows) {
  // 3 + 8 columns on a 5-column terminal: rows "P> ab", "cdefg", "h".
  Typing typing("P> ", 5, 10);
  typing.type("abcdefgh");
  EXPECT_EQ(typing.terminal().row_text(0), "P> ab");
  EXPECT_EQ(typing.terminal().row_text(1), "cdefg");
  EXPECT_EQ(typing.terminal().row_text(2), "h");
  EXPECT_EQ(typing.terminal().row(), 2u);
  EXPECT_EQ(typing.terminal().column(), 1u);
  typing.key(Key{KeyKind::Home});
  EXPECT_EQ(typing.terminal().row(), 0u);
  EXPECT_EQ(typing.terminal().column(), 3u);
  // Filling a row exactly puts the cursor at the start of the next one.
  typing.key(Key{KeyKind::End});
  typing.key(Key{KeyKind::Backspace});
  EXPECT_EQ(typing.terminal().row_text(1), "cdefg");
  EXPECT_EQ(typing.terminal().row_text(2), "");
  EXPECT_EQ(typing.terminal().row(), 2u);
  EXPECT_EQ(typing.terminal().column(), 0u);
  // Rows left by a shorter answer are blank; the last character of a full
  // row survives.
  for (int i = 0; i < 5; ++i) typing.key(Key{KeyKind::Backspace});
  EXPECT_EQ(typing.terminal().row_text(0), "P> ab");
  EXPECT_EQ(typing.terminal().row_text(1), "");
  EXPECT_EQ(typing.terminal().row(), 1u);
  typing.type("xyz");
  typing.finish();
  EXPECT_EQ(typing.terminal().row_text(1), "xyz");
  EXPECT_EQ(typing.terminal().row(), 2u);
  EXPECT_EQ(typing.terminal().column(), 0u);
  expect_clean(typing.terminal());
}

TEST(Screen, WideCharactersTakeTwoColumnsAndWrapWhole) {
  // "P>abc" fills five of six columns; the wide character goes to the next row.
  Typing wide("P>", 6, 5);
  wide.type("abc\xe6\xbc\xa2");
  EXPECT_EQ(wide.terminal().row_text(0), "P>abc");
  EXPECT_EQ(wide.terminal().row_text(1), "\xe6\xbc\xa2");
  EXPECT_EQ(wide.terminal().column(), 2u);
  // A combining mark takes no column: "P>e" and the mark end at column 3.
  Typing combining("P>", 6, 5);
  combining.type("e\xcc\x81");
  EXPECT_EQ(combining.terminal().row_text(0), "P>e\xcc\x81");
  EXPECT_EQ(combining.terminal().column(), 3u);
  // A wide character that ends at the margin puts the cursor on the next row.
  Typing margin("P>", 6, 5);
  margin.type("ab\xe6\xbc\xa2");
  EXPECT_EQ(margin.terminal().row(), 1u);
  EXPECT_EQ(margin.terminal().column(), 0u);
}

TEST(Screen, AnAnswerTallerThanTheScreenShowsTheRowsAroundTheCursor) {
  // The prompt takes the first row and a quarter of a 20 x 5 terminal; 150
  // characters make nine rows in all.
  const std::string prompt = "Enter PF font file name: ";
  std::string answer;
  for (int i = 0; i < 150; ++i) answer += static_cast<char>('a' + i % 26);
  Typing typing(prompt, 20, 5);
  typing.type(answer);
  EXPECT_EQ(typing.terminal().row(), 4u);
  EXPECT_EQ(typing.terminal().row_text(4), answer.substr(135));

  typing.key(Key{KeyKind::Home});
  // The cursor stands before the answer's first character, on the screen.
  EXPECT_EQ(typing.terminal().row(), 0u);
  EXPECT_EQ(typing.terminal().column(), 5u);
  EXPECT_EQ(typing.terminal().row_text(0), "ame: " + answer.substr(0, 15));
  typing.key(Key{KeyKind::Insert, 'X'});
  typing.key(Key{KeyKind::Right});
  EXPECT_EQ(typing.terminal().row_text(0), "ame: X" + answer.substr(0, 14));
  EXPECT_EQ(typing.terminal().column(), 7u);
  typing.key(Key{KeyKind::End});
  EXPECT_EQ(typing.terminal().row(), 4u);
  // The answer started at the top and never needed more than the screen:
  // nothing went into the scrollback, and no drawing took more operations
  // than the screen's rows need.
  EXPECT_EQ(typing.terminal().scrolled(), 0u);
  EXPECT_LE(typing.longest_drawing(), 5u * 3 + 2);
  expect_clean(typing.terminal());

  // The finished answer is shown whole, once.
  typing.finish();
  EXPECT_EQ(typing.terminal().scrolled(), 5u);
  EXPECT_EQ(typing.terminal().row(), 4u);
  EXPECT_EQ(typing.terminal().row_text(3), answer.substr(134) + "");
}

TEST(Screen, TinyTerminalsShowTheRowsAroundTheCursor) {
  // Every size from 1 x 1 up: each key's drawing leaves the cursor just
  // after what was typed, never sends it above the screen, and scrolls no
  // more than the answer outgrows the screen.
  for (std::size_t width = 1; width <= 4; ++width) {
    for (std::size_t height = 1; height <= 3; ++height) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
      Typing typing("P>", width, height);
      std::size_t columns = 2;
      for (const char c : std::string_view("abcdefg")) {
        typing.type(std::string(1, c));
        ++columns;
        const std::size_t rows = (columns + width - 1) / width + (columns % width == 0 ? 1 : 0);
        EXPECT_LE(typing.terminal().scrolled(), rows > height ? rows - height : 0);
        // The cursor at a row's start has the character on the row above,
        // unless the screen has only the cursor's row.
        const std::size_t row = typing.terminal().row();
        if (typing.terminal().column() == 0 && row == 0) continue;
        const std::string shown = typing.terminal().row_text(typing.terminal().column() > 0 ? row : row - 1);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c);
      }
      expect_clean(typing.terminal());
    }
  }
}

TEST(Screen, AShorterTerminalShowsTheRowsAroundTheCursorAtOnce) {
  const std::string prompt = "Enter PF font file name: ";
  const std::string answer(150, 'a');
  for (const std::size_t height : {2u, 1u}) {
    SCOPED_TRACE(height);
    // The cursor on the prompt's row.
    Typing home(prompt, 40, 12);
    home.type(answer);
    home.key(Key{KeyKind::Home});
    home.resize(40, height);
    EXPECT_EQ(home.terminal().row_text(0), prompt + answer.substr(0, 15));
    EXPECT_EQ(home.terminal().row(), 0u);
    EXPECT_EQ(home.terminal().column(), prompt.size());
    if (height == 2) {
      EXPECT_EQ(home.terminal().row_text(1), answer.substr(15, 40));
    }
    expect_clean(home.terminal());
    // The cursor on the last row.
    Typing end(prompt, 40, 12);
    end.type(answer);
    end.resize(40, height);
    EXPECT_EQ(end.terminal().row_text(height - 1), answer.substr(135));
    EXPECT_EQ(end.terminal().row(), height - 1);
    EXPECT_EQ(end.terminal().column(), 15u);
    if (height == 2) {
      EXPECT_EQ(end.terminal().row_text(0), answer.substr(95, 40));
    }
    expect_clean(end.terminal());
  }
}

TEST(Screen, ATerminalMadeTallerAgainShowsNoRowTwice) {
  // xterm and tmux bring back the rows they let go when the screen grows.
  const std::string prompt = "Enter PF font file name: ";
  const std::string answer(150, 'a');
  Typing typing(prompt, 40, 12);
  typing.type(answer);
  typing.resize(40, 1);
  typing.resize(40, 12);
  const std::string all = prompt + answer;
  for (std::size_t row = 0; row < 5; ++row) EXPECT_EQ(typing.terminal().row_text(row), all.substr(40 * row, 40));
  EXPECT_EQ(typing.terminal().row_text(5), "");
  EXPECT_EQ(typing.terminal().row(), 4u);
  EXPECT_EQ(typing.terminal().column(), 15u);
  expect_clean(typing.terminal());
}

TEST(Screen, ANarrowerTerminalLeavesNoStaleRow) {
  // A terminal that cuts its rows when it gets narrower: the answer is
  // drawn again in the narrower rows, over everything it drew before.
  const std::string prompt = "Enter PF font file name: ";
  Typing typing(prompt, 40, 12);
  typing.type(std::string(50, 'a'));
  typing.resize(20, 12);
  const std::string all = prompt + std::string(50, 'a');
  for (std::size_t row = 0; row < 4; ++row) EXPECT_EQ(typing.terminal().row_text(row), all.substr(20 * row, 20));
  EXPECT_EQ(typing.terminal().row_text(4), "");
  EXPECT_EQ(typing.terminal().row(), 3u);
  EXPECT_EQ(typing.terminal().column(), 15u);
  expect_clean(typing.terminal());
}

// Rows the terminal shows and holds in its scrollback, the oldest first.
bool holds_in_order(const TerminalModel& terminal, const std::vector<std::string>& lines) {
  const std::vector<std::string> rows = terminal.all_rows();
  return std::search(rows.begin(), rows.end(), lines.begin(), lines.end()) != rows.end();
}

// What a terminal of the given width should show of an ASCII answer after
// `lines_before`: from the screen's row where the drawing starts, the
// prompt and the answer in rows of that width, then nothing; above it those
// lines, or, when the drawing starts above the screen's top, the rows the
// terminal wrapped again into its scrollback. The lines before are still
// there, in order, whatever happened.
void expect_shown(const TerminalModel& terminal, const std::vector<std::string>& lines_before, std::string_view all,
                  std::size_t cursor_at, std::size_t width, std::size_t height) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < all.size(); at += width) {
    // As the terminal shows a row: without the blanks at its end.
    const std::string_view row = all.substr(at, width);
    rows.emplace_back(row.substr(0, row.find_last_not_of(' ') + 1));
  }
  if (all.size() % width == 0 && cursor_at == all.size()) rows.emplace_back();
  const std::size_t cursor_row = cursor_at / width;
  EXPECT_EQ(terminal.column(), cursor_at % width);
  const std::vector<std::string> held = terminal.all_rows();
  const std::size_t screen_top = held.size() - height;
  // Where the layout's first row is in `held`: before it when the rows
  // were more than the screen has and the first were never drawn.
  const auto first = static_cast<std::ptrdiff_t>(screen_top + terminal.row()) - static_cast<std::ptrdiff_t>(cursor_row);
  for (std::size_t at = screen_top; at < held.size(); ++at) {
    if (static_cast<std::ptrdiff_t>(at) < first) continue;
    const auto row = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) - first);
    EXPECT_EQ(held[at], row < rows.size() ? rows[row] : "") << "screen row " << at - screen_top;
  }
  EXPECT_TRUE(holds_in_order(terminal, lines_before));
  if (first >= static_cast<std::ptrdiff_t>(screen_top) && first >= static_cast<std::ptrdiff_t>(lines_before.size())) {
    for (std::size_t i = 0; i < lines_before.size(); ++i) {
      EXPECT_EQ(held[static_cast<std::size_t>(first) - lines_before.size() + i], lines_before[i])
          << "just above the drawing";
    }
  }
}

TEST(Screen, ANarrowerOrWiderTerminalShowsTheAnswerOnceBelowWhatWasThere) {
  // The prompt below some lines of the shell, on a terminal that cuts its
  // rows as xterm does, or wraps them again as tmux and GNU screen do, each
  // its own way with a cursor after a line's end.
  const std::string prompt = "Enter PF font file name: ";
  const std::vector<std::string> shell = {"1", "2", "3", "4", "5"};
  struct Case {
    std::size_t answer;  // its length
    std::size_t back;    // Left keys after typing it
    std::vector<std::size_t> widths;
  };
  const Case cases[] = {
      {50, 0, {20}},           {50, 0, {30}},       {50, 0, {13}},         {55, 0, {20}},
      {15, 0, {20}},           {50, 45, {20}},      {50, 20, {17}},        {50, 0, {20, 40}},
      {50, 0, {30, 13, 40}},   {30, 0, {7}},        {50, 0, {3}},          {50, 30, {1}},
      {95, 0, {50, 20, 60}},   {20, 5, {45, 10}},   {5, 0, {10}},          {5, 0, {15, 40}},
  };
  for (const TerminalKind kind : {TerminalKind::Xterm, TerminalKind::Tmux, TerminalKind::GnuScreen}) {
    for (const Case& c : cases) {
      for (const std::size_t height : {24u, 8u}) {
        {
          const char* names[] = {"xterm", "tmux", "GNU screen"};
          std::string trace = std::string(names[static_cast<int>(kind)]) + ", " + std::to_string(height) +
                              " rows, answer " + std::to_string(c.answer) + " back " + std::to_string(c.back) +
                              ", 40";
          Typing typing(prompt, 40, height, kind, shell);
          std::string answer;
          for (std::size_t i = 0; i < c.answer; ++i) answer += static_cast<char>('a' + i % 26);
          typing.type(answer);
          for (std::size_t i = 0; i < c.back; ++i) typing.key(Key{KeyKind::Left});
          for (const std::size_t width : c.widths) {
            trace += " to " + std::to_string(width);
            SCOPED_TRACE(trace);
            typing.resize(width, height);
            expect_shown(typing.terminal(), shell, prompt + answer, prompt.size() + c.answer - c.back, width, height);
            // Typing goes on as before.
            typing.key(Key{KeyKind::Insert, 'X'});
            answer.insert(answer.begin() + static_cast<std::ptrdiff_t>(c.answer - c.back), 'X');
            expect_shown(typing.terminal(), shell, prompt + answer, prompt.size() + c.answer - c.back + 1, width,
                         height);
            typing.key(Key{KeyKind::Backspace});
            answer.erase(c.answer - c.back, 1);
          }
          EXPECT_EQ(typing.terminal().control_bytes(), 0u);
          EXPECT_EQ(typing.terminal().misplaced(), 0u);
        }
      }
    }
  }
}

TEST(Screen, ATerminalThatWrapsAgainBringsBackNoRowItLetGo) {
  // The prompt on the top row: narrower, the terminal lets go of rows of the
  // answer into its scrollback, where it wraps them again at each width;
  // taller or wider again (a tmux pane zoomed), it brings them back, over
  // the answer as drawn since.
  const std::string prompt = "Enter PF font file name: ";
  struct Case {
    std::string answer;
    std::size_t width;
    std::size_t height;
    std::vector<std::pair<std::size_t, std::size_t>> sizes;
  };
  const Case cases[] = {
      {"hdzxryjvllukfu", 43, 9, {{24, 9}, {43, 11}}},
      {"gom", 30, 8, {{26, 8}, {25, 8}, {25, 15}}},  // narrowed a column at a time, as by dragging
      {"hdzxryjvllukfuqwertyuiopasdfghjklzxcvbnmqwertyuiop", 43, 2, {{12, 2}, {12, 14}}},  // let go wide, back narrow
  };
  for (const TerminalKind kind : {TerminalKind::Tmux, TerminalKind::GnuScreen}) {
    for (const Case& c : cases) {
      Typing typing(prompt, c.width, c.height, kind);
      typing.type(c.answer);
      for (const auto& [width, height] : c.sizes) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << ": " << c.answer << " to " << width << "x"
                                        << height);
        typing.resize(width, height);
        expect_shown(typing.terminal(), {}, prompt + c.answer, prompt.size() + c.answer.size(), width, height);
      }
    }
  }
}

TEST(Screen, TheTerminalsReplyTellsHowItTreatsItsRows) {
  // The cursor's column after a narrower resize: xterm keeps it as far as
  // the width goes, tmux and GNU screen take it along with its character.
  // Where the two agree, the row tells when only the width changed: a
  // terminal that cuts keeps its cursor's row.
  const std::string prompt = "Enter PF font file name: ";
  const std::vector<std::string> shell = {"1", "2", "3"};
  struct Case {
    TerminalKind kind;
    std::size_t answer;
    std::size_t width;
    std::optional<Reflow> learned;
  };
  const Case cases[] = {
      {TerminalKind::Xterm, 50, 20, Reflow::Cut},        // column 19 against 15
      {TerminalKind::Tmux, 50, 20, Reflow::Rewrap},
      {TerminalKind::GnuScreen, 50, 20, Reflow::Rewrap},
      {TerminalKind::Xterm, 10, 20, Reflow::Cut},        // one row: column 19 against 15
      {TerminalKind::Tmux, 10, 20, Reflow::Rewrap},
      {TerminalKind::Tmux, 80, 38, Reflow::Rewrap},      // the same column 25, the cursor a row lower
      {TerminalKind::Xterm, 80, 38, std::nullopt},       // the same column and row
      {TerminalKind::Xterm, 10, 38, std::nullopt},       // nothing moved at all
      {TerminalKind::Tmux, 10, 38, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << ": " << c.answer << " to " << c.width);
    Typing typing(prompt, 40, 24, c.kind, shell, Told::Cursor);
    const std::string answer(c.answer, 'a');
    typing.type(answer);
    typing.resize(c.width, 24);
    EXPECT_EQ(typing.screen().reflow(), c.learned);
    if (c.learned) expect_shown(typing.terminal(), shell, prompt + answer, prompt.size() + c.answer, c.width, 24);
    EXPECT_TRUE(typing.lines_before_kept(shell));
  }
}

TEST(Screen, NoResizeWritesOverWhatWasAboveTheDrawing) {
  // Told nothing of the terminal, or only where its cursor is, the drawing
  // takes as its own only rows it surely drew: the lines above it stay, on
  // the screen or in the scrollback, after any run of resizes.
  const std::string prompt = "Enter PF font file name: ";
  const std::vector<std::string> shell = {"line-1", "line-2", "line-3", "line-4", "line-5"};
  const std::vector<std::vector<std::pair<std::size_t, std::size_t>>> runs = {
      {{40, 24}, {20, 24}, {40, 24}},
      {{40, 24}, {75, 24}, {70, 24}, {65, 24}, {60, 24}, {80, 24}},
      {{46, 3}, {2, 5}, {54, 9}},
      {{80, 24}, {1, 24}, {80, 24}, {80, 10}, {80, 24}},
      {{45, 9}, {41, 14}, {30, 14}, {80, 14}},
  };
  for (const TerminalKind kind : {TerminalKind::Xterm, TerminalKind::Tmux, TerminalKind::GnuScreen}) {
    for (const Told told : {Told::Cursor, Told::Nothing}) {
      for (const std::size_t length : {0u, 40u, 120u, 200u}) {
        for (const auto& run : runs) {
          SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << ", told " << static_cast<int>(told) << ", "
                                          << length << " typed at " << run.front().first << "x" << run.front().second);
          Typing typing(prompt, run.front().first, run.front().second, kind, shell, told);
          typing.type(std::string(length, 'a'));
          for (std::size_t i = 1; i < run.size(); ++i) {
            typing.resize(run[i].first, run[i].second);
            EXPECT_TRUE(typing.lines_before_kept(shell))
                << "after " << run[i].first << "x" << run[i].second;
          }
          EXPECT_EQ(typing.terminal().control_bytes(), 0u);
          EXPECT_EQ(typing.terminal().misplaced(), 0u);
        }
      }
    }
  }
}

}  // namespace
}  // namespace lineeditor
