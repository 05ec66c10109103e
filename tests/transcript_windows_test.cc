// Whole runs at the edges that Windows has: names are UTF-8 turned into
// UTF-16, and one file has many spellings.
#include "tests/transcripts.h"

namespace testing_support {
namespace {

TEST(Fontpack, WindowsTranscripts) {
  const std::string pf = pf_bytes(4096);
  run_cases(kFontpack, {
      {"an answer that is not UTF-8 names no file",
       with_pf(4096),
       "\xff\n\n",
       "Enter PF font file name: \xff\r\nEnter FNT file name: \r\n\r\n" +
           lines({"Error: File '\xff.pf' not found!", ""}),
       1,
       {{"font.pf", pf}}},
      {"an output that is not UTF-8 cannot be created",
       with_pf(4096),
       "font\n\xc3(\n",
       "Enter PF font file name: font\r\nEnter FNT file name: \xc3(\r\n\r\n" +
           lines({"Error: Cannot create file '\xc3(.fnt'!", ""}),
       1,
       {{"font.pf", pf}}},
      {"the input in other letters is the input",
       with_pf(4096),
       "font\nFONT.PF\n",
       "Enter PF font file name: font\r\nEnter FNT file name: FONT.PF\r\n\r\n" +
           lines({"Error: Output file 'FONT.PF' is the input file!", ""}),
       1,
       {{"font.pf", pf}}},
      {"the input by another path is the input",
       with_pf(4096),
       "font\n.\\font.pf\n",
       "Enter PF font file name: font\r\nEnter FNT file name: .\\font.pf\r\n\r\n" +
           lines({"Error: Output file '.\\font.pf' is the input file!", ""}),
       1,
       {{"font.pf", pf}}},
  });
}

}  // namespace
}  // namespace testing_support
