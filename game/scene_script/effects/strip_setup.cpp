// The strip object's set-up state and its strip block. A strip is a mesh of
// six vertices that its per-frame state rewrites every frame; each strip
// index owns one of four 840-byte blocks holding two copies of the vertices
// and two copies of the display list that draws them, so that one copy can be
// rewritten while the other is drawn. The set-up fills both copies from the
// engine's templates, points each list copy's vertex load at its own vertex
// copy, and has the object draw copy A first.
#include "game/kit.h"
#include "scene_script/effects/fx_slot.h"
#include "scene_script/effects/sprite_setups.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace strip_setup_detail {

// Work area of the strip's process.
constexpr uint32_t kPosX = 0x90, kPosY = 0x94, kPosZ = 0x98;
constexpr uint32_t kYaw = 0x9C;    // float, degrees
constexpr uint32_t kIndex = 0xA0;  // u16 strip block index

constexpr uint32_t kTextureTable = 1122, kTextureEntry = 0;

// The strip blocks.
constexpr uint32_t kBlocks = 4, kBlockSize = 0x348;
constexpr uint32_t kSelector = 0x000;
constexpr uint32_t kVerticesA = 0x008, kVerticesB = 0x068, kVerticesSize = 6 * 16;
constexpr uint32_t kListA = 0x0C8, kListB = 0x208, kListSize = 40 * 8;
// The list's second command: load 6 vertices into slots 0 to 5.
constexpr uint32_t kVertexLoadAt = 8, kVertexLoad = 0x0100600C;

void copy_words(const Guest& g, uint32_t to, uint32_t from, uint32_t size) {
    for (uint32_t i = 0; i < size; i += 4) g.w32(to + i, g.u32(from + i));
}

}  // namespace strip_setup_detail

void fx_strip_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = strip_setup_detail;
    namespace s = fx_slot;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t index = g.u16(process + d::kIndex);
    if (index >= d::kBlocks) {
        // No block belongs to this index: the strip is refused and ends
        // before its per-frame state could write past the four blocks.
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const uint32_t slot = s::create_listed(rdram, ctx, process, sym::scene_script::fx_strip_object_descriptor, g.a1());
    if (slot == 0) {
        // No display object could be made: the strip ends.
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    s::resolve_texture(rdram, ctx, process, slot, d::kTextureTable, d::kTextureEntry);
    const float scale = g.F(sym::scene_script::fx_strip_scale);
    g.wf32(slot + s::kScaleX, scale);
    g.wf32(slot + s::kScaleY, scale);
    g.wf32(slot + s::kScaleZ, scale);
    g.w32(slot + s::kMaterial, 0);
    g.w32(slot + s::kDisplayList, 0);
    g.w16(slot + s::kResourceA, 0);
    g.w16(slot + s::kResourceB, 0);
    sprite_setups::place(g, process, slot, d::kPosX, d::kPosY, d::kPosZ);
    g.w16(slot + s::kRotY, s::degrees_to_angle(g.f32(process + d::kYaw)));

    const uint32_t block = sym::scene_script::fx_strip_blocks + d::kBlockSize * index;
    for (uint32_t vertices : {d::kVerticesA, d::kVerticesB}) {
        d::copy_words(g, block + vertices, sym::scene_script::fx_strip_vertex_template, d::kVerticesSize);
    }
    for (uint32_t list : {d::kListA, d::kListB}) {
        d::copy_words(g, block + list, sym::scene_script::fx_strip_list_template, d::kListSize);
    }
    g.w32(block + d::kListA + d::kVertexLoadAt, d::kVertexLoad);
    g.w32(block + d::kListA + d::kVertexLoadAt + 4, block + d::kVerticesA);
    g.w32(block + d::kListB + d::kVertexLoadAt, d::kVertexLoad);
    g.w32(block + d::kListB + d::kVertexLoadAt + 4, block + d::kVerticesB);
    g.w32(block + d::kSelector, 0);
    g.w32(slot + s::kDisplayList, block + d::kListA);
    call(rdram, ctx, sym::process_goto, process, sym::scene_script::fx_strip_update);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(fx_strip_setup, 0x334))
// clang-format on

}  // namespace game::scene_script
