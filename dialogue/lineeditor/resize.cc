#include "dialogue/lineeditor/resize.h"

#include <algorithm>

#include "dialogue/lineeditor/line_editor.h"

namespace lineeditor {

Followed follow_rule(const Readings& readings, std::optional<CursorPlace> reply, std::optional<Reflow>& known) {
  const std::size_t fewer = std::min(readings.rewrapped_rows, readings.cut_rows);
  if (!reply) return {static_cast<std::ptrdiff_t>(fewer), false};
  const bool rewrapped = readings.rewrapped_at(*reply);
  const bool cut = reply->column == readings.cut_column && (!readings.cut_row || reply->row == *readings.cut_row);
  const bool joined = readings.joined_column && reply->column == *readings.joined_column;
  const auto from = [&](std::size_t rows_up) { return static_cast<std::ptrdiff_t>(reply->row) - static_cast<std::ptrdiff_t>(rows_up); };
  if (joined && !rewrapped && !cut) {
    known = Reflow::Rewrap;
    return {from(*readings.joined_rows), true, true};
  }
  // Cut, or reflowed with the copy above and fewer rows up: the fewer,
  // unless the terminal is known to cut.
  if (joined && !rewrapped && cut && *readings.joined_rows < readings.cut_rows && known != Reflow::Cut) {
    return {from(*readings.joined_rows), true, true};
  }
  const std::size_t rewrapped_rows = readings.rewrapped_rows_up();
  std::size_t rows_up = rewrapped || cut ? std::min(rewrapped_rows, readings.cut_rows) : 0;
  if (rewrapped != cut) {
    known = rewrapped ? Reflow::Rewrap : Reflow::Cut;
    rows_up = rewrapped ? rewrapped_rows : readings.cut_rows;
  } else if (rewrapped && known) {
    rows_up = *known == Reflow::Rewrap ? rewrapped_rows : readings.cut_rows;
  }
  return {from(rows_up), true};
}

bool Readings::rewrapped_at(CursorPlace reply) const {
  if (pushed_rows) return reply.row == 0 && (reply.column == 0 || reply.column == rewrapped_column);
  return reply.column == rewrapped_column;
}

void ResizeEvidence::typed_at_end(Position from, std::size_t drawn_width, std::string_view text,
                                  std::size_t width) {
  if (!typed_from) {
    typed_from = from;
    typed_from_width = drawn_width;
  }
  typed.push_back({width, std::string(text)});
}

Position ResizeEvidence::cut_place(std::size_t split, std::size_t width) const {
  // A terminal that cuts its rows holds the cursor within each width it
  // takes; a wrap still pending stays pending, on the cursor's column as
  // it was or the new last one, whichever is the nearer.
  Position at = *typed_from;
  std::size_t was = typed_from_width;
  bool pending = at.column >= was;
  if (pending) at.column = was - 1;
  const auto take = [&](std::size_t new_width) {
    new_width = std::max<std::size_t>(new_width, 1);
    at.column = std::min(at.column, new_width - 1);
    was = new_width;
  };
  std::size_t n = 0;
  for (const Typed& part : typed) {
    // A width the terminal passed through before the split.
    if (part.text.empty() && n < split) take(part.width);
    for (std::size_t i = 0; i < part.text.size(); i += char_length(part.text, i), ++n) {
      take(n < split ? part.width : width);
      const std::string_view character = std::string_view(part.text).substr(i, char_length(part.text, i));
      if (pending && columns_in(character, 0, was) == 0) continue;
      if (pending) at = {at.row + 1, 0};
      at = advance(at, character, was);
      pending = at.column >= was;
      if (pending) at.column = was - 1;
    }
  }
  take(width);
  return at;
}

std::optional<ResizeEvidence::Padded> ResizeEvidence::padded(const Frame& frame, const Viewport& view,
                                                             std::size_t drawn_width) const {
  Padded out{std::string(), line_cursor, {}};
  const std::vector<std::size_t>& starts = frame.starts();
  std::size_t from = 0;
  for (std::size_t row = 0; row + 1 < starts.size(); ++row) {
    const std::size_t columns = frame.columns(row);
    if (!frame.joined(row) || columns >= drawn_width) continue;
    const std::size_t at = view.screen_from + starts[row + 1];
    if (at > line.size()) break;
    out.line.append(line, from, at - from);
    for (std::size_t i = columns; i < drawn_width; ++i) {
      out.pads.push_back(out.line.size());
      out.line += ' ';
      if (at <= line_cursor) ++out.cursor;
    }
    from = at;
  }
  if (out.pads.empty()) return std::nullopt;
  out.line.append(line, from, std::string::npos);
  return out;
}

std::size_t ResizeEvidence::Padded::unpadded(std::size_t at) const {
  return at - static_cast<std::size_t>(std::lower_bound(pads.begin(), pads.end(), at) - pads.begin());
}

Readings ResizeEvidence::readings(ScreenSize size, const Frame& frame, const Viewport& view,
                                  std::size_t drawn_height) const {
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  const Position rewrapped = position_of(line, wrap_starts(line, width), line_cursor, width);
  // Cut, the rows from the line's start stay, above the screen's top too.
  const Position cursor = frame.cursor();
  Readings out{rewrapped.row, rewrapped.column, view.above.size() + cursor.row, std::min(cursor.column, width - 1)};
  if (typed_from) {
    // The rows cut, and then what was typed written on at the widths the
    // terminal had.
    const Position at = cut_place(static_cast<std::size_t>(-1), width);
    out.cut_rows = at.row;
    out.cut_column = std::min(at.column, width - 1);
  } else if (view.first_screen_row && size.height == drawn_height) {
    out.cut_row = *view.first_screen_row + cursor.row;
  }
  // The line's last row on the screen's last: the rows from the frame's
  // first to the bottom are the line's, the first of them where a reply
  // showed it or, once rows left the screen's top, the frame's first.
  std::size_t to_bottom = 0;  // 0: not known
  if (view.first_screen_row) {
    to_bottom = view.rows_to_bottom(drawn_height).value_or(0);
  } else if (!view.above.empty()) {
    to_bottom = frame.rows();
  }
  if (size.height != 0 && size.height == drawn_height && to_bottom != 0 && frame.starts().size() == to_bottom) {
    const std::size_t rows = wrap_starts(line, width).size();
    if (rows > size.height && rewrapped.row < rows - size.height) out.pushed_rows = rows - size.height;
  }
  if (!copy.empty()) {
    const std::string joined = copy + line;
    const Position place = position_of(joined, wrap_starts(joined, width), copy.size() + line_cursor, width);
    out.joined_rows = place.row;
    out.joined_column = place.column;
  }
  return out;
}

std::vector<Position> ResizeEvidence::typed_cut_places(std::size_t width) const {
  std::size_t characters = 0;
  for (const Typed& part : typed) characters += char_count(part.text);
  std::vector<Position> places;
  for (std::size_t split = 0; split <= characters; ++split) places.push_back(cut_place(split, width));
  return places;
}

}  // namespace lineeditor
