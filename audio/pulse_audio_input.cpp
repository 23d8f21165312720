// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/pulse_audio_input.h"

#include <QtGlobal>
#include <cstring>
#include <utility>

#include "audio/interface_thread.h"
#include "audio/pulse_library.h"
#include "content/shared_library.h"

namespace nadrasil {
namespace {

constexpr pa_sample_spec Format{PA_SAMPLE_S16LE, AudioInput::SampleRate, 1};
// How much sound the server gathers before it sends it: the listener follows a reciter as he goes,
// and a fragment of 20 ms is a few sound changes of speech, small enough to keep up with him.
constexpr int FragmentMs = 20;
constexpr std::uint32_t FragmentBytes = AudioInput::SampleRate * FragmentMs / 1000 * 2;
constexpr char ClientName[] = "Nadrasil";
constexpr char StreamName[] = "Recitation heard";

}  // namespace

class PulseAudioInput::LoopLock {
 public:
  explicit LoopLock(const PulseAudioInput& input) : input_(input) {
    input_.pulse_->mainloopLock(input_.loop_);
  }
  ~LoopLock() { input_.pulse_->mainloopUnlock(input_.loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  const PulseAudioInput& input_;
};

PulseAudioInput::PulseAudioInput() : reports_(&PostToInterfaceThread) {
  try {
    pulse_ = &LoadPulse();
  } catch (const LibraryError& error) {
    qWarning("Recitations cannot be heard from the microphone: %s", error.what());
    return;
  }
  loop_ = pulse_->mainloopNew();
  if (loop_) pulse_->mainloopSetName(loop_, "nadrasil-input");
  if (loop_ && pulse_->mainloopStart(loop_) == 0) return;
  qWarning("Recitations cannot be heard from the microphone: the sound thread did not start");
  if (loop_) pulse_->mainloopFree(loop_);
  loop_ = nullptr;
}

PulseAudioInput::~PulseAudioInput() {
  if (!loop_) return;
  {
    const LoopLock lock(*this);
    capturing_ = false;
    ReleaseStream();
    ReleaseContext();
  }
  pulse_->mainloopStop(loop_);
  pulse_->mainloopFree(loop_);
}

void PulseAudioInput::Start(BlockHandler onBlock, FailureHandler onFailure) {
  const std::uint64_t ticket = reports_.Begin(std::move(onBlock), std::move(onFailure));
  if (!loop_) return reports_.PostFailure(ticket);
  const LoopLock lock(*this);
  ReleaseStream();
  capturing_ = true;
  ticket_ = ticket;
  captured_ = 0;
  const pa_context_state_t state = context_ ? pulse_->contextState(context_) : PA_CONTEXT_FAILED;
  if (state == PA_CONTEXT_READY) {
    StartStream();
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    Connect();
  }
  // Otherwise the context is still connecting, and the stream starts when it is ready.
}

void PulseAudioInput::Stop() {
  reports_.Cancel();
  if (!loop_) return;
  const LoopLock lock(*this);
  capturing_ = false;
  ReleaseStream();
}

void PulseAudioInput::Connect() {
  ReleaseContext();
  context_ = pulse_->contextNew(pulse_->mainloopApi(loop_), ClientName);
  if (!context_) return Fail();
  pulse_->contextSetStateCallback(context_, &PulseAudioInput::OnContextState, this);
  if (pulse_->contextConnect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) Fail();
}

void PulseAudioInput::OnContextState(pa_context* context, void* self) {
  auto& input = *static_cast<PulseAudioInput*>(self);
  const pa_context_state_t state = input.pulse_->contextState(context);
  if (state == PA_CONTEXT_READY) {
    if (input.capturing_ && !input.stream_) input.StartStream();
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    input.Fail();  // no server, or it went away
  }
}

void PulseAudioInput::StartStream() {
  sourceChecked_ = false;
  stream_ = pulse_->streamNew(context_, StreamName, &Format, nullptr);
  if (!stream_) return Fail();
  pulse_->streamSetStateCallback(stream_, &PulseAudioInput::OnStreamState, this);
  pulse_->streamSetReadCallback(stream_, &PulseAudioInput::OnReadable, this);
  constexpr std::uint32_t ServerChooses = static_cast<std::uint32_t>(-1);
  const pa_buffer_attr buffer{ServerChooses, ServerChooses, ServerChooses, ServerChooses,
                              FragmentBytes};
  // Not moved when the source goes: the server would move the stream to what is left, which may
  // be the monitor of the speaker, and the reader would hear itself instead of the learner.
  constexpr auto Flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
  if (pulse_->streamConnectRecord(stream_, nullptr, &buffer, Flags) < 0) Fail();
}

void PulseAudioInput::OnStreamState(pa_stream* stream, void* self) {
  auto& input = *static_cast<PulseAudioInput*>(self);
  if (stream != input.stream_) return;
  const pa_stream_state_t state = input.pulse_->streamState(stream);
  // No source, or the source went away.
  if (!PA_STREAM_IS_GOOD(state)) return input.Fail();
  if (state != PA_STREAM_READY) return;
  pa_operation* asking = input.pulse_->contextSourceInfoByIndex(
      input.context_, input.pulse_->streamDeviceIndex(stream), &PulseAudioInput::OnSourceInfo,
      &input);
  if (!asking) return input.Fail();
  input.pulse_->operationUnref(asking);
}

// On a machine without a microphone the server's default source is often the monitor of the
// speaker: the program would hear its own recitation as the learner's. That is no microphone.
void PulseAudioInput::OnSourceInfo(pa_context* /*context*/, const pa_source_info* info, int last,
                                   void* self) {
  auto& input = *static_cast<PulseAudioInput*>(self);
  if (!input.stream_ || input.sourceChecked_) return;
  if (last < 0) return input.Fail();  // the source is gone already
  if (!info || info->index != input.pulse_->streamDeviceIndex(input.stream_)) return;
  if (info->monitor_of_sink != PA_INVALID_INDEX) {
    qWarning("The default sound source is the monitor of a sound output, not a microphone");
    return input.Fail();
  }
  input.sourceChecked_ = true;
  if (input.capturing_) input.Read();  // what came meanwhile waits in the server's buffer
}

void PulseAudioInput::OnReadable(pa_stream* stream, std::size_t /*bytes*/, void* self) {
  auto& input = *static_cast<PulseAudioInput*>(self);
  // Until the source is known to be a microphone, what it sends is left with the server.
  if (stream == input.stream_ && input.capturing_ && input.sourceChecked_) input.Read();
}

// Takes everything the server has sent, as one block for each run of samples without a hole.
void PulseAudioInput::Read() {
  Block block{captured_, {}};
  const auto deliver = [&] {
    if (!block.samples.empty()) reports_.PostBlock(ticket_, std::exchange(block, {}));
  };
  for (;;) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    if (pulse_->streamPeek(stream_, &data, &bytes) < 0) return Fail();
    if (bytes == 0) break;
    // The server sends whole frames, and a frame here is one sample.
    const std::size_t count = bytes / sizeof(std::int16_t);
    if (data) {
      const std::size_t had = block.samples.size();
      block.samples.resize(had + count);
      std::memcpy(block.samples.data() + had, data, count * sizeof(std::int16_t));
    } else {  // a hole: samples the server lost
      deliver();
    }
    captured_ += count;
    if (block.samples.empty()) block.capturedBefore = captured_;
    if (pulse_->streamDrop(stream_) < 0) return Fail();
  }
  deliver();
}

void PulseAudioInput::ReleaseStream() {
  if (!stream_) return;
  pulse_->streamSetStateCallback(stream_, nullptr, nullptr);
  pulse_->streamSetReadCallback(stream_, nullptr, nullptr);
  pulse_->streamDisconnect(stream_);  // the server closes the source's recording at once
  pulse_->streamUnref(stream_);
  stream_ = nullptr;
}

void PulseAudioInput::ReleaseContext() {
  if (!context_) return;
  pulse_->contextSetStateCallback(context_, nullptr, nullptr);
  pulse_->contextDisconnect(context_);
  pulse_->contextUnref(context_);
  context_ = nullptr;
}

void PulseAudioInput::Fail() {
  ReleaseStream();
  if (!std::exchange(capturing_, false)) return;  // reported already, or nothing was captured
  reports_.PostFailure(ticket_);
}

}  // namespace nadrasil
