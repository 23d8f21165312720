// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time loading with the dynamic linker of Linux (dlopen); built only where the program loads
// its libraries at run time.
#include "content/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace nadrasil {
namespace {

std::string LastError() {
  const char* error = dlerror();
  return error ? error : "no reason given";
}

}  // namespace

SharedLibrary::SharedLibrary(std::string fileName)
    : fileName_(std::move(fileName)), handle_(dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) throw LibraryError("cannot load " + fileName_ + ": " + LastError());
}

// Left loaded: the library's own code may still be referred to (its exit handlers, say), and it
// is only ever opened once.
SharedLibrary::~SharedLibrary() = default;

void* SharedLibrary::Address(const char* name) const {
  dlerror();
  void* address = dlsym(handle_, name);
  if (!address) throw LibraryError(fileName_ + " has no " + name + ": " + LastError());
  return address;
}

}  // namespace nadrasil
