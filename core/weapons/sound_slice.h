#pragma once

#include <optional>

namespace engine {
class AudioSource;
}  // namespace engine

namespace Vexa {

// Weapons keep their short sounds as stretches of one clip on their own source. Plays the clip
// from `start` and schedules its end `end - start` seconds later on the audio clock, pitched by the
// time scale so the sound slows with slow motion. The source's volume is kept when none is given.
// Nothing happens without a source.
void PlaySoundSlice(engine::AudioSource* source, float start, float end,
                    std::optional<float> volume = std::nullopt);

}  // namespace Vexa
