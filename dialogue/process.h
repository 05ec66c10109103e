// Readies the process for a run, before anything is read or written.
#pragma once

namespace dialogue::process {

// POSIX: a write to a closed standard output, or past a file-size limit,
// fails with an error instead of ending the program by a signal.
// Windows: standard output takes bytes unchanged, and the console shows
// UTF-8.
void prepare();

}  // namespace dialogue::process
