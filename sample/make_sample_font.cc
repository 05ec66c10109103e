// Draws the sample 8x16 PF font that the quick start converts: letters,
// digits and common punctuation drawn on a 5x7 grid and doubled in height,
// and a pattern of the code's own bits for every other code.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// Writes 256 glyphs of 16 bytes each, 4096 bytes in all, in code order with no header, to the path
// given as the only argument. For each code, main starts from a zeroed bitmap and asks art_for for
// a drawing in the constant table. If there is one, draw turns it into row bytes; otherwise main
// builds a framed pattern from the code itself. A glyph's place in the file is its code times 16,
// so even a blank glyph has to be written.
struct Glyph {
  char code;
  std::string_view rows;  // seven rows of five pixels, '#' set, separated by '/'
};

// Each drawing must be exactly 41 characters, seven rows of five and six separators, because draw
// indexes it without checking its length. Order doesn't matter to the linear search, but an entry
// for a lowercase letter would never be found, since art_for folds those to capitals first.
constexpr std::array kGlyphs = {
    Glyph{'0', ".###./#...#/#..##/#.#.#/##..#/#...#/.###."}, Glyph{'1', "..#../.##../..#../..#../..#../..#../.###."},
    Glyph{'2', ".###./#...#/....#/...#./..#../.#.../#####"}, Glyph{'3', "#####/...#./..#../...#./....#/#...#/.###."},
    Glyph{'4', "...#./..##./.#.#./#..#./#####/...#./...#."}, Glyph{'5', "#####/#..../####./....#/....#/#...#/.###."},
    Glyph{'6', "..##./.#.../#..../####./#...#/#...#/.###."}, Glyph{'7', "#####/....#/...#./..#../.#.../.#.../.#..."},
    Glyph{'8', ".###./#...#/#...#/.###./#...#/#...#/.###."}, Glyph{'9', ".###./#...#/#...#/.####/....#/...#./.##.."},
    Glyph{'A', ".###./#...#/#...#/#####/#...#/#...#/#...#"}, Glyph{'B', "####./#...#/#...#/####./#...#/#...#/####."},
    Glyph{'C', ".###./#...#/#..../#..../#..../#...#/.###."}, Glyph{'D', "###../#..#./#...#/#...#/#...#/#..#./###.."},
    Glyph{'E', "#####/#..../#..../####./#..../#..../#####"}, Glyph{'F', "#####/#..../#..../####./#..../#..../#...."},
    Glyph{'G', ".###./#...#/#..../#.###/#...#/#...#/.####"}, Glyph{'H', "#...#/#...#/#...#/#####/#...#/#...#/#...#"},
    Glyph{'I', ".###./..#../..#../..#../..#../..#../.###."}, Glyph{'J', "..###/...#./...#./...#./...#./#..#./.##.."},
    Glyph{'K', "#...#/#..#./#.#../##.../#.#../#..#./#...#"}, Glyph{'L', "#..../#..../#..../#..../#..../#..../#####"},
    Glyph{'M', "#...#/##.##/#.#.#/#.#.#/#...#/#...#/#...#"}, Glyph{'N', "#...#/#...#/##..#/#.#.#/#..##/#...#/#...#"},
    Glyph{'O', ".###./#...#/#...#/#...#/#...#/#...#/.###."}, Glyph{'P', "####./#...#/#...#/####./#..../#..../#...."},
    Glyph{'Q', ".###./#...#/#...#/#...#/#.#.#/#..#./.##.#"}, Glyph{'R', "####./#...#/#...#/####./#.#../#..#./#...#"},
    Glyph{'S', ".####/#..../#..../.###./....#/....#/####."}, Glyph{'T', "#####/..#../..#../..#../..#../..#../..#.."},
    Glyph{'U', "#...#/#...#/#...#/#...#/#...#/#...#/.###."}, Glyph{'V', "#...#/#...#/#...#/#...#/#...#/.#.#./..#.."},
    Glyph{'W', "#...#/#...#/#...#/#.#.#/#.#.#/#.#.#/.#.#."}, Glyph{'X', "#...#/#...#/.#.#./..#../.#.#./#...#/#...#"},
    Glyph{'Y', "#...#/#...#/.#.#./..#../..#../..#../..#.."}, Glyph{'Z', "#####/....#/...#./..#../.#.../#..../#####"},
    Glyph{' ', "...../...../...../...../...../...../....."}, Glyph{'.', "...../...../...../...../...../.##../.##.."},
    Glyph{',', "...../...../...../...../.##../..#../.#..."}, Glyph{':', "...../.##../.##../...../.##../.##../....."},
    Glyph{'!', "..#../..#../..#../..#../..#../...../..#.."}, Glyph{'?', ".###./#...#/....#/...#./..#../...../..#.."},
    Glyph{'-', "...../...../...../#####/...../...../....."}, Glyph{'+', "...../..#../..#../#####/..#../..#../....."},
    Glyph{'=', "...../...../#####/...../#####/...../....."}, Glyph{'/', "...../....#/...#./..#../.#.../#..../....."},
    Glyph{'(', "...#./..#../.#.../.#.../.#.../..#../...#."}, Glyph{')', ".#.../..#../...#./...#./...#./..#../.#..."},
    Glyph{'\'', "..#../..#../.#.../...../...../...../....."}, Glyph{'"', ".#.#./.#.#./...../...../...../...../....."},
    Glyph{'_', "...../...../...../...../...../...../#####"}, Glyph{'*', "...../..#../#.#.#/.###./#.#.#/..#../....."},
};

