// Whole runs at the edges that POSIX systems have: devices and FIFOs as
// input, links to them, a file-size limit, an endless standard input.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tests/transcripts.h"

namespace testing_support {
namespace {

TEST(Fontpack, PosixTranscripts) {
  // A PF takes 256 bytes for each row of height, so 4096 bytes make the 8x16 font of the
  // transcripts. The FIFO case with 200 bytes has less than one full row, which gives the warning
  // and a height of 0.
  const std::string pf = pf_bytes(4096);
  // Used by the last case, where /dev/zero as standard input never brings a newline: the first
  // answer is expected to stop at kBound characters, each NUL shown as '?', and the second to come
  // out empty.
  const std::string nuls(kBound, '?');  // the answer NUL bytes give
  // The lambdas hold pf by reference, which is enough because it outlives this call. Designated
  // options must follow the order of the fields in RunOptions. After the options, the first pair
  // names a FIFO and the bytes fed into it, the second a FIFO and the bytes expected out of it. In
  // the non-blocking case the answers come 300 ms late, so an early read finds the pipe empty.
  run_cases(kFontpack, {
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
      {"a link that leads nowhere yet, and a failed write",
       [&](const ScratchFolder& f) { f.write("font.pf", pf); f.symlink("out.fnt", "made.fnt"); },
       "font\nout\n",
       "Enter PF font file name: font\r\nEnter FNT file name: out\r\n\r\n" +
           lines({"Creating 8x16 font...", "Error: Cannot write file 'out.fnt'!", ""}),
       1,
       {{"font.pf", pf}, {"out.fnt", "-> made.fnt"}},
       {.file_size_limit = 2048}},
      {"a link to an existing file, and a failed write",
       [&](const ScratchFolder& f) { f.write("font.pf", pf); f.write("old.fnt", "old"); f.symlink("out.fnt", "old.fnt"); },
       "font\nout\n",
       "Enter PF font file name: font\r\nEnter FNT file name: out\r\n\r\n" +
           lines({"Creating 8x16 font...", "Error: Cannot write file 'out.fnt'!", ""}),
       1,
       {{"font.pf", pf}, {"old.fnt", ""}, {"out.fnt", "-> old.fnt"}},
       {.file_size_limit = 2048}},
      {"a FIFO as the output, with a reader draining it",
       [&](const ScratchFolder& f) { f.write("font.pf", pf); f.make_fifo("out.fnt"); },
       "font\nout\n",
       "Enter PF font file name: font\r\nEnter FNT file name: out\r\n\r\n" +
           lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"font.pf", pf}, {"out.fnt", "<fifo>"}},
       {},
       std::nullopt,
       std::pair{std::string("out.fnt"), fnt_of(pf)}},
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
      {"standard input that cannot be read",
       with_pf(4096),
       "",
       "Enter PF font file name: \r\n" + lines({"Error: Cannot read standard input!", ""}),
       1,
       {{"font.pf", pf}},
       {.input_path = "/"}},
      {"a non-blocking standard input is waited for",
       with_pf(4096),
       "font\n\n",
       kPackPrompts + "\r\n" + lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"font.pf", pf}, {"font.fnt", fnt_of(pf)}},
       {.nonblocking_input = true, .answers_delay_ms = 300}},
      // The program's own lines would land inside the font.
      {"standard output is the output file",
       with_pf(4096),
       "font\n\n",
       "",
       1,
       {{"font.pf", pf},
        {"font.fnt", kPackPrompts + "\r\n" + lines({"Error: Cannot create file 'font.fnt'!", ""})}},
       {.output_path = "font.fnt"}},
#ifdef NO_TRUNCATE_PATH
      {"an output that cannot be emptied is left as it was",
       [&](const ScratchFolder& f) { f.write("font.pf", pf); f.write("font.fnt", "keep"); },
       "font\n\n",
       kPackPrompts + "\r\n" + lines({"Error: Cannot create file 'font.fnt'!", ""}),
       1,
       {{"font.pf", pf}, {"font.fnt", "keep"}},
       {.preload = NO_TRUNCATE_PATH}},
#endif
      {"standard input that never ends a line",
       with_pf(4096),
       "",
       "Enter PF font file name: " + nuls + "\r\nEnter FNT file name: \r\n\r\n" +
           lines({"Error: File '" + nuls + ".pf' not found!", ""}),
       1,
       {{"font.pf", pf}},
       {.input_path = "/dev/zero"}},
  });
}

