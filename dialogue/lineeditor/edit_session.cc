/*
 * Keys change the editor's text, and the screen turns that text into drawings for the caller to
 * carry out.
 */
#include "dialogue/lineeditor/edit_session.h"

namespace lineeditor {

bool EditSession::apply(Key key) {
  if (key.kind == KeyKind::Enter) return true;
  editor_.apply(key);
  return false;
}

Drawing EditSession::type_at_end(std::string_view bytes, std::size_t width) {
  // Text past this old size is what went in only if the cursor was at the end.
  const std::size_t before = editor_.text().size();
  for (const char byte : bytes) apply(Key{KeyKind::Insert, static_cast<std::uint8_t>(byte)});
  return screen_.type_at_end(std::string_view(editor_.text()).substr(before), width);
}

Drawing EditSession::redraw_at_end(ScreenSize size) {
  // Moves the cursor in a copy, so editing can resume where it was.
  LineEditor at_end = editor_;
  at_end.apply(Key{KeyKind::End});
  return screen_.redraw(at_end, size);
}

}  // namespace lineeditor
