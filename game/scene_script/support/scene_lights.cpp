// The scene's lights: one ambient and up to five directional lights, kept in
// the layout the graphics microcode loads them from, and loaded every frame by
// a small display list that the lights holder's display object draws. The
// lights holder owns scene channel 1: it runs the channel's commands, turns the
// lights whose spin is on and rebuilds the light-loading commands.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_lights_detail {

namespace ss = sym::scene_script;

constexpr int32_t kLights = 5, kMaxCount = 5, kCountAbove = 4;
constexpr uint32_t kChannel = 1;

// scene_lights: the ambient light (8 bytes), then directional light n at
// +8 + 16n: colour, its copy, direction.
constexpr uint32_t kDirectional = 8, kLightSize = 16;
constexpr uint32_t kColourCopy = 4, kDirection = 8;

// Spin record n at scene_light_spins + 36n: three enable flags, then per axis
// a value byte and a step word.
constexpr uint32_t kSpinSize = 36, kSpinValue = 12, kSpinStep = 16, kSpinAxisSize = 8;

// The light-loading commands.
constexpr uint32_t kMoveLight = 0xDC08000A, kEndList = 0xDF000000, kCommandSize = 8;
constexpr uint32_t kDrawList = 0x40000000;

// Display object word: its slot record; slot words: the drawn list and +0x28.
constexpr uint32_t kSlotRecord = 0x30, kSlotList = 0x30, kSlotWord28 = 0x28;

// game_state bytes cleared at a scene's start.
constexpr uint32_t kStateBytesA = 0xF20, kStateBytesAEnd = 0xF25;
constexpr uint32_t kStateBytesB = 0xF29, kStateBytesBEnd = 0xF2B;

bool valid_light(uint32_t n) { return n < static_cast<uint32_t>(kLights); }
uint32_t light_of(uint32_t n) { return ss::scene_lights + kDirectional + kLightSize * n; }
uint32_t spin_of(uint32_t n) { return ss::scene_light_spins + kSpinSize * n; }

void write_colour(const Guest& g, uint32_t a, uint32_t r, uint32_t gr, uint32_t b) {
    for (uint32_t o : {0u, kColourCopy}) {
        g.w8(a + o, r);
        g.w8(a + o + 1, gr);
        g.w8(a + o + 2, b);
        g.w8(a + o + 3, 0);
    }
}

// A direction component: -128 becomes 127 and 0 becomes 1.
uint8_t direction_byte(uint32_t v) {
    const int8_t s = static_cast<int8_t>(v);
    if (s == -128) return 127;
    if (s == 0) return 1;
    return static_cast<uint8_t>(s);
}

// The command that loads light `slot` (1-based) from `source`.
void write_light_load(const Guest& g, uint32_t at, uint32_t slot, uint32_t source) {
    const uint32_t index = slot - 1;
    g.w32(at, kMoveLight | (((24 * index + 48) / 8) << 8));
    g.w32(at + 4, source);
}

void copy_count_command(const Guest& g, int32_t count) {
    const uint32_t from = ss::scene_light_count_commands + kCommandSize * static_cast<uint32_t>(count);
    const uint32_t to = g.u32(ss::scene_lights_count_command_ptr);
    g.w32(to, g.u32(from));
    g.w32(to + 4, g.u32(from + 4));
}

}  // namespace scene_lights_detail

// Initial main handler of the lights holder: a0 process, a1 object list.
void scene_lights_holder_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    g.w32(ss::scene_lights_ready_word, 0);
    call(rdram, ctx, ss::scene_lights_spawn, process, objects);
    call(rdram, ctx, ss::scene_channel_reset, kChannel);
    call(rdram, ctx, sym::process_goto, process, ss::scene_lights_holder_wait);
}

// Ready and waiting for the scene to start; spins stay off until then.
void scene_lights_holder_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_lights_ready_word, 1);
    call(rdram, ctx, ss::scene_light_spin_reset);
    if (call(rdram, ctx, ss::scene_is_active) != 0)
        call(rdram, ctx, sym::process_goto, process, ss::scene_lights_holder_run);
}

