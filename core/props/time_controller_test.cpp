#include "core/props/time_controller.h"

#include <gtest/gtest.h>

#include "core/input/bridge_test_support.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/scene/assets.h"

namespace Vexa {
namespace {

using testing::BridgeWorld;

// A bridge on both controllers and a time controller with its audio source, at 72 Hz and a
// physics step of 1/72 s.
class SlowMotion : public BridgeWorld {
public:
    std::uint64_t left = ConnectLeft();
    std::uint64_t right = ConnectRight();
    InputBridge* bridge = MakeBridge([](InputBridge& b) { b.CheckFixedDeltaTime = false; });
    engine::AudioClip slowClip{"SlowDown", 1.0f};
    engine::AudioClip speedClip{"SpeedUp", 0.5f};
    TimeController* time = nullptr;

    explicit SlowMotion(const std::function<void(TimeController&)>& setup = {}) {
        engine::Time::SetFixedDeltaTime(1.0f / 72.0f);
        world.BeginBatch();
        engine::GameObject* go = world.Spawn("Time");
        go->AddComponent<engine::AudioSource>();
        time = go->AddComponent<TimeController>();
        time->SlowTimeClip = &slowClip;
        time->SpeedupTimeClip = &speedClip;
        if (setup) setup(*time);
        world.EndBatch();
        Frame();
    }
    void HoldY(bool held) { Set(left, testing::Usages::secondaryButton, held); }
    // Frames until time is back to normal, or -1 after `limit` frames.
    int FramesUntilNormal(int limit = 2000) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (!time->TimeSlowing) return i;
        }
        return -1;
    }
};

TEST(TimeController, AOneFrameHoldLastsTheSlowSoundThenResumesAfterAScaledPause) {
    SlowMotion s;
    s.HoldY(true);
    s.Frame();
    EXPECT_TRUE(s.time->TimeSlowing);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.5f);
    EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 1.0f / 144.0f);
    s.HoldY(false);
    // The 1 s sound plays out in real time, then 0.35 s of scaled time (0.7 s real) pass.
    const int frames = s.FramesUntilNormal();
    EXPECT_NEAR(frames * s.world.FrameTime(), 1.0f + 0.7f, 2.5f * s.world.FrameTime());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(engine::Time::FixedDeltaTime(), 1.0f / 72.0f);
    EXPECT_FALSE(s.time->IsResuming());
    // One pulse on the way in and one on the way out, each as long as the speed-up sound.
    const auto pulses = s.runtime.Impulses();
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_FLOAT_EQ(pulses[0].duration, 0.5f);
}

TEST(TimeController, TimedSlowMotionEndsWithoutInputChecksEvenWhenItsSoundOutlastsIt) {
    struct Case {
        float seconds, soundLength, realUntilNormal;
    } cases[] = {
        // 2 s of scaled time at 0.5 is 4 s real; then 0.7 s real of resume.
        {2.0f, 1.0f, 4.0f + 0.7f},
        // The time runs out after 1 s real, but the 3 s sound holds the resume until it ends.
        {0.5f, 3.0f, 3.0f + 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundLength);
        SlowMotion s([](TimeController& t) { t.CheckInput = false; });
        s.slowClip.SetLength(c.soundLength);
        s.time->SlowTime(c.seconds);
        const int frames = s.FramesUntilNormal();
        ASSERT_GT(frames, 0) << "slow motion never ended";
        EXPECT_NEAR(frames * s.world.FrameTime(), c.realUntilNormal, 3.0f * s.world.FrameTime());
        EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    }
}

TEST(TimeController, MatchesTheHeadsetStepAndFallsBackWhenItReportsNoRate) {
    for (float rate : {90.0f, 0.0f}) {
        SCOPED_TRACE(rate);
        engine::TestWorld world;
        engine::XRRuntime::Of(world).SetRefreshRate(rate);
        engine::Time::SetFixedDeltaTime(0.02f);
        world.Spawn("Time")->AddComponent<TimeController>()->SetFixedDelta = true;
        world.StepFrames(1);
        EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), rate > 0.0f ? 1.0f / 90.0f : 0.0138889f);
    }
}

TEST(TimeController, APausedGameStaysPaused) {
    SlowMotion s;
    engine::Time::SetTimeScale(0.0f);
    s.HoldY(true);
    s.Frame(3);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_FALSE(s.time->TimeSlowing);
    engine::Time::SetTimeScale(1.0f);
    s.Frame();
    EXPECT_TRUE(s.time->TimeSlowing);
}

TEST(TimeController, WithoutASpeedUpSoundThereIsNoPulseAndTimeStillComesBack) {
    SlowMotion s([](TimeController& t) { t.SpeedupTimeClip = nullptr; });
    s.HoldY(true);
    s.Frame();
    s.HoldY(false);
    EXPECT_GT(s.FramesUntilNormal(), 0);
    EXPECT_TRUE(s.runtime.Impulses().empty());
    EXPECT_EQ(engine::Time::FixedDeltaTime(), 1.0f / 72.0f);
}

}  // namespace
}  // namespace Vexa
