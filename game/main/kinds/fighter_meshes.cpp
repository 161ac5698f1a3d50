// The prepared mesh pairs of parts 9 and 12 of eight fighter kinds.
#include "main/kinds/kind_actor.h"

namespace game::main {

namespace fighter_meshes {
using namespace kind_actor;

inline constexpr uint32_t kTableSize = 24;  // three pairs of 8 bytes
// The kind words with a table, in table order; 0x4057 is a variant of 87.
inline constexpr uint16_t kKinds[] = {0x029, 0x02B, 0x02C, 0x02D, 0x11B, 0x11C, 0x057, 0x4057};

// Sets the mesh word of a listed part to entry `index` of model `id`.
inline void set_mesh(const Guest& g, uint32_t list, uint32_t part, uint32_t id, uint32_t index) {
    const uint32_t m = g.u32(g.u32(list + 4 * part) + kObjModel);
    g.w32(m + kPartMesh, model_pointer(g, model_record(g, id), index));
}
}  // namespace fighter_meshes

// (process, part list, pair number) Gives parts 9 and 12 the meshes of one of
// their kind's three pairs; kinds without a table are left as they are.
void fighter_part_meshes_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace fighter_meshes;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), pair_number = g.a2() & 0xFF;
    const uint32_t kind = g.u16(g.u32(process + kProcRecord) + kRecKindWord);
    for (uint32_t t = 0; t < sizeof(kKinds) / sizeof(kKinds[0]); t++) {
        if (kind != kKinds[t]) continue;
        const uint32_t pair = sym::fighter_mesh_tables + kTableSize * t + 8 * pair_number;
        set_mesh(g, list, 9, g.u16(pair), g.u16(pair + 2));
        set_mesh(g, list, 12, g.u16(pair + 4), g.u16(pair + 6));
        return;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(fighter_part_meshes_set, 0x310))
// clang-format on

}  // namespace game::main
