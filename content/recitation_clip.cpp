// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/recitation_clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

namespace nadrasil {
namespace {

// ---- Decoding -------------------------------------------------------------------------------

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;

std::int16_t ToInt16(float sample) {
  if (!std::isfinite(sample)) return 0;
  return std::int16_t(std::lround(std::clamp(double(sample) * 32768.0, -32768.0, 32767.0)));
}

// A decoder set up from the header. The decoder's usual skip of its first 1024 output samples is
// turned off so that every block yields its 512 samples, as the sample count promises.
CodecContext OpenDecoder(const ClipLayout& layout) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_WMAV2);
  if (!codec) throw ContentError("recitation clip: this libavcodec has no WMA v2 decoder");
  CodecContext context(avcodec_alloc_context3(codec));
  if (!context) throw ContentError("recitation clip: cannot allocate a decoder");
  context->sample_rate = ClipSampleRate;
  av_channel_layout_default(&context->ch_layout, ClipChannels);
  context->bit_rate = 8 * ClipBytesPerSecond;
  context->block_align = ClipBlockBytes;
  context->flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
  auto* extradata =
      static_cast<std::uint8_t*>(av_mallocz(ClipDecoderConfigBytes + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!extradata) throw ContentError("recitation clip: cannot allocate the decoder configuration");
  std::memcpy(extradata, layout.decoderConfig.data(), ClipDecoderConfigBytes);
  context->extradata = extradata;  // freed with the context
  context->extradata_size = int(ClipDecoderConfigBytes);
  if (avcodec_open2(context.get(), codec, nullptr) < 0)
    throw ContentError("recitation clip: the WMA v2 decoder refuses the clip's format");
  return context;
}

// Appends what the decoder has ready to `out`; false when it reports an error.
bool TakeFrames(AVCodecContext* context, AVFrame* frame, std::vector<float>& out) {
  for (;;) {
    const int status = avcodec_receive_frame(context, frame);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0) return false;
    const bool planarOrMono =
        frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT;
    if (planarOrMono) {
      const auto* samples = reinterpret_cast<const float*>(frame->extended_data[0]);
      out.insert(out.end(), samples, samples + frame->nb_samples);
    }
    av_frame_unref(frame);
    if (!planarOrMono) return false;
  }
}

}  // namespace

ClipDecoding DecodeClipBlocks(Bytes riffWave) {
  const ClipLayout layout = ParseClip(riffWave);
  CodecContext context = OpenDecoder(layout);
  Packet packet(av_packet_alloc());
  Frame frame(av_frame_alloc());
  if (!packet || !frame) throw ContentError("recitation clip: cannot allocate decoder buffers");

  ClipDecoding result;
  result.clip.samples.assign(std::size_t(layout.blocks) * ClipBlockSamples, 0);
  std::vector<float> decoded;
  decoded.reserve(ClipBlockSamples);
  // One packet per block, so a block the decoder rejects costs that block alone: it comes out as
  // 512 samples of silence. Blocks stand alone (no bit reservoir), so the decoder simply goes on
  // with the next one; all that is lost besides is the bad block's overlap into its successor.
  for (int block = 0; block < layout.blocks; ++block) {
    decoded.clear();
    if (av_new_packet(packet.get(), ClipBlockBytes) < 0)
      throw ContentError("recitation clip: cannot allocate a packet");
    std::memcpy(packet->data, layout.data.data() + std::size_t(block) * ClipBlockBytes,
                ClipBlockBytes);
    const bool sent = avcodec_send_packet(context.get(), packet.get()) >= 0;
    av_packet_unref(packet.get());
    const bool received = TakeFrames(context.get(), frame.get(), decoded);
    if (!sent || !received || decoded.size() != ClipBlockSamples) {
      result.failedBlocks.push_back(block);
      continue;
    }
    std::transform(decoded.begin(), decoded.end(),
                   result.clip.samples.begin() + std::ptrdiff_t(block) * ClipBlockSamples, ToInt16);
  }
  return result;
}

PcmClip DecodeClip(Bytes riffWave) { return DecodeClipBlocks(riffWave).clip; }

}  // namespace nadrasil
