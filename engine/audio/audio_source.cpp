/*
 * Plays clips as voices whose positions are worked out from the audio clock. Each start goes
 * through StartVoice, which opens a record in AudioSystem and has the source tracked. From then on
 * AudioSystem calls Advance at every frame start; AdvanceVoice moves a voice and closes its record
 * when it ends, while StopAll closes records early. main_ and oneShots_ hold the live voices, and
 * once both are empty Advance returns false and the source goes untracked until its next start.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace {

// Frame times are sums of float steps: a clip counts as played out this close to its end, as timed
// waits do.
constexpr double kEpsilon = TimeState::kEpsilon;

double ClipLength(const Ref<AudioClip>& clip) {
    const AudioClip* c = clip.Get();
    return c ? std::max(0.0, static_cast<double>(c->Length())) : 0.0;
}

}  // namespace

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}
void AudioSource::SetPitch(float pitch) {
    // Running voices take the new pitch at their next Advance, for that whole frame; the record
    // keeps the pitch the sound started with.
    pitch_ = std::clamp(pitch, 0.0f, 3.0f);
}
void AudioSource::SetSpatialBlend(float blend) {
    spatialBlend_ = std::clamp(blend, 0.0f, 1.0f);
}

float AudioSource::Time() const {
    if (!main_) return static_cast<float>(startPosition_);
    return static_cast<float>(main_->position);
}

void AudioSource::SetTime(float seconds) {
    // The running voice's own clip sets the limit, since SetClip may have replaced clip_ while the
    // old clip plays on.
    const double length = ClipLength(main_ ? main_->clip : clip_);
    const double t = std::clamp(static_cast<double>(seconds), 0.0, length);
    if (main_) {
        main_->position = t;
    } else {
        startPosition_ = t;
    }
}

bool AudioSource::IsPlaying() const {
    return !paused_ && (main_ || !oneShots_.empty());
}

bool AudioSource::CanPlay(const char* what) const {
    if (IsActiveAndEnabled()) return true;
    Debug::LogWarning(Format("Can not {0} a disabled audio source", what), this);
    return false;
}

AudioSource::Voice AudioSource::StartVoice(const Ref<AudioClip>& clip, double startAt,
                                           double position, float volume, bool oneShot) {
    AudioSystem& system = AudioSystem::Of(world());
    const double now = system.DspTime();
    PlayedSound sound;
    sound.clip = clip;
    sound.clipName = clip->Name();
    sound.source = Ref<GameObject>(&gameObject());
    sound.sourceName = gameObject().Name();
    sound.startTime = std::max(startAt, now);
    sound.volume = volume;
    sound.pitch = pitch_;
    sound.oneShot = oneShot;
    sound.loop = !oneShot && loop_;
    sound.muted = mute_;
    Voice voice;
    voice.clip = clip;
    voice.position = position;
    voice.startAt = sound.startTime;
    voice.clock = now;
    voice.oneShot = oneShot;
    // A number rather than a pointer ties the voice to its record, because entries shift when old
    // sounds are forgotten.
    voice.record = system.Record(std::move(sound));
    system.Track(*this);
    return voice;
}

void AudioSource::Play() {
    PlayScheduled(AudioSystem::Of(world()).DspTime());
}

void AudioSource::PlayDelayed(float delaySeconds) {
    PlayScheduled(AudioSystem::Of(world()).DspTime() + std::max(0.0f, delaySeconds));
}

void AudioSource::PlayScheduled(double time) {
    if (!CanPlay("play")) return;
    if (!clip_) return;
    // One-shots survive a restart, but clearing paused_ also releases any that were held.
    StopAll(false);
    paused_ = false;
    // A seek made while idle is used up by this start; the one after begins at 0.
    const double position = startPosition_;
    startPosition_ = 0.0;
    main_ = StartVoice(clip_, time, position, volume_, false);
}

void AudioSource::SetScheduledEndTime(double time) {
    if (main_) main_->endAt = time;
}

void AudioSource::Stop() {
    StopAll(true);
    paused_ = false;
    startPosition_ = 0.0;
}

void AudioSource::Pause() {
    if (main_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::PlayOneShot(const Ref<AudioClip>& clip, float volumeScale) {
    if (!clip) {
        Debug::LogWarning("PlayOneShot was called with no audio clip", this);
        return;
    }
    if (!CanPlay("play a one-shot on")) return;
    const double now = AudioSystem::Of(world()).DspTime();
    // A paused source stays paused, so the new voice waits for UnPause. The scale has no upper
    // limit: volume 0.5 at scale 3 is recorded as 1.5.
    oneShots_.push_back(StartVoice(clip, now, 0.0, volume_ * std::max(0.0f, volumeScale), true));
}

GameObject* AudioSource::PlayClipAtPoint(const Ref<AudioClip>& clip, const Vector3& position,
                                         float volume) {
    if (!clip) {
        Debug::LogWarning("PlayClipAtPoint was called with no audio clip");
        return nullptr;
    }
    GameObject* carrier = GameObject::Create("One shot audio");
    carrier->transform().SetPosition(position);
    auto* source = carrier->AddComponent<AudioSource>();
    source->SetClip(clip);
    source->SetSpatialBlend(1.0f);
    source->SetVolume(volume);
    source->destroyWhenDone_ = true;
    source->Play();
    return carrier;
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
    StopAll(true);
    paused_ = false;
}

void AudioSource::EndVoice(Voice& voice, double time, bool stopped) {
    if (AudioSystem* system = world().FindSystem<AudioSystem>()) {
        system->EndRecord(voice.record, time, stopped);
    }
}

void AudioSource::StopAll(bool includeOneShots) {
    AudioSystem* system = world().FindSystem<AudioSystem>();
    if (!system) return;  // nothing ever played here
    const double now = system->DspTime();
    if (main_) {
        EndVoice(*main_, now, true);
        main_.reset();
    }
    if (includeOneShots) {
        for (Voice& v : oneShots_) EndVoice(v, now, true);
        oneShots_.clear();
    }
}

bool AudioSource::AdvanceVoice(Voice& voice, double now, bool loop) {
    // Only time after the start counts: a voice due at 10.5, last moved at 10.49 and now at 10.51,
    // gains 0.01 s times the pitch.
    const double from = std::max(voice.clock, voice.startAt);
    double to = now;
    if (voice.endAt) to = std::min(to, *voice.endAt);
    voice.clock = now;
    const double pitch = pitch_;
    if (to > from) voice.position += (to - from) * pitch;
    // Must come before the end test, or a zero-length clip would end while still waiting for its
    // start.
    if (now + kEpsilon < voice.startAt) return false;

    const double length = ClipLength(voice.clip);
    if (!loop && voice.position >= length - kEpsilon) {
        // It ended somewhere inside this frame: work back to the moment it did.
        double end = to;
        // At pitch 2, a 1 s clip that was at 0.9 s when the clock read 10.0 is at 1.1 s by 10.1:
        // 0.1 s over, divided by 2, puts the end at 10.05. Pitch 0 skips the division.
        if (pitch > 0.0) end -= (voice.position - length) / pitch;
        // A start position beyond the clip, left from a seek in a longer one, would work back to
        // before this frame; the bound holds the end at `from`.
        EndVoice(voice, std::max(end, std::min(from, to)), false);
        return true;
    }
    // fmod by a zero length gives NaN, so an empty looping clip just keeps counting.
    if (loop && length > 0.0) voice.position = std::fmod(voice.position, length);
    if (voice.endAt && now + kEpsilon >= *voice.endAt) {
        EndVoice(voice, *voice.endAt, true);
        return true;
    }
    return false;
}

bool AudioSource::Advance(double now) {
    // Clocks move on while positions stay, so the held time isn't played in one jump after
    // UnPause. Returning true keeps the source tracked. The pause does not shift startAt or endAt.
    if (paused_) {
        if (main_) main_->clock = now;
        for (Voice& v : oneShots_) v.clock = now;
        return main_ || !oneShots_.empty();
    }
    if (main_ && AdvanceVoice(*main_, now, loop_)) main_.reset();
    std::erase_if(oneShots_, [&](Voice& v) { return AdvanceVoice(v, now, false); });
    return main_ || !oneShots_.empty();
}

// Values go through the setters, so their clamps apply here too; the ranges repeat those clamps
// and must change with them. Scene data uses these property names as keys.
VEXA_COMPONENT(AudioSource, Behaviour) {
    type.Property("clip", &AudioSource::Clip, &AudioSource::SetClip)
        .Doc("", "--- designer settings ---")
        .Property("volume", &AudioSource::Volume, &AudioSource::SetVolume)
        .Doc("", "loudness of what it plays")
        .Range(0, 1)
        .Property("pitch", &AudioSource::Pitch, &AudioSource::SetPitch)
        .Doc("", "playback speed factor")
        .Range(0, 3)
        .Property("loop", &AudioSource::Loop, &AudioSource::SetLoop)
        .Doc("", "start over at the end of the clip")
        .Property("spatialBlend", &AudioSource::SpatialBlend, &AudioSource::SetSpatialBlend)
        .Doc("", "0: heard alike everywhere, 1: placed in the world")
        .Range(0, 1)
        .Property("mute", &AudioSource::Mute, &AudioSource::SetMute)
        .Doc("", "plays silently")
        .Property("playOnAwake", &AudioSource::PlayOnAwake, &AudioSource::SetPlayOnAwake)
        .Doc("", "play the clip when enabled")
        .Operation("Play", &AudioSource::Play)
        .Operation("PlayDelayed", &AudioSource::PlayDelayed)
        .Operation("Stop", &AudioSource::Stop)
        .Operation("Pause", &AudioSource::Pause)
        .Operation("UnPause", &AudioSource::UnPause);
}

}  // namespace engine
