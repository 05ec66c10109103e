// Whole runs of the programs with piped answers: the transcript, the exit
// status and every file left in the folder, byte for byte, on every
// platform.
#include <chrono>
#include <thread>

#include "tests/transcripts.h"

namespace testing_support {
namespace {

// Runs fontpack and fontunpack as child processes in scratch folders and checks what they print,
// what they return and what they leave on disk. Single runs are table rows handed to run_cases,
// which gives each row a new folder, so no row depends on another. The tests for simultaneous runs
// and for shared input call run_piped themselves, because a row describes one program fed by its
// own answers. Expected fonts come from pf_bytes, fnt_of and fnt_with, which spell out the bytes
// without calling the programs under test.
TEST(Fontpack, Transcripts) {
  // 4096 bytes are 256 glyphs of 16 rows, hence the 8x16 in the transcripts. Setups capture this
  // string by reference, which holds because run_cases finishes before the test returns.
  const std::string pf = pf_bytes(4096);
  // The size limit follows from the 16-bit glyph offsets, 534 + code * height. At 65279 bytes the
  // height is 254 and the last offset 534 + 255 * 254 = 65304, which fits; at 65280 the height is
  // 255 and the offset 65559, which does not. The size warning is expected where the size is no
  // multiple of 256, so 65280 fails without it and 70000 fails after it. An answer too long even
  // when trimmed is cut with its leading space counted: one space and 4097 letters leave the space
  // and 4095 letters.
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
      {"a PF far too large, of an untypical size, is warned about first",
       [](const ScratchFolder& f) { f.write("font.pf", pf_bytes(70000)); },
       "font\n\n",
       kPackPrompts + "\r\n" +
           lines({"Warning: Font file size does not look like the typical PF!",
                  "Error: Font file is too large for a Trelvik font!", ""}),
       1,
       {{"font.pf", pf_bytes(70000)}}},
      {"a name of other scripts is the file of that name",
       [&](const ScratchFolder& f) { f.write("caf\xc3\xa9 \xe5\xad\x97.pf", pf); },
       "caf\xc3\xa9 \xe5\xad\x97\n\n",
       "Enter PF font file name: caf\xc3\xa9 \xe5\xad\x97\r\nEnter FNT file name: \r\n\r\n" +
           lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"caf\xc3\xa9 \xe5\xad\x97.pf", pf}, {"caf\xc3\xa9 \xe5\xad\x97.fnt", fnt_of(pf)}}},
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
      // The bound counts the answer as trimmed: spaces past it at either end
      // leave a good name.
      {"an input answer past the bound that trims to a name",
       with_pf(4096),
       std::string(kBound, ' ') + "font.pf" + std::string(kBound, ' ') + "\r\n\n",
       "Enter PF font file name: font.pf\r\nEnter FNT file name: \r\n\r\n" +
           lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"font.pf", pf}, {"font.fnt", fnt_of(pf)}}},
      {"an input answer past the bound once trimmed names no file",
       with_pf(4096),
       " " + std::string(kBound + 1, 'n') + " \n\n",
       "Enter PF font file name:  " + std::string(kBound - 1, 'n') + "\r\nEnter FNT file name: \r\n\r\n" +
           lines({"Error: File '" + std::string(kBound - 1, 'n') + ".pf' not found!", ""}),
       1,
       {{"font.pf", pf}}},
      {"a line far past the bound is dropped up to its end",
       with_pf(4096),
       std::string(70'000, 'x') + "\nout\n",
       "Enter PF font file name: " + std::string(kBound, 'x') + "\r\nEnter FNT file name: out\r\n\r\n" +
           lines({"Error: File '" + std::string(kBound, 'x') + ".pf' not found!", ""}),
       1,
       {{"font.pf", pf}}},
      {"a byte-order mark before the first answer is no part of it",
       with_pf(4096),
       "\xEF\xBB\xBF" "font\n\n",
       kPackPrompts + "\r\n" + lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"font.pf", pf}, {"font.fnt", fnt_of(pf)}}},
      // As Windows PowerShell 5.1's > writes them: UTF-16, CR LF line ends.
      {"answers in UTF-16 after its byte-order mark",
       [&](const ScratchFolder& f) { f.write("caf\xc3\xa9.pf", pf); },
       std::string("\xFF\xFE" "c\0a\0f\0\xE9\0\r\0\n\0o\0u\0t\0\r\0\n\0", 22),
       "Enter PF font file name: caf\xc3\xa9\r\nEnter FNT file name: out\r\n\r\n" +
           lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"caf\xc3\xa9.pf", pf}, {"out.fnt", fnt_of(pf)}}},
      {"a name with a dot in a folder's name is used as typed, the derived output beside it",
       [&](const ScratchFolder& f) { f.make_folder("old.dir"); f.write("old.dir/font", pf); },
       "old.dir/font\n\n",
       "Enter PF font file name: old.dir/font\r\nEnter FNT file name: \r\n\r\n" +
           lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"old.dir", "<dir>"}, {"old.dir/font", pf}, {"old.dir/font.fnt", fnt_of(pf)}}},
      {"an output in a folder with a dot is used as typed",
       [&](const ScratchFolder& f) { f.write("font.pf", pf); f.make_folder("sub.d"); },
       "font\nsub.d/out\n",
       "Enter PF font file name: font\r\nEnter FNT file name: sub.d/out\r\n\r\n" +
           lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"font.pf", pf}, {"sub.d", "<dir>"}, {"sub.d/out", fnt_of(pf)}}},
      {"an output answer past the bound that trims to a name",
       with_pf(4096),
       "font\nout" + std::string(kBound, ' ') + "\n",
       "Enter PF font file name: font\r\nEnter FNT file name: out\r\n\r\n" +
           lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"font.pf", pf}, {"out.fnt", fnt_of(pf)}}},
  });
}

