// The drawings of the answer, written out by hand, and the rule that finds
// the drawing again after a resize.
#include "dialogue/lineeditor/screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace lineeditor {
namespace {

// A drawing as a line of its operations: the text in quotes, K for erasing
// to the end of the row, J to the end of the screen, NL, H3 for the first column of screen row 3,
// A2 and B2 for two rows up and down, C5 for column 5, D1 for one column left.
std::string shown(const Drawing& drawing) {
  std::string out;
  for (const DrawOp& op : drawing) {
    if (!out.empty()) out += ' ';
    switch (op.kind) {
      case DrawKind::Text: out.append("\"").append(op.text).append("\""); break;
      case DrawKind::NewLine: out += "NL"; break;
      case DrawKind::EraseRow: out += "K"; break;
      case DrawKind::EraseBelow: out += "J"; break;
      case DrawKind::ToRow: out.append("H").append(std::to_string(op.count)); break;
      case DrawKind::Up: out.append("A").append(std::to_string(op.count)); break;
      case DrawKind::Down: out.append("B").append(std::to_string(op.count)); break;
      case DrawKind::ToColumn: out.append("C").append(std::to_string(op.count)); break;
      case DrawKind::Left: out.append("D").append(std::to_string(op.count)); break;
    }
  }
  return out;
}

// An answer typed on a terminal of the given size, the screen drawn again
// after each step as the console does.
class Typing {
 public:
  Typing(std::string_view prompt, ScreenSize size) : screen_(prompt), size_(size) { draw(); }
  // Each character a key of its own.
  Typing& type(std::string_view bytes) {
    for (const char c : bytes) key({KeyKind::Insert, static_cast<std::uint8_t>(c)});
    return *this;
  }
  // All the characters before one drawing, as a paste.
  Typing& paste(std::string_view bytes) {
    for (const char c : bytes) editor_.apply({KeyKind::Insert, static_cast<std::uint8_t>(c)});
    return draw();
  }
  Typing& key(Key key) {
    editor_.apply(key);
    return draw();
  }
  std::string follow(ScreenSize size, std::optional<CursorPlace> reply) {
    size_ = size;
    return shown(screen_.follow(editor_, size_, reply));
  }
  // Characters typed at the end before a resize is followed, the terminal
  // then `width` wide.
  std::string type_at_end(std::string_view bytes, std::size_t width) {
    const std::size_t before = editor_.text().size();
    for (const char c : bytes) editor_.apply({KeyKind::Insert, static_cast<std::uint8_t>(c)});
    return shown(screen_.type_at_end(std::string_view(editor_.text()).substr(before), width));
  }
  // The terminal took `width` before the resize is followed.
  void resized(std::size_t width) { screen_.resized(width); }
  std::string finish() { return shown(screen_.finish(editor_, size_)); }
  const std::string& last() const { return last_; }
  const Screen& screen() const { return screen_; }

