// The program's terminate handler. libstdc++'s default one prints the type of an uncaught
// exception, demangled: that brings its whole demangler and printf (about 50 KB) into a program
// whose exceptions never leave an entry or a window procedure. Defined here, the default's
// object is never linked; an exception that does escape still ends the program at once.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
