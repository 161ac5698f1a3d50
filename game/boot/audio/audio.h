// Guest records of the game's audio driver: the manager, the output records
// of each frame, the sample-fetch cache, the synthesizer configuration, the
// voice records of the sequencer and the request queues.
#pragma once

#include <cstdint>

namespace game::boot::audio {

// Fixed configuration of the driver.
inline constexpr uint32_t kOutputRate = 44100;
inline constexpr uint32_t kFramesPerRetrace = 1;
inline constexpr uint32_t kCommandsPerFrame = 4096;
inline constexpr uint32_t kCommandLists = 2;
inline constexpr uint32_t kOutputRecords = 3;
inline constexpr uint32_t kDmaBuffers = 39;
inline constexpr uint32_t kDmaBufferSize = 2560;
inline constexpr uint32_t kPiRequests = 64;
inline constexpr uint32_t kPiRequestSize = 24;
inline constexpr uint32_t kQueueSlots = 64;
inline constexpr uint32_t kThreadId = 3;
inline constexpr uint32_t kThreadPriority = 12;
inline constexpr uint32_t kHeapSize = 0x35000;
inline constexpr uint32_t kBankFiles = 6;
inline constexpr int32_t kHeadroom = 256;
inline constexpr uint32_t kDmaKeepFrames = 4;
inline constexpr uint32_t kTaskTypeAudio = 2;
inline constexpr uint32_t kMicrocodeDataSize = 2048;
inline constexpr uint32_t kDriverFrameMicroseconds = 5000;
inline constexpr uint32_t kStartupFrames = 8;
inline constexpr uint32_t kSoundVoices = 16;
inline constexpr uint32_t kVoices = 20;

// Scheduler messages: the retrace message's type, and the done message of an
// output record.
inline constexpr int16_t kMsgRetrace = 1;
inline constexpr int16_t kMsgFrameDone = 2;

// audio_manager (0x80091BD8).
namespace manager {
inline constexpr uint32_t cmd_lists = 0x00;  // u32 x 2
inline constexpr uint32_t records = 0x08;    // u32 x 3
}  // namespace manager

// audio_frame_record: 104 bytes, three of them.
namespace frame_record {
inline constexpr uint32_t kSize = 104;
inline constexpr uint32_t samples_buf = 0;  // u32 sample buffer
inline constexpr uint32_t samples = 4;      // s16 samples this frame
inline constexpr uint32_t task = 8;         // the 88-byte scheduler task
inline constexpr uint32_t link = 8;
inline constexpr uint32_t os_task = 24;  // the 64-byte OSTask
inline constexpr uint32_t type = 24;
inline constexpr uint32_t flags = 28;
inline constexpr uint32_t boot_ucode = 32;
inline constexpr uint32_t boot_ucode_size = 36;
inline constexpr uint32_t ucode = 40;
inline constexpr uint32_t ucode_data = 48;
inline constexpr uint32_t ucode_data_size = 52;
inline constexpr uint32_t data_ptr = 72;
inline constexpr uint32_t data_size = 76;
inline constexpr uint32_t yield_ptr = 80;
inline constexpr uint32_t yield_size = 84;
inline constexpr uint32_t reply_queue = 88;
inline constexpr uint32_t reply_msg = 92;
inline constexpr uint32_t msg = 96;        // s16 message type (2)
inline constexpr uint32_t msg_self = 100;  // u32 the record itself
}  // namespace frame_record

// audio_dma_state (0x80096020).
namespace dma_state {
inline constexpr uint32_t initialised = 0;  // u8
inline constexpr uint32_t used = 4;         // u32 head of the used list
inline constexpr uint32_t free = 8;         // u32 head of the free list
}  // namespace dma_state

// audio_dma_buffer: 20 bytes each.
namespace dma_buffer {
inline constexpr uint32_t kSize = 20;
inline constexpr uint32_t next = 0;
inline constexpr uint32_t prev = 4;
inline constexpr uint32_t rom = 8;
inline constexpr uint32_t last_frame = 12;
inline constexpr uint32_t buffer = 16;
}  // namespace dma_buffer

// The synthesizer configuration that audio_start builds.
namespace synth_config {
inline constexpr uint32_t kSize = 0x24;
inline constexpr uint32_t max_voices = 0x00;
inline constexpr uint32_t max_physical = 0x04;
inline constexpr uint32_t max_updates = 0x08;
inline constexpr uint32_t dma_new = 0x10;
inline constexpr uint32_t heap = 0x14;
inline constexpr uint32_t output_rate = 0x18;
inline constexpr uint32_t fx_type = 0x1C;  // u8
inline constexpr uint32_t fx_params = 0x20;
}  // namespace synth_config

// The manager configuration: three s32.
namespace manager_config {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t output_rate = 0;
inline constexpr uint32_t frames_per_retrace = 4;
inline constexpr uint32_t commands = 8;
}  // namespace manager_config

// The synthesizer client record.
namespace client {
inline constexpr uint32_t next = 0;
inline constexpr uint32_t data = 4;
inline constexpr uint32_t handler = 8;
inline constexpr uint32_t time = 12;
inline constexpr uint32_t samples_left = 16;
}  // namespace client

// seq_voice: 20 records of 216 bytes.
namespace voice {
inline constexpr uint32_t kSize = 216;
inline constexpr uint32_t request = 0;              // u32
inline constexpr uint32_t priority = 4;             // u8
inline constexpr uint32_t start_delay = 5;          // u8
inline constexpr uint32_t update_flags = 6;         // u8
inline constexpr uint32_t stream_pos = 8;           // u32
inline constexpr uint32_t bank = 12;                // u8
inline constexpr uint32_t program = 13;             // u8
inline constexpr uint32_t sounding = 14;            // u8
inline constexpr uint32_t stopping = 15;            // u8
inline constexpr uint32_t fx_send = 16;             // u8
inline constexpr uint32_t wave_table = 20;          // u32
inline constexpr uint32_t tempo = 24;               // u16, 8.8
inline constexpr uint32_t tick_accum = 26;          // u16
inline constexpr uint32_t tempo_target = 28;        // u8
inline constexpr uint32_t tempo_steps = 29;         // u8
inline constexpr uint32_t tempo_delta = 30;         // s16
inline constexpr uint32_t duration = 32;            // u8
inline constexpr uint32_t wait = 33;                // u8
inline constexpr uint32_t gate = 34;                // u8
inline constexpr uint32_t gate_set = 35;            // u8
inline constexpr uint32_t gate_ticks = 36;          // u8
inline constexpr uint32_t note = 37;                // u8
inline constexpr uint32_t pitch = 40;               // s32, 1/256 semitone
inline constexpr uint32_t tune = 44;                // s16, then transpose, fine_tune, loop_pitch, loop2_pitch
inline constexpr uint32_t transpose = 46;           // s16
inline constexpr uint32_t fine_tune = 48;           // s16
inline constexpr uint32_t loop_pitch = 50;          // s16
inline constexpr uint32_t vibrato_offset = 54;      // s16
inline constexpr uint32_t jitter_offset = 56;       // u16
inline constexpr uint32_t volume = 58;              // u16, 8.8
inline constexpr uint32_t loop_velocity = 64;       // s16, then loop2_velocity
inline constexpr uint32_t volume_delta = 68;        // s16
inline constexpr uint32_t volume_target = 70;       // u8
inline constexpr uint32_t volume_steps = 71;        // u8
inline constexpr uint32_t velocity = 72;            // u8
inline constexpr uint32_t env_phase = 73;           // u8: 0 attack, 1 decay, 2 sustain, 3 release
inline constexpr uint32_t env_level = 74;           // u16, 0-256
inline constexpr uint32_t env_time = 76;            // u16
inline constexpr uint32_t attack_time = 78;         // u16
inline constexpr uint32_t decay_time = 80;          // u16
inline constexpr uint32_t sustain_time = 82;        // u16
inline constexpr uint32_t decay_drop = 84;          // u16
inline constexpr uint32_t release_time = 86;        // u16
inline constexpr uint32_t pan = 88;                 // u16: bits 8-14 pan, bit 15 fixed
inline constexpr uint32_t pan_target = 90;          // u8
inline constexpr uint32_t pan_steps = 91;           // u8
inline constexpr uint32_t pan_delta = 92;           // s16
inline constexpr uint32_t loop_count = 94;          // u8
inline constexpr uint32_t loop_start = 96;          // u32
inline constexpr uint32_t loop2_count = 100;        // u8
inline constexpr uint32_t loop2_start = 104;        // u32
inline constexpr uint32_t mark = 108;               // u32
inline constexpr uint32_t section_state = 112;      // u8
inline constexpr uint32_t section_start = 116;      // u32
inline constexpr uint32_t section_return = 120;     // u32
inline constexpr uint32_t glide_delay = 124;        // u8
inline constexpr uint32_t glide_steps = 125;        // u8
inline constexpr uint32_t glide_target = 128;       // s32
inline constexpr uint32_t glide_step = 132;         // s32
inline constexpr uint32_t auto_glide_delay = 136;   // u8
inline constexpr uint32_t auto_glide_time = 137;    // u8
inline constexpr uint32_t auto_glide_offset = 138;  // s16
inline constexpr uint32_t glide_mode = 140;         // u8: 1 = chase
inline constexpr uint32_t jitter_pos = 141;         // u8
inline constexpr uint32_t jitter_mask = 142;        // u16
inline constexpr uint32_t jitter_accum = 144;       // u16
inline constexpr uint32_t jitter_rate = 146;        // u8
inline constexpr uint32_t vibrato_delay = 147;      // u8
inline constexpr uint32_t vibrato_wait = 148;       // u8
inline constexpr uint32_t vibrato_rate = 149;       // u8
inline constexpr uint32_t vibrato_accum = 150;      // u16
inline constexpr uint32_t vibrato_phase = 152;      // u8
inline constexpr uint32_t vibrato_step = 153;       // u8
inline constexpr uint32_t vibrato_depth = 154;      // u16
inline constexpr uint32_t vibrato_level = 156;      // u16
inline constexpr uint32_t vibrato_fade = 158;       // u8
inline constexpr uint32_t vibrato_fade_left = 159;  // u8
inline constexpr uint32_t vibrato_fade_step = 160;  // s16
inline constexpr uint32_t slide_target = 162;       // s16[3]
inline constexpr uint32_t slide_value = 168;        // s16[3]
inline constexpr uint32_t sent_pitch = 176;         // f32
inline constexpr uint32_t sent_volume = 180;        // s16
inline constexpr uint32_t sent_time = 182;          // u16
inline constexpr uint32_t control_scale = 184;      // u8[3]
inline constexpr uint32_t control_base = 187;       // u8[3]
inline constexpr uint32_t fade_level = 190;         // u8
inline constexpr uint32_t fade_step = 191;          // u8
inline constexpr uint32_t ramp_final = 192;         // s16[3]
inline constexpr uint32_t ramp_value = 198;         // s16[3]
inline constexpr uint32_t ramp_delta = 204;         // s16[3]
inline constexpr uint32_t ramp_ticks = 210;         // u8[3]
inline constexpr uint32_t slot = 213;               // u8

// update_flags bits.
inline constexpr uint8_t kUpdateVolume = 1;  // volume and pan
inline constexpr uint8_t kUpdatePitch = 2;
inline constexpr uint8_t kDrumNote = 4;
}  // namespace voice

// seq_start_request.
namespace start_request {
inline constexpr uint32_t count = 0;
inline constexpr uint32_t first_voice = 1;
inline constexpr uint32_t priority = 2;
inline constexpr uint32_t bank = 3;
inline constexpr uint32_t delay = 4;
inline constexpr uint32_t slot = 5;
inline constexpr uint32_t streams = 8;
inline constexpr uint32_t slide_init = 12;  // s16[3]
}  // namespace start_request

// Request queues.
inline constexpr uint32_t kRequestQueueSize = 8;
inline constexpr uint32_t kControlQueueSize = 8;
inline constexpr uint32_t kControlEntrySize = 6;
inline constexpr uint32_t kSoundListSize = 16;
inline constexpr uint32_t kSoundListEntrySize = 4;
inline constexpr uint32_t kListHoldFirst = 1543;
inline constexpr uint32_t kListHoldLast = 1587;
inline constexpr uint32_t kListMinId = 768;
inline constexpr uint32_t kBusy = 255;

// Sequence event lists.
inline constexpr uint32_t kRandomEventSize = 12;
inline constexpr uint32_t kEventSize = 6;

}  // namespace game::boot::audio
