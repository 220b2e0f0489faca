/*
 * Checks the log panel and the one-shot sounds in small test worlds. The panel tests send messages
 * through the public log methods and read back the live text lines under the holder, both before
 * and after a frame has swept away the destroyed ones. The sound test runs a clip at several time
 * scales and watches for its temporary object to disappear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ui/vr_utils.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/testing/test_world.h"
#include "engine/ui/graphic.h"

namespace Vexa {
namespace {

// A loaded scene with the utility already wired to an empty holder. The world is declared first,
// so it exists before the pointers into it are looked up.
struct Panel {
    engine::TestWorld world;
    VRUtils* utils = nullptr;
    engine::Transform* holder = nullptr;

    Panel() {
        world.Load(R"({"objects": [
          {"name": "Canvas", "children": [{"name": "Lines"}]},
          {"name": "Utils", "components": [{"type": "VRUtils", "DebugTextHolder": "Canvas/Lines"}]}
        ]})");
        utils = world.Find<VRUtils>("Utils");
        holder = &world.FindObject("Canvas/Lines")->transform();
    }
    // The texts of the lines the panel shows, oldest first.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (engine::Transform* child : holder->Children()) {
            // Lines trimmed in the current frame are still children here; counting them would make
            // the panel look longer than it is.
            if (!child->gameObject().Alive()) continue;
            out.push_back(child->gameObject().GetComponent<engine::Text>()->GetText());
        }
        return out;
    }
};

TEST(VRUtils, ThePanelKeepsTheLastTenLinesEvenWhenManyComeInOneFrame) {
    struct Case {
        int lines;
        bool stepBetween;
        // The oldest line that should survive is the number sent minus 9: with 25 lines, 16 to 25
        // remain.
        std::string first;
    } cases[] = {
        {10, false, "line 1"}, {11, false, "line 2"}, {11, true, "line 2"}, {25, false, "line 16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, step " << c.stepBetween);
        Panel p;
        for (int i = 1; i <= c.lines; ++i) {
            p.utils->Log("line " + std::to_string(i));
            // Stepping lets the sweep run between messages, so trimming is tried both with and
            // without dead lines among the children.
            if (c.stepBetween) p.world.StepFrames(1);
        }
        const auto lines = p.Lines();
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines.front(), c.first);
        EXPECT_EQ(lines.back(), "line " + std::to_string(c.lines));
        p.world.StepFrames(1);
        // After a step the raw child count must agree too, which shows that the trimmed lines were
        // really removed and not just skipped by Lines().
        EXPECT_EQ(p.holder->ChildCount(), 10);
    }
}

TEST(VRUtils, RepeatsFoldIntoOneCountedLineInItsColour) {
    Panel p;
    p.utils->Warn("low ammo");
    p.utils->Warn("low ammo");
    p.utils->Log("low ammo");
    p.utils->Error("jammed");
    p.utils->Log("low ammo");
    // The first three calls share one line although the third comes through Log. "jammed" breaks
    // the run, so the last "low ammo" gets a line of its own.
    EXPECT_EQ(p.Lines(), (std::vector<std::string>{"(3) low ammo", "jammed", "low ammo"}));
    const auto* first = p.holder->GetChild(0)->gameObject().GetComponent<engine::Text>();
    EXPECT_EQ(first->Color(), p.utils->WarnTextColor);
    EXPECT_EQ(first->FontSize(), 32);
    EXPECT_FALSE(first->RaycastTarget());
    // Folding affects the panel alone: the engine's log holds all four "low ammo" messages.
    EXPECT_EQ(p.world.CountLogs("low ammo"), 4);
    EXPECT_TRUE(p.world.Logged("DebugFont not specified for VRUTils component."));
}

TEST(VRUtils, WithoutAHolderOnlyTheLogHearsIt) {
    engine::TestWorld world;
    VRUtils* utils = VRUtils::Instance();
    ASSERT_NE(utils, nullptr);
    EXPECT_EQ(utils->gameObject().Name(), "VRUtils");
    utils->Log("hello");
    EXPECT_TRUE(world.Logged("hello"));
    // Still empty because VRDebugLog returns before recording the message when there is no holder.
    EXPECT_EQ(utils->LastDebugMsg, "");
}

TEST(VRUtils, SpatialOneShotsTakeTheTimeScaleIntoTheirPitchAndEndWithTheClip) {
    struct Case {
        // The last two numbers bound the pitch: 0.5 plus or minus 0.1, exactly 0.5 with no
        // randomness, and 2 times 0.5 to 1.5.
        float min, max, randomness, timeScale, low, high;
    } cases[] = {
        {1, 1, 0.1f, 0.5f, 0.4f, 0.6f},
        {1, 1, 0, 0.5f, 0.5f, 0.5f},
        {0.5f, 1.5f, 0, 2.0f, 1.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.randomness << " at " << c.timeScale);
        engine::TestWorld world;
        engine::Time::SetTimeScale(c.timeScale);
        engine::AudioClip clip("Click", 0.5f);
        auto* source = VRUtils::Instance()->PlaySpatialClipAt(&clip, {1, 2, 3}, 0.7f, 1.0f, c.min,
                                                              c.max, c.randomness);
        ASSERT_NE(source, nullptr);
        EXPECT_GE(source->Pitch(), c.low);
        EXPECT_LE(source->Pitch(), c.high);
        EXPECT_FLOAT_EQ(source->Volume(), 0.7f);
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_EQ(source->Clip().Get(), &clip);
        EXPECT_FLOAT_EQ(source->SpatialBlend(), 1.0f);
        EXPECT_EQ(world.System<engine::AudioSystem>().CountPlayed("Click"), 1);
        EXPECT_EQ(source->gameObject().Name(), "SpatialAudio - Temp");
        EXPECT_EQ(source->transform().Position(), engine::Vector3(1, 2, 3));
        // Gone after the clip's length of game time, whatever the pitch.
        world.StepSeconds(0.5f / c.timeScale - 0.05f);
        EXPECT_NE(world.FindObject("SpatialAudio - Temp"), nullptr);
        world.StepSeconds(0.1f);
        EXPECT_EQ(world.FindObject("SpatialAudio - Temp"), nullptr);
    }
    engine::TestWorld world;
    EXPECT_EQ(VRUtils::Instance()->PlaySpatialClipAt(nullptr, {}, 1, 1), nullptr);
}

}  // namespace
}  // namespace Vexa