// A disk or a partition is no font file: a loop device over a file stands
// for one, and the file must not change.
TEST(Fontpack, ABlockDeviceIsRefusedAsTheOutput) {
  const ScratchFolder folder;
  // 65536 bytes are 128 whole sectors of 512, so the loop device covers the file to its last byte.
  const std::string image(65536, 'x');
  folder.write("disk.img", image);
  std::string device;
  // Errors are sent into the same pipe, so the line read is either the device's path or the reason
  // there is none, which the skip message then shows.
  if (FILE* found = ::popen(("losetup --find --show '" + folder.file("disk.img") + "' 2>&1").c_str(), "r")) {
    char line[256] = {};
    if (std::fgets(line, sizeof line, found) != nullptr) device = line;
    const int status = ::pclose(found);
    // The mark in front keeps the output of a failed losetup from passing for a path in the test
    // below, even if it begins with a slash.
    if (status != 0) device = "!" + device;
  }
  // The newline would otherwise become part of the link's target and of the command that detaches
  // the device.
  if (!device.empty() && device.back() == '\n') device.pop_back();
  if (device.empty() || device[0] != '/') {
    GTEST_SKIP() << "no loop device can be made here (losetup needs root and /dev/loop-control): " << device;
  }
  const std::string pf = pf_bytes(4096);
  folder.write("font.pf", pf);
  // The answer "disk" becomes disk.fnt, so the program meets the device through a link and has to
  // judge what the link leads to.
  folder.symlink("disk.fnt", device);
  const RunResult result = run_piped(kFontpack, folder, "font\ndisk\n");
  // Detached before the results are compared, and with EXPECT, so that a failure here still lets
  // the checks below run.
  EXPECT_EQ(std::system(("losetup -d '" + device + "'").c_str()), 0);
  // The message is "Cannot create" with no "Creating" line before it: the refusal comes before the
  // conversion, unlike the full disk above, which fails at the write.
  EXPECT_EQ(result.output, "Enter PF font file name: font\r\nEnter FNT file name: disk\r\n\r\n" +
                               lines({"Error: Cannot create file 'disk.fnt'!", ""}));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(read_file(folder.file("disk.img")), image);
}

// The same edges in the other direction, with an FNT as input. /dev/full can be opened but fails
// each write for lack of space, so the error comes after the "Creating" line; /proc/self/mem opens
// and then fails to read, so the old font.pf must survive.
TEST(Fontunpack, PosixTranscripts) {
  const std::string pf = pf_bytes(4096);
  run_cases(kFontunpack, {
      {"a full disk",
       [&](const ScratchFolder& f) { f.write("font.fnt", fnt_of(pf)); f.symlink("full.pf", "/dev/full"); },
       "font\nfull\n",
       "Enter FNT file name: font\r\nEnter PF font file name: full\r\n" +
           lines({"", "Creating font from: Height = 16, Width = 8...", "Error: Cannot write file 'full.pf'!", ""}),
       1,
       {{"font.fnt", fnt_of(pf)}, {"full.pf", "-> /dev/full"}}},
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
  });
}

#ifdef OUTPUT_FAULTS_PATH
// A program's two ends, as the output tests meet them.
struct Program {
  const char* path;
  std::string input;       // the input's name
  std::string output;      // the output's name, an answer of nothing giving it
  std::string input_bytes;
  std::string font;        // what the output holds once written
  std::string prompts;     // for the answers "font" and nothing
  std::string creating;    // the lines up to "Creating", the empty line with them
};

// The two entries mirror each other: the bytes one program reads are those the other must write.
// The initializers follow the order of the fields in Program, so a field added in the middle
// shifts the ones after it.
std::vector<Program> programs() {
  const std::string pf = pf_bytes(4096);
  return {{kFontpack, "font.pf", "font.fnt", pf, fnt_of(pf), kPackPrompts, lines({"", "Creating 8x16 font..."})},
          {kFontunpack, "font.fnt", "font.pf", fnt_of(pf), pf, kUnpackPrompts,
           lines({"", "Creating font from: Height = 16, Width = 8..."})}};
}

