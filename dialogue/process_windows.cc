#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "dialogue/process.h"

namespace dialogue::process {

void prepare() {
  // The programs write with WriteFile, which never turns LF into CR LF;
  // the C runtime's own streams take bytes unchanged as well.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  // A missing disk in a drive fails the open instead of asking in a window.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace dialogue::process
