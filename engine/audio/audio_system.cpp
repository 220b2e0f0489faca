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
    const double now = DspTime();
    auto sources = active_;
    std::vector<Ref<AudioSource>> still;
    still.reserve(sources.size());
    for (const Ref<AudioSource>& ref : sources) {
        AudioSource* source = ref.Get();
        if (!source) continue;
        if (source->Advance(now)) {
            still.push_back(ref);
            continue;
        }
        source->tracked_ = false;
        if (source->destroyWhenDone_) Object::Destroy(&source->gameObject());
    }
    // Sources that started playing while we advanced were appended to active_.
    for (std::size_t i = sources.size(); i < active_.size(); ++i) still.push_back(active_[i]);
    active_ = std::move(still);
}

}  // namespace engine
