#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/edit_session.h"

namespace lineeditor {
namespace {

// Feeds what a terminal sends, its bytes arriving together as one key's
// do; '`' in `typed` stands for a short pause, after which the bytes
// arrive apart, and '|' for a pause long enough to tell a lone Esc.
// Returns the answer, or what was typed before Enter.
std::string type(std::string_view typed, std::size_t* characters_before = nullptr) {
  KeyDecoder decoder;
  EditSession session("");
  bool together = false;
  const auto apply = [&session](const Keys& keys) {
    for (const Key key : keys) {
      if (session.apply(key)) return true;
    }
    return false;
  };
  for (const char c : typed) {
    if (c == '|') apply(decoder.timeout());
    if (c == '|' || c == '`') {
      together = false;
      continue;
    }
    if (apply(decoder.feed(static_cast<std::uint8_t>(c), together))) break;
    together = true;
  }
  if (characters_before != nullptr) *characters_before = session.editor().characters_before_cursor();
  return session.editor().text();
}

struct EditCase {
  std::string_view name;
  std::string_view typed;
  std::string_view answer;
};

TEST(Editing, KeysAsTerminalsSendThem) {
  const EditCase cases[] = {
      {"plain text", "font\r", "font"},
      {"LF ends too", "font\nrest", "font"},
      {"backspace DEL", "fonx\x7ft\r", "font"},
      {"backspace BS", "fonx\x08t\r", "font"},
      {"backspace at start", "\x7f\x7f" "a\r", "a"},
      {"home CSI H", "ont\x1b[Hf\r", "font"},
      {"home CSI 1~", "ont\x1b[1~f\r", "font"},
      {"home CSI 7~", "ont\x1b[7~f\r", "font"},
      {"home SS3 H", "ont\x1bOHf\r", "font"},
      {"end CSI F", "fon\x1b[H\x1b[Ft\r", "font"},
      {"end CSI 4~", "fon\x1b[H\x1b[4~t\r", "font"},
      {"end CSI 8~", "fon\x1b[H\x1b[8~t\r", "font"},
      {"end SS3 F", "fon\x1b[H\x1bOFt\r", "font"},
      {"left and right", "ft\x1b[Don\x1b[C\x1b[C!\r", "font!"},
      {"SS3 arrows", "ft\x1bODon\x1bOC!\r", "font!"},
      {"delete", "fxont\x1b[H\x1b[C\x1b[3~\r", "font"},
      {"delete at end", "font\x1b[3~\r", "font"},
      {"delete as st sends it, CSI P", "fxont\x1b[H\x1b[C\x1b[P\r", "font"},
      {"lone esc clears", "junk\x1b|font\r", "font"},
      {"two escs", "junk\x1b\x1b|font\r", "font"},
      {"two escs apart", "junk\x1b`\x1b|font\r", "font"},
      {"two escs, then a letter", "junk\x1b\x1b" "a\r", ""},
      {"up, down, PgUp, PgDn, Insert", "f\x1b[A\x1b[B\x1b[5~\x1b[6~\x1b[2~ont\r", "font"},
      {"function keys", "f\x1bOP\x1b[15~\x1b[24~\x1b[[Aont\r", "font"},
      {"modified arrows", "f\x1b[1;5C\x1b[1;2Dont\r", "font"},
      {"unknown sequences", "f\x1b[?1;2$y\x1b[200~ont\r", "font"},
      // An Esc and the byte after it at once are a key with Alt, ignored as
      // other keys are; an Esc that came apart from what follows clears.
      {"alt and a letter", "abc def\x1b" "b\r", "abc def"},
      {"alt and backspace", "abc def\x1b\x7f\r", "abc def"},
      {"alt and a letter, then letters", "junk\x1bout\r", "junkut"},
      {"alt and a character of two bytes", "ab\x1b\xc3\xa9" "c\r", "abc"},
      // rxvt sends a key that has a sequence, with Alt, as Esc and then the
      // sequence.
      {"alt and left, as rxvt sends it", "ab cd\x1b\x1b[DX\r", "ab cdX"},
      {"alt and home, as rxvt sends it", "ab cd\x1b\x1b[7~X\r", "ab cdX"},
      {"alt and delete, as rxvt sends it", "ab cd\x1b[D\x1b\x1b[3~X\r", "ab cXd"},
      {"alt and left in SS3 form, as rxvt sends it", "ab cd\x1b\x1bODX\r", "ab cdX"},
      {"alt and up, as rxvt sends it", "ab\x1b\x1b[AX\r", "abX"},
      {"esc, then a letter apart", "junk\x1b`out\r", "out"},
      {"esc and O with no key's final", "junk\x1bOet\r", "Oet"},
      {"keypad 5 in application mode", "junk\x1bOut\r", "junk5t"},
      {"a sequence broken by Enter", "font\x1b[\r", "["},
      {"a sequence broken by Esc", "font\x1b[1\x1b[D!\r", "[!1"},
      {"a sequence cut by a pause", "font\x1b[1|x\r", "[1x"},
      {"a lone esc after a pause", "font\x1b|[D\r", "[D"},
      // The keypad in application mode.
      {"keypad digits and signs", "\x1bOp\x1bOq\x1bOy\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX\r", "019*+,-./="},
      {"keypad enter", "font\x1bOMrest", "font"},
      {"keys with modifiers in SS3 form", "f\x1bO5P\x1bO2Cont\r", "font"},
      {"a focus report", "f\x1b[I\x1b[Oont\r", "font"},
      {"mouse reports, xterm's first form", "f\x1b[M B(\x1b[M#B(ont\r", "font"},
      {"a mouse report's bytes of any value", "f\x1b[M\x1b\r\x7font\r", "font"},
      {"a mouse report cut short", "f\x1b[M |ont\r", "font"},
      {"a mouse report in SGR form", "f\x1b[<0;12;5M\x1b[<0;12;5mont\r", "font"},
      {"rxvt's arrows with Ctrl", "fo\x1bOa\x1bOb\x1bOc\x1bOdnt\r", "font"},
      {"other control keys", "f\x01\x02\x04o\x0bn\x0c\x1ft\r", "font"},
      {"tab to the next stop", "ab\tc\r", "ab      c"},
      {"tab at a stop", "abcdefgh\tc\r", "abcdefgh        c"},
      {"tab counts characters", "\xc3\xa9\tc\r", "\xc3\xa9       c"},
      {"tab at the cursor", "abc\x1b[D\x1b[D\t\r", "a       bc"},
      {"utf-8 backspace", "caf\xc3\xa9\x7f" "e\r", "cafe"},
      {"utf-8 left", "\xe2\x82\xac\x1b[Dx\r", "x\xe2\x82\xac"},
      {"utf-8 delete", "a\xf0\x9f\x98\x80" "b\x1b[D\x1b[D\x1b[3~\r", "ab"},
      // A letter and the combining marks after it are one on the screen.
      {"left over a letter and its accent", "e\xcc\x81\x1b[DX\r", "Xe\xcc\x81"},
      {"left over two accents", "ae\xcc\x81\xcc\xa3\x1b[DX\r", "aXe\xcc\x81\xcc\xa3"},
      {"right over a letter and its accent", "e\xcc\x81z\x1b[H\x1b[CX\r", "e\xcc\x81Xz"},
      {"backspace takes the accent with its letter", "ae\xcc\x81\x7f\r", "a"},
      {"delete takes the accent with its letter", "e\xcc\x81z\x1b[H\x1b[3~\r", "z"},
      {"an accent typed alone stays", "\xcc\x81\x1b[HX\r", "X\xcc\x81"},
      {"invalid bytes one each", "\xff\xc3(\x7f\x7f\r", "\xff"},
      {"esc and enter at once", "junk\x1b\rrest", ""},
      {"esc and enter apart", "junk\x1b`\rrest", ""},
      {"alt and tab", "junk\x1b\tx\r", "junkx"},
      {"alt and the backspace key's BS", "ab\x1b\x08\r", "ab"},
      {"esc and tab apart", "junk\x1b`\tx\r", "        x"},
      // The terminal's replies are no keys: they type nothing.
      {"a cursor position report", "f\x1b[12;40Ront\r", "font"},
      {"a device status report", "f\x1b[0nont\r", "font"},
  };
  for (const EditCase& c : cases) EXPECT_EQ(type(c.typed), c.answer) << c.name;
}

// The terminal's replies to the questions where its cursor is: a cursor
// position report, its row and column counted from 0, and a device status
// report.
TEST(Editing, RepliesComeAsReports) {
  const auto decode = [](std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const char c : bytes) {
      for (const Key key : decoder.feed(static_cast<std::uint8_t>(c), true)) keys.push_back(key);
    }
    return keys;
  };
  EXPECT_EQ(decode("\x1b[8;21R\x1b[0n"),
            (std::vector<Key>{{KeyKind::CursorReport, 0, 7, 20}, {KeyKind::StatusReport}}));
  EXPECT_EQ(decode("\x1b[1;5R"), (std::vector<Key>{{KeyKind::CursorReport, 0, 0, 4}}));
  EXPECT_EQ(decode("\x1b[123456;1R"), (std::vector<Key>{{KeyKind::CursorReport, 0, 123455, 0}}));
  // Too many digits, or no column: no report.
  EXPECT_EQ(decode("\x1b[1234567;1R\x1b[5R\x1b[;5R"), (std::vector<Key>{}));
}

TEST(Editing, CursorStaysOnCharacterBoundaries) {
  std::size_t column = 0;
  // The second byte joins the first into one character.
  EXPECT_EQ(type("\xc3\xa9", &column), "\xc3\xa9");
  EXPECT_EQ(column, 1u);
  // A lead byte typed before a stray continuation byte joins it: the cursor
  // goes past the character they make.
  EXPECT_EQ(type("a\xa9\x1b[D\xc3", &column), "a\xc3\xa9");
  EXPECT_EQ(column, 2u);
}


TEST(Editing, NoCharacterGoesPastTheBound) {
  const std::string line(kMaxAnswerBytes + 10, 'n');
  LineEditor editor;
  const auto insert = [&editor](char c) { editor.apply(Key{KeyKind::Insert, static_cast<std::uint8_t>(c)}); };
  for (const char c : line) insert(c);
  EXPECT_EQ(editor.text(), line.substr(0, kMaxAnswerBytes));
  // Room made by editing takes typed bytes again.
  editor.apply(Key{KeyKind::Backspace});
  insert('x');
  EXPECT_EQ(editor.text().back(), 'x');
  EXPECT_EQ(editor.text().size(), kMaxAnswerBytes);
  for (std::size_t i = 0; i < kMaxAnswerBytes; ++i) editor.apply(Key{KeyKind::Backspace});
  for (const char c : std::string_view("font")) insert(c);
  EXPECT_EQ(editor.text(), "font");
  // A character of several bytes that does not fit whole leaves none of
  // them; a shorter one after it still goes in.
  LineEditor full;
  for (std::size_t i = 0; i + 2 < kMaxAnswerBytes; ++i) full.apply(Key{KeyKind::Insert, 'n'});
  for (const char c : std::string_view("\xe6\xbc\xa2\xc3\xa9")) full.apply(Key{KeyKind::Insert, static_cast<std::uint8_t>(c)});
  EXPECT_EQ(full.text(), std::string(kMaxAnswerBytes - 2, 'n') + "\xc3\xa9");
}

}  // namespace
}  // namespace lineeditor