// A control byte in a piped answer, other than a Tab and the line end,
// names no file: dropping it would name another one, here an existing
// notes.fnt, and keeping it names a file nobody meant.
TEST(Fontpack, AControlByteInAnAnswerNamesNoFile) {
  const std::string pf = pf_bytes(4096);
  std::vector<Case> cases;
  // The NUL has to be built by count, since a string made from the literal "\0" would be empty and
  // the answer would then hold no control byte at all. The lone CR counts as a control byte here
  // because it stands in the middle of a name, not before the LF.
  for (const std::string& control : {std::string(1, '\0'), std::string("\x01"), std::string("\x1b"),
                                    std::string("\x7f"), std::string("\r")}) {
    // The lambda is copied into each Case, so it may go out of scope with the loop body, but it
    // refers to pf, which must live until run_cases is done.
    const auto setup = [&](const ScratchFolder& f) {
      f.write("notes.pf", pf);
      f.write("notes.fnt", "keep");
    };
    // Entries are compared as a whole, so this catches an overwritten notes.fnt as well as a new
    // file under some altered name.
    const Entries untouched = {{"notes.pf", pf}, {"notes.fnt", "keep"}};
    // The input answer is good here, so the refusal can come only from the output name. The cast
    // keeps the byte's number in the case name from being negative, whatever the sign of char; ESC
    // shows as 27. Both the echo and the error show the byte as a question mark.
    cases.push_back({"the output answer with byte " + std::to_string(static_cast<unsigned char>(control[0])), setup,
                     "notes\nnot" + control + "es.fnt\n",
                     "Enter PF font file name: notes\r\nEnter FNT file name: not?es.fnt\r\n\r\n" +
                         lines({"Error: Cannot create file 'not?es.fnt'!", ""}),
                     1, untouched});
    // Without the control byte this answer would be "notes", an existing input, and the empty
    // second answer would then derive notes.fnt and replace it.
    cases.push_back({"the input answer with byte " + std::to_string(static_cast<unsigned char>(control[0])), setup,
                     "not" + control + "es\n\n",
                     "Enter PF font file name: not?es\r\nEnter FNT file name: \r\n\r\n" +
                         lines({"Error: File 'not?es.pf' not found!", ""}),
                     1, untouched});
  }
  run_cases(kFontpack, cases);
}

