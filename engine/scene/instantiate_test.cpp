/*
 * Tests the object ceiling of Instantiate, first by filling a world to the limit by hand, then
 * with a component that keeps copying its own object. Both check the object count and how often
 * the refusal is logged.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

// Copies its own object every frame: the number of copies doubles each frame.
class SelfCopier : public Behaviour {
public:
    void Start() override { StartRoutine(CopyForever()); }

private:
    Routine CopyForever() {
        while (true) {
            // The result is ignored, so a refused copy does not end the routine; it tries again
            // next frame.
            Instantiate(gameObject());
            co_await WaitForNextFrame{};
        }
    }
};
// Unregistered components are not copied, so without this the copies would not copy themselves in
// turn.
VEXA_COMPONENT(SelfCopier, Behaviour) {}

std::size_t Held(const World& world) {
    return world.Objects().size();
}

TEST(InstantiateCeiling, ACopyThatWouldPassTheCeilingIsRefusedOnceLoudly) {
    TestWorld world;
    GameObject* pair = world.Spawn("Pair");
    world.Spawn("Child")->transform().SetParent(&pair->transform(), false);
    while (Held(world) < kMaxObjectsPerWorld - 2) world.CreateGameObject("Filler");

    GameObject* copy = Instantiate(*pair);  // two objects: exactly up to the ceiling
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Held(world), kMaxObjectsPerWorld);
    EXPECT_EQ(copy->transform().ChildCount(), 1);

    // Even a single object no longer fits.
    EXPECT_EQ(Instantiate(*world.FindObject("Filler")), nullptr);
    EXPECT_EQ(Instantiate(*pair, Vector3(1, 0, 0), Quaternion::identity), nullptr);
    EXPECT_EQ(Held(world), kMaxObjectsPerWorld) << "nothing half-copied";
    EXPECT_EQ(world.CountLogs("Instantiate: 'Filler' was not copied"), 1);
    EXPECT_EQ(world.CountLogs("was not copied"), 1) << "one message for a run of refusals";

    // Room again once the sweep frees objects; a later refusal is told anew.
    Object::Destroy(copy);
    world.StepFrames(1);
    // This success clears the reported flag and leaves too little room for the pair, so the next
    // refusal logs a second message.
    ASSERT_NE(Instantiate(*world.FindObject("Filler")), nullptr);
    ASSERT_EQ(Instantiate(*pair), nullptr);
    EXPECT_EQ(world.CountLogs("was not copied"), 2);
}

TEST(InstantiateCeiling, ATemplateCopyingItselfStopsAtTheCeilingAndTheRunGoesOn) {
    TestWorld world;
    world.Spawn("Seed")->AddComponent<SelfCopier>();
    world.StepFrames(20);  // 2^17 would pass the ceiling
    EXPECT_LE(Held(world), kMaxObjectsPerWorld);
    // Doubling passes through 2^16 = 65,536, already more than half the ceiling.
    EXPECT_GT(Held(world), kMaxObjectsPerWorld / 2);
    // Nothing is destroyed here, so no copy succeeds after the first refusal and the message is
    // not repeated.
    EXPECT_EQ(world.CountLogs("was not copied: the world holds"), 1);
}

}  // namespace
}  // namespace engine
