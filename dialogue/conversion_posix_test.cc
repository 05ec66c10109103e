// The failure policy where a run cannot make it happen on purpose: the
// output that the output-creation test made cannot be opened again.
#include "dialogue/conversion.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace dialogue {
namespace {

TEST(Conversion, AnOutputThatCannotBeOpenedAgainIsRemoved) {
  char folder[] = "/tmp/fontconv-conversion-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string output = std::string(folder) + "/busy.fnt";
  // A program that is running cannot be opened for writing (ETXTBSY), yet
  // its file can be removed.
  {
    std::ifstream from("/bin/sleep", std::ios::binary);
    std::ofstream to(output, std::ios::binary);
    to << from.rdbuf();
  }
  ASSERT_EQ(::chmod(output.c_str(), 0755), 0);
  const pid_t running = ::fork();
  if (running == 0) {
    ::execl(output.c_str(), output.c_str(), "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::usleep(200'000);

  EXPECT_EXIT(
      {
        Conversion conversion({"font.pf", output}, files::File(), true);
        conversion.output_created();
        conversion.open_output();
      },
      ::testing::ExitedWithCode(1), "");
  struct stat status {};
  EXPECT_NE(::lstat(output.c_str(), &status), 0) << "the output is still there";

  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
  ::unlink(output.c_str());
  ::rmdir(folder);
}

}  // namespace
}  // namespace dialogue
