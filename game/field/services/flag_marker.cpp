// The flag marker: a small glowing object placed in an area that stands for an
// event flag. While the flag is clear its colour pulses every frame (a rainbow,
// or its base colour pulsing toward white); once the flag is set it plays a
// sound at its place, fades out and rests. A marker whose flag is already set
// when the area loads is not created at all.
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace flag_marker {

// process_record: the marker's work fields.
constexpr uint32_t kFlags = 0x2C, kSpawn = 0x38, kFrame = 0x3C, kModelEntry = 0x74;
constexpr uint32_t kPosX = 0x78, kRotX = 0x84, kRotY = 0x86, kRotZ = 0x88;
constexpr uint32_t kShown = 0x800;
// spawn_record fields.
constexpr uint32_t kSpawnX = 0x06, kSpawnYaw = 0x0C, kSpawnFlag = 0x10, kSpawnColour = 0x12;
// display_object fields and its slot record's.
constexpr uint32_t kObjectVisible = 0x22, kObjectSlot = 0x30;
constexpr uint32_t kSlotPos = 0x04, kSlotRot = 0x10, kSlotKind = 0x24, kSlotData = 0x30;
constexpr uint32_t kSlotColour = 0x48, kSlotAlpha = 0x4B, kSlotColourCopy = 0x4C;
constexpr uint32_t kKindBits = 0x300;
// The display object's descriptor (a copy with its priority word replaced).
constexpr uint32_t kDescriptorSize = 16, kDescriptorPriority = 4, kPriority = boot::draw_priority(0x400);
constexpr uint32_t kModelTable = 0x4DA;
constexpr uint32_t kAngleMask = 0x1FFF;
constexpr float kRainbowDepth = 127.0f, kRainbowMid = 128.0f;
constexpr uint32_t kRainbowRate[3] = {100, 120, 140};
constexpr uint32_t kPulseRate = 40;
constexpr float kSoundRange = 600.0f;
constexpr uint32_t kSound = 340;
constexpr uint32_t kFadeStep = 4, kFadeEnd = 8;

float sine(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle & kAngleMask).call(sym::angle_sin).f0();
}

// The slot record of the marker's display object (entry 0 of the list).
uint32_t slot(const Guest& g, uint32_t list) { return g.u32(g.u32(list) + kObjectSlot); }

// The marker's colour-table entry, chosen by its spawn record.
uint32_t colour_entry(const Guest& g, uint32_t spawn) {
    return sym::field::field_flag_marker_colours + 4 * g.u16(spawn + kSpawnColour);
}

void store_colour(const Guest& g, uint32_t s, const uint32_t rgb[3]) {
    for (uint32_t i = 0; i < 3; i++) g.w8(s + kSlotColour + i, rgb[i] & 0xFF);
    for (uint32_t i = 0; i < 3; i++) g.w8(s + kSlotColourCopy + i, g.u8(s + kSlotColour + i));
}

}  // namespace flag_marker

void field_flag_marker_start(uint8_t* rdram, MipsContext* ctx) {
    namespace fm = flag_marker;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t flag = g.u16(g.u32(process + fm::kSpawn) + fm::kSpawnFlag);
    if (call(rdram, ctx, sym::event_flag_test, flag) != 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    call(rdram, ctx, sym::process_goto, process, sym::field::field_flag_marker_load);
}

void field_flag_marker_load(uint8_t* rdram, MipsContext* ctx) {
    namespace fm = flag_marker;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (call(rdram, ctx, sym::process_resource_load_gated, process, sym::process_release_deferred) == 0) return;
    {
        GuestFrame frame(ctx, fm::kDescriptorSize);
        for (uint32_t i = 0; i < fm::kDescriptorSize; i += 4) {
            g.w32(frame.addr(i), g.u32(sym::spawn_slot_object_descriptor + i));
        }
        g.w32(frame.addr(fm::kDescriptorPriority), fm::kPriority);
        call(rdram, ctx, sym::object_create, process, frame.addr());
    }
    call(rdram, ctx, sym::process_list_objects, process);
    call(rdram, ctx, sym::object_set_model_entry, process, 0, fm::kModelTable, 0);
    const uint32_t spawn = g.u32(process + fm::kSpawn);
    const uint32_t s = fm::slot(g, list);
    g.w32(s + fm::kSlotKind, g.u32(s + fm::kSlotKind) | fm::kKindBits);
    g.w32(s + fm::kSlotData, sym::field::field_flag_marker_display);
    float pos[3];
    for (uint32_t i = 0; i < 3; i++) {
        pos[i] = static_cast<float>(static_cast<double>(g.s16(spawn + fm::kSpawnX + 2 * i)) / 10.0);
        g.wf32(s + fm::kSlotPos + 4 * i, pos[i]);
    }
    const uint32_t yaw = g.u16(spawn + fm::kSpawnYaw);
    g.w16(s + fm::kSlotRot, 0);
    g.w16(s + fm::kSlotRot + 2, yaw);
    g.w16(s + fm::kSlotRot + 4, 0);
    const uint32_t e = fm::colour_entry(g, spawn);
    const uint32_t rgb[3] = {g.u8(e), g.u8(e + 1), g.u8(e + 2)};
    g.w8(s + fm::kSlotAlpha, 255);
    fm::store_colour(g, s, rgb);
    g.w32(process + fm::kFlags, g.u32(process + fm::kFlags) | fm::kShown);
    g.w32(process + fm::kModelEntry, call(rdram, ctx, sym::model_table_entry_address, fm::kModelTable, 1));
    for (uint32_t i = 0; i < 3; i++) g.wf32(process + fm::kPosX + 4 * i, pos[i]);
    g.w16(process + fm::kRotX, 0);
    g.w16(process + fm::kRotZ, 0);
    g.w16(process + fm::kFrame, 0);
    g.w16(process + fm::kRotY, yaw);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_flag_marker_glow);
}

