#include "dialogue/lineeditor/screen.h"

#include <algorithm>

namespace lineeditor {
namespace {

// The columns a character takes in a row `width` wide: a wide character on
// a terminal one column wide has a row of its own.
std::size_t columns_in(std::string_view text, std::size_t at, std::size_t width) {
  return std::min(char_columns(text, at, char_length(text, at)), width);
}

// Where each row starts when `text` is wrapped at `width`: a row breaks
// where the next character would pass the last column, as terminals wrap.
std::vector<std::size_t> wrap_starts(std::string_view text, std::size_t width) {
  std::vector<std::size_t> starts{0};
  std::size_t column = 0;
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) {
    const std::size_t wide = columns_in(text, i, width);
    if (wide > 0 && column + wide > width) {
      starts.push_back(i);
      column = 0;
    }
    column += wide;
  }
  return starts;
}

// The columns of text[from, to).
std::size_t columns_of(std::string_view text, std::size_t from, std::size_t to, std::size_t width) {
  std::size_t columns = 0;
  for (std::size_t i = from; i < to; i += char_length(text, i)) columns += columns_in(text, i, width);
  return columns;
}

// The row of a text wrapped at `starts` that holds byte `at`.
std::size_t row_of(const std::vector<std::size_t>& starts, std::size_t at) {
  return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
}

// The start of the character of `text` that holds byte `at`, or of the one
// whose marks these are, within its row.
std::size_t character_at(std::string_view text, const std::vector<std::size_t>& starts, std::size_t at,
                         std::size_t width) {
  std::size_t start = starts[row_of(starts, at)];
  for (std::size_t i = start; i < text.size() && i <= at; i += char_length(text, i)) {
    if (columns_in(text, i, width) > 0) start = i;
  }
  return start;
}

// Where byte `at` of a text wrapped at `starts` is shown; the column is the
// width when `at` follows a full row.
Screen::Position position_of(std::string_view text, const std::vector<std::size_t>& starts, std::size_t at,
                             std::size_t width) {
  const std::size_t row = row_of(starts, at);
  return {row, columns_of(text, starts[row], at, width)};
}

// Where the cursor goes from `from` as `text` is written there at `width`:
// the column is the width while a wrap is pending.
Screen::Position advance(Screen::Position from, std::string_view text, std::size_t width) {
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) {
    const std::size_t wide = columns_in(text, i, width);
    if (wide == 0) continue;
    if (from.column + wide > width) from = {from.row + 1, 0};
    from.column += wide;
  }
  return from;
}

}  // namespace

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

void Screen::move(Drawing& out, Position to) {
  if (to.row < cursor_.row) out.push_back({DrawKind::Up, cursor_.row - to.row});
  if (to.row > cursor_.row) out.push_back({DrawKind::Down, to.row - cursor_.row});
  if (to.column != cursor_.column || wrap_pending_) out.push_back({DrawKind::ToColumn, to.column});
  cursor_ = to;
  wrap_pending_ = false;
}

