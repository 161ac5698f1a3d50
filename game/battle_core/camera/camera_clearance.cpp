// The clearance test of a camera placement: the box of a camera path, widened
// a little and turned into the fighter's frame (mirrored for a mirrored
// stance or on request, turned half round for action state 5), must be free
// of scenery along the probes from the fighter to its eight corners and
// between the corners of its top face.
#include "battle_core/camera/camera_path.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace camera_clearance_detail {

inline constexpr uint32_t kStanceMirrored = 3;
inline constexpr uint32_t kActionTurnedRound = 5;
inline constexpr uint32_t kModeNoProbes1 = 10, kModeNoProbes2 = 11;
inline constexpr double kWiden = 5.0;

inline bool probe(uint8_t* rdram, MipsContext* ctx, float x0, float y0, float z0, float x1, float y1, float z1) {
    GuestCall c(rdram, ctx);
    c.f12(x0).f14(y0).a(2, f32_bits(z0)).a(3, f32_bits(x1)).stack(4, f32_bits(y1)).stack(5, f32_bits(z1));
    return c.call(sym::collision_probe_excl2).v0() != 0;
}

inline float angle_fn(uint8_t* rdram, MipsContext* ctx, uint32_t fn, uint32_t angle) {
    GuestCall c(rdram, ctx);
    c.a(0, angle).call(fn);
    return c.f0();
}

}  // namespace camera_clearance_detail

// (fighter, path id, entry index, mirror toggle): 0 when a probe meets the
// scenery, else 1 for the path as stored or 2 for it mirrored.
void camera_placement_clearance(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_clearance_detail;
    using namespace camera_path;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), id = g.a1() & 0xFFFF, index = g.a2() & 0xFFFF, toggle = g.a3() & 0xFF;
    const uint32_t record = records::own_record(g, fighter);

    float dir = combatant::stance(g, record) == kStanceMirrored ? -1.0f : 1.0f;
    if (toggle != 0) dir = -dir;
    const uint32_t result = (dir == -1.0f ? 1u : 0u) + 1;

    const uint32_t mode = g.u16(combatant::kGameMode);
    if (mode == kModeNoProbes1 || mode == kModeNoProbes2) {
        g.ret(result);
        return;
    }

    const uint32_t root = records::root_of(g, fighter);
    int16_t yaw = g.s16(root + records::kRootYaw);
    if (g.u8(record + combatant::kActionState) == kActionTurnedRound)
        yaw = static_cast<int16_t>(yaw + static_cast<int16_t>(records::kHalfTurn));
    const uint32_t yaw_arg = static_cast<uint32_t>(static_cast<int32_t>(yaw));
    const float s = angle_fn(rdram, ctx, sym::angle_sin, yaw_arg);
    const float c = angle_fn(rdram, ctx, sym::angle_cos, yaw_arg);

    const uint32_t path = call(rdram, ctx, sym::battle_core::model_table_entry_word, id, index);
    auto widened = [&](uint32_t at, double by) { return static_cast<float>(static_cast<double>(g.f32(at)) + by); };
    const float max_x = widened(path + kPathMaxX, kWiden), max_y = widened(path + kPathMaxY, kWiden),
                max_z = widened(path + kPathMaxZ, kWiden);
    const float min_x = widened(path + kPathMinX, -kWiden), min_y = g.f32(path + kPathMinY),
                min_z = widened(path + kPathMinZ, -kWiden);

    const float px = g.f32(root + records::kRootX), py = g.f32(root + records::kRootY),
                pz = g.f32(root + records::kRootZ);
    const float xs[3] = {px, px + dir * max_x * c + max_z * s, px + dir * min_x * c + min_z * s};
    const float ys[3] = {py, py + max_y, py + min_y};
    const float zs[3] = {pz, pz - dir * max_x * s + max_z * c, pz - dir * min_x * s + min_z * c};

    for (uint32_t i = 1; i <= 2; i++)
        for (uint32_t j = 1; j <= 2; j++)
            for (uint32_t k = 1; k <= 2; k++)
                if (probe(rdram, ctx, xs[0], ys[0], zs[0], xs[i], ys[j], zs[k])) {
                    g.ret(0);
                    return;
                }

    // The top face's corners m = 0..3: x by bit 1, z by bit 0.
    auto qx = [&](uint32_t m) { return xs[(m >> 1) + 1]; };
    auto qz = [&](uint32_t m) { return zs[(m & 1) + 1]; };
    for (uint32_t a = 0; a < 3; a++)
        for (uint32_t b = a; b < 4; b++)
            if (probe(rdram, ctx, qx(a), ys[1], qz(a), qx(b), ys[1], qz(b))) {
                g.ret(0);
                return;
            }
    g.ret(result);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(camera_placement_clearance, 0x4AC))
// clang-format on

}  // namespace game::battle_core
