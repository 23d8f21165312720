// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "content/content_store.h"
#include "content/recitation_clip.h"
#include "learning/recitation_follower.h"
#include "learning/recitation_reference.h"
#include "tools/file_io/file_io.h"
#include "tools/nadrasil_assets/commands.h"
#include "tools/wma/pcm_wav.h"

namespace nadrasil::tools {
namespace {

// Printed, with exit status 2, when the arguments do not have one of the two accepted shapes.
constexpr const char* Usage =
    "usage: nadrasil-assets follow CHAPTER RECORDING.wav [--from VERSE]\n";
// The recording is given to the follower as a sound card would: a tenth of a second at a time.
constexpr std::size_t ChunkSamples = 800;

// Prints the message after the command name and gives exit status 1.
int Fail(const std::string& message) {
  std::fprintf(stderr, "nadrasil-assets follow: %s\n", message.c_str());
  return 1;
}

// The whole text must be a decimal int within [least, most]; "3x", "" and " 3" give nothing, as
// does "12" with a range of 1 to 10, since from_chars takes no leading space or plus sign.
std::optional<int> Number(std::string_view text, int least, int most) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < least || value > most)
    return std::nullopt;
  return value;
}

// Chapters are numbered from 0 up to ChapterCount - 1.
std::optional<int> Chapter(std::string_view text) { return Number(text, 0, ChapterCount - 1); }

// How each verse went, from the events.
struct VerseOutcome {
  // Each flag is set by an event of the matching kind naming this verse; foreignBefore comes from
  // a Foreign event.
  bool started = false, skipped = false, repeated = false, foreignBefore = false;
  int prompts = 0;
};

// A started verse is "clean" or "with prompts (N)"; one never started is "skipped" if a Skip event
// named it, else "not reached". For a started verse with 2 prompts and a repeat, the text is "with
// prompts (2), a half-line said twice".
std::string Summary(const VerseOutcome& outcome) {
  std::string text = !outcome.started  ? (outcome.skipped ? "skipped" : "not reached")
                     : outcome.prompts ? "with prompts (" + std::to_string(outcome.prompts) + ")"
                                       : "clean";
  if (outcome.repeated) text += ", a half-line said twice";
  if (outcome.foreignBefore) text += ", a verse from elsewhere in its place";
  return text;
}

}  // namespace

int RunFollow(std::span<const std::string_view> args) {
  // Accepts CHAPTER RECORDING, or those followed by "--from VERSE"; three arguments, or a fourth
  // argument after any flag but --from, give usage.
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--from")) {
    std::fputs(Usage, stderr);
    return 2;
  }
  const std::optional<int> chapter = Chapter(args[0]);
  if (!chapter)
    return Fail("CHAPTER must be a chapter number from 0 to " + std::to_string(ChapterCount - 1) +
                ", not \"" + std::string(args[0]) + "\"");
  const ContentStore store;
  const std::vector<VerseLine> lines = store.VersesOf(*chapter);
  // Verses are numbered from 1, as the rows.
  std::optional<int> first = 1;
  // VERSE must lie between 1 and the chapter's verse count, so for a chapter with no verses every
  // VERSE is refused.
  if (args.size() == 4) first = Number(args[3], 1, int(lines.size()));
  // `first` is empty only when --from was given, so args[3] exists here.
  if (!first)
    return Fail("VERSE must be a verse of chapter " + std::to_string(*chapter) + ", from 1 to " +
                std::to_string(lines.size()) + ", not \"" + std::string(args[3]) + "\"");
  const std::string path(args[1]);
  PcmWav recording;
  try {
    // FileError messages are passed on as they are, while any other error gets the path put in
    // front.
    recording = ReadPcmWav(ReadFileBounded(path, 16 * LargestToolInput));
  } catch (const FileError& error) {
    return Fail(error.what());
  } catch (const std::exception& error) {
    return Fail(path + ": " + error.what());
  }
  // The recording must already be at the rate the follower hears and mono; nothing is converted.
  if (recording.sampleRate != FeatureSampleRate || recording.channels != 1)
    return Fail(path + ": " + std::to_string(recording.sampleRate) + " Hz with " +
                std::to_string(recording.channels) + " channels; the learner is heard at " +
                std::to_string(FeatureSampleRate) + " Hz, mono");

  // The reference comes from the chapter's stored clip, decoded, together with its verse lines.
  const RecitationReference reference =
      MakeReference(DecodeClip(store.ClipOf(*chapter)).samples, lines);
  // The follower takes a 0-based verse index, so "--from 3" starts it at 2.
  RecitationFollower follower(reference, *first - 1);
  std::vector<FollowEvent> events;
  const std::span<const std::int16_t> samples(recording.samples);
  // Feeds 800-sample chunks and a shorter last one: 2000 samples go in as 800, 800 and 400. Every
  // call appends to the same event list.
  for (std::size_t start = 0; start < samples.size(); start += ChunkSamples)
    follower.Listen(samples.subspan(start, std::min(ChunkSamples, samples.size() - start)), events);

  std::vector<VerseOutcome> outcomes(lines.size());
  for (const FollowEvent& event : events) {
    // A slip heard through heavy noise is only likely: "skip?".
    std::printf("%.2f %s%s %d\n", event.seconds, std::string(EventName(event.kind)).c_str(),
                event.soft ? "?" : "", event.verse + 1);
    // Events naming a verse outside the chapter are printed but not tallied.
    if (event.verse < 0 || std::size_t(event.verse) >= outcomes.size()) continue;
    VerseOutcome& outcome = outcomes[std::size_t(event.verse)];
    switch (event.kind) {
      case FollowEvent::Kind::Start:
        outcome.started = true;
        break;
      case FollowEvent::Kind::Skip:
        outcome.skipped = true;
        break;
      case FollowEvent::Kind::Repeat:
        outcome.repeated = true;
        break;
      case FollowEvent::Kind::Foreign:
        outcome.foreignBefore = true;
        break;
      case FollowEvent::Kind::Prompt:
        ++outcome.prompts;
        break;
      // End and Stall events are printed but change no outcome.
      case FollowEvent::Kind::End:
      case FollowEvent::Kind::Stall:
        break;
    }
  }
  // Summaries start at the first followed verse; earlier verses are left out even when events
  // named them.
  for (std::size_t verse = std::size_t(*first - 1); verse < outcomes.size(); ++verse)
    std::printf("verse %zu: %s\n", verse + 1, Summary(outcomes[verse]).c_str());
  return 0;
}

}  // namespace nadrasil::tools
