/*
 * Plays one-shot sounds on temporary objects and mirrors log messages onto a text panel in the
 * world. Log, Warn and Error each write to the engine's log first, then pass the message with
 * their colour to VRDebugLog, which either recounts the newest line or adds one, and then has
 * CullDebugPanel trim the oldest. LastDebugMsg and debugMsgCount carry the folding of repeats from
 * one call to the next. Destroyed lines stay in the child list for the rest of the frame, so both
 * the search for the newest line and the trimming look at live ones only.
 */
#include "core/ui/vr_utils.h"

#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace Vexa {

using engine::GameObject;
using engine::Transform;

engine::WorldInstance<VRUtils> VRUtils::instance_;

// Tries the registered instance, then a search of the world, then a new object. Whatever the last
// two give is registered, so later calls end at the first lookup. Without a current world the
// result is null.
VRUtils* VRUtils::Instance() {
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    if (VRUtils* registered = instance_.Get()) return registered;
    if (auto* found = world->FindObjectOfType<VRUtils>()) {
        instance_ = found;
        return found;
    }
    auto* created = world->CreateGameObject("VRUtils")->AddComponent<VRUtils>();
    instance_ = created;
    return created;
}

// The first component to register keeps the slot. A later one removes just itself, leaving its
// game object in place, and must return before the assignment below, or it would replace the
// registered instance while being destroyed.
void VRUtils::Awake() {
    if (VRUtils* registered = instance_.Get(); registered && registered != this) {
        Destroy(this);
        return;
    }
    instance_ = this;
    if (!DebugFont) engine::Debug::Log("DebugFont not specified for VRUTils component.", this);
}

void VRUtils::Log(std::string message) {
    engine::Debug::Log(message, this);
    VRDebugLog(message, LogTextColor);
}

void VRUtils::Warn(std::string message) {
    engine::Debug::LogWarning(message, this);
    VRDebugLog(message, WarnTextColor);
}

void VRUtils::Error(std::string message) {
    engine::Debug::LogError(message, this);
    VRDebugLog(message, ErrTextColor);
}

namespace {

// Lines destroyed earlier in this frame stay among the children until the frame's sweep; they
// are no longer lines of the panel.
Transform* LastLine(const Transform& holder) {
    // Searched from the back because new lines join at the end, so the first live child met is the
    // newest.
    const auto& children = holder.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->gameObject().Alive()) return *it;
    }
    return nullptr;
}

}  // namespace

void VRUtils::VRDebugLog(const std::string& message, const engine::Color& color) {
    Transform* holder = DebugTextHolder.Get();
    // Leaving here also leaves LastDebugMsg untouched, so messages sent while there is no panel do
    // not count as the start of a repeat.
    if (!holder) return;
    // Only the text is compared, not the colour: a Log that repeats the words of a Warn raises the
    // count on the warning's line, which keeps its colour. A new line starts the count at 1, so
    // the second arrival reads "(2) low ammo" and the third "(3) low ammo".
    if (message == LastDebugMsg) {
        ++debugMsgCount;
        const Transform* last = LastLine(*holder);
        if (auto* text = last ? last->gameObject().GetComponent<engine::Text>() : nullptr) {
            text->SetText(engine::Format("({0}) {1}", debugMsgCount, message));
        }
    } else {
        GameObject* go = world().CreateGameObject("Debug Text");
        Transform& t = go->transform();
        t.SetParent(holder, false);
        t.SetLocalPosition(engine::Vector3::zero);
        t.SetLocalScale(engine::Vector3::one);
        t.SetLocalRotation(engine::Quaternion::identity);
        go->AddComponent<engine::RectTransform>();
        auto* text = go->AddComponent<engine::Text>();
        text->SetText(message);
        text->SetHorizontalOverflow(engine::HorizontalWrapMode::Wrap);
        text->SetVerticalOverflow(engine::VerticalWrapMode::Overflow);
        text->SetColor(color);
        text->SetFontSize(32);
        text->SetFont(DebugFont);
        text->SetRaycastTarget(false);
        debugMsgCount = 1;
    }
    CullDebugPanel();
    // Stored without the count prefix, so that the next raw message can be compared with it.
    LastDebugMsg = message;
}

