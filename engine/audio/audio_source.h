#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"

namespace engine {

class AudioSystem;
class GameObject;

// A speaker on an object: one clip of its own (Play, Stop, Pause) and any number of one-shots on
// top. Everything runs on the audio clock (see AudioSystem): unscaled time times the pitch, so a
// paused game still hears its menu sounds. What played is kept in the AudioSystem's record.
class AudioSource final : public Behaviour {
public:
    // --- designer settings ---
    const Ref<AudioClip>& Clip() const { return clip_; }
    void SetClip(const Ref<AudioClip>& clip) { clip_ = clip; }
    float Volume() const { return volume_; }
    void SetVolume(float volume);  // 0..1
    float Pitch() const { return pitch_; }
    // 0..3. Reverse playback isn't modelled, so a negative pitch holds the sound still.
    void SetPitch(float pitch);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float SpatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);  // 0 flat .. 1 fully positional
    bool Mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    bool PlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // --- playback ---
    // Seconds into the clip of its own; when it isn't playing, where the next Play starts (0).
    float Time() const;
    // Seeks the playing clip, or sets where the next Play starts.
    void SetTime(float seconds);
    // Its clip or a one-shot is playing (or waiting for a scheduled start), and not paused.
    bool IsPlaying() const;
    bool IsPaused() const { return paused_; }

    // Starts the clip from the beginning, cutting the one already playing.
    void Play();
    void PlayDelayed(float delaySeconds);
    // Starts the clip at a moment of the audio clock (AudioSystem::DspTime); at once when past.
    void PlayScheduled(double time);
    // Ends the clip of its own at a moment of the audio clock.
    void SetScheduledEndTime(double time);
    // Ends the clip and every one-shot.
    void Stop();
    // Holds every voice where it is, until UnPause (or Play, or Stop).
    void Pause();
    void UnPause();
    // Plays `clip` once on top of whatever plays, at the source's volume times `volumeScale`.
    void PlayOneShot(const Ref<AudioClip>& clip, float volumeScale = 1.0f);

    // Plays a clip once at a point, from a temporary object "One shot audio" that goes away when
    // the clip has played out. Returns that object (nullptr without a clip).
    static GameObject* PlayClipAtPoint(const Ref<AudioClip>& clip, const Vector3& position,
                                       float volume = 1.0f);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;

    struct Voice {
        Ref<AudioClip> clip;
        double position = 0.0;
        double startAt = 0.0;
        std::optional<double> endAt;
        double clock = 0.0;
        std::size_t record = 0;
        bool oneShot = false;
    };

    // Moves every voice on to `now`; false once nothing is left to play.
    bool Advance(double now);
    bool CanPlay(const char* what) const;
    Voice StartVoice(const Ref<AudioClip>& clip, double startAt, double position, float volume,
                     bool oneShot);
    // Advances one voice; true when it has ended (and its record is closed).
    bool AdvanceVoice(Voice& voice, double now, bool loop);
    void EndVoice(Voice& voice, double time, bool stopped);
    void StopAll(bool includeOneShots);

    Ref<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    float spatialBlend_ = 0.0f;
    bool mute_ = false;
    bool playOnAwake_ = true;

    std::optional<Voice> main_;
    std::vector<Voice> oneShots_;
    double startPosition_ = 0.0;
    bool paused_ = false;
    bool destroyWhenDone_ = false;  // the carrier of PlayClipAtPoint
    bool tracked_ = false;          // in the AudioSystem's list of sources to advance
};

}  // namespace engine
