/*
 * Loads a shared library at run time; a failed load makes every lookup null.
 */
#include "platform/late_library.h"

#include <dlfcn.h>

namespace ltkw {

LateLibrary::LateLibrary(const char *soname, int flags)
    : handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL | flags)), complete_(handle_ != nullptr) {}

void *LateLibrary::symbol(const char *name) const {
    // On glibc a null handle is RTLD_DEFAULT, which would search the libraries already loaded.
    return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

} // namespace ltkw
