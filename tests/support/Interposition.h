// For test programs that interpose a library's functions with their own
// definitions: the definition the program's own one stands in front of.
#pragma once

#include <dlfcn.h>

namespace interposition {

// The next definition of `name` after the calling program's, as the type of
// the function it interposes (decltype(&Function)).
template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace interposition