// A signal at any moment after the answers ends the run by that signal,
// and the output holds the old font or the whole new one, never less.
TEST(BothPrograms, ASignalLeavesTheOldOutputOrTheWholeNewOne) {
  // The temporary vector lives as long as this loop, so the setup lambdas may refer to program.
  for (const Program& program : programs()) {
    std::vector<Case> cases;
    std::vector<std::string> settings;  // alive for the runs
    // Each case keeps a c_str() into this vector, and growing it could move the strings and leave
    // those pointers dangling. Three signals at four points make 12; another signal or point needs
    // a larger reserve, 16 for a fourth signal.
    settings.reserve(12);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
      for (const std::string point : {"creating", "empty", "write", "close"}) {
        // A signal at "creating" must leave the old font and a transcript that stops after the
        // empty line. At the three later points the new font must be complete and the "Creating"
        // line printed, yet the run still ends by the signal, which run_piped reports as -1.
        const bool before = point == "creating";
        // SIGTERM, number 15, at the first point gives "OUTPUT_FAULT=signal:15:creating".
        settings.push_back("OUTPUT_FAULT=signal:" + std::to_string(signal_number) + ":" + point);
        cases.push_back({"signal " + std::to_string(signal_number) + " at " + point,
                         [&](const ScratchFolder& f) {
                           // This runs only in run_cases, after the loops over signals and points
                           // have ended, so it may use program but not signal_number or point.
                           f.write(program.input, program.input_bytes);
                           f.write(program.output, "old font");
                         },
                         "font\n\n",
                         program.prompts + (before ? std::string("\r\n") : program.creating),
                         -1,
                         {{program.input, program.input_bytes}, {program.output, before ? "old font" : program.font}},
                         {.preload = OUTPUT_FAULTS_PATH, .setting = settings.back().c_str()}});
      }
    }
    // Both programs use the same case names, so the path tells which one failed.
    SCOPED_TRACE(program.path);
    run_cases(program.path, cases);
  }
}

// What the file system does wrong at the output: a close that fails, a
// name that goes, an input it does not show to be the output.
TEST(BothPrograms, AFailureAtTheOutputTakesBackOnlyTheRunsOwn) {
  for (const Program& program : programs()) {
    // Drops the closing "\r\n" of the prompts, so that the last case can put a typed output name
    // after the second prompt in place of the empty answer.
    const std::string answered = program.prompts.substr(0, program.prompts.size() - 2);
    // The returned lambda runs long after this call has ended, so it keeps its own copy of extra,
    // while program outlives it and is held by reference.
    const auto with = [&](Entries extra) {
      return [&program, extra](const ScratchFolder& f) {
        f.write(program.input, program.input_bytes);
        for (const auto& [name, bytes] : extra) {
          // Takes the form ScratchFolder::entries() gives, so one notation serves setup and
          // expectation: "-> old.out" makes a link to old.out. A link needs no existing target, so
          // the order of the names does not matter.
          if (bytes.starts_with("-> ")) {
            f.symlink(name, bytes.substr(3));
          } else {
            f.write(name, bytes);
          }
        }
      };
    };
    const std::string cannot_write = lines({"Error: Cannot write file '" + program.output + "'!", ""});
    const Entries input = {{program.input, program.input_bytes}};
    // For the cases where something besides the input remains. Those that expect input alone
    // thereby require that the output's name is gone.
    auto plus = [&](Entries more) {
      more.insert(input.begin(), input.end());
      return more;
    };
    // A run may take back only what is its own: its output at a plain name is removed, a file that
    // another program put there stays, and a link is kept while its target is emptied. In the last
    // case the second answer names the input itself, "font.pf" for fontpack; the error comes only
    // after the "Creating" line, and the input must end with its first bytes.
    const std::vector<Case> cases = {
        {"a failed close removes the output that was there", with({{program.output, "old font"}}), "font\n\n",
         program.prompts + program.creating + cannot_write, 1, input,
         {.preload = OUTPUT_FAULTS_PATH, .setting = "OUTPUT_FAULT=close-fails"}},
        {"a failed close leaves a file another program put at the name", with({{program.output, "old font"}}),
         "font\n\n", program.prompts + program.creating + cannot_write, 1,
         plus({{program.output, "another program's"}}),
         {.preload = OUTPUT_FAULTS_PATH, .setting = "OUTPUT_FAULT=close-fails-replaced"}},
        {"a failed close empties what a link leads to",
         with({{"old.out", "old font"}, {program.output, "-> old.out"}}), "font\n\n",
         program.prompts + program.creating + cannot_write, 1,
         plus({{"old.out", ""}, {program.output, "-> old.out"}}),
         {.preload = OUTPUT_FAULTS_PATH, .setting = "OUTPUT_FAULT=close-fails"}},
        {"an output whose name went is not written", with({{program.output, "old font"}}), "font\n\n",
         program.prompts + program.creating + cannot_write, 1, input,
         {.preload = OUTPUT_FAULTS_PATH, .setting = "OUTPUT_FAULT=unlinked"}},
        {"an output that turns out to be the input gets the input back", with({}),
         "font\n" + program.input + "\n", answered + program.input + "\r\n" + program.creating +
             lines({"Error: Output file '" + program.input + "' is the input file!", ""}),
         1, input, {.preload = OUTPUT_FAULTS_PATH, .setting = "OUTPUT_FAULT=input-unseen"}},
    };
    SCOPED_TRACE(program.path);
    run_cases(program.path, cases);
  }
}
#endif

}  // namespace
}  // namespace testing_support