void Screen::update(Drawing& out, const Rows& want, bool known) {
  const std::size_t width = want.width;
  const std::string_view text = want.text;
  const std::vector<std::size_t> old_columns = known ? slot_columns_ : std::vector<std::size_t>{};
  const std::string_view old_text = known ? std::string_view(shown_) : std::string_view();

  // The first difference, from the start of the character it falls in and
  // of the character its marks belong to: a character that gains or loses
  // marks, or a part of its bytes, is written again whole.
  std::size_t same = 0;
  if (known) {
    while (same < text.size() && same < old_text.size() && text[same] == old_text[same]) ++same;
  }
  std::size_t begin = same;
  if (same < text.size()) begin = character_at(text, want.starts, same, width);
  // The last drawing's character there may have begun before it, or had
  // marks there that belong to the character before: the bytes before the
  // difference are the same, and so where that character starts.
  if (same > 0 && same < old_text.size()) begin = std::min(begin, character_at(old_text, shown_starts_, same, width));
  Position at = position_of(text, want.starts, begin, width);
  // A row the terminal did not wrap into is written from the end of the
  // row before, so that the terminal joins the two, and so is one after a
  // row that now ends sooner, whose last column is to be erased.
  const auto row_before_changes = [&](std::size_t row) {
    if (row > joined_.size() || !joined_[row - 1]) return true;
    const std::size_t columns = columns_of(text, want.starts[row - 1], want.starts[row], width);
    return row - 1 < old_columns.size() && old_columns[row - 1] > columns;
  };
  if (begin < text.size() && at.column == 0 && at.row > 0 && row_before_changes(at.row)) {
    std::size_t last = want.starts[at.row - 1];
    for (std::size_t i = last; i < want.starts[at.row]; i += char_length(text, i)) {
      if (columns_in(text, i, width) > 0) last = i;
    }
    begin = last;
    at = position_of(text, want.starts, begin, width);
  }

  const auto slot = [this](std::size_t row) {
    if (slot_columns_.size() <= row) {
      slot_columns_.resize(row + 1, 0);
      joined_.resize(row + 1, false);
    }
  };
  if (!known) {
    slot_columns_.clear();
    joined_.clear();
  }
  // The text from the difference on, each wide character that does not
  // fit in a row's last column after that column is erased.
  if (begin < text.size()) {
    move(out, at);
    std::string run;
    std::size_t row = at.row;
    std::size_t column = at.column;
    slot(row);
    for (std::size_t i = begin; i < text.size(); i += char_length(text, i)) {
      const std::size_t wide = columns_in(text, i, width);
      if (wide > 0 && column + wide > width) {
        if (column < width) {
          if (!run.empty()) out.push_back({DrawKind::Text, 0, std::move(run)});
          run.clear();
          out.push_back({DrawKind::EraseRow});
        }
        slot_columns_[row] = column;
        joined_[row] = true;
        ++row;
        column = 0;
        slot(row);
      }
      run.append(text.substr(i, char_length(text, i)));
      column += wide;
    }
    if (!run.empty()) out.push_back({DrawKind::Text, 0, std::move(run)});
    slot_columns_[row] = column;
    wrap_pending_ = column >= width;
    cursor_ = {row, wrap_pending_ ? width - 1 : column};
  }

  // What is left of the last drawing after the text is erased.
  const Position end = position_of(text, want.starts, text.size(), width);
  slot(end.row);
  // To the end, or past it to the start of the row below.
  const auto to_end = [&] {
    if (cursor_.row == end.row + 1 && cursor_.column == 0 && !wrap_pending_ && end.column >= width) return;
    if (cursor_.row != end.row || (end.column < width && (cursor_.column != end.column || wrap_pending_))) {
      move(out, {end.row, std::min(end.column, width - 1)});
    }
  };
  if (!known) {
    // What the terminal shows after the text is not known: all of it, and
    // after a full row from the next, unless the reply showed the drawing
    // reaches the screen's bottom.
    const bool at_bottom = slot0_screen_row_ && height_ != 0 && *slot0_screen_row_ + end.row + 1 >= height_;
    if (end.column < width) {
      out.push_back({DrawKind::EraseBelow});
    } else if (!at_bottom) {
      out.push_back({DrawKind::NewLine});
      out.push_back({DrawKind::EraseBelow});
      cursor_ = {end.row + 1, 0};
      wrap_pending_ = false;
      slot(end.row + 1);
    }
  } else {
    const bool rest_of_row = end.column < width && end.row < old_columns.size() && old_columns[end.row] > end.column;
    std::size_t last_below = end.row;
    for (std::size_t row = end.row + 1; row < old_columns.size(); ++row) {
      if (old_columns[row] > 0) last_below = row;
    }
    if (rest_of_row || last_below > end.row) to_end();
    if (rest_of_row) {
      out.push_back({DrawKind::EraseRow});
      slot_columns_[end.row] = end.column;
      if (end.column == 0) joined_[end.row] = false;
    }
    for (std::size_t row = end.row + 1; row <= last_below; ++row) {
      if (cursor_.row + 1 == row) {
        out.push_back({DrawKind::NewLine});
        cursor_ = {row, 0};
        wrap_pending_ = false;
      }
      if (old_columns[row] > 0) {
        move(out, {row, 0});
        out.push_back({DrawKind::EraseRow});
        slot_columns_[row] = 0;
        joined_[row] = false;
      }
    }
  }
  shown_ = want.text;
  shown_starts_ = want.starts;

  // Rows written past the screen's bottom scrolled it up: those that left
  // its top are the scrollback's.
  if (height_ == 0) return;
  const std::size_t lowest = slot_columns_.size() - 1;
  std::size_t gone = 0;
  if (slot0_screen_row_) {
    const std::size_t reach = *slot0_screen_row_ + lowest;
    const std::size_t scrolled = reach >= height_ ? reach - (height_ - 1) : 0;
    gone = scrolled > *slot0_screen_row_ ? scrolled - *slot0_screen_row_ : 0;
    *slot0_screen_row_ -= scrolled - gone;
  } else if (lowest + 1 > height_) {
    gone = lowest + 1 - height_;
  }
  if (gone == 0) return;
  for (std::size_t row = 0; row < gone; ++row) {
    above_.push_back(want.from + (row < want.starts.size() ? want.starts[row] : text.size()));
  }
  const std::size_t kept = gone < want.starts.size() ? want.starts[gone] : text.size();
  screen_from_ = want.from + kept;
  if (above_text_ && above_text_->size() == want.from) *above_text_ += text.substr(0, kept);
  else if (want.from == 0) above_text_ = std::string(text.substr(0, kept));
  else above_text_.reset();
  view_from_ = screen_from_;
  shown_ = shown_.substr(kept);
  shown_starts_.clear();
  for (std::size_t row = gone; row < want.starts.size(); ++row) shown_starts_.push_back(want.starts[row] - kept);
  slot_columns_.erase(slot_columns_.begin(), slot_columns_.begin() + static_cast<std::ptrdiff_t>(gone));
  joined_.erase(joined_.begin(), joined_.begin() + static_cast<std::ptrdiff_t>(gone));
  cursor_.row -= std::min(cursor_.row, gone);
}

