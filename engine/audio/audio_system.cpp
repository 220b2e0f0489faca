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
    records_.push_back(nextRecord_);
    if (played_.size() >= forgetAt_) ForgetOldSounds();
    return nextRecord_++;
}

void AudioSystem::ForgetOldSounds() {
    std::size_t finished = 0;
    for (const PlayedSound& s : played_) finished += !s.Playing();
    std::size_t forget = finished > kFinishedKept ? finished - kFinishedKept : 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < played_.size(); ++i) {
        if (forget > 0 && !played_[i].Playing()) {
            --forget;
            continue;
        }
        if (kept != i) {
            played_[kept] = std::move(played_[i]);
            records_[kept] = records_[i];
        }
        ++kept;
    }
    played_.resize(kept);
    records_.resize(kept);
    // Many sounds that never end (loops) would otherwise make every new one pay for a pass.
    forgetAt_ = std::max(2 * kFinishedKept, 2 * kept);
}

void AudioSystem::EndRecord(std::size_t record, double time, bool stopped) {
    const auto it = std::lower_bound(records_.begin(), records_.end(), record);
    if (it == records_.end() || *it != record) return;
    PlayedSound& sound = played_[static_cast<std::size_t>(it - records_.begin())];
    if (sound.endTime) return;
    sound.endTime = std::max(time, sound.startTime);
    sound.stopped = stopped;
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
