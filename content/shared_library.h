// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

// Where the build loads the decoders' and the sound server's libraries at run time (Linux: only
// what a sitting uses is ever loaded), NADRASIL_RUNTIME_LOADING is 1; elsewhere they are linked
// into the program and their functions are taken as they are.
#ifndef NADRASIL_RUNTIME_LOADING
#define NADRASIL_RUNTIME_LOADING 0
#endif

namespace nadrasil {

// A library the program needs could not be loaded, or lacks a function: the installation is
// incomplete, the content is not at fault. The message names the library or the function and
// the system's reason.
class LibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

#if NADRASIL_RUNTIME_LOADING

// A shared library opened at run time rather than at start-up, for what only some uses of the
// program need. Failures throw LibraryError.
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

#endif

}  // namespace nadrasil

// A table of a library's functions is made from one list, LIST(ENTRY), whose entries are
// ENTRY(member, function): the table's member and the library's function, declared in the
// library's header. The member's type, the name looked up and the member filled all come from the
// one entry, so two functions of the same type cannot be swapped.
//
// Declares one member of such a table; use as LIST(NADRASIL_LIBRARY_TABLE_MEMBER) in the struct.
#define NADRASIL_LIBRARY_TABLE_MEMBER(member, function) decltype(&function) member = nullptr;

// Fills `table` from its list: looked up in the library `fileName`, opened once and kept for the
// rest of the run, or, where the library is linked in, the functions themselves.
#if NADRASIL_RUNTIME_LOADING
#define NADRASIL_FILL_LIBRARY_TABLE(table, fileName, LIST)             \
  do {                                                                 \
    static const ::nadrasil::SharedLibrary nadrasil_library(fileName); \
    auto& nadrasil_table = (table);                                    \
    LIST(NADRASIL_LIBRARY_TABLE_FIND_)                                 \
  } while (false)
#define NADRASIL_LIBRARY_TABLE_FIND_(member, function) \
  nadrasil_table.member = nadrasil_library.Find<decltype(function)>(#function);
#else
#define NADRASIL_FILL_LIBRARY_TABLE(table, fileName, LIST) \
  do {                                                     \
    static_cast<void>(fileName);                           \
    auto& nadrasil_table = (table);                        \
    LIST(NADRASIL_LIBRARY_TABLE_LINKED_)                   \
  } while (false)
#define NADRASIL_LIBRARY_TABLE_LINKED_(member, function) nadrasil_table.member = &function;
#endif