Screen::Rows Screen::rows_from(std::string_view text, std::size_t from, std::size_t most) const {
  Rows rows{std::string(text.substr(from)), wrap_starts(text.substr(from), width_), width_, from};
  if (rows.starts.size() > most) {
    rows.text.resize(rows.starts[most]);
    rows.starts.resize(most);
  }
  return rows;
}

void Screen::find_screen_from(std::string_view text) {
  if (above_.empty()) {
    screen_from_ = 0;
    return;
  }
  // While the text up to there is as it was, the screen's rows go on where
  // the rows above end. After an edit above, they go on where the last row
  // above now ends, if it is full; and after the marks of a character
  // above, which stay there.
  if (!above_text_ || screen_from_ > text.size() || text.compare(0, screen_from_, *above_text_) != 0) {
    std::size_t last = 0;
    while (last < std::min(above_.back(), text.size())) last += char_length(text, last);
    const std::vector<std::size_t> starts = wrap_starts(text.substr(last), width_);
    screen_from_ = starts.size() > 1 ? last + starts[1] : text.size();
    above_text_.reset();
    if (starts.size() > 1 || columns_of(text, last, text.size(), width_) >= width_) {
      above_text_ = std::string(text.substr(0, screen_from_));
    }
  }
  while (screen_from_ < text.size() && char_columns(text, screen_from_, char_length(text, screen_from_)) == 0) {
    screen_from_ += char_length(text, screen_from_);
  }
}

