// Whole runs of the programs with piped answers: the transcript, the exit
// status and every file left in the folder, byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "tests/program_runner.h"

namespace testing_support {
namespace {

using Entries = std::map<std::string, std::string>;

std::string lines(std::initializer_list<std::string_view> texts) {
  std::string out;
  for (const std::string_view text : texts) {
    out += text;
    out += "\r\n";
  }
  return out;
}

// PF bytes that differ from glyph to glyph and row to row.
std::string pf_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

std::string u16le(std::size_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// The FNT a PF converts to, spelled out field by field.
std::string fnt_of(const std::string& pf) {
  const std::size_t height = pf.size() / 256;
  std::string fnt(1, '\x03');
  fnt += std::string(11, '\0');
  fnt += u16le(1) + u16le(height) + u16le(8) + u16le(8) + u16le(0);
  for (std::size_t code = 0; code < 256; ++code) fnt += u16le(534 + code * height);
  return fnt + pf;
}

struct Case {
  std::string name;
  std::function<void(const ScratchFolder&)> setup;
  std::string answers;
  std::string transcript;
  int status;
  Entries after;
  RunOptions options = {};
  // The FIFO the setup made and the bytes written into it during the run.
  std::optional<std::pair<std::string, std::string>> fifo = std::nullopt;
};

void run_cases(const char* program, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    c.setup(folder);
    std::optional<FifoWriter> writer;
    if (c.fifo) writer.emplace(folder.file(c.fifo->first), c.fifo->second);
    const RunResult result = run_piped(program, folder, c.answers, c.options);
    writer.reset();
    if (!c.options.closed_output) {
      EXPECT_EQ(result.output, c.transcript);
    }
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(folder.entries(), c.after);
  }
}

constexpr std::size_t kBound = 4096;  // the most bytes an answer keeps

const std::string kPackPrompts = "Enter PF font file name: font\r\nEnter FNT file name: \r\n";

std::function<void(const ScratchFolder&)> with_pf(std::size_t size) {
  return [size](const ScratchFolder& folder) { folder.write("font.pf", pf_bytes(size)); };
}

Case pack_size(std::size_t size, bool warning) {
  const std::string pf = pf_bytes(size);
  return {"PF of " + std::to_string(size) + " bytes",
          with_pf(size),
          "font\n\n",
          kPackPrompts + "\r\n" +
              (warning ? lines({"Warning: Font file size does not look like the typical PF!"}) : "") +
              lines({"Creating 8x" + std::to_string(size / 256) + " font...", "Write successful!", ""}),
          0,
          {{"font.pf", pf}, {"font.fnt", fnt_of(pf)}}};
}

TEST(Fontpack, Transcripts) {
  const std::string pf = pf_bytes(4096);
  run_cases(kFontpack, {
      pack_size(0, false),
      pack_size(200, true),
      pack_size(4096, false),
      pack_size(4100, true),
      pack_size(65024, false),
      pack_size(65279, true),
      {"the largest PF that fits is refused one byte on",
       [](const ScratchFolder& f) { f.write("font.pf", pf_bytes(65280)); f.write("font.fnt", "old"); },
       "font\n\n",
       kPackPrompts + "\r\n" + lines({"Error: Font file is too large for a Trelvik font!", ""}),
       1,
       {{"font.pf", pf_bytes(65280)}, {"font.fnt", "old"}}},
      {"an existing output is replaced entirely",
       [&](const ScratchFolder& f) { f.write("font.pf", pf); f.write("out.fnt", std::string(9000, 'x')); },
       "  font.pf  \nout\r\n",
       "Enter PF font file name:   font.pf  \r\nEnter FNT file name: out\r\n\r\n" +
           lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"font.pf", pf}, {"out.fnt", fnt_of(pf)}}},
      {"a missing input leaves an existing output untouched",
       [](const ScratchFolder& f) { f.write("font.fnt", "keep"); },
       "font\n\n",
       kPackPrompts + "\r\n" + lines({"Error: File 'font.pf' not found!", ""}),
       1,
       {{"font.fnt", "keep"}}},
      {"a folder is no input file",
       [](const ScratchFolder& f) { f.make_folder("font.pf"); },
       "font\n\n",
       kPackPrompts + "\r\n" + lines({"Error: File 'font.pf' not found!", ""}),
       1,
       {{"font.pf", "<dir>"}}},
      {"empty input gives two empty answers",
       [](const ScratchFolder&) {},
       "",
       "Enter PF font file name: \r\nEnter FNT file name: \r\n\r\n" + lines({"Error: File '.pf' not found!", ""}),
       1,
       {}},
      {"an output in a missing folder",
       with_pf(4096),
       "font\nnowhere/out\n",
       "Enter PF font file name: font\r\nEnter FNT file name: nowhere/out\r\n\r\n" +
           lines({"Error: Cannot create file 'nowhere/out.fnt'!", ""}),
       1,
       {{"font.pf", pf}}},
      {"the output is the input",
       with_pf(4096),
       "font\nfont.pf\n",
       "Enter PF font file name: font\r\nEnter FNT file name: font.pf\r\n\r\n" +
           lines({"Error: Output file 'font.pf' is the input file!", ""}),
       1,
       {{"font.pf", pf}}},
      {"the output is a hard link to the input",
       [&](const ScratchFolder& f) { f.write("font.pf", pf); f.hard_link("same.fnt", "font.pf"); },
       "font\nsame\n",
       "Enter PF font file name: font\r\nEnter FNT file name: same\r\n\r\n" +
           lines({"Error: Output file 'same.fnt' is the input file!", ""}),
       1,
       {{"font.pf", pf}, {"same.fnt", pf}}},
      {"a full disk",
       [&](const ScratchFolder& f) { f.write("font.pf", pf); f.symlink("full.fnt", "/dev/full"); },
       "font\nfull\n",
       "Enter PF font file name: font\r\nEnter FNT file name: full\r\n\r\n" +
           lines({"Creating 8x16 font...", "Error: Cannot write file 'full.fnt'!", ""}),
       1,
       {{"font.pf", pf}, {"full.fnt", "-> /dev/full"}}},
      {"a file-size limit leaves no partial output",
       [&](const ScratchFolder& f) { f.write("font.pf", pf); f.write("font.fnt", "old"); },
       "font\n\n",
       kPackPrompts + "\r\n" + lines({"Creating 8x16 font...", "Error: Cannot write file 'font.fnt'!", ""}),
       1,
       {{"font.pf", pf}},
       {.file_size_limit = 2048}},
      {"a FIFO converts as the same bytes in a file",
       [](const ScratchFolder& f) { f.make_fifo("font.pf"); },
       "font\n\n",
       kPackPrompts + "\r\n" + lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"font.pf", "<fifo>"}, {"font.fnt", fnt_of(pf)}},
       {},
       std::pair{std::string("font.pf"), pf}},
      {"a FIFO of an untypical size",
       [](const ScratchFolder& f) { f.make_fifo("font.pf"); },
       "font\n\n",
       kPackPrompts + "\r\n" +
           lines({"Warning: Font file size does not look like the typical PF!", "Creating 8x0 font...",
                  "Write successful!", ""}),
       0,
       {{"font.pf", "<fifo>"}, {"font.fnt", fnt_of(pf_bytes(200))}},
       {},
       std::pair{std::string("font.pf"), pf_bytes(200)}},
      {"an endless device is too large",
       [](const ScratchFolder& f) { f.symlink("font.pf", "/dev/zero"); f.write("font.fnt", "old"); },
       "font\n\n",
       kPackPrompts + "\r\n" + lines({"Error: Font file is too large for a Trelvik font!", ""}),
       1,
       {{"font.pf", "-> /dev/zero"}, {"font.fnt", "old"}}},
      {"an input that cannot be read",
       [](const ScratchFolder& f) { f.symlink("font.pf", "/proc/self/mem"); f.write("font.fnt", "old"); },
       "font\n\n",
       kPackPrompts + "\r\n" + lines({"Error: Cannot read file 'font.pf'!", ""}),
       1,
       {{"font.pf", "-> /proc/self/mem"}, {"font.fnt", "old"}}},
      // Spaces past the bound would be trimmed away and leave a good name.
      {"an input answer past the bound names no file",
       with_pf(4096),
       "font" + std::string(kBound, ' ') + "\n\n",
       "Enter PF font file name: font" + std::string(kBound - 4, ' ') + "\r\nEnter FNT file name: \r\n\r\n" +
           lines({"Error: File 'font.pf' not found!", ""}),
       1,
       {{"font.pf", pf}}},
      {"an output answer past the bound names no file",
       with_pf(4096),
       "font\nout" + std::string(kBound, ' ') + "\n",
       "Enter PF font file name: font\r\nEnter FNT file name: out" + std::string(kBound - 3, ' ') + "\r\n\r\n" +
           lines({"Error: Cannot create file 'out.fnt'!", ""}),
       1,
       {{"font.pf", pf}}},
      {"standard input that never ends a line",
       with_pf(4096),
       "",
       "Enter PF font file name: \r\nEnter FNT file name: \r\n\r\n" + lines({"Error: File '.pf' not found!", ""}),
       1,
       {{"font.pf", pf}},
       {.input_path = "/dev/zero"}},
  });
}

