// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a tool under test (LD_PRELOAD): fsync or close of a regular file directly in
// one folder fails with EIO, as on a disk or a network share that loses the data on its way out.
// Everything else passes through untouched.
//   NADRASIL_FAILING_CALL=fsync|close NADRASIL_FAILING_FOLDER=/canonical/folder
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int ShouldFail(const char* call, int fd) {
  const char* failing = getenv("NADRASIL_FAILING_CALL");
  const char* folder = getenv("NADRASIL_FAILING_FOLDER");
  if (!failing || !folder || strcmp(failing, call) != 0) return 0;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return 0;
  path[length] = '\0';
  const size_t folderLength = strlen(folder);
  return strncmp(path, folder, folderLength) == 0 && path[folderLength] == '/' &&
         strchr(path + folderLength + 1, '/') == NULL;
}

typedef int (*Call)(int);

// The next definition of `name`, libc's; copied, as C converts no data pointer to a function's.
static Call Real(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  Call call;
  memcpy(&call, &symbol, sizeof call);
  return call;
}

int fsync(int fd) {
  if (ShouldFail("fsync", fd)) {
    errno = EIO;
    return -1;
  }
  return Real("fsync")(fd);
}

// Linux releases the descriptor even when close reports an error; so does this.
int close(int fd) {
  const int fail = ShouldFail("close", fd);
  const int result = Real("close")(fd);
  if (!fail) return result;
  errno = EIO;
  return -1;
}