std::vector<std::size_t> Screen::terminal_rows() const {
  // While the cursor is on a row above, the screen's rows show rows from
  // there: after a resize the drawing goes on after the rows above, not
  // with those rows again.
  std::vector<std::size_t> rows = above_;
  for (const std::size_t start : shown_starts_) rows.push_back(std::max(view_from_ + start, screen_from_));
  return rows;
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
  find_screen_from(text);
  const auto place = [&](const Rows& rows) {
    const std::size_t at_byte = std::min(cursor_at - std::min(cursor_at, rows.from), rows.text.size());
    Position at = position_of(rows.text, rows.starts, at_byte, width);
    if (at.column >= width) at = {at.row + 1, 0};
    return at;
  };
  const std::size_t slots = std::max<std::size_t>(slot_columns_.size(), 1);
  // Rows above the screen are shown on its rows from the cursor's on, as
  // many as the drawing has there.
  const auto show_above = [&](bool shown_known) {
    std::size_t from = 0;
    for (const std::size_t start : above_) {
      if (start <= cursor_at) from = start;
    }
    if (view_from_ < screen_from_ && view_from_ <= cursor_at) {
      const Rows kept = rows_from(text, view_from_, slots);
      if (cursor_at < kept.from + kept.text.size()) from = view_from_;
    }
    // A cursor after the last row the screen has room for is on the row
    // after: the rows shown start a row or more further down.
    const Rows all = rows_from(text, from, static_cast<std::size_t>(-1));
    Position at = place(all);
    if (at.row >= slots) {
      const std::size_t down = at.row - slots + 1;
      from = down < all.starts.size() ? from + all.starts[down] : text.size();
    }
    const Rows rows = rows_from(text, from, slots);
    update(out, rows, shown_known);
    view_from_ = from;
    at = place(rows);
    return Position{std::min(at.row, slots - 1), at.row < slots ? at.column : 0};
  };
  Position target{0, 0};
  // A cursor at the end of a text that now ends on a row above the screen
  // is on that row, unless the row is full.
  const bool after_full_row_above = cursor_at == text.size() && cursor_at == screen_from_ && !above_.empty() &&
                                    columns_of(text, above_.back(), text.size(), width) >= width;
  if (cursor_at > screen_from_ || (cursor_at == screen_from_ && (cursor_at < text.size() || above_.empty() ||
                                                                  after_full_row_above))) {
    Rows rows = rows_from(text, screen_from_, static_cast<std::size_t>(-1));
    target = place(rows);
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
      rows = rows_from(text, screen_from_ + rows.starts[first], room);
      target.row -= first;
    }
    view_from_ = rows.from;
    // On the first drawing the rows it takes may hold anything after it.
    if (fresh_) {
      slot_columns_.assign(rows.starts.size(), width);
      joined_.assign(rows.starts.size(), false);
    }
    fresh_ = false;
    update(out, rows, known);
    // The cursor's row left the screen's top as the rows after it scrolled.
    if (cursor_at < screen_from_) target = show_above(true);
    else if (view_from_ == screen_from_) target = place(rows_from(text, screen_from_, static_cast<std::size_t>(-1)));
  } else {
    target = show_above(known);
  }
  move(out, target);
  // The terminal's line: the rows above the screen, then what its rows
  // show, which is the rest of the text but while the cursor is above.
  line_ = text.substr(0, screen_from_) + shown_;
  line_cursor_ = std::min(screen_from_ + (cursor_at - std::min(view_from_, cursor_at)), line_.size());
}
void Screen::sized(ScreenSize size) {
  width_ = std::max<std::size_t>(size.width, 1);
  height_ = size.height;
}

