// The scene load command list: the stream of 16-bit commands of a scene
// record that loads its resources and sets its start position, lights and
// parameters. With staged loading on, a command whose resource is still
// arriving stops the list, and the next call resumes at that command.
#include "game/kit.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::main {

namespace scene_cmd {

// Fields of game_state.
constexpr uint32_t kGroupMask = 0x06;
constexpr uint32_t kGameMode = 0x2C;
constexpr uint32_t kStartAngle = 0x32;
constexpr uint32_t kStartPosition = 0x198;  // x, y, z floats
constexpr uint32_t kSceneValues = 0x29C;    // two floats, copied to +0x2A4
constexpr uint32_t kLightColors = 0xF20;
constexpr uint32_t kLightBytesCopy = 0xF36;

// Fields of staged_load_state.
constexpr uint32_t kStagedOn = 0x00;
constexpr uint32_t kResumePoint = 0x04;
constexpr uint32_t kModelProgress = 0x0C;
constexpr uint32_t kListUnfinished = 0x21;
constexpr uint32_t kFileRead = 0x24;

constexpr uint32_t kKindSaveResume = 24;

bool kind_is(uint8_t* rdram, MipsContext* ctx, uint32_t kind) {
    return call(rdram, ctx, sym::scene_transition_kind) == kind;
}

// Kinds of transition that keep the sounds and group mask of the scene before.
bool kind_in_five_set(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t kind = call(rdram, ctx, sym::scene_transition_kind);
    return kind == 9 || kind == 24 || kind == 29 || kind == 30 || kind == 31;
}

bool resource_table_full(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t slot = call(rdram, ctx, sym::resource_find_free_slot);
    return call(rdram, ctx, sym::resource_slot_id, slot) != 0;
}

// The two resource files of model k, the first and then the second; false
// while one of them is still arriving (the progress byte keeps which).
bool model_files_load(uint8_t* rdram, MipsContext* ctx, int32_t k) {
    Guest g(rdram, ctx);
    if (resource_table_full(rdram, ctx)) return true;
    const uint32_t progress = sym::staged_load_state + kModelProgress;
    const uint32_t entry = sym::model_table - 4 + 4 * static_cast<uint32_t>(k);
    if (g.u8(progress) == 0) {
        if (call(rdram, ctx, sym::resource_load, g.u16(g.u32(g.u32(entry)))) == 0) return false;
        g.w8(progress, 1);
    }
    if (g.u8(progress) == 1) {
        if (call(rdram, ctx, sym::resource_load, g.u16(g.u32(g.u32(entry)) + 2)) == 0) return false;
        g.w8(progress, 0);
    }
    return true;
}

// Three bytes into the light colours and their packed copy.
void light_bytes(Guest& g, uint32_t cmd, uint32_t at, uint32_t copy_at, unsigned count) {
    for (unsigned i = 0; i < count; i++) {
        const uint32_t v = g.u16(cmd + 2 + 2 * i);
        g.w8(sym::game_state + at + i, v);
        g.w8(sym::game_state + copy_at + i, v);
    }
}

void start_position(Guest& g, uint32_t cmd) {
    for (uint32_t i = 0; i < 3; i++) {
        g.wf32(sym::game_state + kStartPosition + 4 * i, static_cast<float>(g.s16(cmd + 2 + 2 * i)));
    }
}

// Opcode 19: a demonstration run with the given input source and demo number.
void demo_setup(uint8_t* rdram, MipsContext* ctx, uint32_t a, uint32_t b) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::input_source_next_set, 2);
    call(rdram, ctx, sym::demo_live_set, a & 0xFF);
    call(rdram, ctx, sym::demo_number_set, b & 0xFF);
    const uint32_t demo = call(rdram, ctx, sym::demo_number_get);
    if (demo == 0 || demo == 3) {
        call(rdram, ctx, sym::player_template_load_demo);
    } else if (demo == 2) {
        g.w16(sym::player_attributes + 0x00, 1365);
        g.w16(sym::player_attributes + 0x02, 1365);
    }
    if (call(rdram, ctx, sym::demo_live_get) != 0) return;
    switch (g.u16(sym::game_state + kGameMode)) {
        case 4: call(rdram, ctx, sym::sound_play, 109); break;
        case 5:
        case 10:
        case 11:
        case 15: call(rdram, ctx, sym::sound_play, 110); break;
        default: break;
    }
}

}  // namespace scene_cmd

