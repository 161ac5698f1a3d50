// Holders C and D, the overlay's own long-lived owners of channels 4 and 5,
// and the release gate of the scene actor modules. Each holder resets its
// channel and records when it is created, waits until the engine is active
// and then runs its channel's pending command every frame. Holder C keeps the
// asset records the area's set-up loads and owns the scene-wide release of
// the mailbox receivers, the image swaps and the kind-actor slots; holder D
// keeps further single records and two display-list buffers that the area
// overlays fill. The actor modules idle until the set-up opens the gate.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_holders_release_gate_detail {

namespace ss = sym::scene_script;

constexpr int32_t kRecords = 10;           // records per table of a holder
constexpr uint32_t kPairSize = 24;         // an asset pair record
constexpr uint32_t kSingleSize = 12;       // an asset single record
constexpr uint32_t kActorSlots = 20;       // kind-actor slots of the main segment
constexpr uint32_t kActorSlotSize = 224;   // one kind-actor slot record
constexpr uint32_t kEndList = 0xDF000000;  // end of a display list

// Counts one more record of a table of ten: v0 = 1 while the new count is
// below 10. The count goes on past 10; only the answer tells the caller.
void count_to_10(uint8_t* rdram, MipsContext* ctx, uint32_t word) {
    Guest g(rdram, ctx);
    const int32_t count = static_cast<int32_t>(static_cast<uint32_t>(g.s32(word)) + 1);
    g.w32(word, static_cast<uint32_t>(count));
    g.ret(count < kRecords ? 1 : 0);
}

// Releases the first `count` records of a table (the count read again before
// each record, at most the table's ten) and sets the count to 0; nothing at
// all for a count of 0.
void release_records(uint8_t* rdram, MipsContext* ctx, uint32_t count_word, uint32_t records, uint32_t size,
                     uint32_t release) {
    Guest g(rdram, ctx);
    if (g.s32(count_word) == 0) return;
    for (int32_t i = 0; i < g.s32(count_word) && i < kRecords; i++)
        call(rdram, ctx, release, records + size * static_cast<uint32_t>(i));
    g.w32(count_word, 0);
}

// Both of holder D's display lists end at once; the pointer word is left
// just past the second list's first command.
void lists_reset(const Guest& g) {
    g.w32(ss::scene_holder_d_list_pointer, ss::scene_holder_d_list_1);
    g.w32(ss::scene_holder_d_list_1, kEndList);
    g.w32(ss::scene_holder_d_list_1 + 4, 0);
    g.w32(ss::scene_holder_d_list_pointer, ss::scene_holder_d_list_2 + 8);
    g.w32(ss::scene_holder_d_list_2, kEndList);
    g.w32(ss::scene_holder_d_list_2 + 4, 0);
}

}  // namespace scene_holders_release_gate_detail

// Holder C.

// (process): the holder's first frame: not ready, no process known, channel 4
// reset, its records emptied, the mailbox receivers and image swaps reset;
// then it waits.
void scene_holder_c_start(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_holder_c_ready_word, 0);
    g.w32(ss::scene_holder_c_process, 0);
    g.w32(ss::scene_holder_c_objects, 0);
    call(rdram, ctx, ss::scene_channel_reset, 4u);
    call(rdram, ctx, ss::scene_holder_c_slots_init);
    call(rdram, ctx, ss::scene_mailboxes_reset);
    call(rdram, ctx, ss::scene_image_swap_reset);
    call(rdram, ctx, sym::process_goto, process, ss::scene_holder_c_wait);
}

// (process): ready; once the engine is active the kind-actor slots are freed
// and the holder goes on to run its channel.
void scene_holder_c_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_holder_c_ready_word, 1);
    if (call(rdram, ctx, ss::scene_is_active) == 0) return;
    call(rdram, ctx, sym::actor_slots_clear);
    call(rdram, ctx, sym::process_goto, process, ss::scene_holder_c_run);
}

// (process, object list): keeps both, then runs channel 4's pending command.
void scene_holder_c_run(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    g.w32(ss::scene_holder_c_process, g.a0());
    g.w32(ss::scene_holder_c_objects, g.a1());
    call(rdram, ctx, ss::scene_command_run, ss::scene_holder_c_handlers, 4u, ss::scene_holder_c_command);
}

void scene_holder_c_ready(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::scene_holder_c_ready_word));
}

// Counts one more asset pair record of holder C.
void scene_count_to_10_a(uint8_t* rdram, MipsContext* ctx) {
    scene_holders_release_gate_detail::count_to_10(rdram, ctx, sym::scene_script::scene_holder_c_pair_count);
}

// Counts one more asset single record of holder C.
void scene_count_to_10_b(uint8_t* rdram, MipsContext* ctx) {
    scene_holders_release_gate_detail::count_to_10(rdram, ctx, sym::scene_script::scene_holder_c_single_count);
}

// Releases what holder C's records hold and returns the records, the mailbox
// receivers, the image swaps and the twenty kind-actor slots to their first
// state; the holder's process goes on. v0 = 1.
void scene_holder_c_release_all(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_holders_release_gate_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    d::release_records(rdram, ctx, ss::scene_holder_c_pair_count, ss::scene_holder_c_pairs, d::kPairSize,
                       ss::scene_asset_pair_free);
    d::release_records(rdram, ctx, ss::scene_holder_c_single_count, ss::scene_holder_c_singles, d::kSingleSize,
                       ss::scene_resource_free);
    call(rdram, ctx, ss::scene_holder_c_slots_init);
    call(rdram, ctx, ss::scene_mailboxes_reset);
    call(rdram, ctx, ss::scene_image_swap_reset);
    for (uint32_t i = 0; i < d::kActorSlots; i++) {
        g.w8(sym::actor_slot_use + i, 0);
        const uint32_t record = sym::actor_slot_records + d::kActorSlotSize * i;
        for (uint32_t k = 0; k < d::kActorSlotSize; k += 4) g.w32(record + k, 0);
    }
    g.ret(1);
}

