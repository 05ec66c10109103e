#include "dialogue/lineeditor/viewport.h"

#include <algorithm>

#include "dialogue/lineeditor/line_editor.h"

namespace lineeditor {

void Viewport::find_screen_from(std::string_view text, std::size_t width) {
  if (above.empty()) {
    screen_from = 0;
    return;
  }
  // While the text up to there is as it was, the screen's rows go on where
  // the rows above end. After an edit above, they go on where the last row
  // above now ends, if it is full; and after the marks of a character
  // above, which stay there.
  if (!above_text || screen_from > text.size() || text.compare(0, screen_from, *above_text) != 0) {
    std::size_t last = 0;
    while (last < std::min(above.back(), text.size())) last += char_length(text, last);
    const std::vector<std::size_t> starts = wrap_starts(text.substr(last), width);
    screen_from = starts.size() > 1 ? last + starts[1] : text.size();
    above_text.reset();
    if (starts.size() > 1 || columns_of(text, last, text.size(), width) >= width) {
      above_text = std::string(text.substr(0, screen_from));
    }
  }
  while (screen_from < text.size() && char_columns(text, screen_from, char_length(text, screen_from)) == 0) {
    screen_from += char_length(text, screen_from);
  }
  // The last row above ends in blanks where a wide character did not fit:
  // spaces that now fit there read as those blanks, and are that row's.
  const std::size_t fits = last_above_fits(text, width);
  if (above_text && fits > screen_from && text.find_first_not_of(' ', screen_from) >= fits) {
    *above_text += text.substr(screen_from, fits - screen_from);
    screen_from = fits;
  }
}

std::size_t Viewport::last_above_fits(std::string_view text, std::size_t width) const {
  if (above.empty() || width != above_width || screen_from <= above.back() || screen_from >= text.size()) {
    return screen_from;
  }
  const std::vector<std::size_t> starts = wrap_starts(text.substr(above.back()), width);
  return starts.size() > 1 ? above.back() + starts[1] : text.size();
}

std::vector<std::size_t> Viewport::terminal_rows(const Frame& frame) const {
  // While the cursor is on a row above, the screen's rows show rows from
  // there: after a resize the drawing goes on after the rows above, not
  // with those rows again.
  std::vector<std::size_t> rows = above;
  for (const std::size_t start : frame.starts()) rows.push_back(std::max(view_from + start, screen_from));
  return rows;
}

std::vector<std::size_t> Viewport::line_rows(std::span<const std::size_t> starts, std::size_t hidden,
                                             std::optional<std::size_t>& shown_again) const {
  // Past the rows above the screen, the line goes on with what the
  // screen's rows showed.
  const auto joins = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), screen_from) - starts.begin());
  shown_again.reset();
  if (view_from < screen_from && joins > 0 && joins - 1 < hidden) shown_again = joins - 1;
  std::vector<std::size_t> rows;
  for (const std::size_t start : starts) {
    const std::size_t shown = start < screen_from ? start : view_from + (start - screen_from);
    rows.push_back(shown_again || start < screen_from ? shown : std::max(shown, screen_from));
  }
  return rows;
}

std::optional<std::size_t> Viewport::rows_to_bottom(std::size_t height) const {
  if (!first_screen_row || height == 0) return std::nullopt;
  return height - std::min(*first_screen_row, height);
}

void Viewport::scrolled(Frame& frame, const Rows& want, std::size_t height) {
  if (height == 0) return;
  const std::size_t lowest = frame.rows() - 1;
  std::size_t gone = 0;
  if (first_screen_row) {
    const std::size_t reach = *first_screen_row + lowest;
    const std::size_t scrolled = reach >= height ? reach - (height - 1) : 0;
    gone = scrolled > *first_screen_row ? scrolled - *first_screen_row : 0;
    *first_screen_row -= scrolled - gone;
  } else if (lowest + 1 > height) {
    gone = lowest + 1 - height;
  }
  if (gone == 0) return;
  const std::string_view text = want.text;
  for (std::size_t row = 0; row < gone; ++row) {
    above.push_back(want.from + (row < want.starts.size() ? want.starts[row] : text.size()));
  }
  above_width = want.width;
  const std::size_t kept = gone < want.starts.size() ? want.starts[gone] : text.size();
  scrollback += text.substr(0, kept);
  screen_from = want.from + kept;
  if (above_text && above_text->size() == want.from) *above_text += text.substr(0, kept);
  else if (want.from == 0) above_text = std::string(text.substr(0, kept));
  else above_text.reset();
  view_from = screen_from;
  frame.scrolled_off(gone, kept);
}

}  // namespace lineeditor
