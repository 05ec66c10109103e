// The programs throw no exception of their own, and one from the C++
// runtime (memory exhausted) ends the run whatever handles it. This
// handler takes the place of the runtime's verbose one, which names the
// exception's type: linked in, the programs import from the C library
// none of the functions that the verbose handler and its demangler call,
// and each import costs time at start, when every symbol is bound.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler();
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
