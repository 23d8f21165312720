// SPDX-License-Identifier: GPL-3.0-or-later
// The stored object form of a recitation clip: an embedded sound object (class SoundRec), a
// compound file whose native data stream holds the RIFF WAVE file and whose presentation shows
// the speaker picture.
#pragma once

#include <cstdint>
#include <vector>

#include "content/asset_id.h"
#include "tools/object_form/object_form_error.h"

namespace nadrasil::tools {

// The RIFF WAVE file inside an embedded sound object, after checking the root storage's class id,
// "\1CompObj" (user type and class name), "\1Ole" (an embedded object's 20 bytes), "\1Ole10Native"
// (a byte count and exactly that many bytes) and that those bytes pass the clip check. Works on
// memory alone; throws ObjectFormError, naming the stream and the field, for anything else.
std::vector<std::uint8_t> UnwrapSoundObject(Bytes object);

// The embedded sound object that carries `riffWave`, a clip that passes the clip check, with a
// presentation that draws `speakerPicture` (the 24-bit DIB of the speaker picture). Throws
// ObjectFormError for a clip or a picture that fails its check.
std::vector<std::uint8_t> WrapSoundObject(Bytes riffWave, Bytes speakerPicture);

}  // namespace nadrasil::tools