Readings Screen::readings(ScreenSize size) const {
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  const Position rewrapped = position_of(line_, wrap_starts(line_, width), line_cursor_, width);
  // Cut, the rows from the line's start stay, above the screen's top too.
  Readings out{rewrapped.row, rewrapped.column, above_.size() + cursor_.row, std::min(cursor_.column, width - 1)};
  if (typed_from_) {
    // The rows cut, and then what was typed written on at the widths the
    // terminal had, each time from a cursor held within the width.
    Position typed = *typed_from_;
    for (const Typed& part : typed_) {
      const std::size_t at_width = std::max<std::size_t>(part.width, 1);
      typed = advance({typed.row, std::min(typed.column, at_width - 1)}, part.text, at_width);
    }
    out.cut_rows = typed.row;
    out.cut_column = std::min(typed.column, width - 1);
  } else if (slot0_screen_row_ && size.height == height_) {
    out.cut_row = *slot0_screen_row_ + cursor_.row;
  }
  if (!copy_.empty()) {
    const std::string joined = copy_ + line_;
    const Position place = position_of(joined, wrap_starts(joined, width), copy_.size() + line_cursor_, width);
    out.joined_rows = place.row;
    out.joined_column = place.column;
  }
  return out;
}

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
  const std::vector<std::size_t> kept_rows = terminal_rows();
  const std::size_t old_width = width_;
  bool took_rewrapped = false;
  std::vector<std::size_t> rows = kept_rows;
  Followed followed{0, false};
  if (width == width_) {
    // The height alone changed: the drawing starts the cursor's rows up,
    // whatever the column.
    const std::size_t rows_up = above_.size() + cursor_.row;
    followed = reply ? Followed{static_cast<std::ptrdiff_t>(reply->row) - static_cast<std::ptrdiff_t>(rows_up), true}
                     : Followed{static_cast<std::ptrdiff_t>(cursor_.row), false};
  } else {
    Readings readings = this->readings(size);
    if (reply && typed_from_ && reply->column != readings.cut_column) {
      // Where the characters typed during the resize went depends on when
      // the terminal took the new width: any of them may have been written
      // at the width before and the rest at the new one.
      // Of those that give the reply's column, the one with the fewest rows.
      for (const Position place : typed_cut_places(width)) {
        if (place.column != reply->column) continue;
        if (readings.cut_column == reply->column && readings.cut_rows <= place.row) continue;
        readings.cut_rows = place.row;
        readings.cut_column = place.column;
      }
    }
    followed = follow_rule(readings, reply, reflow_);
    const bool rewrapped = reply && reply->column == readings.rewrapped_column;
    const bool cut = reply && reply->column == readings.cut_column;
    const bool joined_left = reply && readings.joined_column && reply->column == *readings.joined_column;
    if (rewrapped && cut && !reflow_ && readings.cut_rows < readings.rewrapped_rows) {
      // A terminal that reflowed has the rows above the ones taken for
      // the drawing's first still joined to it: a copy of its start.
      copy_ = line_.substr(0, wrap_starts(line_, width)[readings.rewrapped_rows - readings.cut_rows]);
    } else if (!joined_left || followed.over_copy) {
      copy_.clear();
    }
    const std::ptrdiff_t rows_up = followed.from_reply ? static_cast<std::ptrdiff_t>(reply->row) - followed.first_row : 0;
    took_rewrapped =
        followed.over_copy || (rewrapped && rows_up == static_cast<std::ptrdiff_t>(readings.rewrapped_rows));
    if (took_rewrapped) {
      const std::string line = followed.over_copy ? copy_ + line_ : line_;
      const std::size_t skipped = line.size() - line_.size();
      rows.clear();
      // Where the terminal's rows start in the text: past the rows above
      // the screen, its line goes on with what the screen's rows showed, as
      // for the rows kept.
      for (std::size_t start : wrap_starts(line, width)) {
        start = start > skipped ? start - skipped : 0;
        rows.push_back(start < screen_from_ ? start : std::max(view_from_ + (start - screen_from_), screen_from_));
      }
    }
    if (followed.over_copy) copy_.clear();
  }

  Drawing out;
  above_.clear();
  screen_from_ = 0;
  slot0_screen_row_.reset();
  typed_from_.reset();
  typed_.clear();
  if (followed.from_reply) {
    // Rows above the screen's top are the terminal's to keep: the drawing
    // goes on from the screen's first row, with what follows them.
    const std::size_t hidden = followed.first_row < 0 ? static_cast<std::size_t>(-followed.first_row) : 0;
    for (std::size_t row = 0; row < hidden && row < rows.size(); ++row) above_.push_back(rows[row]);
    if (!above_.empty()) screen_from_ = hidden < rows.size() ? rows[hidden] : rows.back();
    std::size_t first_screen_row = static_cast<std::size_t>(std::max<std::ptrdiff_t>(followed.first_row, 0));
    // A reply from below the screen is none the terminal could give.
    if (size.height != 0) first_screen_row = std::min(first_screen_row, size.height - 1);
    out.push_back({DrawKind::ToRow, first_screen_row});
    slot0_screen_row_ = first_screen_row;
  } else {
    if (followed.first_row > 0) out.push_back({DrawKind::Up, static_cast<std::size_t>(followed.first_row)});
    out.push_back({DrawKind::ToColumn, 0});
  }
  sized(size);
  // The rows above the screen hold what they held: the screen's rows go on
  // where they end, while the text up to there stays the same.
  above_text_ = (std::string(prompt_) + editor.text()).substr(0, screen_from_);
  if (above_.empty()) above_text_.reset();
  view_from_ = screen_from_;
  cursor_ = {0, 0};
  wrap_pending_ = false;
  shown_.clear();
  shown_starts_.clear();
  // The rows from the drawing's first to the screen's bottom are the
  // drawing's, whatever they now show.
  const std::size_t slots = slot0_screen_row_ && size.height != 0 ? size.height - *slot0_screen_row_ : 1;
  slot_columns_.assign(slots, 0);
  joined_.assign(slots, false);
  // A terminal that cuts its rows keeps what a narrower width hides of
  // them, and shows it again when wider: rows of the last drawing are not
  // scrolled into its scrollback until a key or the answer's end draws them
  // again.
  std::size_t room = static_cast<std::size_t>(-1);
  if (followed.from_reply && !took_rewrapped && width < old_width && size.height != 0) {
    room = size.height - *slot0_screen_row_;
  }
  draw(out, editor, editor.cursor(), true, false, room);
  return out;
}

