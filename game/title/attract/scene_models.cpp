// The title scene's 3D objects: the cycling object whose colour follows its
// slowly turning angles, the caption object with its text line, and the
// glide objects (an upper half gliding down, a lower half gliding up, and a
// fixed background piece).
#include "attract.h"
#include "title/parking.h"

namespace game::title::attract {

namespace {

constexpr uint32_t kSpawnRecord = 0x38;
constexpr uint32_t kGlideVariant = 0x10;  // word of the spawn record
constexpr uint32_t kMotionFlags = 0x2C;
constexpr uint32_t kGlideMotionFlag = 0x20;
constexpr uint32_t kPhase = kWork90;  // float advanced by 0.5 per frame
constexpr uint32_t kHalfTurn = 0x1000, kAngleMask = 0x1FFF;
constexpr uint32_t kTurnStep = 16;
constexpr uint32_t kDrawTableBit = 0x40000000;
constexpr uint32_t kModelDescriptor = sym::spawn_model_object_descriptor;

uint32_t model_of(const Guest& g, uint32_t object) { return g.u32(object + kModelRecord); }

void set_position(const Guest& g, uint32_t rec, float x, float y, float z) {
    g.wf32(rec + kRecX, x);
    g.wf32(rec + kRecY, y);
    g.wf32(rec + kRecZ, z);
}

void set_scale(const Guest& g, uint32_t rec, uint32_t constant) {
    const float s = g.F(constant);
    g.wf32(rec + kRecScaleX, s);
    g.wf32(rec + kRecScaleY, s);
    g.wf32(rec + kRecScaleZ, s);
}

void add_angle(const Guest& g, uint32_t at, int32_t delta) { g.w16(at, static_cast<uint32_t>(g.s16(at) + delta)); }

// The yaw turns by delta until its 13-bit value faces the half turn.
void turn_to_half_turn(const Guest& g, uint32_t rec, int32_t delta) {
    if ((g.u16(rec + kRecYaw) & kAngleMask) != kHalfTurn) add_angle(g, rec + kRecYaw, delta);
}

// trunc(phase) mod 128, as a signed remainder.
uint32_t phase_byte(const Guest& g, uint32_t process) {
    return static_cast<uint32_t>(trunc_to_s32(g.f32(process + kPhase)) % 128);
}

void advance_phase(const Guest& g, uint32_t process) { g.wf32(process + kPhase, g.f32(process + kPhase) + 0.5f); }

// The console's single-precision sine of a phase brought into one period.
double wrapped_sine(uint8_t* rdram, MipsContext* ctx, double phase) {
    const float wrapped = GuestCall(rdram, ctx).f12(static_cast<float>(phase)).call(sym::float_wrap_period).f0();
    return GuestCall(rdram, ctx).f12(wrapped).call(sym::float_sin).f0();
}

// One object of the model descriptor, listed and placed from the spawn
// record; 0 when none was made.
uint32_t create_placed(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    const uint32_t object = call(rdram, ctx, sym::object_create, process, kModelDescriptor);
    if (object == 0) return 0;
    list_objects(rdram, ctx, process);
    call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
    return object;
}

void bind_kind_entry(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t index, uint32_t entry) {
    call(rdram, ctx, sym::object_set_model_entry_of_kind, process, index, entry);
}

bool move_toward(uint8_t* rdram, MipsContext* ctx, uint32_t process, float x, float y, float z, uint32_t speed) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, f32_bits(x)).a(2, f32_bits(y)).a(3, f32_bits(z)).stack(4, g.u32(speed));
    return c.call(sym::process_move_toward_point).v0() != 0;
}

}  // namespace

