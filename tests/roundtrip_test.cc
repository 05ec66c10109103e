// A PF of every height goes through fontpack and fontunpack and comes back
// byte for byte.
#include <gtest/gtest.h>

#include "tests/program_runner.h"

namespace testing_support {
namespace {

TEST(RoundTrip, EveryHeightComesBackExactly) {
  const ScratchFolder folder;
  for (std::size_t height = 0; height <= 254; ++height) {
    std::string pf(256 * height, '\0');
    for (std::size_t i = 0; i < pf.size(); ++i) pf[i] = static_cast<char>((i * 131 + height * 17 + (i >> 8)) & 0xFF);
    folder.write("font.pf", pf);
    const RunResult packed = run_piped(kFontpack, folder, "font\n\n");
    ASSERT_EQ(packed.status, 0) << "height " << height << ": " << packed.output;
    const RunResult unpacked = run_piped(kFontunpack, folder, "font.fnt\ncopy\n");
    ASSERT_EQ(unpacked.status, 0) << "height " << height << ": " << unpacked.output;
    ASSERT_EQ(read_file(folder.file("copy.pf")), pf) << "height " << height;
  }
}

}  // namespace
}  // namespace testing_support