// Every frame of the scene: channel 1's command, the spins, the light loads.
void scene_lights_holder_run(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    g.w32(ss::scene_lights_holder_process, g.a0());
    g.w32(ss::scene_lights_holder_objects, g.a1());
    call(rdram, ctx, ss::scene_command_run, ss::scene_lights_handlers, kChannel, ss::scene_lights_command);
    call(rdram, ctx, ss::scene_light_spin_step);
    call(rdram, ctx, ss::scene_lights_build);
}

// v0 = the lights holder's ready word.
void scene_lights_ready(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::scene_lights_ready_word));
}

// a0 count: 0 to 5 is stored (v0 = 1); above 5 stores 4 and below 0 stores 0
// (v0 = 0).
void scene_set_light_count(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    const int32_t count = static_cast<int32_t>(g.a0());
    if (count > kMaxCount) {
        g.w32(ss::scene_light_count, kCountAbove);
        g.ret(0);
    } else if (count < 0) {
        g.w32(ss::scene_light_count, 0);
        g.ret(0);
    } else {
        g.w32(ss::scene_light_count, static_cast<uint32_t>(count));
        g.ret(1);
    }
}

// a0 r, a1 g, a2 b.
void scene_set_ambient_color(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    write_colour(g, ss::scene_lights, g.a0(), g.a1(), g.a2());
}

// a0 light (0 to 4; another number writes nothing), a1 r, a2 g, a3 b.
void scene_set_light_color(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    if (!valid_light(g.a0())) return;
    write_colour(g, light_of(g.a0()), g.a1(), g.a2(), g.a3());
}

// a0 light (0 to 4; another number writes nothing), a1 x, a2 y, a3 z (bytes).
void scene_set_light_direction(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    if (!valid_light(g.a0())) return;
    const uint32_t d = light_of(g.a0()) + kDirection;
    g.w8(d, direction_byte(g.a1()));
    g.w8(d + 1, direction_byte(g.a2()));
    g.w8(d + 2, direction_byte(g.a3()));
    g.w8(d + 3, 0);
}

// a0 process, a1 its object list. Creates the display object that loads the
// lights and resets them: count 1, all black, every direction (1, 1, 1).
void scene_lights_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    call(rdram, ctx, sym::object_create, process, ss::scene_lights_object_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    g.w32(ss::scene_light_count, 1);
    copy_count_command(g, 1);
    call(rdram, ctx, ss::scene_set_ambient_color, 0, 0, 0);
    for (uint32_t n = 0; n < static_cast<uint32_t>(kLights); n++) {
        call(rdram, ctx, ss::scene_set_light_color, n, 0, 0, 0);
        call(rdram, ctx, ss::scene_set_light_direction, n, 0, 0, 0);
    }
    const uint32_t slot = g.u32(g.u32(objects) + kSlotRecord);
    g.w32(slot + kSlotList, kDrawList | ss::scene_lights_display_list);
    g.w32(slot + kSlotWord28, 0);
    g.ret(1);
}

// An entry of the handler tables that does nothing: v0 = 1.
void scene_lib_return_one(uint8_t* rdram, MipsContext* ctx) { Guest(rdram, ctx).ret(1); }

// Clears the game_state bytes +0xF20 to +0xF25 and +0xF29 to +0xF2B.
void scene_state_bytes_clear(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    for (uint32_t o = kStateBytesA; o <= kStateBytesAEnd; o++) g.w8(sym::game_state + o, 0);
    for (uint32_t o = kStateBytesB; o <= kStateBytesBEnd; o++) g.w8(sym::game_state + o, 0);
}

