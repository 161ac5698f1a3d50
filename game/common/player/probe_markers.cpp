// Sixteen drawn markers that show the sweep-end probe points of the body.
#include "player.h"

namespace game::common {

using namespace player;

namespace {

constexpr uint32_t kMarkers = 16;
constexpr uint32_t kSweepEndX = 0xE00, kSweepEndY = 0xE40, kSweepEndZ = 0xE80;
// Display object field: its slot record.
constexpr uint32_t kObjectSlot = 0x30;

}  // namespace

void probe_markers_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    for (uint32_t i = 0; i < kMarkers; i++) {
        call(rdram, ctx, sym::object_create, process, sym::common::probe_marker_object_descriptor);
    }
    call(rdram, ctx, sym::process_list_objects, process);
    for (uint32_t i = 0; i < kMarkers; i++) {
        const uint32_t row = sym::common::probe_marker_models + 6 * i;
        call(rdram, ctx, sym::object_set_model_entry, process, i, g.u16(row), g.u16(row + 2));
    }
    const float size = g.F(sym::common::probe_marker_size);
    for (uint32_t i = 0; i < kMarkers; i++) {
        const uint32_t slot = g.u32(g.u32(sym::process_object_list + 4 * i) + kObjectSlot);
        g.wf32(slot + 0x18, size);
        g.wf32(slot + 0x1C, size);
        g.wf32(slot + 0x20, size);
        g.w16(slot + 0x12, 0);
    }
    goto_handler(rdram, ctx, process, sym::common::probe_markers_update);
}

void probe_markers_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t objects = g.a1();
    for (uint32_t i = 0; i < kMarkers; i++) {
        const uint32_t slot = g.u32(g.u32(objects + 4 * i) + kObjectSlot);
        g.wf32(slot + kModelX, g.f32(gs(kSweepEndX + 4 * i)));
        g.wf32(slot + kModelY, g.f32(gs(kSweepEndY + 4 * i)));
        g.wf32(slot + kModelZ, g.f32(gs(kSweepEndZ + 4 * i)));
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(probe_markers_init, 0x12C),
    QV_FN(probe_markers_update, 0x68))
// clang-format on

}  // namespace game::common
