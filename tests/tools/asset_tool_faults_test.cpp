// SPDX-License-Identifier: GPL-3.0-or-later
// nadrasil-assets run as a program on the inputs and the faults a user meets: a full disk, a
// device, a directory or a FIFO where a file belongs, a huge file, damaged files. Each case
// checks the exit status, what the tool said, and the files left on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tools/wma/pcm_wav.h"

namespace nadrasil::tools {
namespace {

namespace fs = std::filesystem;
using ByteVector = std::vector<std::uint8_t>;

struct Outcome {
  int status = -1;   // exit status; 128 + signal if killed
  std::string said;  // stdout and stderr together
};

// Runs the tool with `args`, its output collected; `fileSizeLimit` > 0 caps the size of any file it
// writes (the kernel then fails the write with EFBIG, as a full disk fails it with ENOSPC).
// `settings` ("NAME=value") replace or join those of its environment.
Outcome RunTool(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0,
                const std::vector<std::string>& settings = {}) {
  std::vector<char*> environment;
  for (char** inherited = environ; *inherited != nullptr; ++inherited) {
    const std::string_view name(*inherited, std::strcspn(*inherited, "="));
    if (std::none_of(settings.begin(), settings.end(), [&](const std::string& setting) {
          return setting.starts_with(name) && setting[name.size()] == '=';
        }))
      environment.push_back(*inherited);
  }
  for (const std::string& setting : settings)
    environment.push_back(const_cast<char*>(setting.c_str()));
  environment.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (fileSizeLimit > 0) {
      signal(SIGXFSZ, SIG_IGN);  // kept across exec: the write fails instead of killing
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(NADRASIL_ASSETS_TOOL)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execve(argv[0], argv.data(), environment.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  Outcome outcome;
  // A tool that waits for ever (on a FIFO, say) is a failure, not a hung test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buffer[4096];
  for (;;) {
    pollfd readable{pipeEnds[0], POLLIN, 0};
    if (poll(&readable, 1, 200) > 0) {
      const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      outcome.said.append(buffer, std::size_t(got));
    } else if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      outcome.said += "[killed after 60 s]";
      break;
    }
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

ByteVector ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const ByteVector& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Half a second of a tone at 8000 Hz, mono: what `encode` takes.
ByteVector ToneWav(std::size_t samples = 4000) {
  std::vector<std::int16_t> pcm(samples);
  for (std::size_t i = 0; i < samples; ++i) pcm[i] = std::int16_t((int(i % 32) - 16) * 500);
  return WritePcmWav(pcm, 8000, 1);
}

ByteVector ShippedClip() { return ReadAll(fs::path(NADRASIL_ASSETS_DIR) / "recitation/17.wav"); }

// The names in a folder, so that a temporary file left behind shows.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A folder of its own for each case, and a small tmpfs when the test may mount one.
class AssetToolFaults : public ::testing::Test {
 protected:
  void TearDown() override {
    if (mounted_) umount(full_.c_str());
  }

  // A tmpfs of 64 KiB, filled up but for `leftBytes`; false when it cannot be mounted (not root,
  // or no right to mount here).
  bool MountAlmostFullDisk(std::size_t leftBytes) {
    full_ = dir_ / "full-disk";
    fs::create_directories(full_);
    if (geteuid() != 0 || mount("tmpfs", full_.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    mounted_ = true;
    const int filler = open((full_ / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::vector<char> page(4096, 'x');
    std::size_t written = 0;
    while (write(filler, page.data(), page.size()) == ssize_t(page.size())) written += page.size();
    close(filler);
    // Give back what the case is to leave free, rounded to whole pages.
    EXPECT_EQ(
        truncate((full_ / "filler").c_str(), off_t(written > leftBytes ? written - leftBytes : 0)),
        0)
        << "the filler could not give back room";
    return true;
  }

  const nadrasil::testing::ScratchFolder scratch_{"tool-faults"};
  const fs::path dir_ = scratch_.Path();
  fs::path full_;
  bool mounted_ = false;
};

// ---- Outputs ------------------------------------------------------------------------------

TEST_F(AssetToolFaults, EncodingOntoAFullDeviceFailsAndSaysSo) {
  WriteAll(dir_ / "good.wav", ToneWav());
  const Outcome run = RunTool({"encode", (dir_ / "good.wav").string(), "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.said.find("/dev/full: cannot be written: No space left on device"),
            std::string::npos)
      << run.said;
}

TEST_F(AssetToolFaults, EncodingOntoAFullDiskKeepsTheOldFileAndLeavesNoOther) {
  if (!MountAlmostFullDisk(0)) GTEST_SKIP() << "needs root and a tmpfs it may mount";
  WriteAll(dir_ / "good.wav", ToneWav());
  const Outcome run =
      RunTool({"encode", (dir_ / "good.wav").string(), (full_ / "filler").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.said.find("filler: cannot be written"), std::string::npos) << run.said;
  EXPECT_NE(run.said.find("No space left on device"), std::string::npos) << run.said;
  EXPECT_EQ(Names(full_), std::vector<std::string>{"filler"});
  const ByteVector kept = ReadAll(full_ / "filler");
  EXPECT_TRUE(!kept.empty() &&
              std::all_of(kept.begin(), kept.end(), [](auto b) { return b == 'x'; }));
}

TEST_F(AssetToolFaults, DecodingOverItsOwnInputOntoAFullDiskKeepsTheInput) {
  if (!MountAlmostFullDisk(16 * 1024)) GTEST_SKIP() << "needs root and a tmpfs it may mount";
  const ByteVector clip = ShippedClip();  // 9 KB; its decoding is 143 KB
  WriteAll(full_ / "clip.wav", clip);
  const std::string path = (full_ / "clip.wav").string();
  const Outcome run = RunTool({"decode", path, path});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.said.find("clip.wav: cannot be written: No space left on device"),
            std::string::npos)
      << run.said;
  EXPECT_EQ(ReadAll(path), clip);
  EXPECT_EQ(Names(full_), (std::vector<std::string>{"clip.wav", "filler"}));
}

TEST_F(AssetToolFaults, AFailedWriteOverTheInputKeepsTheInputWithoutRoot) {
  const ByteVector clip = ShippedClip();
  WriteAll(dir_ / "clip.wav", clip);
  const std::string path = (dir_ / "clip.wav").string();
  const Outcome run = RunTool({"decode", path, path}, 64 * 1024);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.said.find("clip.wav: cannot be written: File too large"), std::string::npos)
      << run.said;
  EXPECT_EQ(ReadAll(path), clip);
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"clip.wav"});
}

TEST_F(AssetToolFaults, OutputThroughASymbolicLinkReplacesTheFileItNamesKeepingItsMode) {
  WriteAll(dir_ / "good.wav", ToneWav());
  WriteAll(dir_ / "real.wav", {'o', 'l', 'd'});
  fs::permissions(dir_ / "real.wav",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real.wav", dir_ / "link.wav");
  const Outcome run =
      RunTool({"encode", (dir_ / "good.wav").string(), (dir_ / "link.wav").string()});
  EXPECT_EQ(run.status, 0) << run.said;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.wav"));
  EXPECT_EQ(ReadAll(dir_ / "real.wav").size(), 68u + 9 * 64);  // 4000 samples: 9 blocks
  EXPECT_EQ(fs::status(dir_ / "real.wav").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"good.wav", "link.wav", "real.wav"}));
}

// A flush or close that fails (a disk or a share that loses the data on its way out) must leave
// the target as it was: the new bytes take its place only once they are safely written.
struct FlushCase {
  std::string name;
  std::string failingCall;
  bool targetExisted;
};

class FailedFlush : public AssetToolFaults, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(FailedFlush, KeepsTheOldFileLeavesNoOtherAndSaysWhy) {
  WriteAll(dir_ / "good.wav", ToneWav());
  const fs::path out = dir_ / "out", target = out / "target.wav";
  fs::create_directory(out);
  const ByteVector old{'o', 'l', 'd'};
  if (GetParam().targetExisted) WriteAll(target, old);
  const Outcome run = RunTool(
      {"encode", (dir_ / "good.wav").string(), target.string()}, 0,
      {"LD_PRELOAD=" NADRASIL_FAILING_FLUSH_SHIM, "NADRASIL_FAILING_CALL=" + GetParam().failingCall,
       "NADRASIL_FAILING_FOLDER=" + fs::canonical(out).string()});
  EXPECT_EQ(run.status, 1) << run.said;
  EXPECT_NE(run.said.find(target.string() + ": cannot be written: Input/output error"),
            std::string::npos)
      << run.said;
  if (GetParam().targetExisted) {
    EXPECT_EQ(Names(out), std::vector<std::string>{"target.wav"});
    EXPECT_EQ(ReadAll(target), old);
  } else {
    EXPECT_EQ(Names(out), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FailedFlush,
                         ::testing::Values(FlushCase{"FsyncOverAFile", "fsync", true},
                                           FlushCase{"CloseOverAFile", "close", true},
                                           FlushCase{"FsyncOfANewFile", "fsync", false}),
                         [](const ::testing::TestParamInfo<FlushCase>& info) {
                           return info.param.name;
                         });

// ---- Inputs -------------------------------------------------------------------------------

struct InputCase {
  std::string name;
  std::string command;
  std::function<void(const fs::path& input)> make;  // puts the input in place
  std::string message;                              // part of what the tool must say
};

class BadInputs : public AssetToolFaults, public ::testing::WithParamInterface<InputCase> {};

// The tool refuses, names the input and why, and leaves no output behind.
TEST_P(BadInputs, AreRefusedByNameWithNoOutput) {
  const fs::path input = dir_ / "input.wav", output = dir_ / "output.wav";
  GetParam().make(input);
  const Outcome run = RunTool({GetParam().command, input.string(), output.string()});
  EXPECT_EQ(run.status, 1) << run.said;
  EXPECT_NE(run.said.find(input.string() + ": " + GetParam().message), std::string::npos)
      << run.said;
  EXPECT_FALSE(fs::exists(output));
  // Every line is the tool's own, in plain text: no library's log lines, no raw bytes.
  std::size_t lineStart = 0;
  for (std::size_t end; (end = run.said.find('\n', lineStart)) != std::string::npos;
       lineStart = end + 1)
    EXPECT_EQ(run.said.compare(lineStart, 16, "nadrasil-assets "), 0) << run.said;
  for (const char c : run.said) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << run.said;
}

ByteVector WithGarbageBlocks() {
  ByteVector clip = ShippedClip();
  std::fill(clip.begin() + 68, clip.end(), 0xFF);
  return clip;
}

ByteVector WithBinaryTag() {
  ByteVector wav = ToneWav(10);
  const std::uint8_t tag[] = {0x01, 0xFF, 'a', 'b'};
  std::copy(std::begin(tag), std::end(tag), wav.begin() + 36);  // the data chunk's id
  wav[40] = 0xE8, wav[41] = 0x03;                               // and it claims 1000 bytes
  return wav;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadInputs,
    ::testing::Values(
        InputCase{"DirectoryToEncode", "encode", [](const fs::path& p) { fs::create_directory(p); },
                  "cannot be read: Is a directory"},
        InputCase{"DirectoryToDecode", "decode", [](const fs::path& p) { fs::create_directory(p); },
                  "cannot be read: Is a directory"},
        InputCase{"Missing", "decode", [](const fs::path&) {},
                  "cannot be opened: No such file or directory"},
        InputCase{"Fifo", "encode", [](const fs::path& p) { mkfifo(p.c_str(), 0600); },
                  "is not a regular file"},
        // Sparse: two gigabytes that take no room, refused by their size before any is read.
        InputCase{"TwoGigabytes", "encode",
                  [](const fs::path& p) {
                    WriteAll(p, ToneWav());
                    fs::resize_file(p, std::uintmax_t(2) << 30);
                  },
                  "is 2147483648 bytes, more than the 4194304 bytes taken"},
        InputCase{"EmptyDataChunk", "encode", [](const fs::path& p) { WriteAll(p, ToneWav(0)); },
                  "its data chunk holds no samples; a clip needs sound"},
        InputCase{"BinaryChunkTag", "encode",
                  [](const fs::path& p) { WriteAll(p, WithBinaryTag()); },
                  "\"\\x01\\xFFab\" chunk at byte 36 claims 1000 bytes but only 20 follow"},
        InputCase{"GarbageBlocks", "decode",
                  [](const fs::path& p) { WriteAll(p, WithGarbageBlocks()); },
                  "140 of its 140 blocks do not decode (blocks 0, 1, 2, 3, 4, 5, 6, 7, ...)"}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

// ---- check --------------------------------------------------------------------------------

TEST_F(AssetToolFaults, CheckReportsEveryProblemWhateverItMeets) {
  const fs::path assets = dir_ / "assets";
  fs::copy(NADRASIL_ASSETS_DIR, assets, fs::copy_options::recursive);
  fs::remove(assets / "main_art.jpg");
  fs::remove(assets / "verse/05.jpg");
  fs::create_directory(assets / "verse/05.jpg");
  fs::remove(assets / "commentary/03.txt");
  mkfifo((assets / "commentary/03.txt").c_str(), 0600);
  fs::resize_file(assets / "recitation/04.wav", std::uintmax_t(2) << 30);

  const Outcome run = RunTool({"check", assets.string()});
  EXPECT_EQ(run.status, 1);
  for (const std::string& expected :
       {(assets / "main_art.jpg").string() + ": cannot be opened: No such file or directory",
        (assets / "verse/05.jpg").string() + ": cannot be read: Is a directory",
        (assets / "commentary/03.txt").string() + ": is not a regular file",
        (assets / "recitation/04.wav").string() + ": is 2147483648 bytes, more than the",
        std::string("4 asset problem(s)")})
    EXPECT_NE(run.said.find(expected), std::string::npos) << expected << "\nin:\n" << run.said;
}

TEST_F(AssetToolFaults, CheckOfAFolderThatIsNotThereSaysSoOnce) {
  const Outcome run = RunTool({"check", (dir_ / "nowhere").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.said.find("nowhere: is not a folder of assets"), std::string::npos) << run.said;
  EXPECT_NE(run.said.find("1 asset problem(s)"), std::string::npos) << run.said;
}

}  // namespace
}  // namespace nadrasil::tools
