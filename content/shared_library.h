// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace nadrasil {

// A shared library opened at run time rather than at start-up, for what only some uses of the
// program need. Failures throw ContentError with the library's or the symbol's name and the
// system's reason.
class SharedLibrary {
 public:
  // Opens the library by file name (found as the dynamic linker finds any library).
  explicit SharedLibrary(std::string fileName);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of a function of the library, as the caller's pointer type.
  template <typename Function>
  Function* Find(const char* name) const {
    return reinterpret_cast<Function*>(Address(name));
  }

 private:
  void* Address(const char* name) const;

  std::string fileName_;
  void* handle_;
};

}  // namespace nadrasil

// The function `name` of `library` (a SharedLibrary), typed by its declaration in the library's
// header, so that its type and the name looked up cannot drift apart.
#define NADRASIL_LIBRARY_FUNCTION(library, name) (library).Find<decltype(name)>(#name)
