// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "audio/audio_output.h"
#include "audio/sample_stream.h"

namespace nadrasil {

inline void PrintTo(const Playback& how, std::ostream* out) {
  *out << "{speed " << how.speed << (how.repeat ? ", repeated}" : "}");
}

}  // namespace nadrasil

namespace nadrasil::testing {

// Remembers what it was asked to play instead of making a sound, fails on demand the way the real
// output does when the sound server is missing or goes away, reports the end of a clip played once
// when the test says its last sample was heard, and reports whatever played position the test
// sets while a clip plays. Its reports come at once, on the test's thread.
class FakeAudioOutput : public AudioOutput {
 public:
  enum class Request { Play, Stop };

  void Play(std::shared_ptr<const PcmClip> clip, Playback how, FailureHandler onFailure,
            EndHandler onEnd) override {
    requests_.push_back(Request::Play);
    played_.push_back(clip);
    playedHow_.push_back(how);
    endHandlers_.push_back(onEnd);
    playing_ = std::move(clip);
    onFailure_ = std::move(onFailure);
    onEnd_ = std::move(onEnd);
    position_.reset();  // nothing of the new clip is heard yet
  }

  void Stop() override {
    requests_.push_back(Request::Stop);
    EndPlaying();
  }

  std::optional<std::size_t> PlayedPosition() const override { return position_; }

  // What the listener hears now, in the playing clip's own samples; nothing for a pause or the
  // end of the clip. Forgotten by the next Play or Stop.
  void SetPlayedPosition(std::optional<std::size_t> sample) {
    position_ = playing_ ? sample : std::nullopt;
  }

  // Ends the playing clip as a lost sound server would.
  void FailPlayingClip() {
    FailureHandler report = std::move(onFailure_);
    EndPlaying();
    if (report) report();
  }

  // The listener has heard the last sample of the clip played once: it ends, and says so.
  void HearLastSample() {
    if (!playing_) throw std::logic_error("no clip plays, so none can end");
    if (playedHow_.back().repeat) throw std::logic_error("a repeated clip never ends by itself");
    EndHandler report = std::move(onEnd_);
    EndPlaying();
    if (report) report();
  }

  // The first `count` samples the real output would send to the speaker for the clip playing
  // now; fewer if the sound ends sooner.
  std::vector<std::int16_t> Heard(std::size_t count) const {
    std::vector<std::int16_t> samples(count);
    if (!playing_) return {};
    samples.resize(OpenStream(playing_, playedHow_.back())->Read(samples));
    return samples;
  }

  const std::shared_ptr<const PcmClip>& Playing() const { return playing_; }
  const std::vector<std::shared_ptr<const PcmClip>>& Played() const { return played_; }
  const std::vector<Playback>& PlayedHow() const { return playedHow_; }
  const std::vector<Request>& Requests() const { return requests_; }
  // The end handler given with each Play, in order: a test may call an old one, as a late report.
  const std::vector<EndHandler>& EndHandlers() const { return endHandlers_; }

 private:
  void EndPlaying() {
    playing_.reset();
    position_.reset();
    onFailure_ = nullptr;
    onEnd_ = nullptr;
  }

  std::shared_ptr<const PcmClip> playing_;
  std::optional<std::size_t> position_;
  FailureHandler onFailure_;
  EndHandler onEnd_;
  std::vector<EndHandler> endHandlers_;
  std::vector<std::shared_ptr<const PcmClip>> played_;
  std::vector<Playback> playedHow_;
  std::vector<Request> requests_;
};

}  // namespace nadrasil::testing
