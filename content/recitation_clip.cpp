// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/recitation_clip.h"

namespace nadrasil {

PcmClip DecodeClip(Bytes) { throw ContentError("clip decoding is not written yet"); }

}  // namespace nadrasil
