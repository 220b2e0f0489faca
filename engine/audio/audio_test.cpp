/*
 * Checks playback by stepping a test world frame by frame and reading back both the sources and
 * AudioSystem's record of what played. Tests on the Audio fixture get a fresh world each, so
 * record counts start at zero; the first test builds one world per case instead. A test starts or
 * changes a sound, steps the world, then compares positions and end times with values worked out
 * by hand. At 64 frames a second, 0.5 s is exactly 32 frames.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/content.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

// Power-of-two frames keep the clock's sums exact, so ends can be compared to the frame.
constexpr float kRate = 64.0f;

struct Audio : ::testing::Test {
    TestWorld world{kRate};
    // The content takes ownership, so a test may drop the returned Ref and still name the clip in
    // scene data.
    Ref<AudioClip> Clip(std::string name, float length) {
        return Ref<AudioClip>(static_cast<AudioClip*>(
            Content::Of(world).AddAsset(std::make_unique<AudioClip>(std::move(name), length))));
    }
    AudioSource* Source(std::string name = "Speaker") {
        auto* source = world.Spawn(std::move(name))->AddComponent<AudioSource>();
        return source;
    }
    AudioSystem& System() { return AudioSystem::Of(world); }
    // Needs at least one recorded sound. The reference holds only until the next one starts, when
    // the record may reallocate or compact.
    const PlayedSound& Last() { return System().Played().back(); }
};

// Pitch 2 shortens a 1 s clip to 0.5 s and pitch 0.5 stretches it to 2 s, while the time scale
// changes nothing. The zero-length clip ends at the first frame after Play: 1/64 s past its end,
// worked back to the start, gives 0.
TEST(AudioClock, ClipsEndOnTheUnscaledClockTimesThePitch) {
    struct Case {
        float length, pitch, timeScale;
        bool loop;
        double end;  // seconds after the start; < 0: still playing after 4 s
    } cases[] = {
        {1.0f, 1.0f, 1.0f, false, 1.0},
        {1.0f, 2.0f, 1.0f, false, 0.5},
        {1.0f, 0.5f, 1.0f, false, 2.0},
        {1.0f, 1.0f, 0.0f, false, 1.0},  // a paused game still hears its sounds
        {1.0f, 1.0f, 0.25f, false, 1.0},
        {0.5f, 1.0f, 1.0f, true, -1.0},
        {0.0f, 1.0f, 1.0f, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " pitch " << c.pitch
                                        << " scale " << c.timeScale << " loop " << c.loop);
        TestWorld w{kRate};
        auto clip = Ref<AudioClip>(static_cast<AudioClip*>(
            Content::Of(w).AddAsset(std::make_unique<AudioClip>("Tone", c.length))));
        auto* source = w.Spawn("Speaker")->AddComponent<AudioSource>();
        source->SetClip(clip);
        source->SetPitch(c.pitch);
        source->SetLoop(c.loop);
        w.StepFrames(3);
        Time::SetTimeScale(c.timeScale);
        const double start = AudioSystem::Of(w).DspTime();
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
        w.StepSeconds(4.0f);
        const PlayedSound& sound = AudioSystem::Of(w).Played().back();
        EXPECT_DOUBLE_EQ(sound.startTime, start);
        if (c.end < 0) {
            EXPECT_TRUE(source->IsPlaying());
            EXPECT_TRUE(sound.Playing());
            // 4 s is eight rounds of the 0.5 s loop; the position wraps rather than growing.
            EXPECT_LT(source->Time(), c.length);
        } else {
            EXPECT_FALSE(source->IsPlaying());
            ASSERT_TRUE(sound.endTime);
            EXPECT_NEAR(*sound.endTime - start, c.end, 1e-6);
            EXPECT_FALSE(sound.stopped);
            // With the voice gone, Time gives the next start position, which Play reset to 0.
            EXPECT_EQ(source->Time(), 0.0f);
        }
    }
}

TEST_F(Audio, PlayingStateFollowsTheFrameTheClipRunsOutIn) {
    auto* source = Source();
    source->SetClip(Clip("Half", 0.5f));
    source->Play();
    // 31/64 is 0.484375 s, one frame short of the end.
    world.StepFrames(31);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 31.0f / kRate);
    world.StepFrames(1);  // exactly 0.5 s in
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Audio, StopEndsTheClipAndItsOneShotsAndRecordsWhen) {
    auto* source = Source();
    source->SetClip(Clip("Music", 10.0f));
    source->SetLoop(true);
    source->SetVolume(0.5f);
    source->Play();
    // Both sounds outlast the 1 s step, so Stop finds both voices alive.
    source->PlayOneShot(Clip("Jingle", 3.0f), 0.5f);
    world.StepSeconds(1.0f);
    const double stopAt = System().DspTime();
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    ASSERT_EQ(System().Played().size(), 2u);
    for (const PlayedSound& s : System().Played()) {
        ASSERT_TRUE(s.endTime) << s.clipName;
        EXPECT_DOUBLE_EQ(*s.endTime, stopAt);
        EXPECT_TRUE(s.stopped);
        EXPECT_EQ(s.sourceName, "Speaker");
    }
    const PlayedSound& jingle = *System().PlayedClip("Jingle").front();
    EXPECT_TRUE(jingle.oneShot);
    EXPECT_FLOAT_EQ(jingle.volume, 0.25f);
    EXPECT_TRUE(System().PlayedClip("Music").front()->loop);
}

// An hour of a fight plays thousands of sounds; the record of finished ones stays bounded while
// a sound that plays throughout stays on it and can still be ended.
TEST_F(Audio, TheRecordForgetsOldFinishedSoundsButNeverOnesStillPlaying) {
    auto* music = Source("Music");
    music->SetClip(Clip("Theme", 1.0f));
    music->SetLoop(true);
    music->Play();
    auto* sfx = Source("Sfx");
    const auto blip = Clip("Blip", 0.0f);
    // That is 768 blips besides the theme. The first pass runs at 512 records, with the theme and
    // 62 blips still sounding: 449 are finished, 193 get forgotten, 319 stay, and the next pass
    // waits for 638. The loop adds 257 more, so the record ends at 576.
    const std::size_t total = 3 * AudioSystem::kFinishedKept;
    for (std::size_t i = 0; i < total; ++i) {
        sfx->PlayOneShot(blip);
        if (i % 64 == 0) world.StepFrames(1);  // the blips end as the clock moves on
    }
    world.StepFrames(1);
    const auto& played = System().Played();
    // At most twice what a pass keeps: the finished ones and those still sounding at the time
    // (the theme and up to a frame's 64 blips).
    EXPECT_LE(played.size(), 2 * (AudioSystem::kFinishedKept + 65));
    EXPECT_GE(played.size(), AudioSystem::kFinishedKept);
    ASSERT_EQ(System().PlayedClip("Theme").size(), 1u);
    // Compaction keeps the order, so the first sound started is still at the front.
    EXPECT_TRUE(played.front().Playing());
    EXPECT_EQ(played.front().clipName, "Theme");
    EXPECT_EQ(played.back().clipName, "Blip");  // the latest are kept

    const double stopAt = System().DspTime();
    music->Stop();
    // The theme's record number must still find its entry after the pass removed others behind it.
    const PlayedSound& theme = *System().PlayedClip("Theme").front();
    ASSERT_TRUE(theme.endTime);
    EXPECT_DOUBLE_EQ(*theme.endTime, stopAt);
}

TEST_F(Audio, OneShotsPlayOverTheClipAndPlayRestartsOnlyTheClip) {
    auto* source = Source();
    source->SetClip(Clip("Loop", 2.0f));
    source->Play();
    source->PlayOneShot(Clip("Hit", 1.0f));
    world.StepSeconds(0.5f);
    source->Play();  // restart: the first run of the clip ends, the one-shot goes on
    // Taken after the restart, because the pointers lead into the record and a new sound may move
    // its entries.
    const auto loops = System().PlayedClip("Loop");
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_TRUE(loops[0]->stopped);
    EXPECT_TRUE(loops[1]->Playing());
    EXPECT_TRUE(System().PlayedClip("Hit").front()->Playing());
    EXPECT_EQ(source->Time(), 0.0f);
    // Reaches 1 s since the hit started, while the restarted 2 s clip is only 0.5 s in.
    world.StepSeconds(0.5f);
    EXPECT_FALSE(System().PlayedClip("Hit").front()->Playing());
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(Audio, PauseHoldsThePositionAndUnPauseGoesOnFromThere) {
    auto* source = Source();
    source->SetClip(Clip("Song", 1.0f));
    source->Play();
    world.StepSeconds(0.25f);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    world.StepSeconds(2.0f);
    EXPECT_FLOAT_EQ(source->Time(), 0.25f);
    EXPECT_TRUE(Last().Playing());
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    // 0.75 s of the song remains, so it ends inside this step: 0.25 + 2 + 0.75 = 3.
    world.StepSeconds(1.0f);
    ASSERT_TRUE(Last().endTime);
    EXPECT_NEAR(*Last().endTime - Last().startTime, 3.0, 1e-6);  // 1 s of sound, 2 s held
    EXPECT_FALSE(Last().stopped);
}

TEST_F(Audio, DelayedAndScheduledStartsAndScheduledEnds) {
    auto* source = Source();
    source->SetClip(Clip("Cue", 4.0f));
    const double now = System().DspTime();
    source->PlayDelayed(0.5f);
    EXPECT_DOUBLE_EQ(Last().startTime, now + 0.5);
    world.StepSeconds(0.25f);
    EXPECT_EQ(source->Time(), 0.0f);
    // Now 0.75 s after the call, 0.5 s of it spent waiting, which leaves 0.25 s played.
    world.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(source->Time(), 0.25f);

    source->PlayScheduled(System().DspTime() + 1.0);
    // The end time belongs to the running voice, so it has to be set after the start.
    source->SetScheduledEndTime(Last().startTime + 0.75);
    world.StepSeconds(3.0f);
    ASSERT_TRUE(Last().endTime);
    EXPECT_DOUBLE_EQ(*Last().endTime, Last().startTime + 0.75);
    // Only 0.75 s of a 4 s clip played, so the end counts as a cut.
    EXPECT_TRUE(Last().stopped);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Audio, SeekingMovesThePlayingClipOrTheNextStart) {
    auto* source = Source();
    source->SetClip(Clip("Track", 2.0f));
    // Nothing plays yet, so this sets the start; 1.5 + 0.25 s gives the 1.75 below.
    source->SetTime(1.5f);
    source->Play();
    world.StepSeconds(0.25f);
    EXPECT_FLOAT_EQ(source->Time(), 1.75f);
    source->SetTime(9.0f);  // past the end: clamped, so it ends at the next frame
    world.StepFrames(1);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Audio, SceneDataSetsTheSourceAndPlayOnAwakePlaysAtEachEnable) {
    Clip("Ambience", 5.0f);
    world.Load(R"({"objects": [{"name": "Room", "components": [{"type": "AudioSource",
        "clip": "Ambience", "volume": 0.75, "pitch": 0.5, "loop": true, "spatialBlend": 1,
        "mute": true, "playOnAwake": true}]},
        {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "Ambience",
        "playOnAwake": false}]}]})");
    auto* room = world.Find<AudioSource>("Room");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->Volume(), 0.75f);
    EXPECT_EQ(room->Pitch(), 0.5f);
    EXPECT_TRUE(room->Loop());
    EXPECT_EQ(room->SpatialBlend(), 1.0f);
    EXPECT_TRUE(room->IsPlaying());
    EXPECT_FALSE(world.Find<AudioSource>("Quiet")->IsPlaying());
    // One record, made during the load itself: no frame has been stepped, and Quiet has its
    // playOnAwake off.
    ASSERT_EQ(System().Played().size(), 1u);
    EXPECT_TRUE(Last().muted);
    EXPECT_FLOAT_EQ(Last().pitch, 0.5f);

    world.StepSeconds(1.0f);
    room->gameObject().SetActive(false);
    EXPECT_FALSE(room->IsPlaying());
    EXPECT_TRUE(Last().stopped);
    // Enabling starts a new sound with its own record instead of resuming the old one.
    room->gameObject().SetActive(true);
    EXPECT_EQ(System().CountPlayed("Ambience"), 2);
    EXPECT_TRUE(Last().Playing());
}

TEST_F(Audio, DisabledOrDestroyedSourcesStopAndRefuseToPlay) {
    auto* source = Source();
    source->SetClip(Clip("Hum", 5.0f));
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    source->PlayOneShot(source->Clip());
    // Play and PlayOneShot word the warning differently, but both contain this text, and neither
    // adds a record.
    EXPECT_EQ(world.CountLogs("Can not play"), 2);
    EXPECT_EQ(System().Played().size(), 1u);

    // playOnAwake is on by default, so enabling already plays the hum; the Play after it restarts
    // it.
    source->SetEnabled(true);
    source->Play();
    Object::Destroy(&source->gameObject());
    world.StepFrames(1);
    EXPECT_TRUE(Last().stopped);
    // The reference goes null with the object, while the copied name stays.
    EXPECT_EQ(Last().source.Get(), nullptr);
    EXPECT_EQ(Last().sourceName, "Speaker");
}

TEST_F(Audio, ClipAtPointPlaysFromATemporaryObjectUntilTheClipEnds) {
    EXPECT_EQ(AudioSource::PlayClipAtPoint(Ref<AudioClip>(), Vector3::zero), nullptr);
    Time::SetTimeScale(0.0f);  // the carrier goes on the audio clock, not on game time
    GameObject* carrier = AudioSource::PlayClipAtPoint(Clip("Boom", 0.5f), Vector3(1, 2, 3), 0.75f);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->Name(), "One shot audio");
    EXPECT_EQ(carrier->transform().Position(), Vector3(1, 2, 3));
    EXPECT_EQ(carrier->GetComponent<AudioSource>()->SpatialBlend(), 1.0f);
    EXPECT_FLOAT_EQ(Last().volume, 0.75f);
    // Shows when the object is gone without touching the raw pointer, which dangles by then.
    Ref<GameObject> ref(carrier);
    world.StepSeconds(0.25f);
    EXPECT_TRUE(ref);
    world.StepSeconds(0.25f);
    EXPECT_FALSE(ref);
    EXPECT_NEAR(*Last().endTime - Last().startTime, 0.5, 1e-6);
}

// Starts another sound when its object goes away.
class PlaysOnDisable : public Behaviour {
public:
    // Not owned; must be set before the object is disabled.
    AudioSource* next = nullptr;
    void OnDisable() override { next->Play(); }
};

// The blip ends at 0.25 s, and its entry leaves AudioSystem's list in the same step as the answer
// joins it. The drone must still move once a frame, and the answer must be tracked, or it would
// never end.
TEST_F(Audio, ASourceEndingAmongOthersLeavesTheirClocksRunning) {
    AudioSource* early = Source("Early");
    early->SetClip(Clip("Drone", 4.0f));
    early->Play();
    AudioSource* late = Source("Late");
    late->SetClip(Clip("Answer", 0.5f));
    GameObject* carrier = AudioSource::PlayClipAtPoint(Clip("Blip", 0.25f), Vector3::zero);
    carrier->AddComponent<PlaysOnDisable>()->next = late;

    world.StepSeconds(0.25f);  // the blip ends; its carrier going away starts the answer
    ASSERT_TRUE(late->IsPlaying());
    const double answered = System().Played().back().startTime;
    world.StepSeconds(0.5f);
    EXPECT_FALSE(late->IsPlaying());
    ASSERT_TRUE(System().Played().back().endTime);
    EXPECT_NEAR(*System().Played().back().endTime - answered, 0.5, 1e-6);
    EXPECT_TRUE(early->IsPlaying());
    // 0.25 + 0.5 s: no frame was skipped or counted twice.
    EXPECT_FLOAT_EQ(early->Time(), 0.75f);
}

}  // namespace
}  // namespace engine
