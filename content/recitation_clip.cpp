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

// ---- Layout ---------------------------------------------------------------------------------

inline constexpr std::size_t DecoderConfigOffset = 38;
inline constexpr std::size_t DecoderConfigBytes = 10;

// How a header field is judged.
enum class Rule {
  Tag,          // four fixed characters
  Fixed,        // the same number in every clip
  RiffSize,     // file length - 8
  DataSize,     // file length - 68, whole 64-byte blocks, at least one
  SampleCount,  // 512 x blocks
};

struct HeaderField {
  std::size_t offset;
  int size;
  std::string_view name;
  Rule rule;
  std::uint32_t value = 0;
  std::string_view tag = {};
};

// Every clip has the same format: WMA v2, mono, 8000 Hz, 8000 bit/s, 64-byte blocks, LSP
// envelope. Fields are checked in this order; the sample count comes last because it depends on
// the block count that the data size gives.
inline constexpr std::array<HeaderField, 20> HeaderFields{{
    {0, 4, "RIFF chunk id", Rule::Tag, 0, "RIFF"},
    {4, 4, "RIFF size", Rule::RiffSize},
    {8, 4, "form type", Rule::Tag, 0, "WAVE"},
    {12, 4, "format chunk id", Rule::Tag, 0, "fmt "},
    {16, 4, "format chunk size", Rule::Fixed, 28},
    {20, 2, "format tag", Rule::Fixed, 0x0161},
    {22, 2, "channel count", Rule::Fixed, 1},
    {24, 4, "samples per second", Rule::Fixed, 8000},
    {28, 4, "average bytes per second", Rule::Fixed, 1000},
    {32, 2, "block align", Rule::Fixed, ClipBlockBytes},
    {34, 2, "bits per sample", Rule::Fixed, 16},
    {36, 2, "extra format size", Rule::Fixed, DecoderConfigBytes},
    {38, 4, "samples per block", Rule::Fixed, ClipBlockSamples},
    {42, 2, "encode options", Rule::Fixed, 0},
    {44, 4, "super block align", Rule::Fixed, ClipBlockBytes},
    {48, 4, "fact chunk id", Rule::Tag, 0, "fact"},
    {52, 4, "fact chunk size", Rule::Fixed, 4},
    {60, 4, "data chunk id", Rule::Tag, 0, "data"},
    {64, 4, "data chunk size", Rule::DataSize},
    {56, 4, "sample count", Rule::SampleCount},
}};

std::uint32_t ReadLe(Bytes bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value |= std::uint32_t(bytes[offset + i]) << (8 * i);
  return value;
}

// Shows four bytes as text, with anything unprintable as a hex escape.
std::string Printable(Bytes bytes) {
  std::string text = "\"";
  for (std::uint8_t byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      text += char(byte);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    }
  }
  return text + "\"";
}

[[noreturn]] void Reject(const HeaderField& field, const std::string& found,
                         const std::string& expected) {
  throw ContentError("recitation clip: " + std::string(field.name) + " at offset " +
                     std::to_string(field.offset) + " is " + found + ", expected " + expected);
}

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
CodecContext OpenDecoder(Bytes clip, const ClipLayout& layout) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_WMAV2);
  if (!codec) throw ContentError("recitation clip: this libavcodec has no WMA v2 decoder");
  CodecContext context(avcodec_alloc_context3(codec));
  if (!context) throw ContentError("recitation clip: cannot allocate a decoder");
  context->sample_rate = int(ReadLe(clip, 24, 4));
  av_channel_layout_default(&context->ch_layout, int(ReadLe(clip, 22, 2)));
  context->bit_rate = 8 * std::int64_t(ReadLe(clip, 28, 4));
  context->block_align = int(ReadLe(clip, 32, 2));
  context->flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
  auto* extradata =
      static_cast<std::uint8_t*>(av_mallocz(DecoderConfigBytes + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!extradata) throw ContentError("recitation clip: cannot allocate the decoder configuration");
  std::memcpy(extradata, layout.decoderConfig.data(), DecoderConfigBytes);
  context->extradata = extradata;  // freed with the context
  context->extradata_size = int(DecoderConfigBytes);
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

ClipLayout ParseClip(Bytes clip) {
  const std::size_t length = clip.size();
  if (length < ClipHeaderBytes)
    throw ContentError("recitation clip: file is " + std::to_string(length) +
                       " bytes long, shorter than its " + std::to_string(ClipHeaderBytes) +
                       "-byte header");
  if (length - 8 > 0xFFFFFFFFu)
    throw ContentError("recitation clip: file is too long for a RIFF file");
  const std::size_t dataBytes = length - ClipHeaderBytes;
  const std::size_t blocks = dataBytes / ClipBlockBytes;

  for (const HeaderField& field : HeaderFields) {
    const std::uint32_t found = ReadLe(clip, field.offset, field.size);
    switch (field.rule) {
      case Rule::Tag:
        if (!std::equal(field.tag.begin(), field.tag.end(),
                        clip.begin() + std::ptrdiff_t(field.offset)))
          Reject(field, Printable(clip.subspan(field.offset, 4)),
                 "\"" + std::string(field.tag) + "\"");
        break;
      case Rule::Fixed:
        if (found != field.value) Reject(field, std::to_string(found), std::to_string(field.value));
        break;
      case Rule::RiffSize:
        if (found != length - 8)
          Reject(field, std::to_string(found), std::to_string(length - 8) + " (file length - 8)");
        break;
      case Rule::DataSize:
        if (found != dataBytes)
          Reject(field, std::to_string(found),
                 std::to_string(dataBytes) +
                     " (file length - 68; the file is cut short or has bytes after the data)");
        if (dataBytes % ClipBlockBytes != 0 || blocks == 0)
          Reject(field, std::to_string(found), "a non-zero multiple of 64 (whole 64-byte blocks)");
        break;
      case Rule::SampleCount:
        if (found != blocks * ClipBlockSamples)
          Reject(field, std::to_string(found),
                 std::to_string(blocks * ClipBlockSamples) + " (512 x " + std::to_string(blocks) +
                     " blocks)");
        break;
    }
  }
  return {int(blocks), clip.subspan(ClipHeaderBytes, dataBytes),
          clip.subspan(DecoderConfigOffset, DecoderConfigBytes)};
}

ClipDecoding DecodeClipBlocks(Bytes riffWave) {
  const ClipLayout layout = ParseClip(riffWave);
  CodecContext context = OpenDecoder(riffWave, layout);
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
