// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/recitation_clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "content/libav.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nadrasil {
namespace {

// ---- Decoding -------------------------------------------------------------------------------

// Made only once the libraries are loaded.
struct CodecContextFree {
  void operator()(AVCodecContext* context) const { LoadLibav().freeContext(&context); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { LoadLibav().packetFree(&packet); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { LoadLibav().frameFree(&frame); }
};
struct BufferFree {
  void operator()(AVBufferRef* buffer) const { LoadLibav().bufferUnref(&buffer); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Buffer = std::unique_ptr<AVBufferRef, BufferFree>;

// A decoder set up from the header. The decoder's usual skip of its first 1024 output samples is
// turned off so that every block yields its 512 samples, as the sample count promises.
CodecContext OpenDecoder(const Libav& av, const ClipLayout& layout) {
  const AVCodec* codec = av.findDecoder(AV_CODEC_ID_WMAV2);
  if (!codec) throw ContentError("recitation clip: this libavcodec has no WMA v2 decoder");
  CodecContext context(av.allocContext(codec));
  if (!context) throw ContentError("recitation clip: cannot allocate a decoder");
  context->sample_rate = ClipSampleRate;
  av.defaultChannelLayout(&context->ch_layout, ClipChannels);
  context->bit_rate = 8 * ClipBytesPerSecond;
  context->block_align = ClipBlockBytes;
  context->flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
  auto* extradata =
      static_cast<std::uint8_t*>(av.mallocz(ClipDecoderConfigBytes + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!extradata) throw ContentError("recitation clip: cannot allocate the decoder configuration");
  std::memcpy(extradata, layout.decoderConfig.data(), ClipDecoderConfigBytes);
  context->extradata = extradata;  // freed with the context
  context->extradata_size = int(ClipDecoderConfigBytes);
  if (av.open(context.get(), codec, nullptr) < 0)
    throw ContentError("recitation clip: the WMA v2 decoder refuses the clip's format");
  return context;
}

// The data chunk in one reference-counted buffer with the zeroed tail the decoder may read past a
// packet's end, so that every block's packet can refer into it instead of being copied.
Buffer PaddedData(const Libav& av, Bytes data) {
  Buffer buffer(av.bufferAlloc(data.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!buffer) throw ContentError("recitation clip: cannot allocate decoder buffers");
  std::memcpy(buffer->data, data.data(), data.size());
  std::memset(buffer->data + data.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
  return buffer;
}

// Converts what the decoder has ready into `out`; false when it reports an error, gives samples
// in a format other than float, or more samples than `out` holds. `taken` counts the samples.
bool TakeFrames(const Libav& av, AVCodecContext* context, AVFrame* frame,
                std::span<std::int16_t> out, std::size_t& taken) {
  for (;;) {
    const int status = av.receiveFrame(context, frame);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0) return false;
    const bool planarOrMono =
        frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT;
    const std::size_t count = std::size_t(std::max(frame->nb_samples, 0));
    const bool fits = taken + count <= out.size();
    if (planarOrMono && fits) {
      const auto* samples = reinterpret_cast<const float*>(frame->extended_data[0]);
      SamplesToInt16(std::span(samples, count), out.subspan(taken, count));
    }
    taken += count;
    av.frameUnref(frame);
    if (!planarOrMono || !fits) return false;
  }
}

// Scaling by 32768 is exact, and so is taking the whole part off the clamped value, so adding
// one away from zero when the rest is a half or more rounds exactly as lround would.
std::int16_t SampleToInt16(float sample) {
  if (!(std::abs(sample) <= std::numeric_limits<float>::max())) return 0;  // NaN, infinities
  const float clamped = std::clamp(sample * 32768.0f, -32768.0f, 32767.0f);
  const int whole = int(clamped);
  const float rest = clamped - float(whole);
  return std::int16_t(whole + int(rest >= 0.5f) - int(rest <= -0.5f));
}

}  // namespace

// By hand rather than through libswresample, whose conversion rounds halves to even: these
// samples have always rounded halves away from zero. The vector form is the scalar one eight
// samples at a time; the sign of a sound wave is as good as random to a branch predictor, and
// SSE2 is part of every x86-64.
void SamplesToInt16(std::span<const float> decoded, std::span<std::int16_t> out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
  const __m128 scale = _mm_set1_ps(32768.0f), low = _mm_set1_ps(-32768.0f),
               high = _mm_set1_ps(32767.0f), half = _mm_set1_ps(0.5f),
               minusHalf = _mm_set1_ps(-0.5f);
  const auto four = [&](const float* from) {
    const __m128 sample = _mm_loadu_ps(from);
    const __m128 finite = _mm_cmple_ps(_mm_and_ps(sample, magnitude), largest);  // false for NaN
    const __m128 scaled = _mm_and_ps(_mm_mul_ps(sample, scale), finite);
    const __m128 clamped = _mm_min_ps(_mm_max_ps(scaled, low), high);
    const __m128i whole = _mm_cvttps_epi32(clamped);
    const __m128 rest = _mm_sub_ps(clamped, _mm_cvtepi32_ps(whole));
    // A true comparison is all ones, i.e. -1.
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(rest, half));
    const __m128i down = _mm_castps_si128(_mm_cmple_ps(rest, minusHalf));
    return _mm_add_epi32(_mm_sub_epi32(whole, up), down);
  };
  for (; i + 8 <= decoded.size(); i += 8) {
    const __m128i eight = _mm_packs_epi32(four(&decoded[i]), four(&decoded[i + 4]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[i]), eight);
  }
#endif
  for (; i < decoded.size(); ++i) out[i] = SampleToInt16(decoded[i]);
}

ClipDecoding DecodeClipBlocks(Bytes riffWave) {
  const ClipLayout layout = ParseClip(riffWave);
  const Libav& av = LoadLibav();
  CodecContext context = OpenDecoder(av, layout);
  const Buffer data = PaddedData(av, layout.data);
  Packet packet(av.packetAlloc());
  Frame frame(av.frameAlloc());
  if (!packet || !frame) throw ContentError("recitation clip: cannot allocate decoder buffers");

  ClipDecoding result;
  result.clip.samples.assign(std::size_t(layout.blocks) * ClipBlockSamples, 0);
  const std::span<std::int16_t> samples(result.clip.samples);
  // One packet per block, so a block the decoder rejects costs that block alone: it comes out as
  // 512 samples of silence. Blocks stand alone (no bit reservoir), so the decoder simply goes on
  // with the next one; all that is lost besides is the bad block's overlap into its successor.
  // The packet borrows the clip's buffer: the decoder takes a reference of its own to it.
  packet->buf = data.get();
  packet->size = ClipBlockBytes;
  for (int block = 0; block < layout.blocks; ++block) {
    packet->data = data->data + std::size_t(block) * ClipBlockBytes;
    const bool sent = av.sendPacket(context.get(), packet.get()) >= 0;
    const auto out = samples.subspan(std::size_t(block) * ClipBlockSamples, ClipBlockSamples);
    std::size_t taken = 0;
    const bool received = TakeFrames(av, context.get(), frame.get(), out, taken);
    if (!sent || !received || taken != ClipBlockSamples) {
      std::fill(out.begin(), out.end(), std::int16_t{0});
      result.failedBlocks.push_back(block);
    }
  }
  packet->buf = nullptr;  // borrowed, not the packet's to release
  return result;
}

PcmClip DecodeClip(Bytes riffWave) { return DecodeClipBlocks(riffWave).clip; }

}  // namespace nadrasil
