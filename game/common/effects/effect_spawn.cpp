// Effects: short-lived child processes of an owner, one per spawn, started in
// the handler that their type's row names. The owner counts its spawned
// effects at +0x4E and its ended ones at +0x4C.
#include "effect_record.h"
#include "game/kit.h"
#include "sym/common.h"

namespace game::common {

using namespace effect;

namespace {

// Effect type rows: start handler, object kind, key (255 ends the table).
constexpr uint32_t kRowSize = 8;
constexpr uint32_t kRowKind = 4;
constexpr uint32_t kRowKey = 5;
constexpr uint8_t kTableEnd = 255;

// The descriptor's main-handler word.
constexpr uint32_t kDescriptorMain = 0x0C;

// effect_spawn's argument words: owner, type, x, y in a0..a3, then the stack.
constexpr unsigned kArgZ = 4;
constexpr unsigned kArgColors = 5;  // 16 words
constexpr unsigned kArgObjectCount = 21;
constexpr unsigned kArgDuration = 22;
constexpr unsigned kArgScale = 23;  // x, y, z
constexpr unsigned kArgParam = 26;
constexpr unsigned kArgDrawFlags = 27;
constexpr unsigned kSpawnArgs = 28;

// Calls effect_spawn with its full argument list (more stack words than a
// GuestCall carries), keeping the caller's owner, type and position.
uint32_t call_effect_spawn(Guest& g, const uint32_t (&w)[kSpawnArgs]) {
    MipsContext* ctx = g.ctx();
    GuestFrame frame(ctx, 4 * kSpawnArgs);
    for (unsigned i = 0; i < 4; i++) ctx->gprs()[4 + i] = sext32(w[i]);
    for (unsigned i = 4; i < kSpawnArgs; i++) g.w32(frame.addr(4 * i), w[i]);
    get_function(sym::common::effect_spawn)(g.rdram(), ctx);
    return static_cast<uint32_t>(ctx->r2);
}

// The owner, type and position words every shorthand form passes on as given.
void take_common_args(const Guest& g, uint32_t (&w)[kSpawnArgs]) {
    for (unsigned i = 0; i <= kArgZ; i++) w[i] = g.arg(i);
}

// One scale for x, y and z, param 0.0.
void put_tail(uint32_t (&w)[kSpawnArgs], uint32_t count, uint32_t duration, uint32_t scale, uint32_t flags) {
    w[kArgObjectCount] = count;
    w[kArgDuration] = duration;
    w[kArgScale] = w[kArgScale + 1] = w[kArgScale + 2] = scale;
    w[kArgParam] = f32_bits(0.0f);
    w[kArgDrawFlags] = flags;
}

}  // namespace

// The first row of the effect type table whose key is the low byte of a0, or
// 0 when the end row comes first (so type 255 is never found).
void effect_type_find(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint8_t type = static_cast<uint8_t>(g.a0());
    for (uint32_t row = sym::common::effect_type_table;; row += kRowSize) {
        const uint8_t key = g.u8(row + kRowKey);
        if (key == kTableEnd) {
            g.ret(0);
            return;
        }
        if (key == type) {
            g.ret(row);
            return;
        }
    }
}

// Spawns one effect of type a1 under the owner a0 and counts it in the owner's
// spawned children. A type the table lacks spawns nothing; so does an empty
// process pool. v0 = the effect, or 0.
void effect_spawn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t w[kSpawnArgs];
    for (unsigned i = 0; i < kSpawnArgs; i++) w[i] = g.arg(i);
    const uint32_t owner = w[0];
    const uint8_t type = static_cast<uint8_t>(w[1]);

    const uint32_t row = call(rdram, ctx, sym::common::effect_type_find, type);
    if (row == 0) {
        g.ret(0);
        return;
    }
    const uint32_t start = g.u32(row);
    g.w32(sym::common::effect_process_descriptor + kDescriptorMain, start);
    const uint32_t effect = call(rdram, ctx, sym::process_create_child, owner, sym::common::effect_process_descriptor);
    if (effect == 0) {
        g.ret(0);
        return;
    }
    g.w16(owner + kSpawnedChildren, g.u16(owner + kSpawnedChildren) + 1);

