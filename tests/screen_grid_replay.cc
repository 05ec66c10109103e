// Carries out drawing operations and resizes on the line editor fuzzer's
// screen grid, and prints the bytes a terminal gets for each and what the
// grid then shows, so that a test can do the same in a real terminal and
// compare.
//
// usage: screen_grid_replay cut|rewrap WIDTH HEIGHT STEP...
//
// A step is an operation: t:TEXT (text), nl (a new line), k (erase the
// row's rest), j (erase below), row:N, up:N, down:N, col:N, left:N; a resize:
// size:WxH; or show. Each prints one line:
//   bytes HEX                  the terminal's bytes of an operation
//   resize W H                 a resize
//   show ROW COLUMN HEX...     where the terminal says its cursor is (its
//                              row on the screen and column), and every row from the scrollback's first
//                              to the last that holds anything, as hex
//                              ("-" for a blank row)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue/console/terminal_posix.h"
#include "fuzz/screen_grid.h"

namespace {

using lineeditor::DrawKind;
using lineeditor::DrawOp;

std::string hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out.empty() ? "-" : out;
}

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "screen_grid_replay: %s\nusage: screen_grid_replay cut|rewrap WIDTH HEIGHT STEP...\n", why);
  std::exit(2);
}

std::size_t number(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) usage("not a number");
  return std::stoul(std::string(text));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) usage("too few arguments");
  const std::string_view kind = argv[1];
  if (kind != "cut" && kind != "rewrap") usage("the kind is cut or rewrap");
  const lineeditor::Reflow reflow = kind == "cut" ? lineeditor::Reflow::Cut : lineeditor::Reflow::Rewrap;
  lineeditor::ScreenGrid grid(number(argv[2]), number(argv[3]));
  for (int i = 4; i < argc; ++i) {
    const std::string_view step = argv[i];
    const std::size_t colon = step.find(':');
    const std::string_view name = step.substr(0, colon);
    const std::string_view value = colon == std::string_view::npos ? std::string_view() : step.substr(colon + 1);
    if (name == "show") {
      const lineeditor::CursorPlace cursor = grid.reply(reflow);
      std::printf("show %zu %zu", cursor.row, cursor.column);
      for (std::size_t row = 0; row < grid.rows(); ++row) std::printf(" %s", hex(grid.row_text(row)).c_str());
      std::printf("\n");
      continue;
    }
    if (name == "size") {
      const std::size_t x = value.find('x');
      if (x == std::string_view::npos) usage("a size is WxH");
      const std::size_t width = number(value.substr(0, x));
      const std::size_t height = number(value.substr(x + 1));
      grid.resize(width, height, reflow);
      std::printf("resize %zu %zu\n", width, height);
      continue;
    }
    DrawOp op{DrawKind::Text};
    if (name == "t") op = {DrawKind::Text, 0, std::string(value)};
    else if (name == "nl") op = {DrawKind::NewLine};
    else if (name == "k") op = {DrawKind::EraseRow};
    else if (name == "j") op = {DrawKind::EraseBelow};
    else if (name == "row") op = {DrawKind::ToRow, number(value)};
    else if (name == "up") op = {DrawKind::Up, number(value)};
    else if (name == "down") op = {DrawKind::Down, number(value)};
    else if (name == "col") op = {DrawKind::ToColumn, number(value)};
    else if (name == "left") op = {DrawKind::Left, number(value)};
    else usage("no such step");
    // A fault of the drawing's is no concern here: the terminal is shown
    // the same bytes.
    grid.apply(op);
    std::printf("bytes %s\n", hex(dialogue::console::terminal_bytes({op})).c_str());
  }
  return 0;
}
