// The area map: a small 3-D map of the current area switched on with B, with
// the area's map model, an arrow for the player and markers for up to three
// tracked points, seen by a camera of its own that follows the arrow and turns
// with the game camera.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::main {

namespace area_map_detail {
constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
inline constexpr uint32_t kFixedAngle = gs(0x17);       // u8: 1 = fixed map angle
inline constexpr uint32_t kRecordPtr = gs(0x58);        // word: a record whose word +8 hides the map
inline constexpr uint32_t kNewButtons = gs(0x9C + 4);   // u16: side A's newly pressed buttons
inline constexpr uint32_t kLivePtr = gs(0xDC);          // the player's process
inline constexpr uint32_t kPlayerObject = gs(0xE0);     // the player's display object
inline constexpr uint32_t kControlRequest = gs(0x18E);  // u16 player_control_request
inline constexpr uint32_t kMapCamera = gs(0x26C);       // the map camera's display object
inline constexpr uint32_t kMapOn = gs(0x39C);           // u8: toggled by B
inline constexpr uint32_t kMapShown = gs(0x39E);        // u8: 1 in a frame the map is shown
inline constexpr uint32_t kMapLocked = gs(0x39F);       // u8: B does not toggle
inline constexpr uint32_t kStatusFlags = gs(0xEF0);     // u16 player_status_flags
inline constexpr uint32_t kButtonB = 0x4000;
inline constexpr uint32_t kStatusNoMap = 0x40;

// area_map_state.
inline constexpr uint32_t kArrow = sym::area_map_state;  // three floats
inline constexpr uint32_t kPlayerYaw = sym::area_map_state + 0x0C;
inline constexpr uint32_t kMapAngle = sym::area_map_state + 0x0E;

// tracked_points slots.
inline constexpr uint32_t kSlots = 3;
inline constexpr uint32_t kSlotSize = 16;
inline uint32_t slot(uint32_t i) { return sym::tracked_points + kSlotSize * i; }

// Display objects and their slot records.
inline constexpr uint32_t kObjShown = 0x22;  // u8
inline constexpr uint32_t kObjModel = 0x2C;  // model record
inline constexpr uint32_t kObjSlot = 0x30;   // slot record
inline constexpr uint32_t kPosition = 0x04;  // three floats
inline constexpr uint32_t kRotation = 0x10;  // three u16, yaw at +0x12
inline constexpr uint32_t kYaw = 0x12;
inline constexpr uint32_t kScale = 0x18;  // three floats
inline constexpr uint32_t kDrawFlags = 0x24;
inline constexpr uint32_t kDataWord = 0x30;
inline constexpr uint32_t kColour = 0x48;  // red, green, blue, alpha
inline constexpr uint32_t kMapObjects = 5;
inline constexpr uint32_t kMarkerObject = 2;  // the markers of slots 0 to 2 follow
inline constexpr uint32_t kArrowModelId = 1010;
inline constexpr uint32_t kMarkerModelId = 1011;

// The map camera's model record.
inline constexpr uint32_t kCamBox = 0x00;  // four u16: left, top, right, bottom
inline constexpr uint32_t kCamNear = 0x28;
inline constexpr uint32_t kCamFar = 0x2C;
inline constexpr uint32_t kCamEye = 0x34;
inline constexpr uint32_t kCamAt = 0x40;
inline constexpr uint32_t kCamUp = 0x4C;

inline constexpr int32_t kQuarterTurnBack = -0x800;

inline void put3(const Guest& g, uint32_t at, float x, float y, float z) {
    g.wf32(at, x);
    g.wf32(at + 4, y);
    g.wf32(at + 8, z);
}
inline void put_colour(const Guest& g, uint32_t record, uint32_t r, uint32_t gr, uint32_t b, uint32_t a) {
    g.w8(record + kColour, r);
    g.w8(record + kColour + 1, gr);
    g.w8(record + kColour + 2, b);
    g.w8(record + kColour + 3, a);
}
inline float angle_fn(uint8_t* rdram, MipsContext* ctx, uint32_t fn, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(fn).f0();
}
// The arrow and markers: at the origin, unrotated, scaled evenly.
inline void place_marker(const Guest& g, uint32_t record, float scale) {
    put3(g, record + kPosition, 0.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < 3; i++) g.w16(record + kRotation + 2 * i, 0);
    put3(g, record + kScale, scale, scale, scale);
}
}  // namespace area_map_detail