// Two runs at once on one output: each writes its own font whole, one after
// the other, and the output is one of the two fonts, never a mix.
TEST(BothPrograms, TwoRunsOnOneOutputLeaveOneWholeFont) {
  const std::string small = pf_bytes(4096);
  // A multiple of 256, so that the PF comes back from its FNT at full length when the pair
  // unpacks. The two sizes lie far apart, so a short font written over a long one without cutting
  // it would show up as a leftover tail.
  const std::string large = std::string(65024, '\x55');
  // The time limit keeps slow machines from running all 300 pairs. It is checked between pairs, so
  // a pair once begun is finished.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int pairs = 0;
  for (; pairs < 300 && std::chrono::steady_clock::now() < deadline; ++pairs) {
    // A new folder for each pair means that the output does not exist yet, so the two runs also
    // compete to create it.
    const ScratchFolder folder;
    folder.write("small.pf", small);
    folder.write("large.pf", large);
    folder.write("small.fnt", fnt_of(small));
    folder.write("large.fnt", fnt_of(large));
    // Even pairs pack and odd pairs unpack, so both programs are tried even if time runs out
    // early, from the second pair on.
    const bool unpack = pairs % 2 == 1;
    const char* program = unpack ? kFontunpack : kFontpack;
    const std::string output = unpack ? "out.pf" : "out.fnt";
    // The inputs are named with their extension, while the answer "out" has none and gets the
    // program's own.
    const std::string extension = unpack ? "fnt" : "pf";
    RunResult first;
    // The thread writes first and uses the folder and strings of this loop round by reference. The
    // join below must therefore come before first is read, before the output is read and before
    // the folder goes away.
    std::thread other([&] { first = run_piped(program, folder, "small." + extension + "\nout\n"); });
    const RunResult second = run_piped(program, folder, "large." + extension + "\nout\n");
    other.join();
    // Both runs must succeed: finding the output in use by the other run is no reason to fail.
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(second.status, 0);
    const std::string left = read_file(folder.file(output));
    // Which run writes last is left to chance, so either font is accepted, but it must match to
    // the last byte.
    const bool whole = unpack ? (left == small || left == large) : (left == fnt_of(small) || left == fnt_of(large));
    // Stops at the first mixed output. The size in the message helps to tell what happened: whole
    // FNT files here are 4630 or 65558 bytes long.
    ASSERT_TRUE(whole) << "pair " << pairs << " left " << left.size() << " bytes in " << output;
  }
  // Keeps the test from passing without having run a single pair.
  EXPECT_GT(pairs, 0);
}


// Both programs on one standard input, as a script gives them their
// answers: each takes only its own lines, from a file it may read ahead in
// and, but for answers in UTF-16, from a pipe it may not.
TEST(BothPrograms, TakeOnlyTheirOwnAnswers) {
  // The answers hold four lines, two for fontpack and then two for fontunpack. The input must end
  // in a three-byte extension, which is cut off below to get the first answer.
  struct BothCase {
    std::string name;
    std::string answers;
    std::string input;   // fontpack's input, named by its first answer
    std::string output;  // the FNT it writes and fontunpack reads
    bool from_pipe;      // a pipe too, where the second program gets no byte-order mark
  };
  const std::string pf = pf_bytes(4096);
  const std::string cjk = "\xe5\xad\x97";  // 字, U+5B57
  // The empty second line makes fontpack derive its output name, and the third line must name that
  // same file. The UTF-16 row gives its length because its text contains NUL bytes: 2 for the mark
  // and 18 units of 2 bytes make 38. U+5B57 appears there low byte first, as 57 5B.
  const BothCase cases[] = {
      {"lines of bytes", "font\n\nfont.fnt\ncopy\n", "font.pf", "font.fnt", true},
      // As Windows PowerShell 5.1 writes four strings: its byte-order mark,
      // then UTF-16 with CR LF line ends. The second program starts past
      // the mark, which the file's start still shows.
      {"UTF-16 after its byte-order mark",
       std::string("\xFF\xFE" "\x57\x5B\r\0\n\0\r\0\n\0\x57\x5B.\0f\0n\0t\0\r\0\n\0c\0o\0p\0y\0\r\0\n\0", 38),
       cjk + ".pf", cjk + ".fnt", false},
  };
  for (const BothCase& c : cases) {
    // Counted in bytes, not characters: "font.pf" leaves "font", and the CJK name of six bytes
    // leaves the three of its one character.
    const std::string first_answer = c.input.substr(0, c.input.size() - 3);
    // One text for both programs, as their output is collected together in the order they run. If
    // fontpack took more than its two lines, the second half would no longer match.
    const std::string transcript =
        "Enter PF font file name: " + first_answer + "\r\nEnter FNT file name: \r\n\r\n" +
        lines({"Creating 8x16 font...", "Write successful!", ""}) + "Enter FNT file name: " + c.output +
        "\r\nEnter PF font file name: copy\r\n\r\n" +
        lines({"Creating font from: Height = 16, Width = 8...", "Successfully created font", ""});
    for (const bool from_file : {true, false}) {
      if (!from_file && !c.from_pipe) continue;
      SCOPED_TRACE(c.name + (from_file ? ", from a file" : ", from a pipe"));
      const ScratchFolder folder;
      folder.write(c.input, pf);
      // The answers file lies in the same folder as the fonts, so it is added to the expected
      // entries below as well.
      if (from_file) folder.write("answers", c.answers);
      const RunResult result =
          run_piped(kFontpack, folder, from_file ? "" : c.answers,
                    {.input_path = from_file ? "answers" : nullptr, .then = kFontunpack});
      EXPECT_EQ(result.output, transcript);
      EXPECT_EQ(result.status, 0);
      // copy.pf equal to the original PF shows that packing and unpacking give back the same
      // bytes.
      std::map<std::string, std::string> expected{{c.input, pf}, {c.output, fnt_of(pf)}, {"copy.pf", pf}};
      if (from_file) expected.emplace("answers", c.answers);
      EXPECT_EQ(folder.entries(), expected);
    }
  }
}

