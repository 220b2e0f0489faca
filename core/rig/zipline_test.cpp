/*
 * Checks the trolley's step length, facing and sound, and the jet's push and its handling of
 * gravity. The tests call the grab events directly, with no hand holding the object, and step
 * frames where Start or Update has to run. JetWorld adds a player rig for the jet to push, while
 * the trolley needs only a bare world with two cable ends.
 */
#include <gtest/gtest.h>

#include "core/rig/rig_test_support.h"
#include "core/rig/zipline.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/assets.h"

namespace Vexa {
namespace {

using engine::Vector3;

TEST(Zipline, EachStepSlidesSpeedTimesThePhysicsStepAndBackStillFacesTheEnd) {
    engine::TestWorld world;
    world.Spawn("Start")->transform().SetPosition({0, 2, 0});
    world.Spawn("End")->transform().SetPosition({10, 2, 0});
    engine::GameObject* trolley = world.Spawn("Trolley");
    trolley->transform().SetPosition({0, 2, 0});
    auto* zipline = trolley->AddComponent<Zipline>();
    zipline->ZiplineStart = &world.FindObject("Start")->transform();
    zipline->ZiplineEnd = &world.FindObject("End")->transform();
    world.StepFrames();
    const float step = engine::Time::FixedDeltaTime();
    EXPECT_LT(engine::Vector3::Angle(trolley->transform().Forward(), Vector3::right), 0.01f);

    for (int i = 0; i < 5; ++i) zipline->OnTrigger(1.0f);
    EXPECT_NEAR(trolley->transform().Position().x, 5 * step, 1e-5f);
    // Exactly 0.5 adds nothing, button 2 makes the sixth step, and two presses of button 1 go back
    // to the fourth.
    zipline->OnTrigger(0.5f);  // not past half
    zipline->OnButton2();
    EXPECT_NEAR(trolley->transform().Position().x, 6 * step, 1e-5f);
    zipline->OnButton1();
    zipline->OnButton1();
    EXPECT_NEAR(trolley->transform().Position().x, 4 * step, 1e-5f);
    EXPECT_LT(engine::Vector3::Angle(trolley->transform().Forward(), Vector3::right), 0.01f);

    // It stops on the end rather than passing it.
    zipline->ZiplineSpeed = 1000.0f;
    // At 1000 m/s one step asks for 1000 times the physics step, 20 m if that is 0.02 s, with less
    // than 10 m left to go.
    zipline->OnTrigger(1.0f);
    EXPECT_NEAR(trolley->transform().Position().x, 10.0f, 1e-5f);
}

// The rolling sound runs while steps keep coming, lower going back, and stops once none has come
// for 0.1 s.
TEST(Zipline, RollsItsSoundWhileSlidingAndStopsItATenthOfASecondAfterTheLastStep) {
    engine::TestWorld world;
    world.Spawn("End")->transform().SetPosition({10, 2, 0});
    engine::GameObject* trolley = world.Spawn("Trolley");
    engine::AudioClip roll{"Roll", 1.0f};
    auto* sound = trolley->AddComponent<engine::AudioSource>();
    sound->SetClip(&roll);
    // Looped, so the clip cannot run out by itself and a silent source means that Update stopped
    // it.
    sound->SetLoop(true);
    auto* zipline = trolley->AddComponent<Zipline>();
    zipline->ZiplineStart = &world.Spawn("Start")->transform();
    zipline->ZiplineEnd = &world.FindObject("End")->transform();
    world.StepFrames();

    for (int i = 0; i < 3; ++i) {
        zipline->OnTrigger(1.0f);
        // Update sets the sound and its pitch, so a frame has to follow each event.
        world.StepFrames();
    }
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_FLOAT_EQ(sound->Pitch(), 1.0f);
    zipline->OnButton1();
    world.StepFrames();
    EXPECT_FLOAT_EQ(sound->Pitch(), 0.95f);

    world.StepSeconds(0.08f);
    EXPECT_TRUE(sound->IsPlaying());
    // The 0.08 s above stay inside the 0.1 s window; these 0.04 s bring the gap to at least 0.12
    // s.
    world.StepSeconds(0.04f);
    EXPECT_FALSE(sound->IsPlaying());
}

struct JetWorld : testing::RigWorld {
    HandJet* jet = nullptr;

    explicit JetWorld(bool gravityOffWhileHeld) {
        world.StepSeconds(0.5f);
        engine::GameObject* go = world.Spawn("Jet");
        go->transform().SetEulerAngles({0, 90, 0});  // pushes along +x
        jet = go->AddComponent<HandJet>();
        jet->DisableGravityWhileHeld = gravityOffWhileHeld;
        world.StepFrames();
    }
    // The push happens inside OnTrigger, so no frame is stepped between the two readings. Only x
    // is compared, which leaves any fall out of the result.
    float Push(float trigger) {
        const float x = rig->transform().Position().x;
        jet->OnTrigger(trigger);
        return rig->transform().Position().x - x;
    }
};

TEST(HandJet, ThrustsPastAQuarterTriggerInProportion) {
    JetWorld w(true);
    w.jet->OnGrab(nullptr);
    EXPECT_FLOAT_EQ(w.Push(0.25f), 0.0f);
    EXPECT_NEAR(w.Push(0.26f), 0.26f * 10.0f * w.world.FrameTime(), 1e-4f);
    EXPECT_NEAR(w.Push(1.0f), 10.0f * w.world.FrameTime(), 1e-4f);
}

// Letting go of the trigger runs StopJet, which leaves gravity alone in this mode; only OnRelease
// gives it back.
TEST(HandJet, HoldingTheJetKeepsGravityOffUntilReleased) {
    JetWorld w(true);
    w.jet->OnGrab(nullptr);
    EXPECT_FALSE(w.Gravity().GravityEnabled);
    w.jet->OnTrigger(0.8f);
    w.jet->OnTriggerUp();
    w.world.StepFrames(10);
    EXPECT_FALSE(w.Gravity().GravityEnabled);
    w.jet->OnRelease();
    EXPECT_TRUE(w.Gravity().GravityEnabled);
}

// Without gravity held off for the whole hold, stopping the jet gives back only the jet's own
// switch-off: a climbing hand keeps the player up, every frame the jet idles and after release.
TEST(HandJet, StoppingTheJetDoesNotTurnGravityBackOnUnderAClimbingPlayer) {
    for (const bool climbing : {false, true}) {
        JetWorld w(false);
        // This object serves only as the owner of a second gravity request, which the jet's
        // repeated StopJet calls below must leave in place.
        engine::GameObject* climber = w.world.Spawn("Climber");
        if (climbing) w.Gravity().ToggleGravity(false, climber);
        w.jet->OnGrab(nullptr);
        w.jet->OnTrigger(1.0f);
        EXPECT_FALSE(w.Gravity().GravityEnabled);
        for (int i = 0; i < 5; ++i) w.jet->OnTrigger(0.1f);
        SCOPED_TRACE(climbing);
        EXPECT_EQ(w.Gravity().GravityEnabled, !climbing);
        w.jet->OnRelease();
        EXPECT_EQ(w.Gravity().GravityEnabled, !climbing);
        EXPECT_EQ(w.Gravity().GravityOffRequests(), climbing ? 1 : 0);
    }
}

}  // namespace
}  // namespace Vexa
