// The save capsule's light: a process under the player's that starts one light
// effect in front of the player and waits for it to end; and the light effect
// processes, made from a table of types with a position, four colours, a
// number of sprites and a colour period. Type 1 fades its sprite between its
// colour pairs, tints the field's ambient light and the player's model with
// it, and after 80 frames clears capsule_light_active and ends.
#include "common/effects/effect_record.h"
#include "companion/damage/damage.h"

namespace game::companion::capsule {

namespace capsule_light_detail {

namespace fx = ::game::common::effect;
using damage::gs;
using damage::player_model;

constexpr uint32_t kLivePtr = 0xDC;  // game_state: the player's process

// Process record fields.
constexpr uint32_t kParentLink = fx::kParent;
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kEndedChildren = 0x2C;  // u16: children that have ended
constexpr uint32_t kWorkWord = 0x30;
constexpr uint32_t kSwapEveryFrame = 0x8000;  // bit of the parent's u16 +0x2C

// Type rows of light_effect_types: handler, drawing selector, type byte.
constexpr uint32_t kTypeRowSize = 12;
constexpr uint32_t kTypeRowHandler = 0, kTypeRowDrawing = 4, kTypeRowType = 8;
constexpr uint32_t kTableEnd = 0xFF;
constexpr uint32_t kDescriptorMainHandler = 0x0C;

// Sprites: at most 32, one 64-byte record and one 16-byte descriptor each.
constexpr uint32_t kMaxSprites = 32;
constexpr uint32_t kRecordSize = 64;
constexpr uint32_t kRecordZeros = 0x0C, kRecordFlags = 0x14, kRecordRes1 = 0x18, kRecordEntry = 0x1C;
constexpr uint32_t kRecordRes2 = 0x20, kRecordSize3 = 0x30;
constexpr uint32_t kFlagsPlain = 0x30F, kFlagsOther = 0x6030F;
constexpr uint32_t kDisplayWordSegment = 0x40000000;
constexpr uint32_t kDescriptorSize = 16, kDescriptorPass = 0x08, kDescriptorData = 0x0C;
constexpr uint32_t kPassPlain = 0x1000;

// The display object's record (+0x30) and its fields.
constexpr uint32_t kObjectRecord = 0x30;
constexpr uint32_t kSpriteSize = 0x18;  // x, y, z factors
constexpr uint32_t kSpriteDisplayWord = 0x30;
constexpr uint32_t kSpriteColour1 = 0x48, kSpriteColour2 = 0x4C;
constexpr uint32_t kModelColour = 0x4C;  // of the player's model record

// Type 1.
constexpr uint32_t kType1 = 1;
constexpr uint32_t kType1Model = 0x371, kType1Entry = 1;
constexpr float kType1AnimSpeed = 1.0f;
constexpr uint32_t kType1AnimMode = 1;
constexpr double kType1Height = 2.5;
constexpr float kType1StartTint = 0.8f;
constexpr uint32_t kType1Frames = 80;

// The capsule light.
constexpr double kLightRise = 1.0;
constexpr uint8_t kLightColours[16] = {255, 255, 255, 0, 255, 255, 255, 255, 0, 255, 0, 255, 0, 255, 0, 255};
constexpr uint32_t kLightSprites = 1, kLightPeriod = 40;
constexpr uint32_t kLightSound = 0x10D;

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

uint32_t model_record(const Guest& g, uint32_t id) { return g.u32(sym::model_table + 4 * (id - 1u)); }

uint32_t sprite_record(const Guest& g, uint32_t list, uint32_t i) { return g.u32(g.u32(list + 4 * i) + kObjectRecord); }

}  // namespace capsule_light_detail

// (process) First run of the capsule light: sleeps while the world is paused
// from now on and starts the type-1 light effect in front of the player. With
// no process for the effect the light is over at once: capsule_light_active
// goes back to 0 and the process ends through its usual states.
void capsule_light_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace capsule_light_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::process_set_pausable, process);
    for (uint32_t i = 0x79; i <= 0x7B; i++) g.w8(process + i, 0);

    const uint32_t model = player_model(g);
    const uint32_t yaw = g.u16(model + damage::kModelYaw);
    const float s = GuestCall(rdram, ctx).a(0, yaw).call(sym::angle_sin).f0();
    const float c = GuestCall(rdram, ctx).a(0, yaw).call(sym::angle_cos).f0();
    const double distance = g.D(sym::companion::capsule_light_distance);
    const float x = static_cast<float>(static_cast<double>(g.f32(model + damage::kModelX)) + s * distance);
    const float y = static_cast<float>(static_cast<double>(g.f32(model + damage::kModelY)) + kLightRise);
    const float z = static_cast<float>(static_cast<double>(g.f32(model + damage::kModelZ)) + c * distance);

    GuestCall create(rdram, ctx);
    create.a(0, process).a(1, kType1).a(2, f32_bits(x)).a(3, f32_bits(y)).stackf(4, z);
    for (uint32_t i = 0; i < 16; i++) create.stack(5 + i, kLightColours[i]);
    create.stack(21, kLightSprites).stack(22, kLightPeriod).call(sym::companion::light_effect_create);
    if (create.v0() == 0) {
        g.w8(sym::companion::capsule_light_active, 0);
        g.w16(process + kEndedChildren, g.u16(process + kEndedChildren) + 1);
    }

    call(rdram, ctx, sym::sound_play, kLightSound);
    go(rdram, ctx, process, sym::companion::capsule_light_step);
}

