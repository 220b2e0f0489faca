#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/assets.h"

namespace engine {

class AudioSource;

// One sound as it played: what, from where, when, how loud. Kept by value, so the record outlives
// the source object and the scene it played in.
struct PlayedSound {
    Ref<AudioClip> clip;
    std::string clipName;
    Ref<GameObject> source;
    std::string sourceName;
    double startTime = 0.0;  // on the audio clock; later than the call for a delayed start
    // When it went silent: its natural end, or the moment it was stopped. Empty while it sounds.
    std::optional<double> endTime;
    bool stopped = false;  // cut short (Stop, a restart, a disabled or destroyed source)
    float volume = 1.0f;   // the source's volume, times the scale of a one-shot
    float pitch = 1.0f;    // at the start
    bool oneShot = false;
    bool loop = false;
    bool muted = false;

    bool Playing() const { return !endTime.has_value(); }
};

// The world's audio: the clock every source plays on and the record of what played.
//
// The audio clock is the world's unscaled time: sound goes on while the game is paused at time
// scale 0, as players expect of menus and jingles. Each source's position moves by the frame's
// unscaled time times its pitch at the start of every frame, before anything reads it.
class AudioSystem final : public WorldSystem {
public:
    static constexpr int kOrder = 200;

    explicit AudioSystem(World& world) : WorldSystem(world) {}
    static AudioSystem& Of(World& world) { return world.System<AudioSystem>(); }

    int Order() const override { return kOrder; }
    void OnFrameStart() override;

    // Now on the audio clock, in seconds.
    double DspTime() const { return world().Clock().unscaledTime; }

    // Every sound started in this world, in the order of the calls.
    const std::vector<PlayedSound>& Played() const { return played_; }
    // The sounds of one clip, by its name.
    std::vector<const PlayedSound*> PlayedClip(std::string_view clipName) const;
    // How many sounds of the clip were started.
    int CountPlayed(std::string_view clipName) const;

    // --- used by AudioSource ---
    std::size_t Record(PlayedSound sound);
    // Ends a record (once; later calls keep the first end).
    void EndRecord(std::size_t index, double time, bool stopped);
    void Track(AudioSource& source);

private:
    std::vector<PlayedSound> played_;
    std::vector<Ref<AudioSource>> active_;
};

}  // namespace engine