// (process, objects) The cycling object and its child. A failed creation of
// the object tries again next frame.
void title_cycling_model_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t a = call(rdram, ctx, sym::object_create, process, kModelDescriptor);
    if (a == 0) return;
    const uint32_t b = call(rdram, ctx, sym::object_create_under, process, a, kModelDescriptor);
    list_objects(rdram, ctx, process);

    call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
    const uint32_t ra = model_of(g, a);
    set_scale(g, ra, sym::title::title_cycling_parent_scale);
    bind_kind_entry(rdram, ctx, process, 0, 0);
    set_position(g, ra, 0.0f, 20.0f, -34.0f);
    add_angle(g, ra + kRecAngleX, 341);
    or_draw_kind(g, ra, 0x100);
    g.w32(ra + kRecDrawTable, sym::title_cycling_draw_table);
    set_bytes4(g, ra + kRecColour, 0, 100, 100, 255);

    if (b != 0) {
        bind_kind_entry(rdram, ctx, process, 1, 1);
        const uint32_t rb = model_of(g, b);
        g.w16(rb + kRecAngleX, 2048);
        g.w16(rb + kRecYaw, kHalfTurn);
        set_position(g, rb, 0.0f, 0.0f, 0.0f);
        set_scale(g, rb, sym::title::title_cycling_child_scale);
        // The main segment's draw table of material kind 1.
        g.w32(rb + kRecDrawTable, sym::material_table_kind1);
    }
    go(rdram, ctx, process, sym::title::title_cycling_model_update);
}

// (process, objects) Blue, green and red follow sines of phases built up from
// the three angles, which then turn on.
void title_cycling_model_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = model_of(g, g.u32(g.a1()));
    const uint32_t blue_k = sym::title::title_cycling_blue_phase;
    const uint32_t green_k = sym::title::title_cycling_green_phase;
    const uint32_t red_k = sym::title::title_cycling_red_phase;
    const double p1 = static_cast<double>(g.s16(rec + kRecYaw)) * g.D(blue_k) * g.D(blue_k + 8);
    g.w8(rec + kRecColour + 2, static_cast<uint32_t>(trunc_to_s32(180.0 + 40.0 * wrapped_sine(rdram, ctx, p1))));
    const double p2 = static_cast<double>(g.s16(rec + kRecAngleX)) * g.D(green_k) * g.D(green_k + 8) + p1;
    g.w8(rec + kRecColour + 1, static_cast<uint32_t>(trunc_to_s32(180.0 + 40.0 * wrapped_sine(rdram, ctx, p2))));
    const double p3 = static_cast<double>(g.s16(rec + kRecAngleZ)) * g.D(red_k) * g.D(red_k + 8) + p2;
    g.w8(rec + kRecColour + 0, static_cast<uint32_t>(trunc_to_s32(50.0 + 25.0 * wrapped_sine(rdram, ctx, p3))));
    add_angle(g, rec + kRecYaw, 2);
    add_angle(g, rec + kRecAngleX, 1);
    add_angle(g, rec + kRecAngleZ, 4);
}

// (process, objects) The caption object. A failed creation tries again next
// frame.
void title_caption_model_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t object = create_placed(rdram, ctx, process);
    if (object == 0) return;
    const uint32_t rec = model_of(g, object);
    set_scale(g, rec, sym::title::title_caption_scale);
    bind_kind_entry(rdram, ctx, process, 0, 2);
    go(rdram, ctx, process, sym::title::title_caption_model_update);
    set_position(g, rec, 0.0f, 15.0f, -40.0f);
    g.w16(rec + kRecAngleX, 2048);
    or_draw_kind(g, rec, 0x4000);
    g.w32(rec + kRecDrawTable, sym::title_caption_draw_table);
}

// (process, objects) The caption line, and the colour byte that counts up
// with the phase.
void title_caption_model_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t rec = model_of(g, g.u32(g.a1()));
    compose(rdram, ctx, 0, 128, 120, sym::title::title_caption_text);
    advance_phase(g, process);
    g.w8(rec + kRecColour2, phase_byte(g, process));
}

