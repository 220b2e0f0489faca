#pragma once

#include <string>

#include "engine/core/behaviour.h"

namespace Vexa {

// A trigger volume of the hub: a hand reaching into a next or back zone steps the narration; a
// tag detector quits for an object tagged `exitTag` (tested first) and loads the fight for one
// tagged `fightTag`. Nothing happens without a hub, or on leaving.
class DemoTriggerZone : public engine::Behaviour {
public:
    enum class ZoneType { NextAudio = 0, PreviousAudio = 1, TagDetector = 2 };

    ZoneType zoneType = ZoneType::NextAudio;
    std::string exitTag = "exitdemo";
    std::string fightTag = "demofight";
    std::string handTag = "Hand";

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Vexa
