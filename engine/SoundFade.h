// One frame's step of a sound channel's fades, run for every channel by the
// frame loop before anything else of the frame (so fades go on during movies).
//
// A fade-out takes precedence over a volume fade.  When a fade-out ends, the
// channel's pending file (a cross-fade) starts at volume 0 if a volume fade is
// set up to raise it, else at its target volume; with no pending file the
// channel stops.  The volume fade then starts on the next frame.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

// Channel: the engine's channel record (m_nVolume, m_nFadeFromVolume,
// m_nTargetVolume, m_nFadeOutTicks, m_nFadeOutLength, m_nVolumeFadeTicks,
// m_nVolumeFadeLength, m_bPendingLoop).  start(file, loop), stop() and apply()
// are the channel's StartStream, StopStream and ApplyVolume.
template <class Channel, class Start, class Stop, class Apply>
void StepChannelFades(Channel& c, int ticks, const std::string& pendingFile, Start start, Stop stop, Apply apply) {
    // Lengths come from scripts and may be as large as an int holds: the sums
    // and products are formed in 64 bits, where they cannot overflow (the
    // results are the same as in int wherever int would not overflow).  A
    // negative length is reached by the tick count at once: its fade ends at
    // this step.
    using Wide = int64_t;
    if (c.m_nFadeOutLength != 0) {
        const Wide length = c.m_nFadeOutLength;
        c.m_nFadeOutTicks = static_cast<int>(std::min<Wide>(Wide{c.m_nFadeOutTicks} + ticks, length));
        if (c.m_nFadeOutTicks == c.m_nFadeOutLength) {
            c.m_nFadeFromVolume = 0;
            c.m_nFadeOutLength = 0;
            c.m_nFadeOutTicks = 0;
            if (!pendingFile.empty()) {
                c.m_nVolume = c.m_nVolumeFadeLength != 0 ? 0 : c.m_nTargetVolume;
                const std::string file = pendingFile;  // starting may clear the pending name
                start(file, static_cast<bool>(c.m_bPendingLoop));
            } else {
                stop();
            }
        } else {
            c.m_nVolume = static_cast<int>((length - c.m_nFadeOutTicks) * c.m_nFadeFromVolume / length);
            apply();
        }
    } else if (c.m_nVolumeFadeLength != 0) {
        const Wide length = c.m_nVolumeFadeLength;
        c.m_nVolumeFadeTicks = static_cast<int>(std::min<Wide>(Wide{c.m_nVolumeFadeTicks} + ticks, length));
        const Wide t = c.m_nVolumeFadeTicks;
        c.m_nVolume = static_cast<int>((c.m_nTargetVolume * t + (length - t) * c.m_nFadeFromVolume) / length);
        apply();
        if (t >= length) {
            c.m_nVolumeFadeTicks = 0;
            c.m_nVolumeFadeLength = 0;
        }
    }
}