void field_flag_marker_glow(uint8_t* rdram, MipsContext* ctx) {
    namespace fm = flag_marker;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t spawn = g.u32(process + fm::kSpawn);
    const uint32_t s = fm::slot(g, list);
    const uint32_t h = g.u16(process + fm::kFrame);
    uint32_t rgb[3];
    if (g.u32(spawn + fm::kSpawnFlag) == 0) {
        for (uint32_t i = 0; i < 3; i++) {
            const float v = fm::kRainbowDepth * fm::sine(rdram, ctx, fm::kRainbowRate[i] * h) + fm::kRainbowMid;
            rgb[i] = static_cast<uint32_t>(trunc_to_s32(static_cast<double>(v)));
        }
    } else {
        const uint32_t e = fm::colour_entry(g, spawn);
        const double sn = static_cast<double>(fm::sine(rdram, ctx, fm::kPulseRate * h));
        const uint32_t depths[3] = {sym::field::field_flag_marker_pulse_red, sym::field::field_flag_marker_pulse_green,
                                    sym::field::field_flag_marker_pulse_blue};
        for (uint32_t i = 0; i < 3; i++) {
            const int32_t c = g.u8(e + i);
            const double d = g.f64(depths[i]);
            const double v = static_cast<double>(c) + static_cast<double>(255 - c) * (d * sn + d);
            rgb[i] = static_cast<uint32_t>(trunc_to_s32(v));
        }
    }
    fm::store_colour(g, s, rgb);
    g.w16(process + fm::kFrame, (h + 1) & 0xFFFF);
    if (call(rdram, ctx, sym::event_flag_test, g.u16(spawn + fm::kSpawnFlag)) == 0) return;
    GuestCall sound(rdram, ctx);
    sound.f12(g.f32(s + fm::kSlotPos)).f14(g.f32(s + fm::kSlotPos + 4)).a(2, g.u32(s + fm::kSlotPos + 8));
    sound.a(3, f32_bits(fm::kSoundRange)).stack(4, fm::kSound).call(sym::field::field_play_positional_sound);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_flag_marker_fade);
}

void field_flag_marker_fade(uint8_t* rdram, MipsContext* ctx) {
    namespace fm = flag_marker;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t s = fm::slot(g, list);
    const uint32_t alpha = (g.u8(s + fm::kSlotAlpha) - fm::kFadeStep) & 0xFF;
    g.w8(s + fm::kSlotAlpha, alpha);
    if (alpha >= fm::kFadeEnd) return;
    g.w32(process + fm::kFlags, g.u32(process + fm::kFlags) & ~fm::kShown);
    g.w8(g.u32(list) + fm::kObjectVisible, 0);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_flag_marker_dormant);
}

// The resting state after the fade: the process stays until its owner ends it.
void field_flag_marker_dormant(uint8_t*, MipsContext*) {}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_flag_marker_start, 0x5C),
    QV_FN(field_flag_marker_load, 0x2E4),
    QV_FN(field_flag_marker_glow, 0x6B8),
    QV_FN(field_flag_marker_fade, 0x68),
    QV_FN(field_flag_marker_dormant, 0x8))
// clang-format on

}  // namespace game::field
