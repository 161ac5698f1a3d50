// The highlight view process: every frame it rebuilds the scene's light record
// from the game state and computes the view matrix, LookAt and Hilite records
// that reflection and specular-highlight drawing need, into the half of their
// double buffers that the frame parity selects.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main::highlight_view {

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

constexpr uint32_t kCameraObject = gs(0xE8);
constexpr uint32_t kViewMode = gs(0x168);  // u16
// Scene light bytes: ambient, light 1 colour and direction, light 2 colour
// and direction, a third direction.
constexpr uint32_t kAmbient = gs(0xF20), kLight1 = gs(0xF23), kLight1Dir = gs(0xF26);
constexpr uint32_t kLight2 = gs(0xF29), kLight2Dir = gs(0xF2C), kThirdDir = gs(0xF2F);
constexpr uint32_t kLookAtBuffers = gs(0xF50), kHiliteBuffers = gs(0xF90), kMatrixBuffers = gs(0xFB0);
constexpr uint32_t kCurrentLookAt = gs(0x1158), kCurrentHilite = gs(0x115C), kCurrentMatrix = gs(0x1160);
constexpr uint32_t kViewLights = gs(0x1168);

constexpr uint32_t kPriority = 0x24, kModelRecord = 0x2C, kSlotRecord = 0x30;
constexpr uint32_t kDataWord = 0x30;
constexpr uint32_t kCameraEye = 0x30, kCameraTarget = 0x3C;  // camera record floats
constexpr uint32_t kSpritePriority = static_cast<uint32_t>(-3);
constexpr uint32_t kHiliteSize = 32;

struct Vec3 {
    float x, y, z;
};

// Three colour bytes followed by a 0 pad byte.
void put_rgb0(const Guest& g, uint32_t to, uint32_t from) {
    for (uint32_t i = 0; i < 3; i++) g.w8(to + i, g.u8(from + i));
    g.w8(to + 3, 0);
}

Vec3 direction_bytes(const Guest& g, uint32_t from) {
    return {static_cast<float>(g.s8(from)), static_cast<float>(g.s8(from + 1)), static_cast<float>(g.s8(from + 2))};
}

Vec3 vec_at(const Guest& g, uint32_t from) { return {g.f32(from), g.f32(from + 4), g.f32(from + 8)}; }

}  // namespace

// (process, object list) Makes the sprite object that draws with the
// highlight display list, then hands over to the per-frame handler.
void highlight_view_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t object = call(rdram, ctx, sym::object_create_forward, process, sym::spawn_slot_object_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    if (object != 0) {
        const uint32_t first = g.u32(sym::process_object_list);
        g.w32(g.u32(first + kSlotRecord) + kDataWord, sym::highlight_view_dl);
        g.w32(first + kPriority, kSpritePriority);
    }
    call(rdram, ctx, sym::process_goto, process, sym::highlight_view_update);
}

// (process, object list) The light record and this frame's view, LookAt and
// Hilite records, for the view that the highlight view mode selects.
void highlight_view_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t camera = g.u32(kCameraObject);
    if (camera == 0) return;

    put_rgb0(g, kViewLights + 0x00, kAmbient);
    put_rgb0(g, kViewLights + 0x04, kAmbient);
    put_rgb0(g, kViewLights + 0x08, kLight1);
    put_rgb0(g, kViewLights + 0x0C, kLight1);
    put_rgb0(g, kViewLights + 0x10, kLight1Dir);
    put_rgb0(g, kViewLights + 0x18, kLight2);
    put_rgb0(g, kViewLights + 0x1C, kLight2);
    put_rgb0(g, kViewLights + 0x20, kLight2Dir);

    const uint32_t parity = g.u16(sym::frame_parity);
    g.w32(kCurrentLookAt, kLookAtBuffers + 32 * parity);
    g.w32(kCurrentHilite, kHiliteBuffers + 16 * parity);
    g.w32(kCurrentMatrix, kMatrixBuffers + 64 * parity);

    const Vec3 up{0.0f, 1.0f, 0.0f};
    Vec3 eye, target, light1, light2;
    switch (g.u16(kViewMode)) {
        case 1:
            eye = {0.0f, 25.0f, -55.0f}, target = {0.0f, 15.0f, 0.0f};
            light1 = {13.0f, 25.0f, 30.0f}, light2 = {80.0f, 10.0f, 50.0f};
            break;
        case 2:
            eye = {160.0f, 120.0f, 100.0f}, target = {225.0f, 80.0f, 0.0f};
            light1 = direction_bytes(g, kThirdDir), light2 = {30.0f, 20.0f, -40.0f};
            break;
        default: {
            const uint32_t rec = g.u32(camera + kModelRecord);
            eye = vec_at(g, rec + kCameraEye), target = vec_at(g, rec + kCameraTarget);
            light1 = direction_bytes(g, kLight1Dir), light2 = direction_bytes(g, kLight2Dir);
            break;
        }
    }

    GuestCall c(rdram, ctx);
    c.a(0, g.u32(kCurrentMatrix)).a(1, g.u32(kCurrentLookAt)).a(2, g.u32(kCurrentHilite));
    const Vec3 points[] = {eye, target, up, light1, light2};
    for (unsigned i = 0; i < 5; i++) {
        c.a(3 + 3 * i, f32_bits(points[i].x)).a(4 + 3 * i, f32_bits(points[i].y)).a(5 + 3 * i, f32_bits(points[i].z));
    }
    c.a(18, kHiliteSize).a(19, kHiliteSize).call(sym::mtx_lookat_hilite);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(highlight_view_start, 0x68),
    QV_FN(highlight_view_update, 0x3E4))
// clang-format on

}  // namespace game::main::highlight_view
