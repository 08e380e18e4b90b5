// The music "music/music.mp3" and "music/music2.mp3": two synthesized tunes of a little over a
// minute, encoded by the machine's lame.
#pragma once

#include <string>

#include "sound.h"

namespace music
{
// Length of either tune in seconds (32 bars at 120 beats a minute).
double LengthSeconds();
// Renders tune 1 or 2, stereo interleaved. Each plays at full level up to a 20 ms ramp at its
// end and rises over 5 ms at its start, so that the playlist moves on without a silent gap
// and without a click.
sound::Samples Render(int track);
// Renders the tune and encodes it to path with lame (fixed settings, no tags other than lame's
// own header, which is the same for the same input); the intermediate WAV goes next to it and
// is removed. False with a message on standard error when lame is missing or fails.
bool Write(const std::string& path, int track);
} // namespace music