    g.w32(effect + kAnimState, 0);
    g.w32(effect + kAnimFlags, 0);
    g.w16(effect + kEndedChildren, 0);
    g.w16(effect + kSpawnedChildren, 0);
    for (unsigned i = 0; i < 3; i++) g.w32(effect + kScale + 4 * i, w[kArgScale + i]);
    g.w32(effect + kPos, w[2]);
    g.w32(effect + kPos + 4, w[3]);
    g.w32(effect + kPos + 8, w[kArgZ]);
    for (unsigned i = 0; i < 16; i++) g.w8(effect + kColor1Start + i, w[kArgColors + i]);
    g.w32(effect + kStartHandler, start);
    g.w16(effect + kElapsed, 0);
    g.w16(effect + kDuration, w[kArgDuration]);
    g.w8(effect + kObjectCount, w[kArgObjectCount]);
    g.w8(effect + kEffectType, type);
    g.w8(effect + kDrawFlags, w[kArgDrawFlags]);
    g.w8(effect + kObjectKind, g.u8(row + kRowKind));
    g.w32(effect + kParam, w[kArgParam]);
    g.ret(effect);
}

// One colour that fades (colour 2 black and transparent), one scale.
void effect_spawn_at(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t w[kSpawnArgs] = {};
    take_common_args(g, w);
    for (unsigned i = 0; i < 8; i++) w[kArgColors + i] = g.arg(5 + i);
    put_tail(w, g.arg(13), g.arg(14), g.arg(15), g.arg(16));
    g.ret(call_effect_spawn(g, w));
}

// Two colours that stay as they are, one scale.
void effect_spawn_at_ext(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t w[kSpawnArgs] = {};
    take_common_args(g, w);
    for (unsigned c = 0; c < 2; c++) {
        for (unsigned i = 0; i < 4; i++) {
            const uint32_t v = g.arg(5 + 4 * c + i);
            w[kArgColors + 8 * c + i] = v;
            w[kArgColors + 8 * c + 4 + i] = v;
        }
    }
    put_tail(w, g.arg(13), g.arg(14), g.arg(15), g.arg(16));
    g.ret(call_effect_spawn(g, w));
}

// Two colours that keep their red, green and blue and fade their alphas.
void effect_spawn_at_ext2(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t w[kSpawnArgs] = {};
    take_common_args(g, w);
    for (unsigned c = 0; c < 2; c++) {
        const unsigned in = 5 + 5 * c;
        for (unsigned i = 0; i < 3; i++) {
            w[kArgColors + 8 * c + i] = g.arg(in + i);
            w[kArgColors + 8 * c + 4 + i] = g.arg(in + i);
        }
        w[kArgColors + 8 * c + 3] = g.arg(in + 3);
        w[kArgColors + 8 * c + 7] = g.arg(in + 4);
    }
    put_tail(w, g.arg(15), g.arg(16), g.arg(17), g.arg(18));
    g.ret(call_effect_spawn(g, w));
}

// Sends the effect back to its type's start handler.
void effect_restart(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    call(rdram, ctx, sym::process_goto, effect, g.u32(effect + kStartHandler));
}

// The last state of every effect: counted as ended by its owner, then gone
// with its objects and children.
void effect_end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t owner = g.u32(effect + kParent);
    g.w16(owner + kEndedChildren, g.u16(owner + kEndedChildren) + 1);
    call(rdram, ctx, sym::process_destroy, effect);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_type_find, 0x58),
    QV_FN(effect_spawn, 0x168),
    QV_FN(effect_spawn_at, 0xC8),
    QV_FN(effect_spawn_at_ext, 0xDC),
    QV_FN(effect_spawn_at_ext2, 0xDC),
    QV_FN(effect_restart, 0x24),
    QV_FN(effect_end, 0x30))
// clang-format on

}  // namespace game::common
