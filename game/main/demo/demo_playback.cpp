// The self-running demonstration: loading its recording when a demo scene
// starts, and the player that turns the recording back into controller 1's
// pad record each frame, shows the caption, replays the recorded placements
// of the player and the camera, and ends the demo on a button press.
#include "demo_block.h"
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace demo_playback_detail {
using namespace demo_block;

inline constexpr uint32_t kSceneIndex = sym::game_state + 0x04;  // u16
inline constexpr uint32_t kSceneDone = sym::game_state + 0x02;   // u16
inline constexpr uint32_t kGameMode = sym::game_state + 0x2C;    // u16
inline constexpr uint32_t kPlayerObject = sym::game_state + 0xE0;
inline constexpr uint32_t kCameraObject = sym::game_state + 0xE8;
inline constexpr uint32_t kFrameCounter = sym::system_work + 0xA8;  // u16, cleared when the demo starts
inline constexpr uint32_t kModelRecord = 0x2C;
inline constexpr uint32_t kPadRecordSize = 32;
inline constexpr uint32_t kPadHeld = 2, kPadPressed = 4, kPadStickX = 6, kPadStickY = 8;
inline constexpr uint32_t kModeFirstController = 5;
inline constexpr uint32_t kEndScene = 115;
inline constexpr uint32_t kAbortButtons = 0xF000;  // A, B, Z, Start
inline constexpr uint32_t kAbortSound = 10;
inline constexpr uint32_t kKseg0 = 0x80000000u;

// The recording: 6-byte records; a control record starts with both up and
// down on the control pad.
inline constexpr uint32_t kRecordSize = 6;
inline constexpr uint32_t kControlMark = 0x0C00;
inline constexpr uint32_t kRestart = 0, kEnd = 1, kSync = 2;
inline constexpr uint32_t kSyncRecords = 3;

// The caption's text slot, its blink (shown 18 frames of every 21) and places.
inline constexpr uint32_t kCaptionSlot = 15, kCaptionPeriod = 21, kCaptionShown = 18;

// Player model record and camera record fields.
inline constexpr uint32_t kPlayerX = 0x04, kPlayerZ = 0x0C, kPlayerYaw = 0x12;
inline constexpr uint32_t kEyeX = 0x30, kEyeZ = 0x38, kLookAtX = 0x3C, kLookAtZ = 0x44, kUp = 0x48;

inline void copy_pad(const Guest& g, uint32_t dst, uint32_t src) {
    for (uint32_t k = 0; k < kPadRecordSize; k += 4) g.w32(dst + k, g.u32(src + k));
}

// Loads a game file and gives its address in KSEG0 form; false when the file
// has no resource slot after the load.
inline bool load_file(uint8_t* rdram, MipsContext* ctx, uint32_t id, uint32_t& address) {
    call(rdram, ctx, sym::resource_load, id);
    if (static_cast<int32_t>(call(rdram, ctx, sym::resource_find_slot, id)) == -1) return false;
    address = (call(rdram, ctx, sym::resource_address, id) - kKseg0) | kKseg0;
    return true;
}

// The demo's way out: scene 115 with fade styles 1 and 1.
inline void request_end_scene(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(kSceneIndex, kEndScene);
    GuestCall c(rdram, ctx);
    c.a(0, 2).a(1, kEndScene).a(2, 1).a(3, 1).stack(4, 2).call(sym::func_8012FE50_1028620);
}

inline void clear_event_flags(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::event_flags_b_clear_all);
    call(rdram, ctx, sym::event_flags_c_clear_all);
    call(rdram, ctx, sym::event_flags_clear_all);
}

inline void show_caption(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, kCaptionSlot);
    if (g.u16(kFrameCounter) % kCaptionPeriod >= kCaptionShown) {
        c.a(1, 0).a(2, 0).a(3, sym::demo_caption_blank);
    } else if (g.u16(kGameMode) == kModeFirstController) {
        c.a(1, 24).a(2, 208).a(3, sym::demo_caption_text_b);
    } else {
        c.a(1, 124).a(2, 116).a(3, sym::demo_caption_text);
    }
    c.call(sym::text_slot_compose);
}

// A coordinate of a sync record: forty to the unit.
inline float sync_coordinate(int16_t v) { return static_cast<float>(static_cast<double>(v) / 40.0); }
inline int16_t s16_little(const Guest& g, uint32_t a) { return static_cast<int16_t>(g.u8(a) | (g.u8(a + 1) << 8)); }

