#include "dialogue/lineeditor/frame.h"

#include <algorithm>

#include "dialogue/lineeditor/line_editor.h"

namespace lineeditor {

void Frame::hold(std::size_t row) {
  if (columns_.size() <= row) {
    columns_.resize(row + 1, 0);
    joined_.resize(row + 1, false);
  }
}

void Frame::unknown(std::size_t rows, std::size_t width) {
  text_.clear();
  starts_.clear();
  columns_.assign(rows, width);
  joined_.assign(rows, false);
  cursor_ = {0, 0};
  wrap_pending_ = false;
}

void Frame::move(Drawing& out, Position to) {
  if (to.row < cursor_.row) out.push_back({DrawKind::Up, cursor_.row - to.row});
  if (to.row > cursor_.row) out.push_back({DrawKind::Down, to.row - cursor_.row});
  // One column back is a move left, where the terminal has the cursor
  // now: after the space written past a full row, before it whether the
  // terminal wrapped it onto the next row or, already wider, did not.
  if (to.row == cursor_.row && to.column + 1 == cursor_.column && !wrap_pending_) {
    out.push_back({DrawKind::Left, 1});
  } else if (to.column != cursor_.column || wrap_pending_) {
    out.push_back({DrawKind::ToColumn, to.column});
  }
  cursor_ = to;
  wrap_pending_ = false;
}

void Frame::carry(Drawing& out, const Rows& want, bool known, std::optional<std::size_t> rows_to_bottom) {
  const std::size_t width = want.width;
  const std::string_view text = want.text;
  const std::vector<std::size_t> old_columns = known ? columns_ : std::vector<std::size_t>{};
  const std::string old_text = known ? text_ : std::string();
  // Not known, the rows the frame holds may hold anything (see unknown()).
  const std::size_t unknown_rows = known ? 0 : columns_.size();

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
  if (same > 0 && same < old_text.size()) begin = std::min(begin, character_at(old_text, starts_, same, width));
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

  if (!known) {
    columns_.clear();
    joined_.clear();
  }
  // The text from the difference on, each wide character that does not
  // fit in a row's last column after that column is erased.
  if (begin < text.size()) {
    move(out, at);
    std::string run;
    std::size_t row = at.row;
    std::size_t column = at.column;
    hold(row);
    for (std::size_t i = begin; i < text.size(); i += char_length(text, i)) {
      const std::size_t wide = columns_in(text, i, width);
      if (wide > 0 && column + wide > width) {
        if (column < width) {
          if (!run.empty()) out.push_back({DrawKind::Text, 0, std::move(run)});
          run.clear();
          out.push_back({DrawKind::EraseRow});
        }
        columns_[row] = column;
        joined_[row] = true;
        ++row;
        column = 0;
        hold(row);
      }
      run.append(text.substr(i, char_length(text, i)));
      column += wide;
    }
    if (!run.empty()) out.push_back({DrawKind::Text, 0, std::move(run)});
    columns_[row] = column;
    wrap_pending_ = column >= width;
    cursor_ = {row, wrap_pending_ ? width - 1 : column};
  }

  // What is left of the last drawing after the text is erased.
  const Position end = position_of(text, want.starts, text.size(), width);
  hold(end.row);
  // To the end, or past it to the start of the row below.
  const auto to_end = [&] {
    if (cursor_.row == end.row + 1 && cursor_.column == 0 && !wrap_pending_ && end.column >= width) return;
    if (cursor_.row != end.row || (end.column < width && (cursor_.column != end.column || wrap_pending_))) {
      move(out, {end.row, std::min(end.column, width - 1)});
    }
  };
  if (!known && rows_to_bottom && unknown_rows < *rows_to_bottom) {
    // What the terminal shows after the text is not known: the rest of its
    // last row, and each row after it that may hold anything, erased one by
    // one. Not the screen to its end: VTE takes the rows erased that way as
    // written, and scrolls the lines above up off the screen as soon as the
    // drawing is reflowed onto more rows.
    if (end.column < width) {
      to_end();
      out.push_back({DrawKind::EraseRow});
    }
    for (std::size_t row = end.row + 1; row < unknown_rows; ++row) {
      if (cursor_.row + 1 == row) {
        out.push_back({DrawKind::NewLine});
        cursor_ = {row, 0};
        wrap_pending_ = false;
      } else {
        move(out, {row, 0});
      }
      out.push_back({DrawKind::EraseRow});
    }
  } else if (!known) {
    // Down to the screen's bottom, or where that is is not known: all of
    // it, and after a full row from the next, unless the drawing reaches
    // the screen's bottom.
    const bool at_bottom = rows_to_bottom && end.row + 1 >= *rows_to_bottom;
    if (end.column < width) {
      out.push_back({DrawKind::EraseBelow});
    } else if (!at_bottom) {
      out.push_back({DrawKind::NewLine});
      out.push_back({DrawKind::EraseBelow});
      cursor_ = {end.row + 1, 0};
      wrap_pending_ = false;
      hold(end.row + 1);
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
      columns_[end.row] = end.column;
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
        columns_[row] = 0;
        joined_[row] = false;
      }
    }
  }
  text_ = want.text;
  starts_ = want.starts;
}

