// The scene library's two holder processes. Holder A serves channel 2 and
// keeps one asset pair record; holder B serves channel 3, is the parent of
// the engine's effect processes and keeps twenty asset pair records and
// twenty single resource records that the area's set-up fills and registers
// one by one. Each holder waits until the scene engine is active, then runs
// its channel's pending command every frame; one of its command handlers
// sends it back to wait for a frame. Their start states and that handler
// live with the scene channels.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::script_library {

namespace holder_processes_detail {

namespace lib = sym::script_library;

// The words of one holder.
struct Holder {
    uint32_t channel;
    uint32_t ready;     // 1 from the first wait state on
    uint32_t process;   // the holder's process, stored by every run state
    uint32_t objects;   // the object list the run state received last
    uint32_t handlers;  // three command handlers
    uint32_t command;   // the 12-byte command buffer
    uint32_t run;       // the holder's run state
};

constexpr Holder kHolderA{2,
                          lib::scene_channel2_ready_word,
                          lib::scene_channel2_owner_process,
                          lib::scene_channel2_owner_objects,
                          lib::scene_holder_a_handlers,
                          lib::scene_holder_a_command,
                          lib::scene_holder_a_run};
constexpr Holder kHolderB{3,
                          lib::scene_channel3_ready_word,
                          lib::scene_channel3_owner_process,
                          lib::scene_channel3_owner_objects,
                          lib::scene_holder_b_handlers,
                          lib::scene_holder_b_command,
                          lib::scene_holder_b_run};

constexpr int32_t kRecords = 20;      // records per table of holder B
constexpr uint32_t kPairSize = 24;    // an asset pair record
constexpr uint32_t kSingleSize = 12;  // an asset single record

// Ready, and on to the run state once the engine is active.
void wait(uint8_t* rdram, MipsContext* ctx, const Holder& h) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(h.ready, 1);
    if (call(rdram, ctx, sym::scene_script::scene_is_active) != 0) call(rdram, ctx, sym::process_goto, process, h.run);
}

// Keeps the process and its object list, then runs the channel's command.
void run(uint8_t* rdram, MipsContext* ctx, const Holder& h) {
    Guest g(rdram, ctx);
    g.w32(h.process, g.a0());
    g.w32(h.objects, g.a1());
    call(rdram, ctx, sym::scene_script::scene_command_run, h.handlers, h.channel, h.command);
}

void ready(uint8_t* rdram, MipsContext* ctx, const Holder& h) {
    Guest g(rdram, ctx);
    g.ret(g.u32(h.ready));
}

// Registers one more record of a table of twenty: v0 = 1 while the table has
// room after it, 0 for the twentieth. A registration beyond the twentieth is
// refused (the count stays 20), so the release never walks past the table.
void count_to_20(uint8_t* rdram, MipsContext* ctx, uint32_t word) {
    Guest g(rdram, ctx);
    const int32_t count = g.s32(word);
    if (count >= kRecords) {
        g.ret(0);
        return;
    }
    const int32_t c = count + 1;
    g.w32(word, static_cast<uint32_t>(c));
    g.ret(c < kRecords ? 1 : 0);
}

}  // namespace holder_processes_detail

// Holder A.

void scene_channel2_owner_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace d = holder_processes_detail;
    d::wait(rdram, ctx, d::kHolderA);
}

void scene_holder_a_run(uint8_t* rdram, MipsContext* ctx) {
    namespace d = holder_processes_detail;
    d::run(rdram, ctx, d::kHolderA);
}

void scene_channel2_ready(uint8_t* rdram, MipsContext* ctx) {
    namespace d = holder_processes_detail;
    d::ready(rdram, ctx, d::kHolderA);
}

// Frees what holder A's pair record holds and empties it. v0 = 1.
void scene_holder_a_release(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::scene_script::scene_asset_pair_free, sym::script_library::scene_holder_a_pair);
    call(rdram, ctx, sym::script_library::scene_channel2_assets_reset);
    g.ret(1);
}

void scene_channel2_assets_reset(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::scene_script::scene_asset_pairs_init, 1u, sym::script_library::scene_holder_a_pair);
}

// Holder B.

void scene_channel3_owner_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace d = holder_processes_detail;
    d::wait(rdram, ctx, d::kHolderB);
}

void scene_holder_b_run(uint8_t* rdram, MipsContext* ctx) {
    namespace d = holder_processes_detail;
    d::run(rdram, ctx, d::kHolderB);
}

void scene_channel3_ready(uint8_t* rdram, MipsContext* ctx) {
    namespace d = holder_processes_detail;
    d::ready(rdram, ctx, d::kHolderB);
}

// Registers the next asset pair record of holder B.
void scene_count_to_20_a(uint8_t* rdram, MipsContext* ctx) {
    holder_processes_detail::count_to_20(rdram, ctx, sym::script_library::scene_channel3_asset_pair_count);
}

// Registers the next single resource record of holder B.
void scene_count_to_20_b(uint8_t* rdram, MipsContext* ctx) {
    holder_processes_detail::count_to_20(rdram, ctx, sym::script_library::scene_channel3_resource_count);
}

// Frees every registered pair and single record of holder B, in table order,
// and empties both tables. v0 = 1.
void scene_holder_b_release_all(uint8_t* rdram, MipsContext* ctx) {
    namespace d = holder_processes_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    if (g.s32(lib::scene_channel3_asset_pair_count) != 0) {
        for (int32_t k = 0; k < g.s32(lib::scene_channel3_asset_pair_count); k++)
            call(rdram, ctx, sym::scene_script::scene_asset_pair_free, lib::scene_holder_b_pairs + d::kPairSize * k);
        g.w32(lib::scene_channel3_asset_pair_count, 0);
    }
    if (g.s32(lib::scene_channel3_resource_count) != 0) {
        for (int32_t k = 0; k < g.s32(lib::scene_channel3_resource_count); k++)
            call(rdram, ctx, sym::scene_script::scene_resource_free, lib::scene_holder_b_singles + d::kSingleSize * k);
        g.w32(lib::scene_channel3_resource_count, 0);
    }
    call(rdram, ctx, lib::scene_channel3_assets_reset);
    g.ret(1);
}

// Both counts 0 and both tables emptied.
void scene_channel3_assets_reset(uint8_t* rdram, MipsContext* ctx) {
    namespace d = holder_processes_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    g.w32(lib::scene_channel3_asset_pair_count, 0);
    g.w32(lib::scene_channel3_resource_count, 0);
    call(rdram, ctx, sym::scene_script::scene_asset_pairs_init, d::kRecords, lib::scene_holder_b_pairs);
    call(rdram, ctx, sym::scene_script::scene_resources_init, d::kRecords, lib::scene_holder_b_singles);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_100,
    QV_FN(scene_channel2_owner_wait, 0x44),
    QV_FN(scene_holder_a_run, 0x44),
    QV_FN(scene_channel2_ready, 0xC),
    QV_FN(scene_holder_a_release, 0x30),
    QV_FN(scene_channel2_assets_reset, 0x28),
    QV_FN(scene_channel3_owner_wait, 0x44),
    QV_FN(scene_holder_b_run, 0x44),
    QV_FN(scene_channel3_ready, 0xC),
    QV_FN(scene_count_to_20_a, 0x1C),
    QV_FN(scene_count_to_20_b, 0x1C),
    QV_FN(scene_holder_b_release_all, 0xC4),
    QV_FN(scene_channel3_assets_reset, 0x48))
// clang-format on

}  // namespace game::script_library
