// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/pulse_audio_output.h"

#include <pulse/timeval.h>

#include <QtGlobal>
#include <utility>

#include "audio/heard_position.h"
#include "audio/pulse_library.h"
#include "audio/sample_stream.h"
#include "content/shared_library.h"

namespace nadrasil {
namespace {

// How much sound the server holds for us. The clip is decoded before it plays, so a deep buffer
// costs nothing but memory: at 150 ms a sound thread starved by a busy machine left gaps a
// listener could hear. The sound still starts at once, because the first write fills it.
constexpr int ServerBufferMs = 1000;
constexpr char ClientName[] = "Nadrasil";
constexpr char StreamName[] = "Recitation";

std::uint32_t BytesFor(int ms, const pa_sample_spec& format) {
  return static_cast<std::uint32_t>(format.rate * format.channels * sizeof(std::int16_t) *
                                    static_cast<unsigned>(ms) / 1000);
}

}  // namespace

class PulseAudioOutput::LoopLock {
 public:
  explicit LoopLock(const PulseAudioOutput& output) : output_(output) {
    output_.pulse_->mainloopLock(output_.loop_);
  }
  ~LoopLock() { output_.pulse_->mainloopUnlock(output_.loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  const PulseAudioOutput& output_;
};

PulseAudioOutput::PulseAudioOutput() {
  try {
    pulse_ = &LoadPulse();
  } catch (const LibraryError& error) {
    qWarning("Recitations cannot be heard: %s", error.what());
    return;
  }
  loop_ = pulse_->mainloopNew();
  if (loop_) pulse_->mainloopSetName(loop_, "nadrasil-audio");
  if (loop_ && pulse_->mainloopStart(loop_) == 0) return;
  qWarning("Recitations cannot be heard: the sound thread did not start");
  if (loop_) pulse_->mainloopFree(loop_);
  loop_ = nullptr;
}

PulseAudioOutput::~PulseAudioOutput() {
  if (!loop_) return;
  {
    const LoopLock lock(*this);
    bytes_.reset();
    ReleaseStream();
    ReleaseContext();
  }
  // Nothing on the loop waits for the server, so this returns even if the server hangs.
  pulse_->mainloopStop(loop_);
  pulse_->mainloopFree(loop_);
}

void PulseAudioOutput::Play(std::shared_ptr<const PcmClip> clip, Playback how,
                            FailureHandler onFailure, EndHandler) {
  const quint64 ticket = ++ticket_;
  onFailure_ = std::move(onFailure);
  if (!loop_) {
    PostFailure(ticket);
    return;
  }
  const std::size_t clipFrames =
      clip && clip->channels > 0 ? clip->samples.size() / std::size_t(clip->channels) : 0;
  std::unique_ptr<SampleStream> sound;
  try {
    sound = OpenStream(std::move(clip), how);
  } catch (const LibraryError& error) {  // the time-stretching library is missing
    qWarning("The recitation cannot be played: %s", error.what());
  }
  const LoopLock lock(*this);
  ReleaseStream();
  bytes_.reset();
  if (!sound) return PostFailure(ticket);
  // A slowed clip is stretched on the sound thread, as the server takes it.
  format_ = std::make_unique<pa_sample_spec>(
      pa_sample_spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(sound->SampleRate()),
                     static_cast<std::uint8_t>(sound->Channels())});
  // No silence after the clip: the server's drain reports the end once the tail has been heard.
  bytes_.emplace(std::move(sound), 0);
  clipFrames_ = clipFrames;
  how_ = how;
  playing_ = ticket;
  started_ = false;
  const pa_context_state_t state = context_ ? pulse_->contextState(context_) : PA_CONTEXT_FAILED;
  if (state == PA_CONTEXT_READY) {
    StartStream();
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    Connect();
  }
  // Otherwise the context is still connecting, and the stream starts when it is ready.
}

void PulseAudioOutput::Stop() {
  ++ticket_;
  onFailure_ = nullptr;
  if (!loop_) return;
  const LoopLock lock(*this);
  bytes_.reset();
  ReleaseStream();
}

std::optional<std::size_t> PulseAudioOutput::PlayedPosition() const {
  if (!loop_) return std::nullopt;
  const LoopLock lock(*this);
  // Before the server has taken anything, its clock says nothing about this clip.
  if (!stream_ || !bytes_ || !started_ || pulse_->streamState(stream_) != PA_STREAM_READY)
    return std::nullopt;
  pa_usec_t heard = 0;
  if (pulse_->streamTime(stream_, &heard) < 0) return std::nullopt;
  const std::uint64_t frame = heard * format_->rate / PA_USEC_PER_SEC;
  return ClipFrameHeard(frame, clipFrames_, static_cast<int>(format_->rate), how_);
}

void PulseAudioOutput::Connect() {
  ReleaseContext();
  context_ = pulse_->contextNew(pulse_->mainloopApi(loop_), ClientName);
  if (!context_) return Fail();
  pulse_->contextSetStateCallback(context_, &PulseAudioOutput::OnContextState, this);
  if (pulse_->contextConnect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) Fail();
}

void PulseAudioOutput::OnContextState(pa_context* context, void* self) {
  auto& output = *static_cast<PulseAudioOutput*>(self);
  const pa_context_state_t state = output.pulse_->contextState(context);
  if (state == PA_CONTEXT_READY) {
    if (output.bytes_ && !output.stream_) output.StartStream();
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    output.Fail();  // no server, or it went away
  }
}

void PulseAudioOutput::StartStream() {
  stream_ = pulse_->streamNew(context_, StreamName, format_.get(), nullptr);
  if (!stream_) return Fail();
  draining_ = false;
  pulse_->streamSetStateCallback(stream_, &PulseAudioOutput::OnStreamState, this);
  pulse_->streamSetWriteCallback(stream_, &PulseAudioOutput::OnWritable, this);
  constexpr std::uint32_t ServerChooses = static_cast<std::uint32_t>(-1);
  const pa_buffer_attr buffer{ServerChooses, BytesFor(ServerBufferMs, *format_), ServerChooses,
                              ServerChooses, ServerChooses};
  // The timing flags keep the server's clock current for PlayedPosition without asking it.
  constexpr auto Flags = static_cast<pa_stream_flags_t>(
      PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
  if (pulse_->streamConnectPlayback(stream_, nullptr, &buffer, Flags, nullptr, nullptr) < 0) Fail();
}

void PulseAudioOutput::OnStreamState(pa_stream* stream, void* self) {
  auto& output = *static_cast<PulseAudioOutput*>(self);
  if (stream == output.stream_ && output.pulse_->streamState(stream) == PA_STREAM_FAILED)
    output.Fail();
}

void PulseAudioOutput::OnWritable(pa_stream* stream, std::size_t room, void* self) {
  auto& output = *static_cast<PulseAudioOutput*>(self);
  if (stream == output.stream_ && output.bytes_) output.Feed(room);
}

void PulseAudioOutput::Feed(std::size_t room) {
  const bool first = !started_;
  // Every piece is whole samples: the server asks for whole frames and each piece is taken whole.
  while (room > 0) {
    const auto piece = bytes_->Peek(room);
    if (piece.empty()) break;
    if (pulse_->streamWrite(stream_, piece.data(), piece.size(), nullptr, 0, PA_SEEK_RELATIVE) < 0)
      return Fail();
    bytes_->Take(piece.size());
    room -= piece.size();
    started_ = true;
  }
  if (first && started_) emit firstSamplesQueuedForLatencyProbe();
  // Draining makes the server play out what it holds, however little, and then says so.
  if (bytes_->AtEnd() && !std::exchange(draining_, true)) {
    if (pa_operation* draining = pulse_->streamDrain(stream_, &PulseAudioOutput::OnDrained, this))
      pulse_->operationUnref(draining);
  }
}

void PulseAudioOutput::OnDrained(pa_stream* stream, int /*success*/, void* self) {
  // The operation holds the stream, so a released one is never mistaken for its successor.
  auto& output = *static_cast<PulseAudioOutput*>(self);
  if (stream != output.stream_) return;
  output.bytes_.reset();
  output.ReleaseStream();
}

void PulseAudioOutput::ReleaseStream() {
  if (!stream_) return;
  pulse_->streamSetStateCallback(stream_, nullptr, nullptr);
  pulse_->streamSetWriteCallback(stream_, nullptr, nullptr);
  pulse_->streamDisconnect(stream_);  // what the server still holds is dropped at once
  pulse_->streamUnref(stream_);
  stream_ = nullptr;
}

void PulseAudioOutput::ReleaseContext() {
  if (!context_) return;
  pulse_->contextSetStateCallback(context_, nullptr, nullptr);
  pulse_->contextDisconnect(context_);
  pulse_->contextUnref(context_);
  context_ = nullptr;
}

void PulseAudioOutput::Fail() {
  ReleaseStream();
  if (!bytes_) return;  // reported already, or nothing was playing
  bytes_.reset();
  PostFailure(playing_);
}

void PulseAudioOutput::PostFailure(quint64 ticket) {
  QMetaObject::invokeMethod(
      this, [this, ticket] { OnFailed(ticket); }, Qt::QueuedConnection);
}

void PulseAudioOutput::OnFailed(quint64 ticket) {
  if (ticket != ticket_ || !onFailure_) return;
  std::exchange(onFailure_, nullptr)();
}

}  // namespace nadrasil