// Glyph records at chosen places of an FNT.
std::string fnt_with(char height, char width, std::initializer_list<std::pair<int, std::string>> glyphs,
                     std::size_t size) {
  std::string fnt(size, '\0');
  fnt[0] = 3;
  fnt[14] = height;
  fnt[16] = width;
  std::size_t at = 534;
  for (const auto& [code, record] : glyphs) {
    fnt.replace(22 + 2 * static_cast<std::size_t>(code), 2, u16le(at));
    fnt.replace(at, record.size(), record);
    at += record.size();
  }
  return fnt;
}

const std::string kUnpackPrompts = "Enter FNT file name: font\r\nEnter PF font file name: \r\n";

TEST(Fontunpack, Transcripts) {
  const std::string pf = pf_bytes(4096);
  const std::string variable = fnt_with(2, 0, {{65, "\x05\x11\x22"}, {66, std::string("\x0a\x33\x00\x44\x00", 5)}}, 600);
  std::string not_font = fnt_of(pf);
  not_font[0] = 2;
  // Every glyph 12 wide: 256 truncation lines, more than a pipe holds.
  std::string wide = fnt_with(1, 12, {}, 534 + 2 * 256);
  std::string wide_pf(256, '\0');
  for (std::size_t code = 0; code < 256; ++code) {
    wide.replace(22 + 2 * code, 2, u16le(534 + 2 * code));
    wide[534 + 2 * code] = static_cast<char>(code);
    wide_pf[code] = static_cast<char>(code);
  }
  std::string variable_pf(512, '\0');
  variable_pf.replace(130, 2, "\x11\x22");
  variable_pf.replace(132, 2, "\x33\x44");
  run_cases(kFontunpack, {
      {"a font fontpack wrote",
       [&](const ScratchFolder& f) { f.write("font.fnt", fnt_of(pf)); },
       "font\n\n",
       kUnpackPrompts + "\r\n" + lines({"Creating font from: Height = 16, Width = 8...", "Successfully created font", ""}),
       0,
       {{"font.fnt", fnt_of(pf)}, {"font.pf", pf}}},
      {"variable width with a wide glyph",
       [&](const ScratchFolder& f) { f.write("font.fnt", variable); },
       "font\n\n",
       kUnpackPrompts + "\r\n" +
           lines({"Creating font from: Height = 2, variable width...", "Truncated character #66",
                  "Successfully created font", ""}),
       0,
       {{"font.fnt", variable}, {"font.pf", variable_pf}}},
      {"byte 0 is not the tag",
       [&](const ScratchFolder& f) { f.write("font.fnt", not_font); f.write("font.pf", "keep"); },
       "font\n\n",
       kUnpackPrompts + "\r\n" + lines({"Error: Input file is not a Trelvik font!", ""}),
       1,
       {{"font.fnt", not_font}, {"font.pf", "keep"}}},
      {"an empty input",
       [](const ScratchFolder& f) { f.write("font.fnt", ""); f.write("font.pf", "keep"); },
       "font\n\n",
       kUnpackPrompts + "\r\n" + lines({"Error: Input file is not a Trelvik font!", ""}),
       1,
       {{"font.fnt", ""}, {"font.pf", "keep"}}},
      {"the output is the input",
       [&](const ScratchFolder& f) { f.write("font.fnt", fnt_of(pf)); },
       "font\nfont.fnt\n",
       "Enter FNT file name: font\r\nEnter PF font file name: font.fnt\r\n" +
           lines({"Error: Output file 'font.fnt' is the input file!", ""}),
       1,
       {{"font.fnt", fnt_of(pf)}}},
      {"a full disk",
       [&](const ScratchFolder& f) { f.write("font.fnt", fnt_of(pf)); f.symlink("full.pf", "/dev/full"); },
       "font\nfull\n",
       "Enter FNT file name: font\r\nEnter PF font file name: full\r\n" +
           lines({"", "Creating font from: Height = 16, Width = 8...", "Error: Cannot write file 'full.pf'!", ""}),
       1,
       {{"font.fnt", fnt_of(pf)}, {"full.pf", "-> /dev/full"}}},
      {"a missing input",
       [](const ScratchFolder&) {},
       "\n\n",
       "Enter FNT file name: \r\nEnter PF font file name: \r\n\r\n" + lines({"Error: File '.fnt' not found!", ""}),
       1,
       {}},
      {"a FIFO converts as the same bytes in a file",
       [](const ScratchFolder& f) { f.make_fifo("font.fnt"); },
       "font\n\n",
       kUnpackPrompts + "\r\n" + lines({"Creating font from: Height = 16, Width = 8...", "Successfully created font", ""}),
       0,
       {{"font.fnt", "<fifo>"}, {"font.pf", pf}},
       {},
       std::pair{std::string("font.fnt"), fnt_of(pf)}},
      {"an input that cannot be read",
       [](const ScratchFolder& f) { f.symlink("font.fnt", "/proc/self/mem"); f.write("font.pf", "keep"); },
       "font\n\n",
       kUnpackPrompts + "\r\n" + lines({"Error: Cannot read file 'font.fnt'!", ""}),
       1,
       {{"font.fnt", "-> /proc/self/mem"}, {"font.pf", "keep"}}},
      {"a closed standard output loses only the transcript",
       [&](const ScratchFolder& f) { f.write("font.fnt", wide); f.write("font.pf", "old"); },
       "font\n\n",
       "",
       0,
       {{"font.fnt", wide}, {"font.pf", wide_pf}},
       {.closed_output = true}},
  });
}

}  // namespace
}  // namespace testing_support