// (process, object list) Builds the five map objects once the player's actor
// is set up, and resets the tracked points.
void area_map_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace area_map_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    uint32_t tmpl[4];
    for (uint32_t i = 0; i < 4; i++) tmpl[i] = g.u32(sym::tracked_point_template + 4 * i);
    const uint32_t live = g.u32(kLivePtr);
    if (live == 0 || g.u8(live + 0x63) == 0) return;

    call(rdram, ctx, sym::object_create, process, sym::area_map_object_desc);
    call(rdram, ctx, sym::object_create, process, sym::area_map_object_desc);
    for (uint32_t s = 0; s < kSlots; s++) {
        for (uint32_t i = 0; i < 4; i++) g.w32(slot(s) + 4 * i, tmpl[i]);
        call(rdram, ctx, sym::object_create, process, sym::area_map_object_desc);
    }
    call(rdram, ctx, sym::process_list_objects, process);

    auto object = [&](uint32_t i) { return g.u32(sym::process_object_list + 4 * i); };
    auto record = [&](uint32_t i) { return g.u32(object(i) + kObjSlot); };
    for (uint32_t i = 0; i < kMapObjects; i++) {
        g.w8(object(i) + kObjShown, 0);
        g.w32(record(i) + kDataWord, sym::area_map_object_data | 0x40000000u);
        g.w32(record(i) + kDrawFlags, g.u32(record(i) + kDrawFlags) | 0x100);
    }

    const float k =
        call(rdram, ctx, sym::is_hires_mode) != 0 ? g.F(sym::area_map_model_scale + 4) : g.F(sym::area_map_model_scale);
    put_colour(g, record(0), 0, 0xFF, 0, 0x40);
    put3(g, record(0) + kScale, k, 1.0f, k);
    call(rdram, ctx, sym::object_set_model_entry_of_kind, process, 0, 0);

    const float s = g.F(sym::area_map_marker_scale);
    put_colour(g, record(1), 0xFF, 0, 0, 0xC0);
    place_marker(g, record(1), s);
    call(rdram, ctx, sym::object_set_model_entry, process, 1, kArrowModelId, 0);
    for (uint32_t i = kMarkerObject; i < kMapObjects; i++) {
        put_colour(g, record(i), 0xFF, 0xFF, 0xFF, 0xC0);
        place_marker(g, record(i), s);
        call(rdram, ctx, sym::object_set_model_entry, process, i, kMarkerModelId, 0);
    }
    call(rdram, ctx, sym::process_goto, process, sym::area_map_camera_setup);
}

// (process, object list) Clears the map state and sets up the map camera.
void area_map_camera_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace area_map_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    put3(g, kArrow, 0.0f, 0.0f, 0.0f);
    g.w16(kPlayerYaw, 0);
    g.w16(kMapAngle, 0);

    call(rdram, ctx, sym::kind_slot_spawn, 0x20);
    const uint32_t camera = g.u32(g.u32(kMapCamera) + kObjModel);
    uint32_t box[4] = {197, 143, 277, 223};
    if (call(rdram, ctx, sym::memory_is_expanded) != 0) {
        if (call(rdram, ctx, sym::is_hires_mode) != 0) {
            box[0] = 482, box[1] = 272, box[2] = 602, box[3] = 392;
        } else {
            box[0] = 394, box[1] = 286, box[2] = 554, box[3] = 446;
        }
    }
    for (uint32_t i = 0; i < 4; i++) g.w16(camera + kCamBox + 2 * i, box[i]);

    g.wf32(camera + kCamNear, 10.0f);
    g.wf32(camera + kCamFar, 20.0f);
    put3(g, camera + kCamEye, -1.0f, -100.0f, 0.0f);
    put3(g, camera + kCamAt, 0.0f, 0.0f, 0.0f);
    g.wf32(camera + kCamUp + 4, 0.0f);
    const uint32_t back = static_cast<uint32_t>(kQuarterTurnBack);
    g.wf32(camera + kCamUp, angle_fn(rdram, ctx, sym::angle_sin, back));
    g.wf32(camera + kCamUp + 8, angle_fn(rdram, ctx, sym::angle_cos, back));
    call(rdram, ctx, sym::process_goto, process, sym::area_map_enter_update);
}

// (process, object list) Hands the map over to its per-frame handler.
void area_map_enter_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::process_goto, g.a0(), sym::area_map_update);
}

