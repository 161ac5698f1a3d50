// Scene mailboxes A and B: the way an area's script hands motion requests to
// the scene actor modules. Each mailbox has ten channels; a channel is a
// 12-byte message slot and the address of one receiver word (an actor
// module's A-word or B-word). A post fills the slot and then points the
// receiver word at it; the module clears the word once it has used the
// message.
#include "game/kit.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_mailboxes_detail {

constexpr uint32_t kChannels = 10, kSlotSize = 12;
// scene_mailbox_message fields.
constexpr uint32_t kFirstWord = 0x00, kFirstHalf = 0x04, kSecondHalf = 0x06, kLastWord = 0x08;

struct Mailbox {
    uint32_t slots, receivers;
};
constexpr Mailbox kMailboxA{sym::scene_script::scene_mailbox_a_slots, sym::scene_script::scene_mailbox_a_receivers};
constexpr Mailbox kMailboxB{sym::scene_script::scene_mailbox_b_slots, sym::scene_script::scene_mailbox_b_receivers};

// a0 channel, a1 receiver word address. A channel outside the ten is refused
// (v0 = 0) so that no word past the receiver table is written.
void set_receiver(uint8_t* rdram, MipsContext* ctx, const Mailbox& box) {
    Guest g(rdram, ctx);
    const uint32_t channel = g.a0();
    if (channel >= kChannels) {
        g.ret(0);
        return;
    }
    g.w32(box.receivers + 4 * channel, g.a1());
    g.ret(1);
}

// a0 channel, a1 first word, a2/a3 the two halfwords, sp+16 last word. The
// message is complete before the receiver word points at it; a channel with
// no receiver keeps the message in its slot and stores no pointer.
void post(uint8_t* rdram, MipsContext* ctx, const Mailbox& box) {
    Guest g(rdram, ctx);
    const uint32_t channel = g.a0();
    if (channel >= kChannels) {
        g.ret(0);
        return;
    }
    const uint32_t slot = box.slots + kSlotSize * channel;
    g.w32(slot + kFirstWord, g.a1());
    g.w16(slot + kFirstHalf, g.a2() & 0xFFFF);
    g.w16(slot + kSecondHalf, g.a3() & 0xFFFF);
    g.w32(slot + kLastWord, g.arg(4));
    const uint32_t receiver = g.u32(box.receivers + 4 * channel);
    if (receiver != 0) g.w32(receiver, slot);
    g.ret(1);
}

}  // namespace scene_mailboxes_detail

void scene_mailbox_a_set_receiver(uint8_t* rdram, MipsContext* ctx) {
    scene_mailboxes_detail::set_receiver(rdram, ctx, scene_mailboxes_detail::kMailboxA);
}

void scene_mailbox_a_post(uint8_t* rdram, MipsContext* ctx) {
    scene_mailboxes_detail::post(rdram, ctx, scene_mailboxes_detail::kMailboxA);
}

void scene_mailbox_b_set_receiver(uint8_t* rdram, MipsContext* ctx) {
    scene_mailboxes_detail::set_receiver(rdram, ctx, scene_mailboxes_detail::kMailboxB);
}

void scene_mailbox_b_post(uint8_t* rdram, MipsContext* ctx) {
    scene_mailboxes_detail::post(rdram, ctx, scene_mailboxes_detail::kMailboxB);
}

// Clears the ten registrations of both mailboxes; the slots keep their last
// messages.
void scene_mailboxes_reset(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_mailboxes_detail;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kChannels; i++) {
        g.w32(kMailboxA.receivers + 4 * i, 0);
        g.w32(kMailboxB.receivers + 4 * i, 0);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_mailbox_a_set_receiver, 0x18),
    QV_FN(scene_mailbox_a_post, 0x50),
    QV_FN(scene_mailbox_b_set_receiver, 0x18),
    QV_FN(scene_mailbox_b_post, 0x58),
    QV_FN(scene_mailboxes_reset, 0x6C))
// clang-format on

}  // namespace game::scene_script
