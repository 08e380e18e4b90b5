// The music "music/music.mp3": a synthesized tune of a little over a minute, encoded by the
// machine's lame.
#pragma once

#include <string>

#include "sound.h"

namespace music
{
// Length of the tune in seconds (32 bars at 120 beats a minute, plus its last decay).
double LengthSeconds();
// Renders the tune, stereo interleaved. It starts and ends in silence, so that it restarts
// without a click.
sound::Samples Render();
// Renders the tune and encodes it to path with lame (fixed settings, no tags other than lame's
// own header, which is the same for the same input); the intermediate WAV goes next to it and
// is removed. False with a message on standard error when lame is missing or fails.
bool Write(const std::string& path);
} // namespace music
