#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/world_local.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"
#include "engine/ui/graphic.h"

namespace engine {
class AudioSource;
}

namespace Vexa {

// Two small services: one-shot sounds at a point in the world, from a temporary object that
// goes away when the clip has played, and log lines shown as coloured text in a panel in the
// world, so that they can be read inside the headset. A message repeated in a row folds into one
// line with a count; the panel keeps the last 10 lines.
class VRUtils : public engine::Behaviour {
public:
    engine::Ref<engine::Font> DebugFont;
    engine::Color LogTextColor{0.0f, 1.0f, 1.0f, 1.0f};
    engine::Color WarnTextColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    engine::Color ErrTextColor{1.0f, 0.0f, 0.0f, 1.0f};
    // Parent of the panel's lines (a layout object on a world-space canvas); without it nothing
    // is shown in the world.
    engine::Ref<engine::Transform> DebugTextHolder;

    std::string LastDebugMsg;

    // The current world's utility; else the first in its scenes; else a new "VRUtils" object.
    static VRUtils* Instance();

    void Awake() override;

    void Log(std::string message);
    void Warn(std::string message);
    void Error(std::string message);
    void VRDebugLog(const std::string& message, const engine::Color& color);
    // Removes the oldest lines beyond the most the panel keeps.
    void CullDebugPanel();

    engine::AudioSource* PlaySpatialClipAt(const engine::Ref<engine::AudioClip>& clip,
                                           const engine::Vector3& position, float volume,
                                           float spatialBlend, float pitchMin, float pitchMax,
                                           float pitchRandomness);
    engine::AudioSource* PlaySpatialClipAt(const engine::Ref<engine::AudioClip>& clip,
                                           const engine::Vector3& position, float volume,
                                           float spatialBlend, float pitchRandomness = 0.0f);
    // The time scale, plus a uniform spread either way (none at 0).
    float RandomPitch(float spread);
    // The time scale, times a uniform factor between min and max (none when both are 1).
    float RandomPitch(float min, float max);

private:
    static engine::WorldInstance<VRUtils> instance_;

    float maxDebugLines = 10.0f;
    int debugMsgCount = 0;
};

}  // namespace Vexa
