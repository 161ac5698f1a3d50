// The services the grab handlers share: the grab_table row of a record's grab
// move, the world position of the gripping body point, the active window of
// the grab animation, and the place next to the opponent where the grabber
// stands, with the squared distance it measures its candidates by.
#include "battle_core/grabs/grab_fields.h"
#include "battle_core/records/fighter_records.h"
#include "battle_core/strikes/strike_fields.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace grab_entries_detail {

namespace rec = records;
namespace cb = combatant;
namespace gr = grabs;

inline constexpr uint32_t kTurnedSideOne = 1;
// Candidates as (sideways, forward).
inline constexpr float kTurnedFront = 16.0f, kTurnedBack = -11.0f;
inline constexpr float kBehind = -16.0f, kSideForward = 1.0f;

struct Candidate {
    float side, forward;
};

float dist_sq(uint8_t* rdram, MipsContext* ctx, uint32_t p, uint32_t q, Candidate k, float s, float c) {
    GuestCall call_(rdram, ctx);
    call_.a(0, p).a(1, q).a(2, f32_bits(k.side)).a(3, f32_bits(k.forward)).stackf(4, s).stackf(5, c);
    return call_.call(sym::battle_core::offset_point_dist_sq).f0();
}

}  // namespace grab_entries_detail

// (record) -> its grab_table row. A move without a row becomes move 62 (its
// battle_move_table row, byte +0x2DC cleared) and is looked up again; should
// move 62 have no row either, the answer is 0.
void grab_entry_find(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_entries_detail;
    const Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    for (int attempt = 0; attempt < 2; attempt++) {
        const uint32_t row =
            call(rdram, ctx, sym::battle_core::move_row_scan, gr::entry_key(g, record), sym::battle_core::grab_table);
        if (row != 0) {
            g.ret(row);
            return;
        }
        g.w8(record + cb::kMoveIndex, gr::kMoveFallback);
        g.w32(record + cb::kMoveRow, cb::move_row(gr::kMoveFallback));
        g.w8(record + strikes::kApproachColumn, 0);
    }
    g.ret(0);
}

// (Vec3 out, fighter, list) Writes the world position of the body point that
// grips, the left and right pairs exchanged in the mirrored stance. A move
// without a row writes nothing.
void grab_point_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_entries_detail;
    const Guest g(rdram, ctx);
    const uint32_t out = g.a0(), fighter = g.a1(), list = g.a2();
    const uint32_t record = rec::own_record(g, fighter);
    const uint32_t row =
        call(rdram, ctx, sym::battle_core::move_row_scan, gr::entry_key(g, record), sym::battle_core::grab_table);
    if (row == 0) return;
    uint32_t code = g.u8(row + gr::kEntryBodyPoint);
    if (cb::mirrored(g, record) && code < gr::kPairedCodes) code ^= 1;
    call(rdram, ctx, sym::battle_core::fighter_limb_point, out, fighter, list, code);
}

// (fighter) -> f0: 1.0 from the scaled grip frame to the scaled release frame
// of the current animation, both included, else 0.0; kept in the record.
void grab_active_window(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_entries_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t record = rec::own_record(g, fighter);
    const uint32_t model = rec::model_of(g, fighter);
    const uint32_t entry = call(rdram, ctx, sym::battle_core::grab_entry_find, record);
    const uint32_t frame = g.u16(model + rec::kModelFrame);
    const float speed = g.f32(model + rec::kModelSpeed);
    float result = 0.0f;
    if (entry != 0 && frame >= gr::scaled_frame(rdram, ctx, g.u16(entry + gr::kEntryGripFrame), speed) &&
        frame <= gr::scaled_frame(rdram, ctx, g.u16(entry + gr::kEntryReleaseFrame), speed)) {
        result = 1.0f;
    }
    g.wf32(record + cb::kGrabWindow, result);
    g.retf(result);
}

// (P, Q: root transforms, sideways, forward: float bits; stack: sine, cosine)
// -> f0: the squared ground distance from P to Q plus the offset turned by
// the yaw.
void offset_point_dist_sq(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t p = g.a0(), q = g.a1();
    const float side = bits_f32(g.a2()), forward = bits_f32(g.a3());
    const float s = bits_f32(g.arg(4)), c = bits_f32(g.arg(5));
    const float dx = (side * c + forward * s) + g.f32(q + records::kRootX) - g.f32(p + records::kRootX);
    const float dz = (forward * c - side * s) + g.f32(q + records::kRootZ) - g.f32(p + records::kRootZ);
    g.retf(dx * dx + dz * dz);
}

// (Vec3 out, grabber F, list) Writes the offset of the grab place from the
// opponent's position: in front of or behind a turned opponent, else behind
// it or at its side, whichever lies nearer to F (the first on a tie). Move 64
// taking the side sets the reaction exchange flag for its variant row.
void grab_place_offset(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_entries_detail;
    const Guest g(rdram, ctx);
    const uint32_t out = g.a0(), fighter = g.a1();
    const uint32_t opponent = rec::opponent_of(g, fighter);
    const uint32_t record = rec::own_record(g, fighter);
    const uint32_t other = rec::other_record(g, fighter);
    const uint32_t p = rec::root_of(g, fighter), t = rec::root_of(g, opponent);
    const uint32_t yaw = static_cast<uint32_t>(g.s16(t + rec::kRootYaw));
    GuestCall trig(rdram, ctx);
    const float s = trig.a(0, yaw).call(sym::angle_sin).f0();
    const float c = trig.a(0, yaw).call(sym::angle_cos).f0();
    call(rdram, ctx, sym::battle::battle_side_flag_store, fighter, 1);

    Candidate chosen{};
    const uint32_t turned = (g.u32(other + cb::kFlags) & cb::kFlagTurnedMask) >> cb::kFlagTurnedShift;
    if (turned == kTurnedSideOne) {
        const Candidate a{0.0f, kTurnedFront}, b{0.0f, kTurnedBack};
        chosen = dist_sq(rdram, ctx, p, t, a, s, c) > dist_sq(rdram, ctx, p, t, b, s, c) ? b : a;
    } else {
        const uint32_t own_model = rec::model_of(g, fighter);
        const double reach = static_cast<double>(g.f32(own_model + rec::kModelReach50)) -
                             static_cast<double>(g.f32(own_model + rec::kModelReach60));
        float d = static_cast<float>(g.D(sym::battle_core::grab_side_factor_1) *
                                         g.f32(rec::model_of(g, opponent) + rec::kModelClearance) +
                                     g.D(sym::battle_core::grab_side_factor_2) * reach);
        if (call(rdram, ctx, sym::battle_core::reaction_side_mirrored, fighter, yaw) == 1) d = -d;
        const Candidate a{0.0f, kBehind}, b{d, kSideForward};
        if (dist_sq(rdram, ctx, p, t, a, s, c) > dist_sq(rdram, ctx, p, t, b, s, c)) {
            chosen = b;
            if (g.u8(record + cb::kMoveIndex) == gr::kMoveVariant) g.w8(sym::battle_core::reaction_exchange_flag, 1);
        } else {
            chosen = a;
        }
    }
    g.wf32(out, chosen.side * c + chosen.forward * s);
    g.wf32(out + 4, 0.0f);
    g.wf32(out + 8, chosen.forward * c - chosen.side * s);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(grab_entry_find, 0xBC),
    QV_FN(grab_point_position, 0xBC),
    QV_FN(offset_point_dist_sq, 0x60),
    QV_FN(grab_place_offset, 0x324),
    QV_FN(grab_active_window, 0x21C))
// clang-format on

}  // namespace game::battle_core