// a0 light, a1 on/off, a2 axis mask (its lowest of bits 1, 2, 4), a3 step.
// Switching an axis on starts it from the light's present direction.
void scene_light_spin_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t n = g.a0(), on = g.a1(), mask = g.a2(), step = g.a3();
    g.ret(1);
    if (!valid_light(n)) return;
    uint32_t axis;
    if (mask & 1)
        axis = 0;
    else if (mask & 2)
        axis = 1;
    else if (mask & 4)
        axis = 2;
    else
        return;
    const uint32_t spin = spin_of(n);
    if (on != 0) {
        g.w32(spin + 4 * axis, 1);
        g.w8(spin + kSpinValue + kSpinAxisSize * axis, g.u8(light_of(n) + kDirection + axis));
        g.w32(spin + kSpinStep + kSpinAxisSize * axis, step);
    } else {
        g.w32(spin + 4 * axis, 0);
    }
}

// Switches every spin off.
void scene_light_spin_reset(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    for (uint32_t o = 0; o < kSpinSize * kLights; o += 4) g.w32(ss::scene_light_spins + o, 0);
}

// Turns each spinning axis by its step (a byte, wrapping) and writes the
// spinning lights' directions.
void scene_light_spin_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    for (uint32_t n = 0; n < static_cast<uint32_t>(kLights); n++) {
        const uint32_t spin = spin_of(n);
        bool any = false;
        for (uint32_t axis = 0; axis < 3; axis++) {
            if (g.u32(spin + 4 * axis) == 0) continue;
            const uint32_t value = spin + kSpinValue + kSpinAxisSize * axis;
            g.w8(value, g.u8(value) + g.u8(spin + kSpinStep + kSpinAxisSize * axis + 3));
            any = true;
        }
        if (!any) continue;
        const auto value = [&](uint32_t axis) {
            return static_cast<uint32_t>(static_cast<int32_t>(g.s8(spin + kSpinValue + kSpinAxisSize * axis)));
        };
        call(rdram, ctx, ss::scene_set_light_direction, n, value(0), value(1), value(2));
    }
    g.ret(1);
}

// Rewrites the light-count command and the light loads: the directional
// lights as lights 1 to k (at least one), then the ambient light, then the end
// of the list.
void scene_lights_build(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    const int32_t count = g.s32(ss::scene_light_count);
    copy_count_command(g, count);
    const uint32_t k = count == 0 ? 1u : static_cast<uint32_t>(count);
    const uint32_t area = g.u32(ss::scene_lights_commands_ptr);
    for (uint32_t i = 0; i < k; i++) write_light_load(g, area + kCommandSize * i, i + 1, light_of(i));
    write_light_load(g, area + kCommandSize * k, k + 1, ss::scene_lights);
    g.w32(area + kCommandSize * (k + 1), kEndList);
    g.w32(area + kCommandSize * (k + 1) + 4, 0);
    g.ret(1);
}

// Entry of channel 1's handler table: the holder goes back to waiting.
void scene_lights_holder_rewait(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::process_goto, Guest(rdram, ctx).u32(sym::scene_script::scene_lights_holder_process),
         sym::scene_script::scene_lights_holder_wait);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_lights_holder_start, 0x40),
    QV_FN(scene_lights_holder_wait, 0x4C),
    QV_FN(scene_lights_holder_run, 0x54),
    QV_SHARED(scene_channel1_ready, 0xC, scene_lights_ready),
    QV_FN(scene_set_light_count, 0x44),
    QV_FN(scene_set_ambient_color, 0x38),
    QV_FN(scene_set_light_color, 0x40),
    QV_FN(scene_set_light_direction, 0x80),
    QV_FN(scene_lights_spawn, 0xF4),
    QV_FN(scene_lib_return_one, 0x8),
    QV_FN(scene_state_bytes_clear, 0x30),
    QV_FN(scene_light_spin_set, 0x154),
    QV_FN(scene_light_spin_reset, 0xE8),
    QV_FN(scene_light_spin_step, 0xCC),
    QV_FN(scene_lights_build, 0x2C4),
    QV_FN(scene_lights_holder_rewait, 0x40))
// clang-format on

}  // namespace game::scene_script
