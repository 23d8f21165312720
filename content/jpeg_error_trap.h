// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace nadrasil {

// libjpeg reports a fatal error through error_exit, which must not return. The trap jumps back
// to the setjmp(trap.escape) of the function driving libjpeg. For the jump to be sound that
// function holds no object with a destructor, reads none of its own locals that changed after
// setjmp, and keeps the libjpeg object, the trap and any output in its caller's frame (the jump
// crosses only libjpeg's frames). Warnings (corrupt or missing data that libjpeg would paper
// over with grey) are noted as trouble too. The first message is kept.
struct JpegErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf escape;
  bool troubled = false;
  char message[JMSG_LENGTH_MAX] = {};

  // The error manager to put into a libjpeg object's err field.
  jpeg_error_mgr* Install() {
    jpeg_std_error(&manager);
    manager.error_exit = Escape;
    manager.emit_message = NoteWarning;
    return &manager;
  }

 private:
  static JpegErrorTrap& Of(j_common_ptr info) {
    return *reinterpret_cast<JpegErrorTrap*>(info->err);
  }

  static void Note(j_common_ptr info) {
    JpegErrorTrap& trap = Of(info);
    if (!trap.troubled) (*info->err->format_message)(info, trap.message);
    trap.troubled = true;
  }
  [[noreturn]] static void Escape(j_common_ptr info) {
    Note(info);
    std::longjmp(Of(info).escape, 1);
  }
  static void NoteWarning(j_common_ptr info, int level) {
    if (level < 0) Note(info);
  }
};

// A libjpeg decompression object with the trap installed, destroyed with it. It lives in the frame
// that calls the functions driving libjpeg, never in one that calls setjmp.
struct JpegDecompression {
  jpeg_decompress_struct info{};  // zeroed, so destroying it is safe at any stage
  JpegErrorTrap trap;

  JpegDecompression() { info.err = trap.Install(); }
  ~JpegDecompression() { jpeg_destroy_decompress(&info); }
  JpegDecompression(const JpegDecompression&) = delete;
  JpegDecompression& operator=(const JpegDecompression&) = delete;
};

}  // namespace nadrasil