// (process, objects) A glide object by its spawn record's variant: 0 the
// upper half, 1 the lower half, 2 the background piece. Any other variant
// keeps its placed object and parks the process, so that no further objects
// are made. A failed creation tries again next frame.
void title_glide_model_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t object = create_placed(rdram, ctx, process);
    if (object == 0) return;
    const uint32_t rec = model_of(g, object);
    g.w32(process + kMotionFlags, g.u32(process + kMotionFlags) | kGlideMotionFlag);
    set_scale(g, rec, sym::title::title_glide_scale);
    switch (g.u32(g.u32(process + kSpawnRecord) + kGlideVariant)) {
        case 0:
            g.w32(rec + kRecDrawTable, sym::title_glide_draw_table | kDrawTableBit);
            or_draw_kind(g, rec, 0x5000);
            go(rdram, ctx, process, sym::title::title_glide_down_move);
            set_position(g, rec, 0.0f, 13.0f, -37.0f);
            g.w16(rec + kRecYaw, 2048);
            break;
        case 1:
            go(rdram, ctx, process, sym::title::title_glide_up_move);
            set_position(g, rec, 0.0f, -13.0f, -37.0f);
            g.w16(rec + kRecYaw, static_cast<uint32_t>(-2048));
            break;
        case 2:
            set_scale(g, rec, sym::title::title_background_scale);
            g.w32(rec + kRecDrawTable, sym::title_background_draw_table | kDrawTableBit);
            go(rdram, ctx, process, sym::title::func_801C0B24_11BA5F4);
            set_position(g, rec, 10.0f, -30.0f, 470.0f);
            g.w16(rec + kRecYaw, kHalfTurn);
            break;
        default: go(rdram, ctx, process, sym::title::func_801C0B24_11BA5F4); break;
    }
}

// (process, objects) The upper half turns, pulses and glides down into place.
void title_glide_down_move(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t rec = model_of(g, g.u32(g.a1()));
    turn_to_half_turn(g, rec, kTurnStep);
    const uint32_t n = phase_byte(g, process);
    set_bytes4(g, rec + kRecColour2, n, 0, n, 0);
    advance_phase(g, process);
    if (!move_toward(rdram, ctx, process, 0.0f, 3.0f, -20.0f, sym::title::title_glide_down_speed)) {
        go(rdram, ctx, process, sym::title::title_glide_down_hold);
    }
}

// (process, objects) The upper half in place: it turns on and pulses.
void title_glide_down_hold(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t rec = model_of(g, g.u32(g.a1()));
    turn_to_half_turn(g, rec, kTurnStep);
    const uint32_t n = phase_byte(g, process);
    g.w8(rec + kRecColour2 + 0, n);
    g.w8(rec + kRecColour2 + 2, n);
    advance_phase(g, process);
}

// (process, objects) The lower half turns and glides up into place.
void title_glide_up_move(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    turn_to_half_turn(g, model_of(g, g.u32(g.a1())), -static_cast<int32_t>(kTurnStep));
    if (!move_toward(rdram, ctx, process, 0.0f, -3.0f, -20.0f, sym::title::title_glide_up_speed)) {
        go(rdram, ctx, process, sym::title::title_glide_up_hold);
    }
}

// (process, objects) The lower half in place: it finishes its turn.
void title_glide_up_hold(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    turn_to_half_turn(g, model_of(g, g.u32(g.a1())), -static_cast<int32_t>(kTurnStep));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(title_cycling_model_setup, 0x1F0),
    QV_FN(title_cycling_model_update, 0x354),
    QV_FN(title_caption_model_setup, 0x108),
    QV_FN(title_caption_model_update, 0x8C),
    QV_FN(title_glide_model_setup, 0x240),
    QV_FN(title_glide_down_move, 0x110),
    QV_FN(title_glide_down_hold, 0xA4),
    QV_FN(title_glide_up_move, 0x70),
    QV_FN(title_glide_up_hold, 0x2C),
    QV_SHARED(func_801C0B24_11BA5F4, 0xC, parking_handler))
// clang-format on

}  // namespace game::title::attract