// (process) Its first unpaused frame.
void capsule_light_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    capsule_light_detail::go(rdram, ctx, g.a0(), sym::companion::capsule_light_wait_end);
}

// (process) Ends once its light effect has ended.
void capsule_light_wait_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace capsule_light_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u16(process + kEndedChildren) != 0) call(rdram, ctx, sym::process_destroy, process);
}

// (type) The row of light_effect_types for the type, 0 when the end row
// comes first.
void light_effect_type_find(uint8_t* rdram, MipsContext* ctx) {
    using namespace capsule_light_detail;
    Guest g(rdram, ctx);
    const uint32_t type = g.a0() & 0xFF;
    for (uint32_t row = sym::companion::light_effect_types;; row += kTypeRowSize) {
        const uint32_t t = g.u8(row + kTypeRowType);
        if (t == kTableEnd) break;
        if (t == type) {
            g.ret(row);
            return;
        }
    }
    g.ret(0);
}

// (parent, type, x, y, stack: z, 16 colour bytes, sprite count, period) A
// light effect process of the type under the parent; v0 = the process, or 0
// when the type is unknown or no process record is free (nothing is written).
void light_effect_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace capsule_light_detail;
    Guest g(rdram, ctx);
    const uint32_t parent = g.a0(), type = g.a1() & 0xFF, x = g.a2(), y = g.a3(), z = g.arg(4);
    uint8_t colours[16];
    for (uint32_t i = 0; i < 16; i++) colours[i] = static_cast<uint8_t>(g.arg(5 + i));
    const uint32_t count = g.arg(21) & 0xFF, period = g.arg(22) & 0xFFFF;

    const uint32_t row = call(rdram, ctx, sym::companion::light_effect_type_find, type);
    if (row == 0) {
        g.ret(0);
        return;
    }
    const uint32_t handler = g.u32(row + kTypeRowHandler);
    g.w32(sym::companion::light_effect_descriptor + kDescriptorMainHandler, handler);
    const uint32_t p = call(rdram, ctx, sym::process_create_child, parent, sym::companion::light_effect_descriptor);
    if (p == 0) {
        g.ret(0);
        return;
    }
    g.w32(p + kWorkWord, 0);
    g.w32(p + kEndedChildren, 0);
    g.w32(p + fx::kPos, x);
    g.w32(p + fx::kPos + 4, y);
    g.w32(p + fx::kPos + 8, z);
    for (uint32_t i = 0; i < 16; i++) g.w8(p + fx::kColor1Start + i, colours[i]);
    g.w32(p + fx::kParam, g.u32(row + kTypeRowDrawing));
    g.w32(p + fx::kStartHandler, handler);
    g.w16(p + fx::kElapsed, 0);
    g.w16(p + fx::kDuration, period);
    g.w8(p + fx::kObjectCount, count);
    g.w8(p + fx::kEffectType, type);
    g.ret(p);
}

// (parent, type, x, y, stack: z, the 8 bytes of colours A and B, count,
// period) light_effect_create with colours C and D zero.
void light_effect_create_plain(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, g.a0()).a(1, g.a1()).a(2, g.a2()).a(3, g.a3()).stack(4, g.arg(4));
    for (uint32_t i = 0; i < 8; i++) c.stack(5 + i, g.arg(5 + i));
    for (uint32_t i = 0; i < 8; i++) c.stack(13 + i, 0);
    c.stack(21, g.arg(13)).stack(22, g.arg(14)).call(sym::companion::light_effect_create);
    g.ret(c.v0());
}

