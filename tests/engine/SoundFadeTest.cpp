// One frame's step of a channel's fades, with integer division.
#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

#include "engine/SoundFade.h"

namespace {

struct Channel {
    int m_nVolume = 0, m_nFadeFromVolume = 0, m_nTargetVolume = 0;
    int m_nFadeOutTicks = 0, m_nFadeOutLength = 0;
    int m_nVolumeFadeTicks = 0, m_nVolumeFadeLength = 0;
    bool m_bPendingLoop = false;
};

struct Calls {
    std::vector<std::string> log;
    void Step(Channel& c, int ticks, const std::string& pending = "") {
        StepChannelFades(
            c, ticks, pending,
            [&](const std::string& file, bool loop) { log.push_back("start " + file + (loop ? " loop" : "")); },
            [&] { log.push_back("stop"); }, [&] { log.push_back("apply " + std::to_string(c.m_nVolume)); });
    }
};

Channel FadeOut(int from, int length, int ticks) {
    Channel c;
    c.m_nVolume = from;
    c.m_nFadeFromVolume = from;
    c.m_nFadeOutLength = length;
    c.m_nFadeOutTicks = ticks;
    return c;
}

}  // namespace

TEST(SoundFade, FadeOutLowersTheVolumeByIntegerSteps) {
    const struct { int ticks, frames, volume; } cases[] = {{14, 1, 50}, {28, 1, 3}, {0, 1, 96}};
    for (const auto& k : cases) {
        Channel c = FadeOut(100, 30, k.ticks);
        Calls calls;
        calls.Step(c, k.frames);
        EXPECT_EQ(c.m_nVolume, k.volume) << k.ticks;
        EXPECT_EQ(calls.log, std::vector<std::string>{"apply " + std::to_string(k.volume)});
    }
}

TEST(SoundFade, TheEndOfAFadeOutStopsOrStartsThePendingFile) {
    {  // no pending file: the channel stops, counters back to 0
        Channel c = FadeOut(100, 30, 28);
        Calls calls;
        calls.Step(c, 2);
        EXPECT_EQ(calls.log, std::vector<std::string>{"stop"});
        EXPECT_EQ(c.m_nFadeOutLength, 0);
        EXPECT_EQ(c.m_nFadeOutTicks, 0);
        EXPECT_EQ(c.m_nFadeFromVolume, 0);
    }
    {  // pending file, no volume fade: it starts at its target volume
        Channel c = FadeOut(100, 30, 29);
        c.m_nTargetVolume = 70;
        c.m_bPendingLoop = true;
        Calls calls;
        calls.Step(c, 5, "bgm\\next.ogg");
        EXPECT_EQ(calls.log, std::vector<std::string>{"start bgm\\next.ogg loop"});
        EXPECT_EQ(c.m_nVolume, 70);
    }
    {  // pending file with a fade-in: it starts at 0 and rises from the next frame
        Channel c = FadeOut(100, 30, 29);
        c.m_nTargetVolume = 80;
        c.m_nVolumeFadeLength = 10;
        Calls calls;
        calls.Step(c, 1, "bgm\\next.ogg");
        EXPECT_EQ(calls.log, std::vector<std::string>{"start bgm\\next.ogg"});
        EXPECT_EQ(c.m_nVolume, 0);
        EXPECT_EQ(c.m_nVolumeFadeTicks, 0);  // the fade-out took this frame
        calls.Step(c, 1);
        EXPECT_EQ(c.m_nVolume, 8);  // (80 x 1 + 9 x 0) / 10
    }
}

TEST(SoundFade, VolumeFadeMovesTowardTheTargetAndEnds) {
    Channel c;
    c.m_nFadeFromVolume = 20;
    c.m_nTargetVolume = 80;
    c.m_nVolumeFadeLength = 10;
    c.m_nVolumeFadeTicks = 2;
    Calls calls;
    calls.Step(c, 1);
    EXPECT_EQ(c.m_nVolume, 38);  // (80 x 3 + 7 x 20) / 10
    calls.Step(c, 30);
    EXPECT_EQ(c.m_nVolume, 80);
    EXPECT_EQ(c.m_nVolumeFadeTicks, 0);
    EXPECT_EQ(c.m_nVolumeFadeLength, 0);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"apply 38", "apply 80"}));
    calls.Step(c, 1);  // nothing runs any more
    EXPECT_EQ(calls.log.size(), 2u);
}

TEST(SoundFade, LengthsAsLargeAsAnIntHoldDoNotOverflow) {
    {  // a fade-out of INT_MAX frames, one frame from its end, passed by a whole second
        Channel c = FadeOut(100, INT_MAX, INT_MAX - 1);
        Calls calls;
        calls.Step(c, 60);
        EXPECT_EQ(calls.log, std::vector<std::string>{"stop"});
        EXPECT_EQ(c.m_nFadeOutLength, 0);
    }
    {  // half way through
        Channel c = FadeOut(100, INT_MAX, INT_MAX / 2 - 60);
        Calls calls;
        calls.Step(c, 60);
        EXPECT_EQ(c.m_nVolume, 50);
    }
    {  // a volume fade half way up
        Channel c;
        c.m_nTargetVolume = 100;
        c.m_nVolumeFadeLength = INT_MAX;
        c.m_nVolumeFadeTicks = (1 << 30) - 1;
        Calls calls;
        calls.Step(c, 1);
        EXPECT_EQ(c.m_nVolume, 50);
        EXPECT_EQ(c.m_nVolumeFadeTicks, 1 << 30);
    }
}
