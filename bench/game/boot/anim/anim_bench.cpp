// model_animate of a 21-part model (20 posed parts and the root), reported per
// frame: every part plays one looping animation (one state, the usual case),
// or every part plays it at a tick of its own (20 states, 20 key reads).
// Keyframes come from a cartridge stand-in in guest memory, read with the
// same byte-by-byte cost for every frame.
#include <benchmark/benchmark.h>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/thread_context.h"
#include "game/kit.h"
#include "sym/main.h"
#include "testkit/registered.h"

namespace {

constexpr uint32_t kFileOffset = 0x100000;
constexpr uint32_t kCartridge = 0x80A00000;  // guest stand-in of the file at kFileOffset
constexpr uint32_t kTableRecord = 0x80700000;
constexpr uint32_t kObjects = 0x80300000;
constexpr uint32_t kRecords = 0x80310000;
constexpr uint32_t kParts = 0x80320000;
constexpr uint32_t kAnimation = 0x80330000;

constexpr uint32_t kPartCount = 21;
constexpr uint32_t kTracks = 20, kElements = 2, kKeys = 31, kDuration = 60;
constexpr uint32_t kRootTrack = 0x10000;
constexpr uint32_t kAnimId = 0x00010000;

void file_rom_offset_stub(uint8_t* rdram, MipsContext* ctx) { game::Guest(rdram, ctx).ret(kFileOffset); }

// (cartridge offset, destination, size)
void rom_read_stub(uint8_t* rdram, MipsContext* ctx) {
    game::Guest g(rdram, ctx);
    const uint32_t from = kCartridge + (g.a0() - kFileOffset), to = g.a1();
    for (uint32_t i = 0; i < g.a2(); i++) g.w8(to + i, g.u8(from + i));
}

class Guest {
public:
    explicit Guest(bool own_ticks) : rdram_(dirura::allocate_guest_memory()) {
        dirura::reset_lookup_for_tests();
        ctx_.reset();
        ctx_.r29 = sext32(0x80E00000u);
        dirura::current_context() = &ctx_;
        testkit::install_registered_functions(game::sections::boot);
        register_function_override(sym::file_rom_offset, file_rom_offset_stub);
        register_function_override(sym::anim_rom_read, rom_read_stub);

        game::Guest g(rdram_, &ctx_);
        g.wf64(sym::body_height_divisor, 1.0);
        // Model table id 1, entry 0: the header of the animation.
        g.w32(sym::model_table, kTableRecord);  // model-table id 1
        g.w32(kTableRecord + 0, kTableRecord + 0x10);
        g.w16(kTableRecord + 0x10, 3);
        g.w32(kTableRecord + 4, kTableRecord + 0x20);
        g.w32(kTableRecord + 0x20, kTableRecord + 0x30);
        const uint32_t header = kTableRecord + 0x30;
        g.w32(header + 0x00, 0);
        g.w32(header + 0x04, kRootTrack);
        g.w16(header + 0x08, kKeys);
        g.w16(header + 0x0A, 0x8000 | kDuration);
        g.w8(header + 0x0C, kTracks);
        g.w8(header + 0x0D, kElements);
        // Part keys: angles turning with the keyframe, unit scales; the root walks along x.
        for (uint32_t k = 0; k < kKeys; k++) {
            for (uint32_t t = 0; t < kTracks; t++) {
                const uint32_t at = kCartridge + (k * kTracks + t) * kElements * 6;
                for (uint32_t a = 0; a < 3; a++) g.w16(at + 2 * a, (k * 0x100 + t * 0x40 + a) & 0x1FFF);
                for (uint32_t a = 0; a < 3; a++) g.w16(at + 6 + 2 * a, 256);
            }
            const uint32_t root = kCartridge + kRootTrack + 24 * k;
            const float key[6] = {2.0f * k, 0.0f, 0.5f * k, 2.0f * k, 40.0f, 0.5f * k};
            for (uint32_t i = 0; i < 6; i++) g.wf32(root + 4 * i, key[i]);
        }
        for (uint32_t i = 0; i < kPartCount; i++) {
            const uint32_t object = kObjects + 0x40 * i, rec = kRecords + 0xC0 * i;
            g.w32(kParts + 4 * i, object);
            g.w32(object + 0x2C, rec);
            g.w32(rec + 0x28, 0x06000000);  // geometry
            for (uint32_t a = 0; a < 3; a++) g.wf32(rec + 0x18 + 4 * a, 1.0f);
            g.w8(rec + 0x68, i == 0 ? 0 : i - 1);
            g.w8(rec + 0x69, i == 0 ? 0 : i - 1);
            set_state(rec + 0x5C, own_ticks ? i : 0);
        }
        g.w16(kAnimation + 0x0C, kPartCount);
        set_state(kAnimation + 0x1C, 0);
        g.wf32(kAnimation + 0x34, 1.0f);
    }
    ~Guest() {
        dirura::current_context() = nullptr;
        dirura::reset_lookup_for_tests();
        dirura::release_guest_memory(rdram_);
    }
    void animate() { game::call(rdram_, &ctx_, sym::model_animate, kParts, kAnimation); }

private:
    void set_state(uint32_t at, uint32_t tick) {
        game::Guest g(rdram_, &ctx_);
        g.w32(at + 0, kAnimId);
        g.w16(at + 4, tick);
        g.w16(at + 6, 0x0100);  // repeat
        g.wf32(at + 8, 1.0f);
    }
    uint8_t* rdram_;
    MipsContext ctx_;
};

void animate(benchmark::State& state, bool own_ticks) {
    Guest guest(own_ticks);
    for (auto _ : state) guest.animate();
}

void BM_ModelAnimateOneState(benchmark::State& state) { animate(state, false); }
BENCHMARK(BM_ModelAnimateOneState);

void BM_ModelAnimateStatePerPart(benchmark::State& state) { animate(state, true); }
BENCHMARK(BM_ModelAnimateStatePerPart);

}  // namespace
