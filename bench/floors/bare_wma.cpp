// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/floors/bare_wma.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

namespace nadrasil::floors {
namespace {

constexpr std::size_t HeaderBytes = 68;
// The decoder's extra data is the ten bytes starting at offset 38 of the clip's header.
constexpr std::size_t ExtraOffset = 38;
constexpr int ExtraBytes = 10;
constexpr int BlockBytes = 64;

}  // namespace

std::vector<std::int16_t> BareDecodeWma(const std::uint8_t* riffWave, std::size_t size) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_WMAV2);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->sample_rate = 8000;
  av_channel_layout_default(&context->ch_layout, 1);
  context->bit_rate = 8000;
  context->block_align = BlockBytes;
  context->flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
  context->extradata =
      static_cast<std::uint8_t*>(av_mallocz(ExtraBytes + AV_INPUT_BUFFER_PADDING_SIZE));
  std::memcpy(context->extradata, riffWave + ExtraOffset, ExtraBytes);
  context->extradata_size = ExtraBytes;
  avcodec_open2(context, codec, nullptr);

  const std::size_t dataBytes = size - HeaderBytes;
  // The padding lets the decoder read a little past the last block without leaving the buffer.
  AVBufferRef* data = av_buffer_allocz(dataBytes + AV_INPUT_BUFFER_PADDING_SIZE);
  std::memcpy(data->data, riffWave + HeaderBytes, dataBytes);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // The packet only borrows data. buf is detached before av_packet_free so that av_buffer_unref
  // frees the buffer exactly once.
  packet->buf = data;
  packet->size = BlockBytes;

  // The output is sized at 512 samples per 64-byte block; for example, 6400 data bytes give 100
  // blocks and 51200 samples.
  std::vector<std::int16_t> samples(dataBytes / BlockBytes * 512);
  std::size_t taken = 0;
  for (std::size_t at = 0; at < dataBytes; at += BlockBytes) {
    packet->data = data->data + at;
    avcodec_send_packet(context, packet);
    while (avcodec_receive_frame(context, frame) == 0) {
      const auto* in = reinterpret_cast<const float*>(frame->extended_data[0]);
      // The count is capped so that frames beyond that estimate are dropped instead of written
      // past the vector's end.
      const std::size_t count = std::min(std::size_t(frame->nb_samples), samples.size() - taken);
      for (std::size_t i = 0; i < count; ++i)
        samples[taken + i] = std::int16_t(std::clamp(in[i] * 32768.0f, -32768.0f, 32767.0f));
      taken += count;
      av_frame_unref(frame);
    }
  }
  packet->buf = nullptr;
  av_packet_free(&packet);
  av_frame_free(&frame);
  av_buffer_unref(&data);
  avcodec_free_context(&context);
  return samples;
}

}  // namespace nadrasil::floors