// (process, model-table id, entry word, counter address) Makes the process's
// sprites (at most 32; a larger count is cut to 32 in the process) showing the
// entry, and gives each its display word and start colours A and C. v0 = the
// number of sprites that could not be made; the count at +0x94 is then cut to
// the objects the process has, so that nothing touches another's objects.
void light_effect_sprites_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace capsule_light_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), id = g.a1() & 0xFFFF, entry = g.a2(), counter = g.a3();

    const uint32_t resources = g.u32(model_record(g, id));
    const uint32_t res1 = g.u16(resources), res2 = g.u16(resources + 2);
    const bool plain = g.u32(process + fx::kParam) == sym::companion::light_effect_drawing_plain;
    const uint32_t flags = plain ? kFlagsPlain : kFlagsOther;
    const uint32_t display_word =
        (plain ? sym::companion::light_effect_sprite_dl_plain : sym::companion::light_effect_sprite_dl) |
        kDisplayWordSegment;
    uint32_t n = g.u8(process + fx::kObjectCount);
    if (n > kMaxSprites) {
        n = kMaxSprites;
        g.w8(process + fx::kObjectCount, n);
    }

    const uint32_t size = g.u32(sym::companion::light_effect_size_factor);
    uint32_t failed = 0;
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t record = sym::companion::light_effect_sprite_records + kRecordSize * i;
        for (uint32_t k = 0; k < 3; k++) {
            g.w32(record + 4 * k, g.u32(process + fx::kPos + 4 * k));
            g.w16(record + kRecordZeros + 2 * k, 0);
            g.w32(record + kRecordSize3 + 4 * k, size);
        }
        g.w32(record + kRecordFlags, flags);
        g.w16(record + kRecordRes1, res1);
        g.w32(record + kRecordEntry, entry);
        g.w16(record + kRecordRes2, res2);

        const uint32_t descriptor = sym::companion::light_effect_sprite_descriptors + kDescriptorSize * i;
        for (uint32_t k = 0; k < kDescriptorSize; k += 4) {
            g.w32(descriptor + k, g.u32(sym::companion::light_effect_sprite_template + k));
        }
        g.w16(descriptor + kDescriptorPass, kPassPlain);
        g.w32(descriptor + kDescriptorData, record);
        failed = (failed + call(rdram, ctx, sym::object_create_counted, process, descriptor, counter)) & 0xFF;
    }

    const uint32_t listed = call(rdram, ctx, sym::process_list_objects, process);
    n = g.u8(process + fx::kObjectCount);
    if (listed < n) {
        n = listed;
        g.w8(process + fx::kObjectCount, n);
    }
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t sprite = sprite_record(g, sym::process_object_list, i);
        g.w32(sprite + kSpriteDisplayWord, display_word);
        for (uint32_t k = 0; k < 4; k++) {
            g.w8(sprite + kSpriteColour1 + k, g.u8(process + fx::kColor1Start + k));
            g.w8(sprite + kSpriteColour2 + k, g.u8(process + fx::kColor2Start + k));
        }
    }
    g.ret(failed);
}

// (process, model-table id, index, counter address) The sprites showing entry
// `index` of the model-table record's entries.
void light_effect_sprites_create_entry(uint8_t* rdram, MipsContext* ctx) {
    using namespace capsule_light_detail;
    Guest g(rdram, ctx);
    const uint32_t id = g.a1() & 0xFFFF, index = g.a2() & 0xFFFF;
    const uint32_t entry = g.u32(g.u32(model_record(g, id) + 4) + 4 * index);
    g.ret(call(rdram, ctx, sym::companion::light_effect_sprites_create, g.a0(), id, entry, g.a3()));
}

// (process) Counts itself ended in its parent's u16 +0x2C and ends.
void light_effect_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace capsule_light_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t parent = g.u32(process + kParentLink);
    g.w16(parent + kEndedChildren, g.u16(parent + kEndedChildren) + 1);
    call(rdram, ctx, sym::process_destroy, process);
}

