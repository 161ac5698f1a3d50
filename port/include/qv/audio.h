// The game's sound on an SDL queued-audio device: 16-bit stereo buffers with
// the user's volume and output mode, the menu cues mixed in, and a small rate
// correction that keeps the device queue near its target. Without a device a
// virtual queue, drained by the clock, keeps the game's audio timing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// ---- start-up (main thread, before the runtime starts) ----

// Loads the [audio] settings and starts SDL's audio subsystem.
void init_audio();
// Opens the output at `rate` (4000..192000, else at the current rate); with
// QV_NOAUDIO set and not empty no device is opened and the virtual queue runs.
bool open_audio(uint32_t rate);
// Closes an open device and opens the default playback device at `rate`.
// False (and the virtual queue) when SDL has none.
bool open_audio_device(uint32_t rate);

// ---- the runtime's audio callbacks (game threads) ----

// `count` 16-bit samples, two per frame, as the game left them in guest memory.
void queue_samples(int16_t* samples, size_t count);
// A new output rate in Hz; the device is reopened when the rate really changes.
void set_frequency(uint32_t rate);
// Frames still to be played.
size_t get_audio_frames_remaining();

// ---- for the rest of the port ----

// The rate the samples are produced at: the open device's, else the output rate.
uint32_t audio_output_rate();
// Buffers handed to queue_samples since start (the hang watchdog reads it).
uint64_t queue_samples_calls();
// Buffers dropped because the device queue was too long.
uint64_t audio_dropped_buffers();

// Adds the port's own sounds to each outgoing buffer (stereo frames, `count`
// samples) before the volume; set once the menu cues are prepared. May read
// audio_output_rate.
using AudioMixer = void (*)(int16_t* frames, uint64_t count);
void set_audio_mixer(AudioMixer mixer);

// ---- the arithmetic of the output path ----

// Volume and output mode (mono, crossfeed) of the [audio] settings, in place
// over count / 2 frames. The crossfeed filters run on from buffer to buffer.
void apply_audio_effects(int16_t* frames, size_t count);

// Linear-interpolation resampler with its phase and previous frame carried
// from call to call: `step` input frames per output frame.
class AudioResampler {
public:
    // Resamples n frames; the result stays in output() until the next call.
    // Returns the number of output frames.
    size_t run(const int16_t* frames, size_t n, double step);
    const std::vector<int16_t>& output() const { return out_; }
    double phase() const { return phase_; }

private:
    double phase_ = 0.0;
    int16_t previous_[2] = {0, 0};
    std::vector<int16_t> out_;
};

// The resampling step for a device queue of `queued_bytes`: 1 + maxc x the
// queue's relative distance from the target, clamped to -1..1.
double audio_rate_step(uint32_t queued_bytes, uint32_t rate, double target_ms, double maxc);
// The device queue (bytes) above which a new buffer is dropped.
uint32_t audio_drop_limit(uint32_t rate, double max_ms);

// Closes the device and forgets every state and every setting read once
// (tests only).
void reset_audio_for_tests();
// The open SDL device id, 0 in virtual mode (tests only).
uint32_t audio_device_for_tests();

}  // namespace qv
