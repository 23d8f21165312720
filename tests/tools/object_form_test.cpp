// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/test_files.h"
#include "tools/nadrasil_assets/commands.h"
#include "tools/object_form/compound_file.h"
#include "tools/object_form/object_form.h"

namespace nadrasil::tools {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;
using ByteVector = std::vector<std::uint8_t>;

using nadrasil::testing::ReadFileBytes;

fs::path ClipPath(int chapter) {
  // The chapter's recitation clip in the shipped assets folder.
  return fs::path(NADRASIL_ASSETS_DIR) / AssetFileName({AssetKind::RecitationClip, chapter});
}
ByteVector ClipFile(int chapter) { return ReadFileBytes(ClipPath(chapter)); }
ByteVector SpeakerPicture() { return testing::ShippedAsset({AssetKind::SpeakerPicture}); }

// ---- Objects made stream by stream, as the OLE data structures lay them out ----------------

ByteVector Le32(std::uint32_t value) {
  // Little-endian: 0x02000001 gives bytes 01 00 00 02.
  return {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
          std::uint8_t(value >> 24)};
}

ByteVector Cat(std::initializer_list<ByteVector> parts) {
  // Concatenates the parts in the order given.
  ByteVector all;
  for (const ByteVector& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

ByteVector AnsiString(const std::string& text) {
  // Length counts the terminating zero: "Wave Sound" gives length 11 and 15 bytes in all.
  return Cat({Le32(std::uint32_t(text.size() + 1)), ByteVector(text.begin(), text.end()), {0}});
}

// The 28-byte header is filler that a reader must not rely on; no clipboard format.
ByteVector CompObj(const std::string& userType, const std::string& className) {
  // The zero word between the two strings marks no clipboard format.
  return Cat({ByteVector(28, 0xAB), AnsiString(userType), Le32(0), AnsiString(className)});
}

ByteVector Ole(std::uint32_t version, std::uint32_t flags, std::uint32_t linkUpdate = 0) {
  // Version, flags, link update option and two zero words: 20 bytes, the size the reader requires.
  return Cat({Le32(version), Le32(flags), Le32(linkUpdate), Le32(0), Le32(0)});
}

// A 4-byte byte count, then the data; chapter 3's 18,948-byte clip makes an 18,952-byte stream.
ByteVector Native(const ByteVector& data) { return Cat({Le32(std::uint32_t(data.size())), data}); }

// 0003000D-0000-0000-C000-000000000046 with its first three fields little-endian.
constexpr ClassId SoundClass = {0x0D, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

struct Parts {
  // The defaults form an object the reader accepts; resetting an optional drops that stream from
  // the file.
  ClassId classId = SoundClass;
  std::optional<ByteVector> compObj = CompObj("Wave Sound", "SoundRec");
  std::optional<ByteVector> ole = Ole(0x02000001, 0);
  // Each Parts made reads chapter 3's clip from disk again.
  std::optional<ByteVector> native = Native(ClipFile(3));
};

ByteVector Object(const Parts& parts) {
  std::vector<NamedStream> streams;
  // Stream names begin with the byte 1; absent streams are simply not written.
  if (parts.compObj) streams.push_back({"\1CompObj", *parts.compObj});
  if (parts.ole) streams.push_back({"\1Ole", *parts.ole});
  if (parts.native) streams.push_back({"\1Ole10Native", *parts.native});
  return WriteCompoundFile(parts.classId, streams);
}

// Takes the parts by value, so the change edits a copy; callers pass {} to start from the
// defaults.
ByteVector Changed(Parts parts, const std::function<void(Parts&)>& change) {
  change(parts);
  return Object(parts);
}

// ---- Wrapping and unwrapping ---------------------------------------------------------------

TEST(ObjectForm, EveryShippedClipComesBackByteForByte) {
  const ByteVector speaker = SpeakerPicture();
  for (int chapter = 0; chapter < 22; ++chapter) {
    SCOPED_TRACE("chapter " + std::to_string(chapter));
    const ByteVector clip = ClipFile(chapter);
    ASSERT_FALSE(clip.empty());
    // Wrapping then unwrapping must return every one of the 22 clips byte for byte.
    EXPECT_EQ(UnwrapSoundObject(WrapSoundObject(clip, speaker)), clip);
  }
}

TEST(ObjectForm, AnObjectMadeByTheStructuresAloneIsRead) {
  // No presentation, a header of filler, Unicode names after the class name: all allowed.
  Parts parts;
  // After the class name come a 32-bit word and twelve zero bytes, which the reader must skip.
  parts.compObj = Cat({*parts.compObj, Le32(0x71B239F4), ByteVector(12, 0)});
  EXPECT_EQ(UnwrapSoundObject(Object(parts)), ClipFile(3));
}

TEST(ObjectForm, WrapRefusesWhatIsNotAClipOrNotTheSpeakerPicture) {
  ByteVector notAClip = ClipFile(3);
  // Byte 20 is the low byte of the format tag, so 0x0161 (353) becomes 0x0101 (257).
  notAClip[20] = 0x01;  // format tag 0x0101, not WMA v2
  // The clip check's own message follows the "clip:" prefix, so the caller sees which input
  // failed.
  EXPECT_THAT([&] { WrapSoundObject(notAClip, SpeakerPicture()); },
              ThrowsMessage<ObjectFormError>(
                  HasSubstr("clip: the clip fails the clip check: recitation clip: format tag at "
                            "offset 20 is 257, expected 353")));
  ByteVector picture = SpeakerPicture();
  // Cut to 100 bytes, far short of the speaker picture's fixed length.
  picture.resize(100);
  EXPECT_THAT([&] { WrapSoundObject(ClipFile(3), picture); },
              ThrowsMessage<ObjectFormError>(HasSubstr("speaker picture: is 100 bytes")));
}

struct BrokenObject {
  std::string name;
  std::function<ByteVector()> make;
  std::string message;
};

// gtest finds this through argument-dependent lookup and prints a case by name rather than as its
// function object.
void PrintTo(const BrokenObject& broken, std::ostream* out) { *out << broken.name; }

class UnwrapRefuses : public ::testing::TestWithParam<BrokenObject> {};

TEST_P(UnwrapRefuses, NamingTheStreamAndTheField) {
  // Each run builds fresh bytes, so no case sees another's edits.
  const ByteVector object = GetParam().make();
  EXPECT_THAT([&] { UnwrapSoundObject(object); },
              ThrowsMessage<ObjectFormError>(HasSubstr(GetParam().message)));
}

ByteVector Wrapped() { return WrapSoundObject(ClipFile(3), SpeakerPicture()); }

// Fields of a compound file's 128-byte directory entry, which starts with the entry's name.
constexpr std::size_t ObjectTypeField = 66;  // one byte: 1 storage, 2 stream
constexpr std::size_t StartSectorField = 116;
constexpr std::size_t StreamSizeField = 120;

// `object` with one field of the named entry's directory entry set to `value`, of `size` bytes.
ByteVector WithDirectoryField(ByteVector object, const std::u16string& name, std::size_t field,
                              std::uint32_t value, std::size_t size = 4) {
  ByteVector utf16;
  // Encodes the name as UTF-16 little-endian; its first match marks the entry's start, since the
  // entry begins with its name.
  for (const char16_t c : name) utf16.insert(utf16.end(), {std::uint8_t(c), std::uint8_t(c >> 8)});
  const auto entry = std::search(object.begin(), object.end(), utf16.begin(), utf16.end());
  EXPECT_NE(entry, object.end());
  const ByteVector bytes = Le32(value);
  // Writes the value's low `size` bytes: size 1 and value 1 change only the object type byte.
  std::copy_n(bytes.begin(), size, entry + std::ptrdiff_t(field));
  return object;
}

// clang-format off
const BrokenObject BrokenObjects[] = {
    {"ARiffFile", [] { return ClipFile(3); },
     "not a compound file: it does not start with the compound-file signature"},
    {"AnEmptyFile", [] { return ByteVector(); },
     "not a compound file: it does not start with the compound-file signature"},
    {"CutInHalf",
     [] {
       ByteVector object = Wrapped();
       object.resize(object.size() / 2);
       return object;
     },
     "the compound file cannot be read; it is cut short or damaged"},
    {"CutShortByOneBlock",
     [] {
       ByteVector object = Wrapped();
       // Drops the last 512 bytes.
       object.resize(object.size() - 512);
       return object;
     },
     "the compound file cannot be read; it is cut short or damaged"},
    {"NativeDataLongerThanItsBlocks",
     [] { return WithDirectoryField(Wrapped(), u"\1Ole10Native", StreamSizeField, 18952 + 1536); },
     "\\1Ole10Native: the stream's 20488 bytes cannot be read"},
    {"NativeDataAsAStorage",
     [] { return WithDirectoryField(Wrapped(), u"\1Ole10Native", ObjectTypeField, 1, 1); },
     "\\1Ole10Native: is a storage, not a stream"},
    {"CompObjStartingPastTheEnd",
     [] { return WithDirectoryField(Wrapped(), u"\1CompObj", StartSectorField, 0x7FFF); },
     "\\1CompObj: the stream cannot be opened"},
    {"ClassIdOfAnotherObject",
     [] { return Changed({}, [](Parts& p) { p.classId[0] = 0x0C; }); },
     "root storage: class id is 0003000C-0000-0000-C000-000000000046, not "
     "0003000D-0000-0000-C000-000000000046"},
    {"NoCompObj", [] { return Changed({}, [](Parts& p) { p.compObj.reset(); }); },
     "\\1CompObj: the stream is missing"},
    {"NoOle", [] { return Changed({}, [](Parts& p) { p.ole.reset(); }); },
     "\\1Ole: the stream is missing"},
    {"NoNativeData", [] { return Changed({}, [](Parts& p) { p.native.reset(); }); },
     "\\1Ole10Native: the stream is missing"},
    {"UserTypeOfAPackage",
     [] { return Changed({}, [](Parts& p) { p.compObj = CompObj("Package", "SoundRec"); }); },
     "\\1CompObj: user type is \"Package\", not \"Wave Sound\""},
    {"ClassNameOfAPackage",
     [] { return Changed({}, [](Parts& p) { p.compObj = CompObj("Wave Sound", "Package"); }); },
     "\\1CompObj: class name is \"Package\", not \"SoundRec\""},
    {"NoClassName",
     [] {
       // Keeps the 28-byte header, the user type's 4-byte length and 11 bytes, and the 4-byte
       // clipboard format, dropping the class name entirely.
       return Changed({}, [](Parts& p) { p.compObj->resize(28 + 4 + 11 + 4); });
     },
     "\\1CompObj: class name is \"\", not \"SoundRec\""},
    {"UserTypePastTheStreamEnd",
     [] { return Changed({}, [](Parts& p) { p.compObj->resize(28 + 4 + 5); }); },
     "\\1CompObj: user type needs 11 bytes at offset 32, but the stream has 5 left"},
    {"OleOfALinkedObjectSize",
     [] { return Changed({}, [](Parts& p) { p.ole->resize(24); }); },
     "\\1Ole: is 24 bytes, not 20"},
    {"OleVersionOne",
     [] { return Changed({}, [](Parts& p) { p.ole = Ole(0x01000001, 0); }); },
     "\\1Ole: version is 0x01000001, not 0x02000001"},
    {"OleOfALinkedObject",
     [] { return Changed({}, [](Parts& p) { p.ole = Ole(0x02000001, 1); }); },
     "\\1Ole: flags are 0x00000001, not 0 (an embedded object); the object is linked"},
    {"OleWithALinkUpdateOption",
     [] { return Changed({}, [](Parts& p) { p.ole = Ole(0x02000001, 0, 3); }); },
     "\\1Ole: link update option is 0x00000003, not 0"},
    {"CountPastTheStreamEnd",
     [] {
       return Changed({}, [](Parts& p) {
         // One more than the 18,948 clip bytes that follow the count.
         const ByteVector count = Le32(18948 + 1);
         std::copy(count.begin(), count.end(), p.native->begin());
       });
     },
     "\\1Ole10Native: byte count 18949 runs past the stream's end (18948 bytes follow the count)"},
    {"BytesAfterTheClip",
     [] { return Changed({}, [](Parts& p) { p.native->insert(p.native->end(), {1, 2, 3}); }); },
     "\\1Ole10Native: 3 bytes follow the 18948 counted ones"},
    {"NoRoomForTheCount",
     [] { return Changed({}, [](Parts& p) { p.native = ByteVector{0x10, 0x00}; }); },
     "\\1Ole10Native: byte count needs 4 bytes at offset 0, but the stream has 2 left"},
    {"AClipThatFailsTheClipCheck",
     [] {
       ByteVector clip = ClipFile(3);
       clip[24] = 0x41;  // 8000 Hz (0x1F40) becomes 8001 Hz
       // Changed runs the change at once, so capturing `clip` by reference is enough.
       return Changed({}, [&](Parts& p) { p.native = Native(clip); });
     },
     "\\1Ole10Native: the clip fails the clip check: recitation clip: samples per second at offset "
     "24 is 8001, expected 8000"},
    {"ACutClip",
     [] {
       ByteVector clip = ClipFile(3);
       // The count matches the shortened clip, so only the clip check can refuse it.
       clip.resize(clip.size() - 64);
       return Changed({}, [&](Parts& p) { p.native = Native(clip); });
     },
     "\\1Ole10Native: the clip fails the clip check: recitation clip: RIFF size at offset 4"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(BrokenObjects, UnwrapRefuses, ::testing::ValuesIn(BrokenObjects),
                         [](const auto& info) { return info.param.name; });

// ---- The commands --------------------------------------------------------------------------

class ObjectFormCommands : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const ByteVector& bytes) const {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path returns.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return PathOf(name);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    // Sorted, so the comparisons below do not depend on the directory's listing order.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs a command, returning its exit status and what it said on stderr.
  static std::pair<int, std::string> Run(int (*command)(std::span<const std::string_view>),
                                         std::vector<std::string> args) {
    // The views point into `args`, which lives until the command returns.
    const std::vector<std::string_view> views(args.begin(), args.end());
    ::testing::internal::CaptureStderr();
    int status = -1;
    std::string thrown;
    try {
      status = command(views);
    } catch (const std::exception& error) {
      status = 1;  // as the tool's main reports it
      thrown = error.what();
    }
    // Ends the capture on both paths and appends any thrown message after what the command
    // printed.
    return {status, ::testing::internal::GetCapturedStderr() + thrown};
  }

  const nadrasil::testing::ScratchFolder scratch_{"object-form"};
  // Declared after scratch_, so the folder exists before its path is taken.
  const fs::path dir_ = scratch_.Path();
};

TEST_F(ObjectFormCommands, WrapThenUnwrapGivesEveryShippedClipBack) {
  for (int chapter = 0; chapter < 22; ++chapter) {
    SCOPED_TRACE("chapter " + std::to_string(chapter));
    // The same two output files are overwritten for each chapter.
    ASSERT_EQ(Run(RunWrap, {ClipPath(chapter).string(), PathOf("object")}).first, 0);
    ASSERT_EQ(Run(RunUnwrap, {PathOf("object"), PathOf("clip.wav")}).first, 0);
    EXPECT_EQ(ReadFileBytes(PathOf("clip.wav")), ClipFile(chapter));
  }
}

TEST_F(ObjectFormCommands, ARefusedObjectLeavesNoOutputAndNamesTheFile) {
  for (const BrokenObject& broken : BrokenObjects) {
    SCOPED_TRACE(broken.name);
    const std::string object = Write("object", broken.make());
    const auto [status, said] = Run(RunUnwrap, {object, PathOf("clip.wav")});
    EXPECT_EQ(status, 1);
    // The command's message must put the object's path and a colon before the reader's own text.
    EXPECT_THAT(said, HasSubstr(object + ": " + broken.message));
    // Only the input remains: a refused unwrap writes no clip, not even a partial one.
    EXPECT_EQ(Files(), std::vector<std::string>{"object"});
  }
}

TEST_F(ObjectFormCommands, ARefusedInputLeavesAnEarlierOutputAsItWas) {
  const ByteVector earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  Write("clip.wav", earlier);
  Write("object", earlier);
  const std::string notAClip = Write("not-a-clip.wav", ByteVector(100, 0));
  // The existing "object" holds seven text bytes, not a compound file, so unwrap refuses it and
  // must leave clip.wav untouched.
  EXPECT_EQ(Run(RunUnwrap, {PathOf("object"), PathOf("clip.wav")}).first, 1);
  EXPECT_EQ(Run(RunWrap, {notAClip, PathOf("object")}).first, 1);
  EXPECT_EQ(ReadFileBytes(PathOf("clip.wav")), earlier);
  EXPECT_EQ(ReadFileBytes(PathOf("object")), earlier);
  EXPECT_EQ(Files(), (std::vector<std::string>{"clip.wav", "not-a-clip.wav", "object"}));
}

TEST_F(ObjectFormCommands, TakeExactlyTwoArguments) {
  EXPECT_EQ(Run(RunWrap, {PathOf("a")}).first, 2);
  // A wrong count of arguments returns 2 and creates no file.
  EXPECT_EQ(Run(RunUnwrap, {PathOf("a"), PathOf("b"), PathOf("c")}).first, 2);
  EXPECT_TRUE(Files().empty());
}

// The fuzzing seeds are wrapped shipped clips; they go stale if the written form changes.
TEST(ObjectFormSeeds, EachSeedUnwrapsToAShippedClip) {
  std::vector<ByteVector> clips;
  for (int chapter = 0; chapter < 22; ++chapter) clips.push_back(ClipFile(chapter));
  int seeds = 0;
  for (const auto& entry : fs::directory_iterator(NADRASIL_OBJECT_FORM_SEEDS_DIR)) {
    SCOPED_TRACE(entry.path().string());
    const ByteVector clip = UnwrapSoundObject(ReadFileBytes(entry.path()));
    EXPECT_NE(std::find(clips.begin(), clips.end(), clip), clips.end());
    // Rewrapping the unwrapped clip must reproduce the seed exactly, which holds only while the
    // written form is unchanged.
    EXPECT_EQ(ReadFileBytes(entry.path()), WrapSoundObject(clip, SpeakerPicture()));
    ++seeds;
  }
  // At least one seed must exist, so an empty folder cannot pass.
  EXPECT_GE(seeds, 1);
}

}  // namespace
}  // namespace nadrasil::tools
