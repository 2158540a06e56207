// The instruments of the game's music, synthesised: plucked strings, FM-like bells, pads, square and
// saw leads, a bass and noise drums. Every tonal sample plays C-4 at its rate.
#pragma once

#include "s3m_writer.h"

namespace kxmusic {

enum class Voice { Square, Pulse, Saw, Pluck, Bell, Pad, Glass, Bass, Kick, Snare, Hat, OpenHat, Crash };

// A sample at its default volume; brightness 0..1 changes the tone a little between the tunes.
s3m::Sample make_instrument(Voice voice, double brightness, unsigned seed);

} // namespace kxmusic