// (process, object list) One frame of the map: B toggles it; while it is on
// and the scene allows it, the model, the arrow and the tracked points'
// markers are placed and the map camera follows the arrow.
void area_map_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace area_map_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a1();
    auto object = [&](uint32_t i) { return g.u32(list + 4 * i); };
    auto record = [&](uint32_t i) { return g.u32(object(i) + kObjSlot); };

    g.w8(kMapShown, 0);
    for (uint32_t i = 0; i < kMapObjects; i++) g.w8(object(i) + kObjShown, 0);

    if (call(rdram, ctx, sym::battle_flag_get) != 0) return;
    if (call(rdram, ctx, sym::pause_is_enabled) != 0) return;
    if (g.u16(kStatusFlags) & kStatusNoMap) return;
    if (g.u16(kControlRequest) != 0) return;
    if (g.u32(g.u32(kRecordPtr) + 8) != 0) return;

    if ((g.u16(kNewButtons) & kButtonB) && g.u8(kMapLocked) == 0) g.w8(kMapOn, (g.u8(kMapOn) + 1) & 1);

    const uint32_t code = call(rdram, ctx, sym::current_area_code);
    const uint32_t area = (code >> 8) & 0xFF;
    const uint32_t part = code & 0xFF;
    if (area == 0 || part == 0 || g.u8(kMapOn) != 1) return;

    g.w8(kMapShown, 1);
    g.w8(object(0) + kObjShown, 1);
    g.w8(object(1) + kObjShown, 1);
    const uint32_t row = sym::area_map_offsets + 60 * (area - 1) + 6 * (part - 1);
    const float rx = g.s16(row), ry = g.s16(row + 2), rz = g.s16(row + 4);

    const bool hires = call(rdram, ctx, sym::is_hires_mode) != 0;
    const double k = hires ? g.D(sym::area_map_scale_hires) : g.D(sym::area_map_scale);
    const float radius = hires ? 120.0f : 100.0f;
    const uint32_t phase = hires ? 0xA00 : 0xB80;

    const uint32_t player = g.u32(g.u32(kPlayerObject) + kObjModel);
    const float ax = static_cast<float>(static_cast<double>(g.f32(player + kPosition) + rx) * k);
    if (g.f32(g.u32(kLivePtr) + 0x44) == 0.0f) g.wf32(kArrow + 4, g.f32(player + kPosition + 4) + ry);
    const float az = static_cast<float>(static_cast<double>(g.f32(player + kPosition + 8) + rz) * k);
    g.wf32(kArrow, ax);
    g.wf32(kArrow + 8, az);
    g.w16(kPlayerYaw, g.u16(player + kYaw));
    const float ay = g.f32(kArrow + 4);

    uint32_t angle = 0x1800;
    if (g.u8(kFixedAngle) != 1) {
        GuestFrame f(ctx, 8);
        call(rdram, ctx, sym::camera_get_angles, f.addr(0), f.addr(2));
        angle = g.u16(f.addr(0));
    }
    g.w16(kMapAngle, angle);

    const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(angle + phase)));
    const float ox = radius * angle_fn(rdram, ctx, sym::angle_cos, b);
    const float oz = radius * angle_fn(rdram, ctx, sym::angle_sin, b);

    put3(g, record(0) + kPosition, ox, 0.0f, oz);
    put3(g, record(1) + kPosition, ox + ax, ay, oz + az);
    g.w16(record(1) + kYaw, g.u16(kPlayerYaw));

    for (uint32_t s = 0; s < kSlots; s++) {
        if (g.u32(slot(s)) == 0) continue;
        const uint32_t marker = kMarkerObject + s;
        g.w8(object(marker) + kObjShown, 1);
        const float px = g.f32(g.u32(slot(s) + 4)), py = g.f32(g.u32(slot(s) + 8)), pz = g.f32(g.u32(slot(s) + 12));
        put3(g, record(marker) + kPosition,
             static_cast<float>(static_cast<double>(ox) + static_cast<double>(px + rx) * k), ry + py,
             static_cast<float>(static_cast<double>(oz) + static_cast<double>(pz + rz) * k));
    }

    const uint32_t camera = g.u32(g.u32(kMapCamera) + kObjModel);
    const uint32_t range = sym::area_map_ranges + 4 * (area - 1);
    float near = g.s16(range), far = g.s16(range + 2);
    if (area == 4 && part == 6) near = 50.0f, far = 150.0f;
    if (area == 4 && part == 8) near = 30.0f, far = 170.0f;
    g.wf32(camera + kCamNear, near);
    g.wf32(camera + kCamFar, far);
    put3(g, camera + kCamEye, ax - 1.0f, ay - 100.0f, az);
    put3(g, camera + kCamAt, ax, ay, az);
    const uint32_t up =
        static_cast<uint32_t>(kQuarterTurnBack - static_cast<int32_t>(static_cast<int16_t>(angle))) & 0x1FFF;
    g.wf32(camera + kCamUp, angle_fn(rdram, ctx, sym::angle_sin, up));
    g.wf32(camera + kCamUp + 8, angle_fn(rdram, ctx, sym::angle_cos, up));
}

// (owner, unused, x address, y address, z address on the stack) -> 1 when a
// free slot took the point, 0 when all three are in use.
void tracked_point_add(uint8_t* rdram, MipsContext* ctx) {
    using namespace area_map_detail;
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0();
    const uint32_t x = g.a2(), y = g.a3(), z = g.arg(4);
    for (uint32_t s = 0; s < kSlots; s++) {
        if (g.u32(slot(s)) != 0) continue;
        g.w32(slot(s), owner);
        g.w32(slot(s) + 4, x);
        g.w32(slot(s) + 8, y);
        g.w32(slot(s) + 12, z);
        return g.ret(1);
    }
    g.ret(0);
}

// (owner) -> 1 when the owner's first slot was found and cleared.
void tracked_point_remove(uint8_t* rdram, MipsContext* ctx) {
    using namespace area_map_detail;
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0();
    for (uint32_t s = 0; s < kSlots; s++) {
        if (g.u32(slot(s)) != owner) continue;
        for (uint32_t i = 0; i < kSlotSize; i += 4) g.w32(slot(s) + i, 0);
        return g.ret(1);
    }
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(area_map_setup, 0x3F0),
    QV_FN(area_map_camera_setup, 0x228),
    QV_FN(area_map_enter_update, 0x28),
    QV_FN(area_map_update, 0x910),
    QV_FN(tracked_point_add, 0x54),
    QV_FN(tracked_point_remove, 0x5C))
// clang-format on

}  // namespace game::main
