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
      for (std::size_t i = 0; i < count; ++i) out[taken + i] = SampleToInt16(samples[i]);
    }
    taken += count;
    av.frameUnref(frame);
    if (!planarOrMono || !fits) return false;
  }
}

}  // namespace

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
