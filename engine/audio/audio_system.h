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

    // Finished sounds kept on record. Older finished ones are forgotten a batch at a time, so
    // a session of hours keeps a record of bounded size; sounds still playing always stay.
    static constexpr std::size_t kFinishedKept = 256;

    // The sounds started in this world, in the order of the calls: every one still playing and
    // at least the last kFinishedKept that ended.
    const std::vector<PlayedSound>& Played() const { return played_; }
    // The sounds of one clip, by its name.
    std::vector<const PlayedSound*> PlayedClip(std::string_view clipName) const;
    // How many sounds of the clip were started.
    int CountPlayed(std::string_view clipName) const;

    // --- used by AudioSource ---
    // Files the sound; the number names its record for EndRecord.
    std::size_t Record(PlayedSound sound);
    // Ends a record (once; later calls keep the first end, and a forgotten record stays so).
    void EndRecord(std::size_t record, double time, bool stopped);
    void Track(AudioSource& source);

private:
    void ForgetOldSounds();

    std::vector<PlayedSound> played_;
    std::vector<std::size_t> records_;  // each played_ entry's record number, ascending
    std::size_t nextRecord_ = 0;
    std::size_t forgetAt_ = 2 * kFinishedKept;  // the record's size that starts forgetting
    std::vector<Ref<AudioSource>> active_;
};

}  // namespace engine
