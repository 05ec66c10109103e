// Whole runs at the edges that Windows has: names are UTF-8 turned into
// UTF-16, piped answers that are no UTF-8 are in the console's code page,
// one file has many spellings, and some names are devices.
#include <windows.h>

#include <filesystem>

#include "tests/transcripts.h"

namespace testing_support {
namespace {

// The code page that piped answers which are no UTF-8 are read in: the
// console's, which the programs started here share, or the system's OEM
// one.
UINT piped_code_page() {
  const UINT console = ::GetConsoleCP();
  DWORD oem = 0;
  ::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTCODEPAGE | LOCALE_RETURN_NUMBER,
                   reinterpret_cast<LPWSTR>(&oem), sizeof oem / sizeof(wchar_t));
  return console != 0 ? console : oem;
}

std::string utf8_from_code_page(std::string_view bytes) {
  const UINT code_page = piped_code_page();
  const int size = static_cast<int>(bytes.size());
  std::wstring text(static_cast<std::size_t>(::MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0)),
                    L'\0');
  ::MultiByteToWideChar(code_page, 0, bytes.data(), size, text.data(), static_cast<int>(text.size()));
  const int units = static_cast<int>(text.size());
  std::string utf8(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0,
                                                                  nullptr, nullptr)),
                   '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), units, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                        nullptr);
  return utf8;
}

TEST(Fontpack, WindowsTranscripts) {
  const std::string pf = pf_bytes(4096);
  // "café" as cmd's echo writes it into a file: é in the console's code page.
  const std::string cafe_bytes = "caf\x82";
  const std::string cafe = utf8_from_code_page(cafe_bytes);
  const std::string refused = "Enter PF font file name: font\r\nEnter FNT file name: ";
  run_cases(kFontpack, {
      {"a piped answer that is no UTF-8 is in the console's code page",
       [&](const ScratchFolder& f) { f.write(cafe + ".pf", pf); },
       cafe_bytes + "\n\n",
       "Enter PF font file name: " + cafe + "\r\nEnter FNT file name: \r\n\r\n" +
           lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{cafe + ".pf", pf}, {cafe + ".fnt", fnt_of(pf)}}},
      {"a piped answer that is UTF-8 stays UTF-8",
       [&](const ScratchFolder& f) { f.write("caf\xc3\xa9.pf", pf); },
       "caf\xc3\xa9\n\n",
       "Enter PF font file name: caf\xc3\xa9\r\nEnter FNT file name: \r\n\r\n" +
           lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"caf\xc3\xa9.pf", pf}, {"caf\xc3\xa9.fnt", fnt_of(pf)}}},
      {"the input in other letters is the input",
       with_pf(4096),
       "font\nFONT.PF\n",
       refused + "FONT.PF\r\n\r\n" + lines({"Error: Output file 'FONT.PF' is the input file!", ""}),
       1,
       {{"font.pf", pf}}},
      {"the input by another path is the input",
       with_pf(4096),
       "font\n.\\font.pf\n",
       refused + ".\\font.pf\r\n\r\n" + lines({"Error: Output file '.\\font.pf' is the input file!", ""}),
       1,
       {{"font.pf", pf}}},
      {"a backslash parts folders too: the derived output stays in the input's folder",
       [&](const ScratchFolder& f) { f.make_folder("sub.d"); f.write("sub.d/font.pf", pf); },
       "sub.d\\font.pf\n\n",
       "Enter PF font file name: sub.d\\font.pf\r\nEnter FNT file name: \r\n\r\n" +
           lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"sub.d", "<dir>"}, {"sub.d/font.pf", pf}, {"sub.d/font.fnt", fnt_of(pf)}}},
      {"a path in double quotes, as Explorer copies one, is the name between them",
       [&](const ScratchFolder& f) { f.make_folder("my fonts"); f.write("my fonts/my font.pf", pf); },
       " \"my fonts\\my font.pf\" \n\"out\"\n",
       "Enter PF font file name:  \"my fonts\\my font.pf\" \r\nEnter FNT file name: \"out\"\r\n\r\n" +
           lines({"Creating 8x16 font...", "Write successful!", ""}),
       0,
       {{"my fonts", "<dir>"}, {"my fonts/my font.pf", pf}, {"out.fnt", fnt_of(pf)}}},
      {"a device as the output: nul",
       with_pf(4096),
       "font\nnul\n",
       refused + "nul\r\n\r\n" + lines({"Error: Cannot create file 'nul.fnt'!", ""}),
       1,
       {{"font.pf", pf}}},
      {"a device as the output: NUL.fnt",
       with_pf(4096),
       "font\nNUL.fnt\n",
       refused + "NUL.fnt\r\n\r\n" + lines({"Error: Cannot create file 'NUL.fnt'!", ""}),
       1,
       {{"font.pf", pf}}},
      {"a volume as the output",
       with_pf(4096),
       "font\n\\\\.\\C:.\n",
       refused + "\\\\.\\C:.\r\n\r\n" + lines({"Error: Cannot create file '\\\\.\\C:.'!", ""}),
       1,
       {{"font.pf", pf}}},
      {"a whole disk as the output",
       with_pf(4096),
       "font\n\\\\.\\PhysicalDrive0\n",
       refused + "\\\\.\\PhysicalDrive0\r\n\r\n" +
           lines({"Error: Cannot create file '\\\\.\\PhysicalDrive0'!", ""}),
       1,
       {{"font.pf", pf}}},
      // The program's own lines would land inside the font.
      {"standard output is the output file",
       with_pf(4096),
       "font\n\n",
       "",
       1,
       {{"font.pf", pf}, {"font.fnt", kPackPrompts + "\r\n" + lines({"Error: Cannot create file 'font.fnt'!", ""})}},
       {.output_path = "font.fnt"}},
      {"a device as the input",
       [](const ScratchFolder&) {},
       "nul\n\n",
       "Enter PF font file name: nul\r\nEnter FNT file name: \r\n\r\n" +
           lines({"Error: Cannot read file 'nul.pf'!", ""}),
       1,
       {}},
  });
}