// Runs the command list of scene index a0 with the variant flags a1: 1 when
// the list has run to its end, 0 when it stopped at a load still arriving.
void func_80125968_101E138(uint8_t* rdram, MipsContext* ctx) {
    namespace sc = scene_cmd;
    Guest g(rdram, ctx);
    const uint32_t gs = sym::game_state;
    const uint32_t st = sym::staged_load_state;
    const uint32_t variant = g.a1() & 0xFFFF;
    uint32_t p;
    if (g.u8(st + sc::kListUnfinished) != 0) {
        p = g.u32(st + sc::kResumePoint);
    } else {
        const uint32_t record = g.u32(sym::scene_table + 4 * (g.a0() & 0xFFFF));
        if (record == 0) {
            // A scene index without a record has no list: it ends at once.
            call(rdram, ctx, sym::staged_load_reset);
            g.ret(1);
            return;
        }
        p = g.u32(record + 0x0C);
        g.w32(st + sc::kFileRead, 0);
        if (g.u8(st + sc::kStagedOn) != 0) g.w8(st + sc::kListUnfinished, 1);
    }
    // The operand words of the command at p, signed and as floats.
    auto op = [&](unsigned i) { return g.s16(p + 2 * i); };
    auto opf = [&](unsigned i) { return static_cast<float>(op(i)); };
    auto stop = [&]() {
        g.w32(st + sc::kResumePoint, p);
        g.ret(0);
    };
    for (;;) {
        const int32_t opcode = g.s16(p);
        if (opcode == -1) break;
        unsigned words = 2;
        switch (opcode) {
            case 1:
                if (!sc::model_files_load(rdram, ctx, op(1))) return stop();
                break;
            case 3:
                words = 4;
                if (sc::kind_is(rdram, ctx, sc::kKindSaveResume)) break;
                sc::start_position(g, p);
                g.w16(gs + sc::kStartAngle, 0);
                break;
            case 4:
            case 5:
            case 6:
            case 7:
            case 8: {
                // Three bytes each: ambient colour, light 1 colour and direction, light 2 colour and direction.
                const uint32_t at = 3 * static_cast<uint32_t>(opcode - 4);
                words = 4;
                sc::light_bytes(g, p, sc::kLightColors + at, sc::kLightBytesCopy + at, 3);
                break;
            }
            case 9:
                words = 5;
                sc::light_bytes(g, p, sc::kLightColors + 18, sc::kLightBytesCopy + 15, 4);
                break;
            case 10:
                words = 3;
                if ((static_cast<uint32_t>(op(1)) & variant) != 0 && !sc::model_files_load(rdram, ctx, op(2))) {
                    return stop();
                }
                break;
            case 11: {
                words = 10;
                g.w8(gs + 0x2AD, static_cast<uint32_t>(op(1)));
                g.w8(gs + 0x2AE, static_cast<uint32_t>(op(2)));
                g.w8(gs + 0x2B5, static_cast<uint32_t>(op(3)));
                const uint32_t floats_at[] = {0x2C0, 0x2CC, 0x2D8, 0x2E8, 0x2F4};
                for (unsigned i = 0; i < 5; i++) g.wf32(gs + floats_at[i], opf(4 + i));
                g.w8(gs + 0x298, 1);
                g.wf32(gs + 0x300, opf(9));
                break;
            }
            case 12:
                words = 3;
                call(rdram, ctx, sym::scene_script::scene_set_timeline_mode, static_cast<uint32_t>(op(1)));
                call(rdram, ctx, sym::scene_script::scene_set_timeline, static_cast<uint32_t>(op(2)));
                break;
            case 13:
                words = 1;
                while (g.u16(p + 2 * words) != 0) {
                    const uint32_t id = g.u16(p + 2 * words);
                    if (!sc::kind_in_five_set(rdram, ctx)) call(rdram, ctx, sym::sound_play, id);
                    words++;
                }
                words++;
                break;
            case 14:
                if (!sc::kind_in_five_set(rdram, ctx)) g.w16(gs + sc::kGroupMask, static_cast<uint32_t>(op(1)));
                break;
            case 15:
                if (sc::resource_table_full(rdram, ctx)) break;
                if (call(rdram, ctx, sym::resource_load, g.u16(p + 2)) == 0) return stop();
                break;
            case 16: {
                words = 4;
                const uint32_t mask = g.u16(gs + sc::kGroupMask);
                if (mask != 0 && (static_cast<uint32_t>(op(3)) & mask) != 0) {
                    g.wf32(gs + sc::kSceneValues, opf(1));
                    g.wf32(gs + sc::kSceneValues + 4, opf(2));
                }
                g.wf32(gs + sc::kSceneValues + 8, g.f32(gs + sc::kSceneValues));
                g.wf32(gs + sc::kSceneValues + 12, g.f32(gs + sc::kSceneValues + 4));
                break;
            }
            case 17:
                words = 5;
                if (sc::kind_is(rdram, ctx, sc::kKindSaveResume)) break;
                sc::start_position(g, p);
                g.w16(gs + sc::kStartAngle, static_cast<uint32_t>(op(4)));
                break;
            case 18:
                words = 3;
                g.wf32(gs + sc::kSceneValues, opf(1));
                g.wf32(gs + sc::kSceneValues + 8, g.f32(gs + sc::kSceneValues));
                g.wf32(gs + sc::kSceneValues + 4, opf(2));
                g.wf32(gs + sc::kSceneValues + 12, g.f32(gs + sc::kSceneValues + 4));
                break;
            case 19:
                words = 3;
                sc::demo_setup(rdram, ctx, static_cast<uint32_t>(op(1)), static_cast<uint32_t>(op(2)));
                break;
            case 20:
                words = 4;
                if (sc::kind_is(rdram, ctx, sc::kKindSaveResume)) break;
                g.wf32(gs + 0x111C, opf(1));
                g.wf32(gs + 0x1120, opf(2));
                g.wf32(gs + 0x1128, 0.0f);
                g.wf32(gs + 0x1124, opf(3));
                break;
            case 21:
                words = 5;
                if (sc::kind_is(rdram, ctx, sc::kKindSaveResume)) break;
                for (unsigned i = 0; i < 4; i++) g.wf32(gs + 0x111C + 4 * i, opf(1 + i));
                break;
            default: break;  // 2 and unknown opcodes: one operand word, skipped
        }
        p += 2 * words;
    }
    call(rdram, ctx, sym::staged_load_reset);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(func_80125968_101E138, 0x6C8))
// clang-format on

}  // namespace game::main