std::vector<Screen::Position> Screen::typed_cut_places(std::size_t width) const {
  std::string typed;
  for (const Typed& part : typed_) typed += part.text;
  std::vector<Position> places;
  for (std::size_t split = 0; split <= typed.size(); split = split < typed.size() ? split + char_length(typed, split) : split + 1) {
    const Position before = advance(*typed_from_, std::string_view(typed).substr(0, split), width_);
    const Position after =
        advance({before.row, std::min(before.column, width - 1)}, std::string_view(typed).substr(split), width);
    places.push_back({after.row, std::min(after.column, width - 1)});
  }
  return places;
}

Drawing Screen::type_at_end(const LineEditor& editor, std::string_view typed, std::size_t width) {
  if (typed.empty() || width_ == 0) return {};
  if (!typed_from_) typed_from_ = Position{above_.size() + cursor_.row, cursor_.column};
  typed_.push_back({width, std::string(typed)});
  // The drawing as it would be at the width drawn at, for a resize that
  // leaves the width as it was.
  Drawing unwritten;
  draw(unwritten, editor, editor.cursor(), true, true);
  return {{DrawKind::Text, 0, std::string(typed)}};
}

Drawing Screen::finish(const LineEditor& editor, ScreenSize size) {
  Drawing out;
  if (width_ == 0) out = redraw(editor, size);
  // The whole answer without the cursor's space, its rows from the
  // scrollback's on.
  std::string text(prompt_);
  text += editor.text();
  find_screen_from(text);
  screen_from_ = std::min(screen_from_, text.size());
  const Rows want = rows_from(text, screen_from_, static_cast<std::size_t>(-1));
  view_from_ = screen_from_;
  update(out, want, true);
  // The row the answer ends on may still be joined to the next, where the
  // terminal wrapped it before: written again from its start, after it is
  // erased, nothing follows it, and the next line starts a line of its own.
  const std::size_t width = width_;
  const std::size_t end_row = shown_starts_.empty() ? 0 : shown_starts_.size() - 1;
  const std::string_view end_text = std::string_view(shown_).substr(shown_starts_.empty() ? 0 : shown_starts_.back());
  const std::size_t end_column = columns_of(end_text, 0, end_text.size(), width);
  if (end_row < joined_.size() && joined_[end_row] && !end_text.empty()) {
    move(out, {end_row, 0});
    out.push_back({DrawKind::EraseRow});
    out.push_back({DrawKind::Text, 0, std::string(end_text)});
  } else if (end_text.empty() && screen_from_ > 0) {
    // The answer's last row left the screen's top: the row after it, where
    // the cursor's space stood, is the next line's.
    move(out, {end_row, 0});
    restart();
    return out;
  } else if (cursor_.row != end_row || (end_column < width && cursor_.column != end_column)) {
    move(out, {end_row, std::min(end_column, width - 1)});
  }
  out.push_back({DrawKind::NewLine});
  restart();
  return out;
}

void Screen::restart() {
  width_ = 0;
  height_ = 0;
  line_.clear();
  line_cursor_ = 0;
  above_.clear();
  screen_from_ = 0;
  above_text_.reset();
  view_from_ = 0;
  shown_.clear();
  shown_starts_.clear();
  slot_columns_.clear();
  joined_.clear();
  cursor_ = {0, 0};
  wrap_pending_ = false;
  fresh_ = false;
  slot0_screen_row_.reset();
  typed_from_.reset();
  typed_.clear();
  copy_.clear();
}

}  // namespace lineeditor
