#include "dialogue/lineeditor/resize.h"

#include <algorithm>

#include "dialogue/lineeditor/line_editor.h"

namespace lineeditor {

Followed follow_rule(const Readings& readings, std::optional<CursorPlace> reply, std::optional<Reflow>& known) {
  const std::size_t fewer = std::min(readings.rewrapped_rows, readings.cut_rows);
  if (!reply) return {static_cast<std::ptrdiff_t>(fewer), false};
  const bool rewrapped = reply->column == readings.rewrapped_column;
  const bool cut = reply->column == readings.cut_column && (!readings.cut_row || reply->row == *readings.cut_row);
  const bool joined = readings.joined_column && reply->column == *readings.joined_column;
  const auto from = [&](std::size_t rows_up) { return static_cast<std::ptrdiff_t>(reply->row) - static_cast<std::ptrdiff_t>(rows_up); };
  if (joined && !rewrapped && !cut) {
    known = Reflow::Rewrap;
    return {from(*readings.joined_rows), true, true};
  }
  std::size_t rows_up = rewrapped || cut ? fewer : 0;
  if (rewrapped != cut) {
    known = rewrapped ? Reflow::Rewrap : Reflow::Cut;
    rows_up = rewrapped ? readings.rewrapped_rows : readings.cut_rows;
  } else if (rewrapped && known) {
    rows_up = *known == Reflow::Rewrap ? readings.rewrapped_rows : readings.cut_rows;
  }
  return {from(rows_up), true};
}

void ResizeEvidence::typed_at_end(Position from, std::string_view text, std::size_t width) {
  if (!typed_from) typed_from = from;
  typed.push_back({width, std::string(text)});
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
    // terminal had, each time from a cursor held within the width.
    Position at = *typed_from;
    for (const Typed& part : typed) {
      const std::size_t at_width = std::max<std::size_t>(part.width, 1);
      at = advance({at.row, std::min(at.column, at_width - 1)}, part.text, at_width);
    }
    out.cut_rows = at.row;
    out.cut_column = std::min(at.column, width - 1);
  } else if (view.first_screen_row && size.height == drawn_height) {
    out.cut_row = *view.first_screen_row + cursor.row;
  }
  if (!copy.empty()) {
    const std::string joined = copy + line;
    const Position place = position_of(joined, wrap_starts(joined, width), copy.size() + line_cursor, width);
    out.joined_rows = place.row;
    out.joined_column = place.column;
  }
  return out;
}

std::vector<Position> ResizeEvidence::typed_cut_places(std::size_t drawn_width, std::size_t width) const {
  std::string all;
  for (const Typed& part : typed) all += part.text;
  std::vector<Position> places;
  for (std::size_t split = 0; split <= all.size(); split = split < all.size() ? split + char_length(all, split) : split + 1) {
    const Position before = advance(*typed_from, std::string_view(all).substr(0, split), drawn_width);
    const Position after =
        advance({before.row, std::min(before.column, width - 1)}, std::string_view(all).substr(split), width);
    places.push_back({after.row, std::min(after.column, width - 1)});
  }
  return places;
}

}  // namespace lineeditor
