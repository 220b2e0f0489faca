#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace Vexa {

class Grabber;

// A trigger volume that collects the hands inside it and publishes the first one that holds
// nothing (a magazine well lets a free hand in it take the magazine out).
class GrabberArea : public engine::Behaviour {
public:
    // The first grabber in the area that holds nothing, refreshed every frame.
    engine::Ref<Grabber> InArea;
    // In order of entry.
    std::vector<engine::Ref<Grabber>> grabbersInArea;

    Grabber* GetOpenGrabber();

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace Vexa
