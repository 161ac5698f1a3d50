// The ten request slots. An area's state callback drives a two-stage motion
// request through a slot once per frame: it posts the set-at-once message on
// mailbox A, waits for the actor's ready test, posts the blend message on
// mailbox B, waits for the actor's busy test to drop and then answers 1 once.
// The slot number is also the mailbox channel of both posts; the callback
// hands over both messages and both tests on every call, so a slot keeps
// nothing but its state.
#include "game/kit.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_request_slots_detail {

constexpr uint32_t kSlots = 10;  // one slot per mailbox channel

constexpr int32_t kPostA = 0;  // idle or cleared: the next call posts A
constexpr int32_t kAwaitReady = 1;
constexpr int32_t kAwaitIdle = 2;
constexpr int32_t kDone = -1;

uint32_t slot_word(uint32_t slot) { return sym::scene_script::scene_request_slots + 4 * slot; }

}  // namespace scene_request_slots_detail

// (slot): the slot is armed again; its next advance posts the A message. A
// slot outside 0 to 9 is refused, so the words beside the table stay as
// they are.
void scene_clear_request(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_request_slots_detail;
    Guest g(rdram, ctx);
    const uint32_t slot = g.a0();
    if (slot >= d::kSlots) return;
    g.w32(d::slot_word(slot), static_cast<uint32_t>(d::kPostA));
}

// (slot, ready test, A message in a2, a3, sp+16, sp+20, busy test at sp+24,
// B message at sp+28 to sp+40): one step of the slot's request; v0 = 1 on the
// one call that completes it, else 0. A call makes at most one step, so the
// B message goes out one call after A at the earliest. A slot outside 0 to 9
// is refused: nothing is posted or written and the answer is 0.
void scene_request_advance(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_request_slots_detail;
    Guest g(rdram, ctx);
    const uint32_t slot = g.a0();
    if (slot >= d::kSlots) {
        g.ret(0);
        return;
    }
    const uint32_t word = d::slot_word(slot);
    switch (g.s32(word)) {
        case d::kPostA: {
            const uint32_t a_word = g.a2(), a_half1 = g.a3(), a_half2 = g.arg(4), a_last = g.arg(5);
            GuestCall c(rdram, ctx);
            c.a(0, slot).a(1, a_word).a(2, a_half1).a(3, a_half2).a(4, a_last);
            c.call(sym::scene_script::scene_mailbox_a_post);
            g.w32(word, static_cast<uint32_t>(d::kAwaitReady));
            break;
        }
        case d::kAwaitReady: {
            // The test sees the argument registers as this call received them.
            const uint32_t b_word = g.arg(7), b_half1 = g.arg(8), b_half2 = g.arg(9), b_last = g.arg(10);
            const uint32_t ready = g.a1();
            if (call(rdram, ctx, ready, slot, ready, g.a2(), g.a3()) == 0) break;
            GuestCall c(rdram, ctx);
            c.a(0, slot).a(1, b_word).a(2, b_half1).a(3, b_half2).a(4, b_last);
            c.call(sym::scene_script::scene_mailbox_b_post);
            g.w32(word, static_cast<uint32_t>(d::kAwaitIdle));
            break;
        }
        case d::kAwaitIdle: {
            const uint32_t busy = g.arg(6);
            if (call(rdram, ctx, busy, slot, g.a1(), g.a2(), g.a3()) != 0) break;
            g.w32(word, static_cast<uint32_t>(d::kDone));
            g.ret(1);
            return;
        }
        default: break;
    }
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_clear_request, 0x14),
    QV_FN(scene_request_advance, 0xF0))
// clang-format on

}  // namespace game::scene_script