// (process, list) First run of a type-1 light effect: one animated sprite,
// widened and raised, and the ambient light tinted toward colour A.
void light_effect_type1_begin(uint8_t* rdram, MipsContext* ctx) {
    using namespace capsule_light_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    GuestFrame frame(ctx, 8);
    g.w8(frame.addr(), 0);
    g.w8(process + fx::kObjectCount, 1);
    call(rdram, ctx, sym::companion::light_effect_sprites_create_entry, process, kType1Model, kType1Entry,
         frame.addr());

    if (g.u32(process + kFirstObject) != 0) {
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, kType1Model).a(2, 0).a(3, f32_bits(kType1AnimSpeed)).stack(4, kType1AnimMode);
        c.call(sym::model_sequence_start_first);
    }

    call(rdram, ctx, sym::process_list_objects, process);
    const double width = g.D(sym::companion::light_effect_type1_width);
    const double factors[3] = {width, kType1Height, width};
    for (uint32_t i = 0; i < g.u8(process + fx::kObjectCount); i++) {
        const uint32_t sprite = sprite_record(g, sym::process_object_list, i);
        for (uint32_t k = 0; k < 3; k++) {
            const uint32_t at = sprite + kSpriteSize + 4 * k;
            g.wf32(at, static_cast<float>(static_cast<double>(g.f32(at)) * factors[k]));
        }
    }

    call(rdram, ctx, sym::common::effect_ambient_tint, g.u8(process + fx::kColor1Start),
         g.u8(process + fx::kColor1Start + 1), g.u8(process + fx::kColor1Start + 2), f32_bits(kType1StartTint));
    g.w16(sym::companion::light_effect_timer, 0);
    go(rdram, ctx, process, sym::companion::light_effect_type1_update);
}

// (process, list) Each frame of a type-1 light effect: the fade between the
// colour pairs, the player's model and the ambient light following the first
// sprite, the swap of the pairs at the end of each period (or every frame
// while the parent asks for it), and the end once capsule_light_active is 0,
// which the 81st frame brings about.
void light_effect_type1_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace capsule_light_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t first = g.u8(process + fx::kObjectCount) != 0 ? sprite_record(g, list, 0) : 0;

    call(rdram, ctx, sym::model_sequence_step_all, process, list);
    call(rdram, ctx, sym::common::effect_fade_step, process, list);

    if (first != 0) {
        const uint32_t live = g.u32(gs(kLivePtr));
        const uint32_t model = g.u32(g.u32(live + kFirstObject) + damage::kObjectModel);
        for (uint32_t k = 0; k < 4; k++) g.w8(model + kModelColour + k, g.u8(first + kSpriteColour2 + k));
        call(rdram, ctx, sym::common::effect_ambient_tint_alpha, g.u8(first + kSpriteColour1),
             g.u8(first + kSpriteColour1 + 1), g.u8(first + kSpriteColour1 + 2), g.u8(first + kSpriteColour1 + 3));
    }

    const uint32_t phase = g.u16(process + fx::kElapsed);
    g.w16(process + fx::kElapsed, phase + 1);
    const uint32_t parent = g.u32(process + kParentLink);
    if (static_cast<int32_t>(phase) > static_cast<int32_t>(g.u16(process + fx::kDuration)) - 1 ||
        (g.u16(parent + kEndedChildren) & kSwapEveryFrame) != 0) {
        for (uint32_t pair = 0; pair < 2; pair++) {
            const uint32_t a = process + fx::kColor1Start + 8 * pair;
            for (uint32_t k = 0; k < 4; k++) {
                const uint8_t t = g.u8(a + k);
                g.w8(a + k, g.u8(a + 4 + k));
                g.w8(a + 4 + k, t);
            }
        }
        g.w16(process + fx::kElapsed, 0);
    }

    const uint32_t timer = g.u16(sym::companion::light_effect_timer);
    g.w16(sym::companion::light_effect_timer, timer + 1);
    if (timer >= kType1Frames) g.w8(sym::companion::capsule_light_active, 0);
    if (g.u8(sym::companion::capsule_light_active) == 0) go(rdram, ctx, process, sym::companion::light_effect_end);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(capsule_light_start, 0x174),
    QV_FN(capsule_light_step, 0x28),
    QV_FN(capsule_light_wait_end, 0x30),
    QV_FN(light_effect_type_find, 0x58),
    QV_FN(light_effect_create, 0x11C),
    QV_FN(light_effect_create_plain, 0xAC),
    QV_FN(light_effect_sprites_create, 0x25C),
    QV_FN(light_effect_sprites_create_entry, 0x4C),
    QV_FN(light_effect_end, 0x30),
    QV_FN(light_effect_type1_begin, 0x12C),
    QV_FN(light_effect_type1_update, 0x1A0))
// clang-format on

}  // namespace game::companion::capsule