// A named pipe whose server disconnects it after the answers, as the usual
// servers do: the end of the input, as when a pipe's writer goes.
TEST(Fontpack, ADisconnectedPipeEndsTheInput) {
  const ScratchFolder folder;
  folder.write("font.pf", pf_bytes(4096));
  const RunResult result = run_piped(kFontpack, folder, "font\n", {.disconnected_pipe = true});
  EXPECT_EQ(result.output, "Enter PF font file name: font\r\nEnter FNT file name: \r\n\r\n" +
                               lines({"Creating 8x16 font...", "Write successful!", ""}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder.entries(), (std::map<std::string, std::string>{{"font.pf", pf_bytes(4096)},
                                                                  {"font.fnt", fnt_of(pf_bytes(4096))}}));
}

// An output that another program holds open, sharing reading and writing
// but not deletion, as the C runtime's fopen and cmd's redirections open
// files: the run writes it, as cmd's `echo x> font.fnt` does.
TEST(Fontpack, WritesAnOutputAnotherProgramHoldsOpen) {
  const std::string pf = pf_bytes(4096);
  const struct {
    const char* holder;
    DWORD access;
  } holders[] = {
      {"held open for reading", GENERIC_READ},
      {"held open for reading and writing", GENERIC_READ | GENERIC_WRITE},
  };
  for (const auto& [holder, access] : holders) {
    SCOPED_TRACE(holder);
    const ScratchFolder folder;
    folder.write("font.pf", pf);
    folder.write("font.fnt", "old");
    const std::string path = folder.file("font.fnt");
    const HANDLE held = ::CreateFileW(std::filesystem::path(std::u8string(path.begin(), path.end())).c_str(), access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const RunResult result = run_piped(kFontpack, folder, "font\n\n");
    ::CloseHandle(held);
    EXPECT_EQ(result.output, kPackPrompts + "\r\n" + lines({"Creating 8x16 font...", "Write successful!", ""}));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(folder.entries(), (Entries{{"font.pf", pf}, {"font.fnt", fnt_of(pf)}}));
  }
}

}  // namespace
}  // namespace testing_support