// Both counts 0 and holder C's ten pair and ten single records emptied.
void scene_holder_c_slots_init(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_holders_release_gate_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    g.w32(ss::scene_holder_c_pair_count, 0);
    g.w32(ss::scene_holder_c_single_count, 0);
    call(rdram, ctx, ss::scene_asset_pairs_init, d::kRecords, ss::scene_holder_c_pairs);
    call(rdram, ctx, ss::scene_resources_init, d::kRecords, ss::scene_holder_c_singles);
}

// Sends holder C back to its wait handler.
void scene_holder_c_rewait(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::process_goto, g.u32(ss::scene_holder_c_process), ss::scene_holder_c_wait);
}

// The release gate.

// Opens the gate: from now on every scene actor module runs its frames.
void scene_actors_release(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::scene_script::scene_actor_release_word, 1);
}

// v0 = 1 while the gate is closed, else 0.
void scene_actors_held(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::scene_actor_release_word) < 1 ? 1 : 0);
}

// Holder D.

// (process): the holder's first frame: not ready, no process known, no
// records in use, channel 5 reset, its records emptied and both display
// lists ended; then it waits.
void scene_holder_d_start(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_holder_d_ready_word, 0);
    g.w32(ss::scene_holder_d_process, 0);
    g.w32(ss::scene_holder_d_objects, 0);
    g.w32(ss::scene_holder_d_single_count, 0);
    call(rdram, ctx, ss::scene_channel_reset, 5u);
    call(rdram, ctx, ss::scene_holder_d_slots_init);
    scene_holders_release_gate_detail::lists_reset(g);
    call(rdram, ctx, sym::process_goto, process, ss::scene_holder_d_wait);
}

// (process): ready; once the engine is active the holder goes on to run its
// channel.
void scene_holder_d_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_holder_d_ready_word, 1);
    if (call(rdram, ctx, ss::scene_is_active) == 0) return;
    call(rdram, ctx, sym::process_goto, process, ss::scene_holder_d_run);
}

// (process, object list): keeps both, then runs channel 5's pending command.
void scene_holder_d_run(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    g.w32(ss::scene_holder_d_process, g.a0());
    g.w32(ss::scene_holder_d_objects, g.a1());
    call(rdram, ctx, ss::scene_command_run, ss::scene_holder_d_handlers, 5u, ss::scene_holder_d_command);
}

// One of the readiness tests the engine waits for before the scene starts.
void scene_holder_d_ready(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::scene_holder_d_ready_word));
}

// Counts one more asset single record of holder D.
void scene_count_to_10_c(uint8_t* rdram, MipsContext* ctx) {
    scene_holders_release_gate_detail::count_to_10(rdram, ctx, sym::scene_script::scene_holder_d_single_count);
}

// Ends both display lists, releases what holder D's records hold and empties
// them; the holder's process goes on. v0 = 1.
void scene_holder_d_release_all(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_holders_release_gate_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    d::lists_reset(g);
    d::release_records(rdram, ctx, ss::scene_holder_d_single_count, ss::scene_holder_d_singles, d::kSingleSize,
                       ss::scene_resource_free);
    call(rdram, ctx, ss::scene_holder_d_slots_init);
    g.ret(1);
}

// Count 0 and holder D's ten single records emptied.
void scene_holder_d_slots_init(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_holders_release_gate_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    g.w32(ss::scene_holder_d_single_count, 0);
    call(rdram, ctx, ss::scene_resources_init, d::kRecords, ss::scene_holder_d_singles);
}

// Sends holder D back to its wait handler.
void scene_holder_d_rewait(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::process_goto, g.u32(ss::scene_holder_d_process), ss::scene_holder_d_wait);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_holder_c_start, 0x68),
    QV_FN(scene_holder_c_wait, 0x50),
    QV_FN(scene_holder_c_run, 0x44),
    QV_FN(scene_holder_c_ready, 0xC),
    QV_FN(scene_count_to_10_a, 0x1C),
    QV_FN(scene_count_to_10_b, 0x1C),
    QV_FN(scene_holder_c_release_all, 0x108),
    QV_FN(scene_actors_release, 0x10),
    QV_FN(scene_actors_held, 0x10),
    QV_FN(scene_holder_c_slots_init, 0x48),
    QV_FN(scene_holder_c_rewait, 0x4C),
    QV_FN(scene_holder_d_start, 0x9C),
    QV_FN(scene_holder_d_wait, 0x44),
    QV_FN(scene_holder_d_run, 0x44),
    QV_SHARED(scene_channel5_ready, 0xC, scene_holder_d_ready),
    QV_FN(scene_count_to_10_c, 0x1C),
    QV_FN(scene_holder_d_release_all, 0xBC),
    QV_FN(scene_holder_d_slots_init, 0x3C),
    QV_FN(scene_holder_d_rewait, 0x4C))
// clang-format on

}  // namespace game::scene_script