void VRUtils::CullDebugPanel() {
    const Transform* holder = DebugTextHolder.Get();
    if (!holder) return;
    // Count and remove only live lines: a line destroyed before is still a child until the
    // sweep, and destroying it again, or counting it, would remove newer lines too.
    int live = 0;
    for (const Transform* child : holder->Children()) live += child->gameObject().Alive() ? 1 : 0;
    // Walks a copy, so the loop does not depend on the holder's list staying unchanged while lines
    // are destroyed. With 11 live lines and a limit of 10, the first live child goes, the count
    // drops to 10 and the next pass stops.
    for (Transform* child : std::vector<Transform*>(holder->Children())) {
        if (static_cast<float>(live) <= maxDebugLines) break;
        if (!child->gameObject().Alive()) continue;
        Destroy(&child->gameObject());
        --live;
    }
}

engine::AudioSource* VRUtils::PlaySpatialClipAt(const engine::Ref<engine::AudioClip>& clip,
                                                const engine::Vector3& position, float volume,
                                                float spatialBlend, float pitchMin, float pitchMax,
                                                float pitchRandomness) {
    const engine::AudioClip* sound = clip.Get();
    // A missing clip creates no object, and the caller gets null instead of a source.
    if (!sound) return nullptr;
    GameObject* go = world().CreateGameObject("SpatialAudio - Temp");
    go->transform().SetPosition(position);
    auto* source = go->AddComponent<engine::AudioSource>();
    source->SetClip(clip);
    // A nonzero pitchRandomness takes over and the minimum and maximum are ignored; at 0 the range
    // decides.
    source->SetPitch(pitchRandomness != 0.0f ? RandomPitch(pitchRandomness)
                                             : RandomPitch(pitchMin, pitchMax));
    source->SetSpatialBlend(spatialBlend);
    source->SetVolume(volume);
    source->Play();
    // After the clip's length whatever the pitch: a clip played slower is cut off.
    Destroy(go, sound->Length());
    // The source goes away with its temporary object, so callers must not hold on to this pointer
    // past the clip's length.
    return source;
}

engine::AudioSource* VRUtils::PlaySpatialClipAt(const engine::Ref<engine::AudioClip>& clip,
                                                const engine::Vector3& position, float volume,
                                                float spatialBlend, float pitchRandomness) {
    return PlaySpatialClipAt(clip, position, volume, spatialBlend, 1.0f, 1.0f, pitchRandomness);
}

float VRUtils::RandomPitch(float spread) {
    const float scale = engine::Time::TimeScale();
    if (spread == 0.0f) return scale;
    return scale + engine::Random::Range(-spread, spread);
}

// Here the factor multiplies: at a time scale of 2, a range of 0.5 to 1.5 gives 1 to 3.
float VRUtils::RandomPitch(float min, float max) {
    const float scale = engine::Time::TimeScale();
    if (min == 1.0f && max == 1.0f) return scale;
    return scale * engine::Random::Range(min, max);
}

// The quoted field names are the keys that scene data uses to set these members, so renaming one
// breaks the scenes that mention it.
VEXA_COMPONENT(VRUtils, engine::Behaviour) {
    type.Field("DebugFont", &VRUtils::DebugFont)
        .Doc("", "font of the panel's text lines; a note is logged at creation when missing")
        .Field("LogTextColor", &VRUtils::LogTextColor)
        .Doc("", "colour of info lines")
        .Field("WarnTextColor", &VRUtils::WarnTextColor)
        .Doc("", "colour of warning lines")
        .Field("ErrTextColor", &VRUtils::ErrTextColor)
        .Doc("", "colour of error lines")
        .Field("DebugTextHolder", &VRUtils::DebugTextHolder)
        .Doc("",
             "parent of the panel's text lines (a layout object on a world-space canvas); without "
             "it nothing is shown in the world")
        .Operation("Log", &VRUtils::Log)
        .Operation("Warn", &VRUtils::Warn)
        .Operation("Error", &VRUtils::Error);
}

}  // namespace Vexa