// Both draw and the frame in main write up to row 14, so a smaller height would put those writes
// out of bounds.
constexpr int kHeight = 16;

// Sets rows 1 to 14 and leaves rows 0 and 15 as the caller had them, which gives a blank line
// above and below when the bitmap starts zeroed.
void draw(std::array<std::uint8_t, kHeight>& rows, std::string_view art) {
  for (int row = 0; row < 7; ++row) {
    // The top row of '0', ".###.", sets columns 1 to 3: 0x20, 0x10 and 0x08, together 0x38.
    std::uint8_t bits = 0;
    for (int column = 0; column < 5; ++column) {
      // Columns 1 to 5 of the eight, leftmost pixel in the high bit.
      if (art[static_cast<std::size_t>(row * 6 + column)] == '#') bits |= static_cast<std::uint8_t>(0x40 >> column);
    }
    rows[static_cast<std::size_t>(1 + 2 * row)] = bits;
    rows[static_cast<std::size_t>(2 + 2 * row)] = bits;
  }
}

// The returned view points into string literals, so it stays valid for the whole run. An empty
// view means the code has no drawing.
std::string_view art_for(int code) {
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.code == code) return glyph.rows;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_font OUTPUT.pf\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  for (int code = 0; code < 256; ++code) {
    // Zeroed anew for each code: control codes below the space match neither branch and are
    // written as blank glyphs.
    std::array<std::uint8_t, kHeight> rows{};
    // The space has a drawing made of dots, which is not empty, so it goes through draw and comes
    // out blank rather than framed.
    if (const std::string_view art = art_for(code); !art.empty()) {
      draw(rows, art);
    } else if (code > ' ') {
      // A frame around the code's bits, so every glyph is told apart.
      rows[1] = rows[14] = 0x7E;
      for (int row = 2; row < 14; ++row) rows[static_cast<std::size_t>(row)] = 0x42;
      // The high four bits of the code land in bits 2 to 5, inside the side lines at bits 1 and 6.
      // Code 0xA5 gives 0x42 | 0x28 = 0x6A here and, from its low four bits, 0x42 | 0x14 = 0x56 in
      // row 9.
      rows[5] = static_cast<std::uint8_t>(0x42 | ((code >> 4) << 2));
      rows[9] = static_cast<std::uint8_t>(0x42 | ((code & 0xF) << 2));
    }
    std::fwrite(rows.data(), 1, rows.size(), out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
