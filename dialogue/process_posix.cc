#include <signal.h>

#include "dialogue/process.h"

namespace dialogue::process {

void prepare() {
  // A closed pipe on standard output only loses the transcript; the
  // conversion goes on. A file-size limit makes the write fail, and the
  // failure removes the partial output.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace dialogue::process
