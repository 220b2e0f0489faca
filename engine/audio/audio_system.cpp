#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_source.h"

namespace engine {

std::vector<const PlayedSound*> AudioSystem::PlayedClip(std::string_view clipName) const {
    std::vector<const PlayedSound*> out;
    for (const PlayedSound& s : played_) {
        if (s.clipName == clipName) out.push_back(&s);
    }
    return out;
}

int AudioSystem::CountPlayed(std::string_view clipName) const {
    return static_cast<int>(PlayedClip(clipName).size());
}

std::size_t AudioSystem::Record(PlayedSound sound) {
    played_.push_back(std::move(sound));
    return played_.size() - 1;
}

void AudioSystem::EndRecord(std::size_t index, double time, bool stopped) {
    if (index >= played_.size() || played_[index].endTime) return;
    played_[index].endTime = std::max(time, played_[index].startTime);
    played_[index].stopped = stopped;
}

void AudioSystem::Track(AudioSource& source) {
    if (source.tracked_) return;
    source.tracked_ = true;
    active_.emplace_back(&source);
}

void AudioSystem::OnFrameStart() {
    // In place, so a frame with sounds playing allocates nothing. Sources that start playing
    // while we advance are appended past `count` and wait for the next frame; the list may grow
    // under us, so each entry is taken out before its source runs.
    const double now = DspTime();
    const std::size_t count = active_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Ref<AudioSource> ref = std::move(active_[i]);
        AudioSource* source = ref.Get();
        if (!source) continue;
        if (source->Advance(now)) {
            active_[kept++] = std::move(ref);
            continue;
        }
        source->tracked_ = false;
        if (source->destroyWhenDone_) Object::Destroy(&source->gameObject());
    }
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(kept),
                  active_.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace engine
