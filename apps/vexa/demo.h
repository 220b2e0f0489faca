#pragma once

#include <string>

#include "engine/core/event_list.h"
#include "engine/core/world.h"

namespace vexa_app {

// The demo scene's parts: they show the data format end to end (designer fields, a routine, a
// template instantiated, an event list calling an operation) without any game system.

// Spawns copies of a template on a ring, one per interval, then tells its listeners and quits.
class SparkFountain : public engine::Behaviour {
public:
    float interval = 0.5f;
    int count = 3;
    float radius = 1.0f;
    engine::Ref<engine::GameObject> spark;  // a template
    engine::EventList<int> onFinished;      // raised with the number spawned
    bool quitWhenDone = true;

    void Start() override;

private:
    engine::Routine Spawn();
};

// A spark logs where it appeared and fades out after its lifetime.
class Spark : public engine::Behaviour {
public:
    float lifetime = 0.75f;
    void Start() override;
};

// Says what it heard; the fountain's event list calls it from scene data.
class Announcer : public engine::Behaviour {
public:
    std::string prefix = "[DEMO]";
    void Announce(int value);
};

}  // namespace vexa_app