void Frame::write(Drawing& out, std::string_view text, std::size_t width) {
  if (text.empty()) return;
  out.push_back({DrawKind::Text, 0, std::string(text)});
  // The byte the cursor is on: what the rows show from there on is written
  // over.
  std::size_t at = text_.size();
  if (cursor_.row < starts_.size()) {
    const std::size_t row_end = cursor_.row + 1 < starts_.size() ? starts_[cursor_.row + 1] : text_.size();
    at = starts_[cursor_.row];
    if (wrap_pending_) {
      at = row_end;
    } else {
      while (at < row_end && columns_of(text_, starts_[cursor_.row], at, width) < cursor_.column) {
        at += char_length(text_, at);
      }
    }
  }
  text_.resize(std::min(at, text_.size()));
  text_ += text;
  starts_ = wrap_starts(text_, width);

  std::size_t row = cursor_.row;
  std::size_t column = wrap_pending_ ? width : cursor_.column;
  hold(row);
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) {
    const std::size_t wide = columns_in(text, i, width);
    if (wide > 0 && column + wide > width) {
      joined_[row] = true;
      ++row;
      column = 0;
      hold(row);
    }
    column += wide;
    columns_[row] = std::max(columns_[row], column);
  }
  wrap_pending_ = column >= width;
  cursor_ = {row, wrap_pending_ ? width - 1 : column};
}

void Frame::erase_row(Drawing& out) {
  out.push_back({DrawKind::EraseRow});
  hold(cursor_.row);
  const std::size_t column = wrap_pending_ ? cursor_.column + 1 : cursor_.column;
  columns_[cursor_.row] = std::min(columns_[cursor_.row], column);
  if (column == 0) {
    joined_[cursor_.row] = false;
    if (cursor_.row < starts_.size()) {
      text_.resize(starts_[cursor_.row]);
      starts_.resize(std::max<std::size_t>(cursor_.row, 1));
    }
  }
}

void Frame::scrolled_off(std::size_t gone, std::size_t bytes) {
  text_ = text_.substr(std::min(bytes, text_.size()));
  std::vector<std::size_t> starts;
  for (std::size_t row = gone; row < starts_.size(); ++row) starts.push_back(starts_[row] - bytes);
  starts_ = std::move(starts);
  const auto drop = static_cast<std::ptrdiff_t>(std::min(gone, columns_.size()));
  columns_.erase(columns_.begin(), columns_.begin() + drop);
  joined_.erase(joined_.begin(), joined_.begin() + drop);
  cursor_.row -= std::min(cursor_.row, gone);
}

}  // namespace lineeditor
