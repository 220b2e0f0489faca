/*
 * Plays one stretch of a source's clip by seeking, starting and scheduling the stop.
 */
#include "core/weapons/sound_slice.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace Vexa {

void PlaySoundSlice(engine::AudioSource* source, float start, float end,
                    std::optional<float> volume) {
    if (!source) return;
    if (source->IsPlaying()) source->Stop();
    source->SetPitch(engine::Time::TimeScale());
    source->SetTime(start);
    if (volume) source->SetVolume(*volume);
    source->Play();
    // The end counts from the clock's current time, so a slice from 0.2 to 0.35 is scheduled to
    // stop 0.15 s from now.
    const double now = engine::AudioSystem::Of(source->gameObject().world()).DspTime();
    source->SetScheduledEndTime(now + (end - start));
}

}  // namespace Vexa