 private:
  Typing& draw() {
    last_ = shown(screen_.redraw(editor_, size_));
    return *this;
  }
  LineEditor editor_;
  Screen screen_;
  ScreenSize size_;
  std::string last_;
};

std::string letters(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += static_cast<char>('a' + i % 26);
  return out;
}

TEST(Screen, EachKeyWritesOnlyWhatChanged) {
  // 3 + 8 columns on a 5-column terminal: rows "P> ab", "cdefg", "h".
  Typing typing("P> ", {5, 10});
  EXPECT_EQ(typing.last(), "C0 \"P> \" K");
  // A character typed at the end is that character.
  EXPECT_EQ(typing.type("a").last(), "\"a\"");
  // One that ends a row has a space after it that the terminal wraps onto
  // the next row, where the cursor then stands.
  EXPECT_EQ(typing.type("b").last(), "\"b \" D1");
  EXPECT_EQ(typing.type("cdefgh").last(), "\"h\"");
  // A move of the cursor writes only the move.
  EXPECT_EQ(typing.key({KeyKind::Home}).last(), "A2 C3");
  EXPECT_EQ(typing.key({KeyKind::End}).last(), "B2 C1");
  // A character shorter: the cursor's space takes its place.
  EXPECT_EQ(typing.key({KeyKind::Backspace}).last(), "D1 \" \" D1");
  // Off the end, the cursor's space is erased.
  EXPECT_EQ(typing.key({KeyKind::Left}).last(), "K A1 C4");
  // An insertion writes from there to the end, a deletion also erases what
  // is left.
  typing.key({KeyKind::Home});
  EXPECT_EQ(typing.type("X").last(), "\"Xabcdefg\" A2 C4");
  EXPECT_EQ(typing.key({KeyKind::Delete}).last(), "\"bcdefg\" NL K A2 C4");
  // The finished answer ends with one line break. Its last row, which the
  // terminal wrapped into the next before, is written again after it is
  // erased, so that nothing joins the next line to it.
  EXPECT_EQ(typing.finish(), "B1 C0 K \"cdefg\" NL");
  Typing shorter("P> ", {5, 10});
  EXPECT_EQ(shorter.type("a").finish(), "NL");
}

TEST(Screen, WideCharactersTakeTwoColumnsAndWrapWhole) {
  // "P>abc" fills five of six columns: that column is erased, and the wide
  // character starts the next row.
  Typing wide("P>", {6, 5});
  EXPECT_EQ(wide.paste("abc\xe6\xbc\xa2").last(), "\"abc\" K \"\xe6\xbc\xa2\"");
  // One character less, the wide one fits on the first row, and the row it
  // stood on is erased.
  wide.key({KeyKind::Home});
  EXPECT_EQ(wide.key({KeyKind::Delete}).last(), "\"bc\xe6\xbc\xa2\" NL K A1 C2");
  // One more, and it goes to the next row again.
  EXPECT_EQ(wide.type("a").last(), "\"abc\" K \"\xe6\xbc\xa2\" A1 C3");
  // A full row that now ends a column sooner, its bytes the same up to the
  // wide character: written from its last character, after which the
  // column left is erased.
  Typing same("P>", {6, 5});
  same.paste("aaaa\xe6\xbc\xa2").key({KeyKind::Home});
  EXPECT_EQ(same.key({KeyKind::Delete}).last(), "C4 \"a\" K \"\xe6\xbc\xa2\" A1");
  // A combining mark takes no column.
  EXPECT_EQ(Typing("P>", {6, 5}).paste("e\xcc\x81").last(), "\"e\xcc\x81\"");
  // A wide character that ends at the margin puts the cursor on the next row.
  EXPECT_EQ(Typing("P>", {6, 5}).paste("ab\xe6\xbc\xa2").last(), "\"ab\xe6\xbc\xa2 \" D1");
}

TEST(Screen, AnAnswerTallerThanTheScreenGoesOnIntoTheScrollback) {
  // The prompt takes the first row and a quarter of a 20 x 5 terminal; 150
  // characters make nine rows in all, the first four of which the terminal
  // scrolls into its scrollback as they are typed.
  const std::string answer = letters(150);
  Typing typing("Enter PF font file name: ", {20, 5});
  EXPECT_EQ(typing.type(answer).last(), "\"t\"");  // the 150th character
  // The cursor before the answer's first character: rows 1 to 5 are shown
  // on the screen's rows.
  EXPECT_EQ(typing.key({KeyKind::Home}).last(), "A4 C0 \"ame: " + answer.substr(0, 95) + "\" A4 C5");
  // At the end again, the screen's rows go on from the scrollback's.
  EXPECT_EQ(typing.key({KeyKind::End}).last(), "C0 \"" + answer.substr(55) + "\" K");
  EXPECT_EQ(typing.finish(), "NL");
  // An edit after Home leaves the rows in the scrollback as they were: the
  // finished answer is written whole from the screen's first row, so that
  // from its last prompt on the terminal shows the answer taken.
  Typing edited("P> ", {5, 3});
  edited.paste("abcdefghijkl").key({KeyKind::Home});
  edited.type("X");
  EXPECT_EQ(edited.finish(), "C0 \"P> Xabcdefghijkl\" J NL");
  // A wide character that did not fit the last row in the scrollback left
  // blanks at its end; spaces typed in its place read as those blanks, and
  // the screen's rows go on after them.
  Typing blanks("P> ", {4, 2});
  blanks.paste("\xe6\xbc\xa2" "ab");
  blanks.key({KeyKind::Home}).key({KeyKind::Delete});
  EXPECT_EQ(blanks.type(" ").last(), "");
  EXPECT_EQ(blanks.finish(), "K \"ab\" NL");
  // Another character there reads otherwise than those blanks: the
  // finished answer is written whole.
  Typing other("P> ", {4, 2});
  other.paste("\xe6\xbc\xa2" "ab");
  other.key({KeyKind::Home}).key({KeyKind::Delete});
  EXPECT_EQ(other.finish(), "\"P> ab\" J NL");
  // Pasted at once, the answer is written once, as a terminal scrolls it.
  Typing pasted("Enter PF font file name: ", {20, 5});
  EXPECT_EQ(pasted.paste(answer).last(), "\"" + answer + "\"");
  EXPECT_EQ(pasted.finish(), "NL");
}

TEST(Screen, TinyTerminalsShowTheCursorsRow) {
  // One row: the cursor's row alone, here its space after "P>a", "bcd".
  Typing one_row("P>", {3, 1});
  EXPECT_EQ(one_row.type("abcd").last(), "\"d \" D1");
  EXPECT_EQ(one_row.key({KeyKind::Home}).last(), "\"P>a\" C2");
  // One column: a character a row.
  Typing one_column("P>", {1, 0});
  EXPECT_EQ(one_column.type("a").last(), "\"a \" C0");
}

// The rule of a resize: the terminal's reply against the two readings.
TEST(FollowRule, TheReplyTellsWhereTheDrawingStarts) {
  struct Case {
    std::string name;
    Readings readings;
    std::optional<CursorPlace> reply;
    std::optional<Reflow> known_before;
    std::ptrdiff_t first_row;
    bool from_reply;
    std::optional<Reflow> known_after;
  };
  // Readings: rows up and column, wrapped again, then cut.
  const Readings differ{3, 15, 1, 19};
  const Readings same_column{2, 17, 1, 17};
  const Case cases[] = {
      {"wrapped again", differ, CursorPlace{10, 15}, std::nullopt, 7, true, Reflow::Rewrap},
      {"cut", differ, CursorPlace{10, 19}, std::nullopt, 9, true, Reflow::Cut},
      {"cut, though rewrapped before", differ, CursorPlace{10, 19}, Reflow::Rewrap, 9, true, Reflow::Cut},
      {"neither: none up", differ, CursorPlace{10, 4}, std::nullopt, 10, true, std::nullopt},
      {"cut, the cursor not on the row a cut keeps: none up", {3, 15, 1, 19, 8}, CursorPlace{10, 19}, std::nullopt,
       10, true, std::nullopt},
      {"both columns, the cursor not on the row a cut keeps", {2, 17, 1, 17, 5}, CursorPlace{10, 17},
       std::nullopt, 8, true, Reflow::Rewrap},
      {"both columns, the cursor on the row a cut keeps", {2, 17, 1, 17, 10}, CursorPlace{10, 17}, std::nullopt,
       9, true, std::nullopt},
      {"both: the fewer rows up", same_column, CursorPlace{10, 17}, std::nullopt, 9, true, std::nullopt},
      {"both, a terminal that wrapped again before", same_column, CursorPlace{10, 17}, Reflow::Rewrap, 8, true,
       Reflow::Rewrap},
      {"both, a terminal that cut before", same_column, CursorPlace{10, 17}, Reflow::Cut, 9, true, Reflow::Cut},
      {"above the screen's top", differ, CursorPlace{1, 15}, std::nullopt, -2, true, Reflow::Rewrap},
      {"no reply: rows up, the fewer", differ, std::nullopt, std::nullopt, 1, false, std::nullopt},
      {"no reply, a kind known", differ, std::nullopt, Reflow::Rewrap, 1, false, Reflow::Rewrap},
      {"the copy joined above the drawing alone", {1, 40, 2, 17, std::nullopt, 2, 23}, CursorPlace{8, 23},
       std::nullopt, 6, true, Reflow::Rewrap},
      {"the copy joined, and cut too: the fewer rows up", {1, 40, 2, 23, std::nullopt, 3, 23}, CursorPlace{8, 23},
       std::nullopt, 6, true, Reflow::Cut},
      {"cut, and the copy joined with fewer rows up", {1, 40, 4, 23, std::nullopt, 3, 23}, CursorPlace{8, 23},
       std::nullopt, 5, true, std::nullopt},
      {"cut, and the copy joined with fewer rows up, a terminal that cut before", {1, 40, 4, 23, std::nullopt, 3, 23},
       CursorPlace{8, 23}, Reflow::Cut, 4, true, Reflow::Cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Reflow> known = c.known_before;
    const Followed followed = follow_rule(c.readings, c.reply, known);
    EXPECT_EQ(followed.first_row, c.first_row);
    EXPECT_EQ(followed.from_reply, c.from_reply);
    EXPECT_EQ(followed.over_copy, c.name == "the copy joined above the drawing alone" ||
                                      c.name == "cut, and the copy joined with fewer rows up");
    EXPECT_EQ(known, c.known_after);
  }
}

TEST(Screen, TheReadingsOfAResize) {
  struct Case {
    std::string name;
    std::string typed;
    std::size_t home_then_right;  // the cursor moved to this character, or the end
    bool cleared;                 // then the answer cleared
    std::size_t height;
    std::size_t from_width;
    std::size_t to_width;
    Readings readings;
  };
  constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
  const Case cases[] = {
      // "P> abcdefg" and the cursor's space: rows "P> ab", "cdefg", " ";
      // at 3 columns "P> ", "abc", "def", "g ".
      {"narrower", "abcdefg", kEnd, false, 24, 5, 3, {3, 1, 2, 0}},
      // The same at 12 columns: one row.
      {"wider", "abcdefg", kEnd, false, 24, 5, 12, {0, 10, 2, 0}},
      // The cursor on the "c" at the start of row 1, no space after the
      // answer: at 3 columns on "abc", column 2.
      {"the cursor inside", "abcdefg", 2, false, 24, 5, 3, {1, 2, 1, 0}},
      // 94 characters at 80 columns, then 40: the column is 17 both ways.
      {"the same column both ways", std::string(94, 'x'), kEnd, false, 24, 80, 40, {2, 17, 1, 17}},
      // "P> abc" fills 6 columns; at 4, "P> a", "bc" and the wide
      // character, and the cursor past the full row's end.
      {"wide", "abc\xe6\xbc\xa2", kEnd, false, 24, 6, 4, {1, 4, 1, 2}},
      // Three rows high, "P> ab" goes into the scrollback; cleared, the
      // screen's first row shows "P> " again after it, and the terminal's
      // line is "P> abP> ": at 4 columns the cursor is past its second row.
      {"cleared after rows went into the scrollback", "abcdefghijkl", kEnd, true, 3, 5, 4, {1, 4, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Typing typing("P> ", {c.from_width, c.height});
    typing.paste(c.typed);
    if (c.home_then_right != kEnd) {
      typing.key({KeyKind::Home});
      for (std::size_t i = 0; i < c.home_then_right; ++i) typing.key({KeyKind::Right});
    }
    if (c.cleared) typing.key({KeyKind::Clear});
    const Readings readings = typing.screen().readings({c.to_width, c.height});
    EXPECT_EQ(readings.rewrapped_rows, c.readings.rewrapped_rows);
    EXPECT_EQ(readings.rewrapped_column, c.readings.rewrapped_column);
    EXPECT_EQ(readings.cut_rows, c.readings.cut_rows);
    EXPECT_EQ(readings.cut_column, c.readings.cut_column);
  }
}

// The drawing after a resize: from the first row found, the drawing whole
// at the new width, and what is left of its last row erased.
TEST(Screen, AResizeIsDrawnFromTheRowTheReplyGives) {
  const auto narrowed = [](std::optional<CursorPlace> reply, std::size_t height = 24) {
    Typing typing("P> ", {5, 24});
    typing.paste("abcdefg");
    return typing.follow({3, height}, reply);
  };
  // Wrapped again: the cursor on row 6, column 1, three rows below the
  // first.
  EXPECT_EQ(narrowed(CursorPlace{6, 1}), "H3 \"P> abcdefg\" K");
  // Cut: the cursor's row kept, column 0, two rows below the first.
  EXPECT_EQ(narrowed(CursorPlace{6, 0}), "H4 \"P> abcdefg\" K");
  // No reply: up the fewer rows.
  EXPECT_EQ(narrowed(std::nullopt), "A2 C0 \"P> abcdefg\" J");
  // The first row above the screen's top: drawn from row 0 on, without the
  // row above it.
  EXPECT_EQ(narrowed(CursorPlace{2, 1}), "H0 \"abcdefg\" J");
  // and keys after it leave that row to the terminal.
  Typing low("P> ", {5, 24});
  low.paste("abcdefg");
  low.follow({3, 24}, CursorPlace{2, 1});
  EXPECT_EQ(low.type("h").last(), "\"h\"");
  EXPECT_EQ(low.finish(), "NL");
  // The row above the screen stays a part of the terminal's line: wider
  // again, the line from the prompt on is laid out anew, and its first row
  // comes back on the screen. The cursor, past the end of a full row, is
  // where such a terminal keeps it: after that row's last column.
  Typing back("P> ", {5, 24});
  back.paste("abcdefg");
  back.follow({3, 24}, CursorPlace{2, 1});
  EXPECT_EQ(back.follow({5, 24}, CursorPlace{1, 5}), "H0 \"P> abcdefg \" K D1");
  // After a Backspace at the end, the space written over the character
  // is still the line's: narrower, where the text fills its rows, a
  // terminal that wraps again has the cursor on that space, at the start
  // of the next row, not after the last column.
  Typing erased("P> ", {20, 24});
  erased.paste("abcdefghij");
  erased.key({KeyKind::Backspace});
  EXPECT_EQ(erased.follow({6, 24}, CursorPlace{7, 0}), "H5 \"P> abcdefghi \" K D1");
  // A shorter screen still shows the cursor.
  EXPECT_EQ(narrowed(CursorPlace{1, 1}, 2), "H0 \"defg\" J");
  // Keys after a resize are drawn at the new width from the new first row.
  Typing typing("P> ", {5, 24});
  typing.paste("abcdefg");
  typing.follow({3, 24}, CursorPlace{6, 1});
  EXPECT_EQ(typing.type("h").last(), "\"h\"");
  // Wider again, the terminal already known to wrap again: the line is one
  // row, and the reply's column, 11, fits only that reading.
  EXPECT_EQ(typing.follow({20, 24}, CursorPlace{3, 11}), "H3 \"P> abcdefgh\" K");
  EXPECT_EQ(typing.screen().reflow(), Reflow::Rewrap);

  // A terminal that moved the cursor's row where cutting would keep it,
  // and kept its column where wrapping again would move it: neither way,
  // so the drawing goes up no row. The first reply put the drawing on rows
  // 3 to 6, the cursor on row 6.
  Typing odd("P> ", {5, 24});
  odd.paste("abcdefg");
  odd.follow({3, 24}, CursorPlace{6, 1});
  EXPECT_EQ(odd.follow({4, 24}, CursorPlace{5, 1}), "H5 \"P> abcdefg\" K");
}

// After a resize the drawing erases what is left of its last row and then
// each row below it that may still hold a part of the last drawing, one by
// one, and never the screen to its end: VTE takes every row erased that
// way as written, and once the drawing is reflowed onto more rows it
// scrolls the lines above the drawing off the screen's top, and back when
// it takes fewer, so that a drawing made for one width and written after
// the terminal took the next lands on another row than the reply showed.
TEST(Screen, AFollowErasesOnlyTheRowsTheLastDrawingMayHold) {
  struct Case {
    std::string name;
    std::size_t from_width;
    bool home;  // the cursor at the answer's start
    struct Earlier {
      ScreenSize size;
      std::optional<CursorPlace> reply;
    };
    std::vector<Earlier> earlier;  // resizes followed first
    std::size_t to_width;
    CursorPlace reply;
    std::string drawn;
  };
  // "P> abcdefgh": at 3 columns the rows "P> ", "abc", "def", "gh", at 5
  // "P> ab", "cdefg", "h".
  const Case cases[] = {
      // Reflowed onto four rows from row 3: the rest of the last row.
      {"narrower, reflowed", 5, false, {}, 3, {6, 2}, "H3 \"P> abcdefgh\" K"},
      // Reflowed onto three rows: the fourth, which the drawing had at 3
      // columns, is no row of the line's any more.
      {"wider, reflowed", 3, false, {}, 5, {5, 1}, "H3 \"P> abcdefgh\" K"},
      // Cut, the four rows kept: "ef" is left after "h" and "gh" below it.
      {"wider, cut", 3, false, {}, 5, {6, 2}, "H3 \"P> abcdefgh\" K NL K A1 C1"},
      // At Home, on the second row at 3 columns: the two rows below the
      // cursor's are the last drawing's too.
      {"wider, cut, at Home", 3, true, {}, 5, {4, 0}, "H3 \"P> abcdefgh\" K NL K A3 C3"},
      // At one column, twelve rows high and no reply, the drawing fills the
      // screen and erases it below its last row, a row down: xterm keeps
      // the cells past one column there, which five show again.
      {"one column, unreplied, then wider, cut", 3, false, {{{1, 12}, std::nullopt}}, 5, {11, 0},
       "H0 \"P> abcdefgh\" K NL K NL K NL K NL K NL K NL K NL K NL K NL K NL K A10 C1"},
      // At one column, then two: the rows the drawing at two columns no
      // longer takes were erased there, at two columns, which leaves the
      // cells past them.
      {"one column, two, then wider, cut", 3, false, {{{1, 24}, CursorPlace{3, 0}}, {{2, 24}, CursorPlace{11, 0}}}, 4,
       {5, 1}, "H0 \"P> abcdefgh\" K NL K NL K NL K NL K NL K NL K NL K NL K NL K A9 C3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Typing typing("P> ", {c.from_width, 24});
    typing.paste("abcdefgh");
    if (c.home) typing.key({KeyKind::Home});
    for (const Case::Earlier& resize : c.earlier) typing.follow(resize.size, resize.reply);
    EXPECT_EQ(typing.follow({c.to_width, 24}, c.reply), c.drawn);
  }
}

// A wide character that did not fit the first row's last column left a
// blank cell there, which a terminal may keep in the line it reflows: one
// column narrower, "abcd" still fills the first row and the blank starts
// the second, before the wide characters.
TEST(Screen, AReflowMayKeepTheCellAWideCharacterLeftBlank) {
  Typing typing("Enter PF font file name: ", {30, 10});
  typing.paste("abcd\xe6\xbc\xa2\xe5\xad\x97" "efgh\xe6\xbc\xa2");
  EXPECT_EQ(typing.follow({29, 10}, CursorPlace{3, 11}),
            "H2 \"Enter PF font file name: abcd\xe6\xbc\xa2\xe5\xad\x97" "efgh\xe6\xbc\xa2\" K");
}

// The width unchanged: the rows are as they were, whatever column the
// reply gives.
TEST(Screen, AHeightAloneChangedGoesUpTheCursorsRows) {
  Typing typing("P> ", {5, 24});
  typing.paste("abcdefg");
  EXPECT_EQ(typing.follow({5, 10}, CursorPlace{7, 3}), "H5 \"P> abcdefg \" K D1");
}

// 97 characters at 80 columns, then 40: the cursor's column is 17 both ways,
// and the drawing goes up the fewer rows, one. A terminal that reflowed
// keeps the row above joined to the drawing; at 57 columns the reply's
// column, 23, is where that row and the drawing reflowed together put the
// cursor, so the drawing is written from that row's start, over it.
TEST(Screen, ACopyLeftByATieIsWrittenOverOnceItIsSurelyTheDrawings) {
  Typing typing("P> ", {80, 24});
  typing.paste(std::string(94, 'x'));
  EXPECT_EQ(typing.follow({40, 24}, CursorPlace{10, 17}), "H9 \"P> " + std::string(94, 'x') + "\" K");
  EXPECT_EQ(typing.follow({57, 24}, CursorPlace{8, 23}),
            "H6 \"P> " + std::string(94, 'x') + "\" K NL K A1 C40");
  // Without a reply the drawing goes up the fewer rows too, and a terminal
  // that reflowed keeps the same copy above it.
  Typing unreplied("P> ", {80, 24});
  unreplied.paste(std::string(94, 'x'));
  EXPECT_EQ(unreplied.follow({40, 24}, std::nullopt), "A1 C0 \"P> " + std::string(94, 'x') + "\" J");
  EXPECT_EQ(unreplied.follow({57, 24}, CursorPlace{10, 23}),
            "H8 \"P> " + std::string(94, 'x') + "\" K NL K A1 C40");
  // A terminal that cut its rows: the row above was never the drawing's.
  Typing cut("P> ", {80, 24});
  cut.paste(std::string(94, 'x'));
  cut.follow({40, 24}, CursorPlace{10, 17});
  EXPECT_EQ(cut.follow({57, 24}, CursorPlace{11, 17}),
            "H9 \"P> " + std::string(94, 'x') + "\" K NL K A1 C40");
}

// Characters typed at the end while a resize settles are written at once;
// a terminal that cuts its rows took them at the old width or the new, and
// the reply's column tells which.
TEST(Screen, CharactersTypedBeforeAResizeIsFollowedAreWrittenAtOnce) {
  const auto typed = [](CursorPlace reply) {
    Typing typing("P> ", {20, 24});
    typing.paste("abcdefgh");
    EXPECT_EQ(typing.type_at_end("XY", 10), "\"XY\"");
    return typing.follow({10, 24}, reply);
  };
  // Cut at 10 columns, the cursor held at column 9, X written there and Y
  // on the next row: the drawing starts a row up.
  EXPECT_EQ(typed({5, 1}), "H4 \"P> abcdefghXY\" K");
  // Written at 20 columns before the terminal was narrower: the cursor is
  // held at column 9 after them, on the drawing's first row.
  EXPECT_EQ(typed({5, 9}), "H5 \"P> abcdefghXY\" K");
  // Reflowed: 13 characters at 10 columns, the cursor on the second row.
  EXPECT_EQ(typed({5, 3}), "H4 \"P> abcdefghXY\" K");

  // A terminal that cuts its rows holds the cursor within each width it
  // passes through: narrowed to 20 columns and widened to 90 before the
  // resize is followed, the cursor stays in column 19.
  Typing through("P> ", {80, 24});
  through.paste(std::string(100, 'a'));
  through.resized(20);
  EXPECT_EQ(through.follow({90, 24}, CursorPlace{5, 19}), "H4 \"P> " + std::string(100, 'a') + "\" K");

  // A wrap still pending when the terminal took a narrower width stays
  // pending there: the next character goes on the next row.
  Typing pending("P> ", {10, 24});
  pending.paste("abcde");
  pending.type_at_end("fg", 10);
  pending.resized(8);
  pending.type_at_end("h", 8);
  const Readings readings = pending.screen().readings({6, 24});
  EXPECT_EQ(readings.cut_rows, 1U);
  EXPECT_EQ(readings.cut_column, 1U);
  EXPECT_EQ(pending.follow({6, 24}, CursorPlace{5, 1}), "H4 \"P> abcdefgh\" K");
  // Wider, xterm keeps the cursor where it was, its wrap still pending:
  // 25 characters at 30 columns, then 2, where the 26th goes into the last
  // column, then 25. The reply's column, 1, is the cut one as well as the
  // reflowed line's, whose cursor is a row down.
  Typing wider("P> ", {30, 24});
  wider.paste(std::string(22, 'a'));
  wider.type_at_end("b", 2);
  EXPECT_EQ(wider.follow({25, 24}, CursorPlace{5, 1}), "H5 \"P> " + std::string(22, 'a') + "b\" K");

  // Typed through two resizes, 80 to 57 to 33 columns: no character went
  // in at 80, so none puts a cursor cut to 33 columns on the first row's
  // last column, where the reflowed line puts it on the second row.
  Typing twice("Enter PF font file name: ", {80, 24});
  twice.paste(std::string(20, 'a'));
  twice.type_at_end(std::string(17, 'b'), 57);
  twice.type_at_end("ccc", 33);
  EXPECT_EQ(twice.follow({33, 24}, CursorPlace{1, 32}),
            "H0 \"Enter PF font file name: " + std::string(20, 'a') + std::string(17, 'b') + "ccc\" K");

  // Typed at 20 columns, then back at the 10 drawn at: cut, the characters
  // went on along the first row and the cursor is held at its last column;
  // reflowed, it is on the second row. Either way the drawing starts on the
  // first row, not where the characters would be had they gone in at 10.
  const auto back = [](CursorPlace reply) {
    Typing typing("P> ", {10, 24});
    typing.paste("abcde");
    typing.type_at_end("fghij", 20);
    return typing.follow({10, 24}, reply);
  };
  EXPECT_EQ(back({5, 9}), "H5 \"P> abcdefghij\" K");
  EXPECT_EQ(back({6, 3}), "H5 \"P> abcdefghij\" K");
  // Typed at the width drawn at, but after the terminal passed through 5
  // columns: cut, the cursor was held at column 4, and the characters
  // went on from there along the first row.
  Typing through_five("P> ", {20, 24});
  through_five.paste(std::string(14, 'a'));
  through_five.resized(5);
  through_five.resized(20);
  through_five.type_at_end("bcdefg", 20);
  EXPECT_EQ(through_five.follow({20, 24}, CursorPlace{5, 10}),
            "H5 \"P> " + std::string(14, 'a') + "bcdefg\" K");
}

// A character typed into a row's last column while a resize settles leaves
// the terminal's cursor on that row, its wrap pending: a resize of the
// height alone then goes up no row.
TEST(Screen, AKeyTypedIntoTheLastColumnLeavesTheCursorOnItsRow) {
  const auto typed = [](std::optional<CursorPlace> reply) {
    Typing typing("P> ", {5, 24});
    typing.paste("a");
    EXPECT_EQ(typing.type_at_end("b", 5), "\"b\"");
    return typing.follow({5, 10}, reply);
  };
  EXPECT_EQ(typed(CursorPlace{7, 4}), "H7 \"P> ab \" K D1");
  EXPECT_EQ(typed(std::nullopt), "C0 \"P> ab \" J D1");
}

// Where the terminal put the drawing bounds what a follow writes: no line
// feed below a full last row at the screen's bottom, no row lower than the
// screen's last, and no more rows than the screen has.
TEST(Screen, AFollowStaysWithinTheScreen) {
  // "P> ab" fills its row, the cursor at Home, drawn from the bottom row of
  // three: a line feed after it would scroll the screen.
  Typing bottom("P> ", {5, 24});
  bottom.paste("ab").key({KeyKind::Home});
  EXPECT_EQ(bottom.follow({5, 3}, CursorPlace{2, 3}), "H2 \"P> ab\" C3");
  // A reply from below the screen is taken as its last row.
  Typing low("P> ", {5, 24});
  low.paste("abcdefg");
  EXPECT_EQ(low.follow({3, 24}, CursorPlace{30, 1}), "H23 \"P> abcdefg\" J");
  // 14 characters at 10 columns, cut at 5 on a screen four rows high, the
  // drawing's first row on row 2: its four rows fit the screen, and are
  // written whole, the lines above scrolled away.
  const auto cut = [](std::size_t height) {
    Typing typing("P> ", {10, 24});
    typing.paste("abcdefghijklmn");
    return typing.follow({5, height}, CursorPlace{height - 1, 4});
  };
  EXPECT_EQ(cut(4), "H2 \"P> abcdefghijklmn\" J");
  // Three rows high, the rows from the cursor's up that fill the screen.
  EXPECT_EQ(cut(3), "H1 \"cdefghijklmn\" J");
}

// Home on an answer taller than the screen shows its rows from the cursor's
// on, which the scrollback holds too. A terminal that reflows them
// narrower keeps the line's last row on the screen's last: when the rows
// from the cursor's down no longer fit, it pushes the cursor's row off the
// top and shows the cursor on the first row, at column 0 or at its own.
// "P> " and 20 letters at 5 columns are rows "P> ab" to "rst", two of them
// in the scrollback; at Home the screen shows "P> ab", "cdefg", "hijkl",
// and at 4 columns the terminal's line, the scrollback's two rows joined to
// those three, is "P> a", "bcde", "fgP>", " abc", then "defg", "hijk", "l"
// on the screen. The drawing goes on from there: the row with the cursor
// is " abc", and at the end the screen's rows follow it.
TEST(Screen, AReflowThatPushesTheCursorsRowOffTheTopIsFollowed) {
  for (const CursorPlace reply : {CursorPlace{0, 0}, CursorPlace{0, 1}}) {
    SCOPED_TRACE(reply.column);
    Typing typing("P> ", {5, 3});
    typing.paste(letters(20));
    typing.key({KeyKind::Home});
    EXPECT_EQ(typing.follow({4, 3}, reply), "H0 \" abcdefghijk\" A2 C1");
    EXPECT_EQ(typing.key({KeyKind::End}).last(), "D1 \"defghijklmnopqrst\"");
    EXPECT_EQ(typing.finish(), "NL");
  }
}

// After a follow, the rows typed past the screen's bottom scroll it: the
// lines above the drawing go first, and only then the drawing's own rows,
// each into the scrollback once it has left the screen's top.
TEST(Screen, RowsTypedAfterAFollowScrollTheLinesAboveFirst) {
  // The drawing's first row on row 1 of 4: its fourth row scrolls row 0
  // away, and Home goes up to the prompt's row, still on the screen; its
  // fifth scrolls the prompt's row off, and Home writes it again.
  Typing typing("P> ", {5, 24});
  typing.paste("ab");
  EXPECT_EQ(typing.follow({5, 4}, CursorPlace{2, 0}), "H1 \"P> ab \" K D1");
  typing.type("cdefghijkl");
  EXPECT_EQ(typing.key({KeyKind::Home}).last(), "K A3 C3");
  typing.key({KeyKind::End}).type("mnopq");
  EXPECT_EQ(typing.key({KeyKind::Home}).last(), "A3 \"P> abcdefghijklmnopq\" A3 C3");
}

}  // namespace
}  // namespace lineeditor