TEST(Fontunpack, Transcripts) {
  const std::string pf = pf_bytes(4096);
  // Height 2, and width 0 for variable width, where each record starts with its glyph's width.
  // Glyph 65 is 5 wide and has one byte a row; glyph 66 is 10 wide and has two, 33 00 and 44 00.
  // Its length is given because of the NUL bytes. The records lie at 534 and 537, inside the 600
  // bytes.
  const std::string variable = fnt_with(2, 0, {{65, "\x05\x11\x22"}, {66, std::string("\x0a\x33\x00\x44\x00", 5)}}, 600);
  std::string not_font = fnt_of(pf);
  // Only the tag changes and the rest stays a valid font, so the refusal rests on this byte alone.
  not_font[0] = 2;
  // Every glyph 12 wide: 256 truncation lines, more than a pipe holds.
  std::string wide = fnt_with(1, 12, {}, 534 + 2 * 256);
  // Height 1 makes the expected PF one byte for each of the 256 codes.
  std::string wide_pf(256, '\0');
  for (std::size_t code = 0; code < 256; ++code) {
    // A row 12 wide takes two bytes, so glyphs lie two bytes apart. For code 65 the table entry at
    // 152 holds 664.
    wide.replace(22 + 2 * code, 2, u16le(534 + 2 * code));
    // The first byte of the row is the code itself, so a glyph taken from a wrong offset shows up
    // in the output. The second byte stays zero and is the part that gets cut off.
    wide[534 + 2 * code] = static_cast<char>(code);
    wide_pf[code] = static_cast<char>(code);
  }
  std::string truncated;
  // The messages are expected in rising order of code, one for each glyph wider than 8.
  for (int code = 0; code < 256; ++code) truncated += "Truncated character #" + std::to_string(code) + "\r\n";
  // Two rows for each of 256 codes. Codes without a record keep offset 0 in the font and are
  // expected as blank glyphs.
  std::string variable_pf(512, '\0');
  // Glyph 65 starts at 65 * 2 = 130 and glyph 66 right after it, at 132.
  variable_pf.replace(130, 2, "\x11\x22");
  // The first byte of each two-byte row is kept: 33 from 33 00 and 44 from 44 00.
  variable_pf.replace(132, 2, "\x33\x44");
  // Rows that refuse the input start with a font.pf holding "keep", which shows that the output is
  // not touched before the tag has been checked. When the output is the input, the error follows
  // the prompts without the blank line seen in the other rows. With a closed standard output
  // run_cases does not compare the transcript, so that row is judged by its status and files.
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
      {"a missing input",
       [](const ScratchFolder&) {},
       "\n\n",
       "Enter FNT file name: \r\nEnter PF font file name: \r\n\r\n" + lines({"Error: File '.fnt' not found!", ""}),
       1,
       {}},
      // The conversion goes on and its file stays; the lost transcript
      // fails the run.
      {"a closed standard output loses only the transcript",
       [&](const ScratchFolder& f) { f.write("font.fnt", wide); f.write("font.pf", "old"); },
       "font\n\n",
       "",
       1,
       {{"font.fnt", wide}, {"font.pf", wide_pf}},
       {.closed_output = true}},
      // Writes wait until a standard output that does not block takes them.
      {"a standard output that does not block, read a second late",
       [&](const ScratchFolder& f) { f.write("font.fnt", wide); },
       "font\n\n",
       kUnpackPrompts + "\r\n" + lines({"Creating font from: Height = 1, Width = 12..."}) + truncated +
           lines({"Successfully created font", ""}),
       0,
       {{"font.fnt", wide}, {"font.pf", wide_pf}},
       {.nonblocking_output_delay_ms = 1000}},
  });
}

}  // namespace
}  // namespace testing_support
