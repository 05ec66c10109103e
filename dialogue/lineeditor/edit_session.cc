#include "dialogue/lineeditor/edit_session.h"

namespace lineeditor {

bool EditSession::apply(Key key) {
  if (key.kind == KeyKind::Enter) return true;
  if (key.kind == KeyKind::CursorReport) cursor_reported_ = true;
  else editor_.apply(key);
  return false;
}

bool EditSession::feed(std::uint8_t byte) {
  for (const Key key : decoder_.feed(byte)) {
    if (apply(key)) return true;
  }
  return false;
}

// The bytes of an unfinished sequence are never Enter.
void EditSession::sequence_timeout() {
  for (const Key key : decoder_.timeout()) apply(key);
}

Drawing EditSession::type_at_end(std::string_view bytes, std::size_t width) {
  const std::size_t before = editor_.text().size();
  for (const char byte : bytes) feed(static_cast<std::uint8_t>(byte));
  return screen_.type_at_end(editor_, std::string_view(editor_.text()).substr(before), width);
}

Drawing EditSession::redraw_at_end(ScreenSize size) {
  LineEditor at_end = editor_;
  at_end.apply(Key{KeyKind::End});
  return screen_.redraw(at_end, size);
}

}  // namespace lineeditor
