// One answer being typed at a terminal: the keys in, and the drawings that
// show it. The console code of each platform feeds it and carries out what
// it returns.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "dialogue/lineeditor/key_decoder.h"
#include "dialogue/lineeditor/line_editor.h"
#include "dialogue/lineeditor/screen.h"

namespace lineeditor {

class EditSession {
 public:
  explicit EditSession(std::string_view prompt, std::optional<Reflow> reflow = std::nullopt)
      : screen_(prompt, reflow) {}

  // Takes one key; true when it is Enter. A terminal's replies are no
  // keys: they change nothing.
  bool apply(Key key);

  Drawing redraw(ScreenSize size) { return screen_.redraw(editor_, size); }
  // Follows a resize to `size`, from where the terminal says its cursor is.
  Drawing follow(ScreenSize size, std::optional<CursorPlace> reply) { return screen_.follow(editor_, size, reply); }
  // The drawing with the cursor at the answer's end, where the shell goes
  // on when the program stops or ends by a signal.
  Drawing redraw_at_end(ScreenSize size);
  // Whether a character typed now goes at the answer's end.
  bool typing_at_end() const { return editor_.cursor() == editor_.text().size(); }
  // Types the bytes of characters at the answer's end, as typed while the
  // terminal was resized and the resize is not yet followed: the drawing
  // is the characters that went in, at the cursor, right at any width.
  // `width`: the terminal's width as they are typed.
  Drawing type_at_end(std::string_view bytes, std::size_t width);
  // The terminal took `width` while a resize is not yet followed.
  void resized(std::size_t width) { screen_.resized(width); }
  // The whole answer and one line break.
  Drawing finish(ScreenSize size) { return screen_.finish(editor_, size); }
  // The terminal's cursor is at the start of a fresh line.
  void restart() { screen_.restart(); }
  // How the terminal treats its rows, as far as it has shown.
  std::optional<Reflow> reflow() const { return screen_.reflow(); }

  const LineEditor& editor() const { return editor_; }

 private:
  LineEditor editor_;
  Screen screen_;
};

}  // namespace lineeditor