// A sync record puts the player and the camera where the recording had them;
// the camera keeps its roll about the new view.
inline void sync_placement(uint8_t* rdram, MipsContext* ctx, uint32_t rec) {
    Guest g(rdram, ctx);
    const uint32_t player = g.u32(g.u32(kPlayerObject) + kModelRecord);
    const uint32_t camera = g.u32(g.u32(kCameraObject) + kModelRecord);
    g.wf32(player + kPlayerX, sync_coordinate(g.s16(rec + 6)));
    g.wf32(player + kPlayerZ, sync_coordinate(g.s16(rec + 8)));
    g.w16(player + kPlayerYaw, static_cast<uint16_t>(s16_little(g, rec + 4)));

    GuestFrame f(ctx, 8);  // roll, heading, pitch
    call(rdram, ctx, sym::camera_get_roll, f.addr(0));
    g.wf32(camera + kEyeX, sync_coordinate(g.s16(rec + 0x0C)));
    g.wf32(camera + kEyeZ, sync_coordinate(g.s16(rec + 0x0E)));
    g.wf32(camera + kLookAtX, sync_coordinate(s16_little(g, rec + 0x0A)));
    g.wf32(camera + kLookAtZ, sync_coordinate(s16_little(g, rec + 0x10)));
    call(rdram, ctx, sym::camera_get_angles, f.addr(2), f.addr(4));
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(g.s16(f.addr(2)))).a(1, static_cast<uint32_t>(g.s16(f.addr(4))));
    c.a(2, static_cast<uint32_t>(g.s16(f.addr(0)))).a(3, camera + kUp);
    c.stack(4, camera + kUp + 4).stack(5, camera + kUp + 8).call(sym::camera_set_up_vector);
}

// Runs the control records from demo_frame on and puts the first input record
// after them into the pad record.
inline void play_records(uint8_t* rdram, MipsContext* ctx, uint32_t recording, uint32_t pad) {
    Guest g(rdram, ctx);
    for (;;) {
        const uint32_t frame = g.u16(kDemoFrame);
        const uint32_t rec = recording + kRecordSize * frame;
        if (g.u16(rec) != kControlMark) {
            g.w16(pad + kPadHeld, g.u16(rec));
            g.w16(pad + kPadPressed, g.u16(rec + 2));
            g.w16(pad + kPadStickX, static_cast<uint16_t>(g.s8(rec + 4)));
            g.w16(pad + kPadStickY, static_cast<uint16_t>(g.s8(rec + 5)));
            g.w16(kDemoFrame, frame + 1);
            return;
        }
        switch (g.u16(rec + 2)) {
            case kRestart:
                clear_event_flags(rdram, ctx);
                g.w16(kDemoFrame, 1);
                break;
            case kEnd:
                clear_event_flags(rdram, ctx);
                request_end_scene(rdram, ctx);
                g.w16(kSceneDone, 1);
                g.w16(kDemoFrame, frame + 1);
                break;
            case kSync:
                if (g.u16(kGameMode) != kModeFirstController) sync_placement(rdram, ctx, rec);
                g.w16(kDemoFrame, frame + kSyncRecords);
                break;
            default: g.w16(kDemoFrame, frame + 1); break;
        }
    }
}
}  // namespace demo_playback_detail

// () Puts the files of the demo about to play in place: the extra data for
// source 4, the recording for sources 2 and 4. 1 once the recording is in
// place; 0 for any other source or when a file does not load.
void demo_data_load(uint8_t* rdram, MipsContext* ctx) {
    using namespace demo_playback_detail;
    Guest g(rdram, ctx);
    const uint32_t source = call(rdram, ctx, sym::input_source_next_get) & 0xFF;
    const uint32_t number = g.u8(kDemoNumber);
    uint32_t address = 0;
    if (source == kSourceDemoWithExtra) {
        if (!load_file(rdram, ctx, g.u16(sym::demo_extra_ids + 2 * number), address)) {
            g.ret(0);
            return;
        }
        g.w32(kDemoExtraData, address);
    }
    if (source != kSourceDemo && source != kSourceDemoWithExtra) {
        g.ret(0);
        return;
    }
    if (!load_file(rdram, ctx, g.u16(sym::demo_recording_ids + 2 * number), address)) {
        g.ret(0);
        return;
    }
    g.w32(kDemoRecording, address);
    g.ret(1);
}

// (pad record) Fills the pad record with controller 1's record, its buttons
// and stick taken from the recording while one is loaded; answers the record.
void demo_pad_feed(uint8_t* rdram, MipsContext* ctx) {
    using namespace demo_playback_detail;
    Guest g(rdram, ctx);
    const uint32_t out = g.a0();
    GuestFrame local(ctx, kPadRecordSize);
    const uint32_t pad = local.addr();
    copy_pad(g, pad, sym::pad_record);
    const uint32_t recording = g.u32(kDemoRecording);
    if (recording != 0) {
        show_caption(rdram, ctx);
        if (call(rdram, ctx, sym::screen_change_busy) == 0 &&
            (g.u16(sym::pad_record + kPadPressed) & kAbortButtons) != 0) {
            request_end_scene(rdram, ctx);
            call(rdram, ctx, sym::sound_play, kAbortSound);
        }
        play_records(rdram, ctx, recording, pad);
    }
    copy_pad(g, out, pad);
    g.ret(out);
}

// () The live demo's frame count.
void demo_live_tick(uint8_t* rdram, MipsContext* ctx) {
    using namespace demo_playback_detail;
    Guest g(rdram, ctx);
    g.w16(kDemoFrame, g.u16(kDemoFrame) + 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(demo_data_load, 0x114),
    QV_FN(demo_pad_feed, 0x424),
    QV_FN(demo_live_tick, 0x18))
// clang-format on

}  // namespace game::main
