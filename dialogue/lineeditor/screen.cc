#include "dialogue/lineeditor/screen.h"

#include <algorithm>

namespace lineeditor {

void Screen::carry(Drawing& out, const Rows& want, bool known) {
  frame_.carry(out, want, known, view_.rows_to_bottom(height_));
  view_.scrolled(frame_, want, height_);
}

void Screen::draw(Drawing& out, const LineEditor& editor, std::size_t cursor, bool space, bool known,
                  std::size_t room) {
  const std::size_t width = width_;
  std::string text;
  text.reserve(prompt_.size() + editor.text().size() + 1);
  text += prompt_;
  text += editor.text();
  const std::size_t cursor_at = prompt_.size() + cursor;
  // The screen's rows go on where those above it end, at a character's
  // start even after an edit above.
  view_.find_screen_from(text, width);
  const std::size_t slots = std::max<std::size_t>(frame_.rows(), 1);
  // Rows above the screen are shown on its rows from the cursor's on, as
  // many as the drawing has there.
  const auto show_above = [&](bool shown_known) {
    std::size_t from = 0;
    for (const std::size_t start : view_.above) {
      if (start <= cursor_at) from = start;
    }
    if (view_.view_from < view_.screen_from && view_.view_from <= cursor_at) {
      const Rows kept = rows_from(text, view_.view_from, width, slots);
      if (cursor_at < kept.from + kept.text.size()) from = view_.view_from;
    }
    // A cursor after the last row the screen has room for is on the row
    // after: the rows shown start a row or more further down.
    const Rows all = rows_from(text, from, width);
    Position at = all.place(cursor_at);
    if (at.row >= slots) {
      const std::size_t down = at.row - slots + 1;
      from = down < all.starts.size() ? from + all.starts[down] : text.size();
    }
    const Rows rows = rows_from(text, from, width, slots);
    carry(out, rows, shown_known);
    view_.view_from = from;
    at = rows.place(cursor_at);
    return Position{std::min(at.row, slots - 1), at.row < slots ? at.column : 0};
  };
  Position target{0, 0};
  // A cursor at the end of a text that now ends on a row above the screen
  // is on that row, unless the row is full.
  const std::size_t screen_from = view_.screen_from;
  const bool after_full_row_above = cursor_at == text.size() && cursor_at == screen_from && !view_.above.empty() &&
                                    columns_of(text, view_.above.back(), text.size(), width) >= width;
  if (cursor_at > screen_from || (cursor_at == screen_from && (cursor_at < text.size() || view_.above.empty() ||
                                                                after_full_row_above))) {
    Rows rows = rows_from(text, screen_from, width);
    target = rows.place(cursor_at);
    // A cursor after a full row is on the next, on a space written there
    // so that the terminal wraps the row into it.
    if (space && (target.row == rows.starts.size() || after_full_row_above)) {
      if (!rows.text.empty()) rows.starts.push_back(rows.text.size());
      rows.text += ' ';
      text += ' ';
      target = {rows.starts.size() - 1, 0};
    }
    if (rows.starts.size() > room) {
      // The rows that do not fit wait, unwritten, for the next drawing:
      // those from the cursor's up, as many as there is room for, go on
      // the screen as they are.
      const std::size_t first = target.row + 1 > room ? target.row + 1 - room : 0;
      rows = rows_from(text, screen_from + rows.starts[first], width, room);
      target.row -= first;
    }
    view_.view_from = rows.from;
    // On the first drawing the rows it takes may hold anything after it.
    if (fresh_) frame_.unknown(rows.starts.size(), width);
    fresh_ = false;
    carry(out, rows, known);
    // The cursor's row left the screen's top as the rows after it scrolled.
    if (cursor_at < view_.screen_from) target = show_above(true);
    else if (view_.view_from == view_.screen_from) target = rows_from(text, view_.screen_from, width).place(cursor_at);
  } else {
    target = show_above(known);
  }
  frame_.move(out, target);
  // The terminal's line: what the rows above the screen hold as they were
  // written, though the text there was edited since, then what its rows
  // show, which is the rest of the text but while the cursor is above.
  evidence_.line = view_.scrollback + frame_.text();
  evidence_.line_cursor =
      std::min(view_.scrollback.size() + (cursor_at - std::min(view_.view_from, cursor_at)), evidence_.line.size());
}

void Screen::sized(ScreenSize size) {
  width_ = std::max<std::size_t>(size.width, 1);
  height_ = size.height;
}

Readings Screen::readings(ScreenSize size) const { return evidence_.readings(size, frame_, view_, height_); }

Drawing Screen::redraw(const LineEditor& editor, ScreenSize size) {
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  if (width_ != 0 && width != width_) return follow(editor, size, std::nullopt);
  Drawing out;
  if (width_ == 0) {
    // The first drawing starts at the cursor's row, whatever stands on it.
    sized(size);
    out.push_back({DrawKind::ToColumn, 0});
    fresh_ = true;
  }
  height_ = size.height;
  draw(out, editor, editor.cursor(), true, true);
  return out;
}

Drawing Screen::follow(const LineEditor& editor, ScreenSize size, std::optional<CursorPlace> reply) {
  if (width_ == 0) return redraw(editor, size);
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  // The terminal's rows of the drawing, as a terminal that keeps its rows
  // has them and as one that reflows the line has them now.
  const std::vector<std::size_t> kept_rows = view_.terminal_rows(frame_);
  const std::size_t old_width = width_;
  // The rows below the cursor's that may hold a part of the last drawing:
  // as a terminal that cuts its rows keeps them, and as the line takes
  // them at each width the terminal took since it was drawn, where a
  // drawing or a key may have landed. The rows the frame holds count too,
  // though erased, and those the last follow erased: erased at a narrower
  // width, a terminal that cuts its rows keeps the cells past it, and a
  // wider width shows them again.
  std::size_t below = 0;
  {
    const std::size_t cursor_row = view_.above.size() + frame_.cursor().row;
    const std::size_t held = std::max({kept_rows.size(), view_.above.size() + frame_.rows(), erased_rows_});
    if (held > cursor_row + 1) below = held - cursor_row - 1;
    std::vector<std::size_t> widths{width_, std::max<std::size_t>(size.width, 1)};
    for (const ResizeEvidence::Typed& part : evidence_.typed) widths.push_back(std::max<std::size_t>(part.width, 1));
    for (const std::size_t taken : widths) {
      const std::vector<std::size_t> starts = wrap_starts(evidence_.line, taken);
      const Position at = position_of(evidence_.line, starts, evidence_.line_cursor, taken);
      if (starts.size() > at.row + 1) below = std::max(below, starts.size() - at.row - 1);
    }
    erased_rows_ = cursor_row + 1 + below;
  }
  bool took_rewrapped = false;
  bool took_cut = false;
  std::vector<std::size_t> rows = kept_rows;
  // The rows of an older copy of the drawing's start at the top of the
  // terminal's line, and what the scrollback holds when it is not the
  // text up to the screen's rows.
  std::size_t older_copy = 0;
  std::optional<std::string> scrollback;
  Followed followed{0, false};
  // Characters typed after the terminal took another width than the one
  // drawn at went on where that width put them, or held the cursor, which
  // the rows as drawn do not tell.
  const auto typed = [](const ResizeEvidence::Typed& part) { return !part.text.empty(); };
  const auto another_width = [&](const ResizeEvidence::Typed& part) {
    return std::max<std::size_t>(part.width, 1) != width_;
  };
  const auto first_other = std::find_if(evidence_.typed.begin(), evidence_.typed.end(), another_width);
  const bool typed_at_another_width = std::any_of(first_other, evidence_.typed.end(), typed);
  if (width == width_ && !typed_at_another_width) {
    // The height alone changed: the drawing starts the cursor's rows up,
    // whatever the column.
    const std::size_t rows_up = view_.above.size() + frame_.cursor().row;
    followed = reply ? Followed{static_cast<std::ptrdiff_t>(reply->row) - static_cast<std::ptrdiff_t>(rows_up), true}
                     : Followed{static_cast<std::ptrdiff_t>(frame_.cursor().row), false};
  } else {
    Readings readings = evidence_.readings(size, frame_, view_, height_);
    // A terminal may keep the blank cells where a wide character did not
    // fit a row's last column as a part of the line it reflows.
    std::optional<ResizeEvidence::Padded> padded;
    bool took_padded = false;
    if (reply && !readings.rewrapped_at(*reply)) padded = evidence_.padded(frame_, view_, width_);
    if (padded) {
      const Position place = position_of(padded->line, wrap_starts(padded->line, width), padded->cursor, width);
      if (place.column == reply->column) {
        readings.rewrapped_rows = place.row;
        readings.rewrapped_column = place.column;
        took_padded = true;
      }
    }
    // A terminal that wraps again keeps what was written after the text,
    // such as the space a Backspace at the end leaves, as a part of the
    // line: where the text fills its last row, the cursor is on the next
    // row's first cell rather than after that row's last column.
    if (reply && !took_padded && !readings.pushed_rows && width > 1 && readings.rewrapped_column == width &&
        reply->column == 0) {
      ++readings.rewrapped_rows;
      readings.rewrapped_column = 0;
    }
    if (reply && evidence_.typed_from && reply->column != readings.cut_column) {
      // Where the characters typed during the resize went depends on when
      // the terminal took the new width: any of them may have been written
      // at the width before and the rest at the new one.
      // Of those that give the reply's column, the one with the fewest rows.
      for (const Position place : evidence_.typed_cut_places(width)) {
        if (place.column != reply->column) continue;
        if (readings.cut_column == reply->column && readings.cut_rows <= place.row) continue;
        readings.cut_rows = place.row;
        readings.cut_column = place.column;
      }
    }
    followed = follow_rule(readings, reply, reflow_);
    const bool rewrapped = reply && readings.rewrapped_at(*reply);
    const bool cut = reply && reply->column == readings.cut_column;
    const bool joined_left = reply && readings.joined_column && reply->column == *readings.joined_column;
    const std::size_t rewrapped_rows = reply ? readings.rewrapped_rows_up() : readings.rewrapped_rows;
    // Both readings left, or no reply, and the fewer rows up taken: a
    // terminal that reflowed has the rows above the ones taken for the
    // drawing's first still joined to it, a copy of its start. Without a
    // reply that is so only where the rows up fit the screen, which stops
    // a move up at its top.
    const bool unreplied_copy = !reply && reflow_ != Reflow::Cut && rewrapped_rows < size.height;
    if (((rewrapped && cut && !reflow_) || unreplied_copy) && readings.cut_rows < rewrapped_rows) {
      // The copy's rows, the row after the line's last among them where
      // the reflowed cursor is at that row's start.
      const std::vector<std::size_t> starts = wrap_starts(evidence_.line, width);
      const std::size_t copied = rewrapped_rows - readings.cut_rows;
      evidence_.copy = evidence_.line.substr(0, copied < starts.size() ? starts[copied] : evidence_.line.size());
    } else if (!joined_left || followed.over_copy) {
      evidence_.copy.clear();
    }
    const std::ptrdiff_t rows_up = followed.from_reply ? static_cast<std::ptrdiff_t>(reply->row) - followed.first_row : 0;
    took_rewrapped = followed.over_copy || (rewrapped && rows_up == static_cast<std::ptrdiff_t>(rewrapped_rows));
    took_cut = !took_rewrapped && cut && rows_up == static_cast<std::ptrdiff_t>(readings.cut_rows);
    if (took_rewrapped) {
      const std::string& own = took_padded ? padded->line : evidence_.line;
      const std::string line = followed.over_copy ? evidence_.copy + own : own;
      const std::size_t skipped = line.size() - own.size();
      // Where the terminal's rows start in its line, without the copy.
      std::vector<std::size_t> starts;
      for (std::size_t start : wrap_starts(line, width)) {
        start = start > skipped ? start - skipped : 0;
        starts.push_back(took_padded ? padded->unpadded(start) : start);
      }
      const std::size_t hidden = followed.first_row < 0 ? static_cast<std::size_t>(-followed.first_row) : 0;
      std::optional<std::size_t> shown_again;
      rows = view_.line_rows(starts, hidden, shown_again);
      if (shown_again && view_.view_from == 0) {
        // The copy holds no row of the drawing's own: the drawing starts
        // on the row where the copy ends.
        older_copy = *shown_again;
        rows[older_copy] = 0;
        evidence_.copy = line.substr(0, view_.screen_from + skipped);
      } else if (shown_again) {
        // The drawing's start is in the copy, and the rows after it hold
        // part of the answer again.
        scrollback = line.substr(0, skipped + (hidden < starts.size() ? starts[hidden] : line.size()));
      }
    }
    if (followed.over_copy) evidence_.copy.clear();
  }

  Drawing out;
  view_.above.clear();
  view_.screen_from = 0;
  view_.first_screen_row.reset();
  evidence_.typed_from.reset();
  evidence_.typed.clear();
  if (followed.from_reply) {
    // Rows above the screen's top are the terminal's to keep: the drawing
    // goes on from the screen's first row, with what follows them.
    const std::size_t hidden = followed.first_row < 0 ? static_cast<std::size_t>(-followed.first_row) : 0;
    for (std::size_t row = older_copy; row < hidden && row < rows.size(); ++row) view_.above.push_back(rows[row]);
    if (!view_.above.empty()) view_.screen_from = hidden < rows.size() ? rows[hidden] : rows.back();
    std::size_t first_screen_row = static_cast<std::size_t>(std::max<std::ptrdiff_t>(followed.first_row, 0));
    // A reply from below the screen is none the terminal could give.
    if (size.height != 0) first_screen_row = std::min(first_screen_row, size.height - 1);
    out.push_back({DrawKind::ToRow, first_screen_row});
    view_.first_screen_row = first_screen_row;
  } else {
    if (followed.first_row > 0) out.push_back({DrawKind::Up, static_cast<std::size_t>(followed.first_row)});
    out.push_back({DrawKind::ToColumn, 0});
  }
  sized(size);
  // The rows above the screen hold what they held: the screen's rows go on
  // where they end, while the text up to there stays the same.
  // The rows above the screen are the terminal's, at whatever widths.
  view_.above_width = 0;
  view_.above_text = (std::string(prompt_) + editor.text()).substr(0, view_.screen_from);
  view_.scrollback = scrollback ? *scrollback : view_.above_text.value_or(std::string());
  if (view_.above.empty()) view_.above_text.reset();
  view_.view_from = view_.screen_from;
  // The rows from the drawing's first down to the cursor's and those below
  // it that may hold a part of the last drawing are the drawing's, whatever
  // they now show; all the screen's from its top when rows of the drawing
  // are above it.
  const std::optional<std::size_t> to_bottom = view_.rows_to_bottom(size.height);
  std::size_t unknown_rows = to_bottom.value_or(1);
  if (followed.from_reply && reply && to_bottom && view_.above.empty()) {
    const std::size_t cursor_row = reply->row - std::min(reply->row, view_.first_screen_row.value_or(0));
    // Where the rows are cut, as many as the last drawing may hold from its
    // first, though the cursor is on another row than the frame had it,
    // after characters typed at another width.
    unknown_rows = std::min(std::max(cursor_row + 1 + below, took_cut ? erased_rows_ : 0), *to_bottom);
  }
  frame_.unknown(unknown_rows, 0);
  // A terminal that cuts its rows keeps what a narrower width hides of
  // them, and shows it again when wider: rows of the last drawing are not
  // scrolled into its scrollback until a key or the answer's end draws them
  // again. The drawing fills the screen at most, the lines above it
  // scrolled away, so that an answer that fits is shown whole.
  std::size_t room = static_cast<std::size_t>(-1);
  if (followed.from_reply && !took_rewrapped && width < old_width && size.height != 0) {
    room = size.height;
  }
  draw(out, editor, editor.cursor(), true, false, room);
  return out;
}

Drawing Screen::type_at_end(std::string_view typed, std::size_t width) {
  if (typed.empty() || width_ == 0) return {};
  const Position cursor = frame_.cursor();
  evidence_.typed_at_end({view_.above.size() + cursor.row, cursor.column}, width_, typed, width);
  // Written at the cursor: on the frame as at the width drawn at, for a
  // resize that leaves the width as it was, and on the terminal's line.
  Drawing out;
  frame_.write(out, typed, width_);
  view_.scrolled(frame_, Rows{frame_.text(), frame_.starts(), width_, view_.view_from}, height_);
  evidence_.line = evidence_.line.substr(0, evidence_.line_cursor) + std::string(typed);
  evidence_.line_cursor = evidence_.line.size();
  return out;
}

void Screen::resized(std::size_t width) {
  if (width_ == 0) return;
  const Position cursor = frame_.cursor();
  evidence_.typed_at_end({view_.above.size() + cursor.row, cursor.column}, width_, {}, width);
}

Drawing Screen::finish(const LineEditor& editor, ScreenSize size) {
  Drawing out;
  if (width_ == 0) out = redraw(editor, size);
  // The whole answer without the cursor's space, its rows from the
  // scrollback's on.
  std::string text(prompt_);
  text += editor.text();
  const bool scrollback_edited = !view_.above.empty() && (!text.starts_with(view_.scrollback) ||
                                                          view_.last_above_fits(text, width_) > view_.screen_from);
  if (scrollback_edited) {
    // The rows in the scrollback hold an answer that was edited since, or
    // blanks a wide character left at the end of the last where other
    // characters now fit: the answer is written whole from the screen's
    // first row of the drawing, so that from its last prompt on the
    // terminal shows the answer taken.
    frame_.move(out, {0, 0});
    view_.above.clear();
    view_.above_text.reset();
    view_.scrollback.clear();
    view_.screen_from = 0;
    view_.view_from = 0;
    carry(out, rows_from(text, 0, width_), false);
  } else {
    view_.find_screen_from(text, width_);
    view_.screen_from = std::min(view_.screen_from, text.size());
    view_.view_from = view_.screen_from;
    carry(out, rows_from(text, view_.screen_from, width_), true);
  }
  // The row the answer ends on may still be joined to the next, where the
  // terminal wrapped it before: written again from its start, after it is
  // erased, nothing follows it, and the next line starts a line of its own.
  const std::size_t width = width_;
  const std::vector<std::size_t>& starts = frame_.starts();
  const std::size_t end_row = starts.empty() ? 0 : starts.size() - 1;
  const std::string end_text = frame_.text().substr(starts.empty() ? 0 : starts.back());
  const std::size_t end_column = columns_of(end_text, 0, end_text.size(), width);
  const Position cursor = frame_.cursor();
  if (frame_.joined(end_row) && !end_text.empty()) {
    frame_.move(out, {end_row, 0});
    frame_.erase_row(out);
    frame_.write(out, end_text, width);
  } else if (end_text.empty() && view_.screen_from > 0) {
    // The answer's last row left the screen's top: the row after it, where
    // the cursor's space stood, is the next line's.
    frame_.move(out, {end_row, 0});
    restart();
    return out;
  } else if (cursor.row != end_row || (end_column < width && cursor.column != end_column)) {
    frame_.move(out, {end_row, std::min(end_column, width - 1)});
  }
  out.push_back({DrawKind::NewLine});
  restart();
  return out;
}

void Screen::restart() {
  width_ = 0;
  height_ = 0;
  fresh_ = false;
  frame_.clear();
  view_ = Viewport();
  evidence_ = ResizeEvidence();
}

}  // namespace lineeditor
