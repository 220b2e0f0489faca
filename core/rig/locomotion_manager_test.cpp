/*
 * Checks how the locomotion choice is loaded, stored and toggled, using a rig with both travel
 * components. One test feeds in stored values and carries each choice from one rig to the next;
 * the other toggles without storing and watches which components are enabled.
 */
#include "core/rig/locomotion_manager.h"

#include <gtest/gtest.h>

#include "core/rig/rig_test_support.h"
#include "engine/storage/settings_store.h"

namespace Vexa {
namespace {

using testing::RigWorld;

LocomotionManager* AddManager(RigWorld& rig, bool fromPrefs) {
    auto* manager = rig.rig->AddComponent<LocomotionManager>();
    // Must be set before the frame runs, because the manager reads it in Start.
    manager->LoadLocomotionFromPrefs = fromPrefs;
    rig.Frame(1);
    return manager;
}

// The stored choice as the next run reads it back, the key missing included.
TEST(LocomotionManager, TheStoredChoiceComesBackOnTheNextRun) {
    struct Case {
        int stored;  // -1: no key
        LocomotionType loaded;
    };
    // The value 5 stands for a number no choice is stored as; it has to load as smooth locomotion.
    const Case cases[] = {{-1, LocomotionType::Teleport},
                          {0, LocomotionType::Teleport},
                          {1, LocomotionType::SmoothLocomotion},
                          {5, LocomotionType::SmoothLocomotion},
                          {2, LocomotionType::None}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        RigWorld rig;
        if (c.stored >= 0) engine::StoredSettings::SetInt("LocomotionSelection", c.stored);
        LocomotionManager* manager = AddManager(rig, true);
        EXPECT_EQ(manager->SelectedLocomotion(), c.loaded);
        // For None both expectations come out false, so neither component may be enabled.
        EXPECT_EQ(rig.Locomotion().Enabled(), c.loaded == LocomotionType::SmoothLocomotion);
        EXPECT_EQ(rig.Teleport().Enabled(), c.loaded == LocomotionType::Teleport);
    }
    // Every choice saved in one run is the one loaded in the next.
    for (LocomotionType type :
         {LocomotionType::Teleport, LocomotionType::SmoothLocomotion, LocomotionType::None}) {
        RigWorld first;
        AddManager(first, true)->ChangeLocomotion(type, true);
        // The default of -1 is no valid choice, so a key that was never written cannot pass for a
        // stored teleport.
        const int stored = engine::StoredSettings::GetInt("LocomotionSelection", -1);
        RigWorld second;
        // Written again after the second rig is built, so the result does not hang on whether
        // settings outlast the building of a rig.
        engine::StoredSettings::SetInt("LocomotionSelection", stored);
        EXPECT_EQ(AddManager(second, true)->SelectedLocomotion(), type) << stored;
    }
}

TEST(LocomotionManager, TogglesSwitchTheComponentsAndStoreOnlyWhenAsked) {
    RigWorld rig;
    LocomotionManager* manager = AddManager(rig, false);
    EXPECT_EQ(manager->SelectedLocomotion(), LocomotionType::Teleport);
    manager->LocomotionToggle();
    EXPECT_EQ(manager->SelectedLocomotion(), LocomotionType::SmoothLocomotion);
    EXPECT_TRUE(rig.Locomotion().Enabled());
    EXPECT_FALSE(rig.Teleport().Enabled());
    // LocomotionToggle saves only when LoadLocomotionFromPrefs is set, and it is false here.
    EXPECT_FALSE(engine::StoredSettings::HasKey("LocomotionSelection"));
    manager->ChangeLocomotion(LocomotionType::None, false);
    EXPECT_FALSE(rig.Locomotion().Enabled());
    EXPECT_FALSE(rig.Teleport().Enabled());
    manager->ToggleLocomotionType();  // the component's enabled state is left alone
    EXPECT_EQ(manager->SelectedLocomotion(), LocomotionType::SmoothLocomotion);
    EXPECT_FALSE(rig.Teleport().Enabled());
}

}  // namespace
}  // namespace Vexa
