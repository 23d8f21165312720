// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX calls rather than streams: a stream hides errno, cannot tell a directory from a file
// before reading, and cannot flush its data to the disk.
#include "tools/file_io/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

namespace nadrasil::tools {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& what, int error) {
  throw FileError(path.string() + ": " + what + ": " + std::strerror(error));
}

// Closes a descriptor on every path out of a scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  // Closes now and returns the close's errno, or 0.
  int Close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace

std::vector<std::uint8_t> ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) Fail(path, "cannot be opened", errno);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) Fail(path, "cannot be examined", errno);
  if (S_ISDIR(status.st_mode)) Fail(path, "cannot be read", EISDIR);
  if (!S_ISREG(status.st_mode)) throw FileError(path.string() + ": is not a regular file");
  const auto size = static_cast<std::uintmax_t>(status.st_size);
  if (size > maxBytes)
    throw FileError(path.string() + ": is " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(maxBytes) + " bytes taken");

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(path, "cannot be read", errno);
    if (got == 0) break;  // shrank while being read
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

namespace {

void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::function<void(int)>& fail) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) fail(errno);
    done += static_cast<std::size_t>(put);
  }
}

// A device or a pipe cannot be replaced by renaming; it is written in place, every error checked.
void WriteToStream(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (file.get() < 0) Fail(path, "cannot be opened", errno);
  WriteAll(file.get(), bytes, [&](int error) { Fail(path, "cannot be written", error); });
  if (const int error = file.Close(); error != 0) Fail(path, "cannot be written", error);
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) Fail(path, "cannot be written", EISDIR);
    if (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode)) return WriteToStream(path, bytes);
  }
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  Descriptor file(::mkstemp(temporary.data()));
  if (file.get() < 0) Fail(path, "cannot be written (no temporary file in its folder)", errno);

  const auto give_up = [&](const std::string& what, int error) {
    ::unlink(temporary.c_str());
    Fail(path, what, error);
  };
  // mkstemp makes the file private; give it the mode a newly created file would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(file.get(), 0666 & ~mask) != 0) give_up("cannot be written", errno);

  WriteAll(file.get(), bytes, [&](int error) { give_up("cannot be written", error); });
  if (::fsync(file.get()) != 0 && errno != EINVAL) give_up("cannot be written", errno);
  if (const int error = file.Close(); error != 0) give_up("cannot be written", error);
  if (::rename(temporary.c_str(), path.c_str()) != 0) give_up("cannot be replaced", errno);
}

}  // namespace nadrasil::tools
