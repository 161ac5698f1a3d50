// The effect kinds' init functions: each makes the effect's display object
// (two for the crossed pair) from the shared slot-object descriptor with a
// priority of its own, places it at the effect's position and gives it its
// look (model entry, image or frame animation, draw flags, render set-up
// list, rotation, scale, colours); some also preset the effect's counters.
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/companion.h"
#include "sym/main.h"

namespace game::companion::effects {

namespace effect_init_detail {

constexpr uint32_t kNear = boot::draw_priority(0x600);
constexpr uint32_t kFar = boot::draw_priority(0x300);

constexpr uint32_t kDescriptorBytes = 16;
constexpr uint32_t kDescriptorPriority = 4;
constexpr uint32_t kSlotRecord = 0x30;  // word of a display object

// Fields of a slot record.
constexpr uint32_t kSlotPosition = 0x04;     // f32 x, y, z
constexpr uint32_t kSlotRotation = 0x10;     // u16 x3
constexpr uint32_t kSlotScale = 0x18;        // f32 x, y, z
constexpr uint32_t kSlotDrawFlags = 0x24;    // word
constexpr uint32_t kSlotDisplayList = 0x30;  // word
constexpr uint32_t kSlotSegment9 = 0x40;     // word
constexpr uint32_t kSlotPrimColour = 0x48;   // R, G, B, A
constexpr uint32_t kSlotEnvColour = 0x4C;    // R, G, B
// The list is issued again even when it is the one issued last.
constexpr uint32_t kReissueList = 0x40000000;

// Fields of the effect process.
constexpr uint32_t kTimer = 0x3C;     // u16
constexpr uint32_t kPosition = 0x94;  // f32 x, y, z
constexpr uint32_t kAngle = 0xA0;     // u16
constexpr uint32_t kTick = 0xA6;      // u16
constexpr uint32_t kPhase = 0xA8;     // u8

// The area's colours that the tinted kinds copy.
constexpr uint32_t kAreaPrimColour = sym::game_state + 0x204;  // R, G, B
constexpr uint32_t kAreaEnvColour = sym::game_state + 0x208;   // R, G, B

// The overlay's constants, by offset from effect_init_constants.
namespace constant {
constexpr uint32_t fixed_blue_xy = 0x00, fixed_blue_z = 0x04, area_tint = 0x08;
constexpr uint32_t scale_a_divisor = 0x10, scale_a_base = 0x18;  // f64
constexpr uint32_t white_red = 0x20, tint_anim_delayed = 0x24, tint_alternating_y = 0x28;
constexpr uint32_t tint_stretched_xz = 0x2C, tint_stretched_y = 0x30;
constexpr uint32_t grey_stretched_xz = 0x34, grey_stretched_y = 0x38, random_turn = 0x3C;
constexpr uint32_t scale_b_divisor = 0x40, scale_b_base = 0x48;  // f64
constexpr uint32_t random_env = 0x50, blue_anim = 0x54, yellow_shown = 0x58, yellow_hidden = 0x5C;
constexpr uint32_t orange_stretched_y = 0x60, crossed_first = 0x64, crossed_second = 0x68;
constexpr uint32_t blue_stretched_xz = 0x6C, blue_stretched_y = 0x70;
}  // namespace constant

// One init call: the effect process, the run loop's object list, and the
// slot records of the objects made.
class EffectInit {
public:
    EffectInit(uint8_t* rdram, MipsContext* ctx) : rdram_(rdram), ctx_(ctx), g_(rdram, ctx) {
        process_ = g_.a0();
        list_ = g_.a1();
    }

    // Makes `count` objects from the shared descriptor with the given
    // priority and lists them; false (and nothing listed) when none could be
    // made. made() tells how many were.
    bool create(uint32_t priority, unsigned count = 1) {
        {
            GuestFrame frame(ctx_, kDescriptorBytes);
            const uint32_t local = frame.addr();
            for (uint32_t i = 0; i < kDescriptorBytes; i += 4)
                g_.w32(local + i, g_.u32(sym::spawn_slot_object_descriptor + i));
            g_.w32(local + kDescriptorPriority, priority);
            for (unsigned i = 0; i < count; i++) {
                if (call(rdram_, ctx_, sym::object_create, process_, local) != 0) made_++;
            }
        }
        if (made_ == 0) return false;
        call(rdram_, ctx_, sym::process_list_objects, process_);
        return true;
    }
    unsigned made() const { return made_; }

    uint32_t slot(unsigned n) const { return g_.u32(g_.u32(list_ + 4 * n) + kSlotRecord); }
    uint32_t process() const { return process_; }
    const Guest& g() const { return g_; }

    void model_entry(unsigned n, uint32_t table, uint32_t entry) const {
        call(rdram_, ctx_, sym::object_set_model_entry, process_, n, table, entry);
    }
    void resolve_image(uint32_t table, uint32_t entry) const {
        call(rdram_, ctx_, sym::model_table_resolve_entry, process_, slot(0) + kSlotSegment9, table, entry);
    }
    void bind_image(unsigned n, uint32_t table, uint32_t entry) const {
        GuestCall(rdram_, ctx_)
            .a(0, process_)
            .a(1, table)
            .a(2, entry)
            .a(3, n)
            .stack(4, 0)
            .call(sym::object_bind_word44);
    }
    void frame_anim(uint32_t table, uint32_t first, uint32_t mode) const {
        GuestCall c(rdram_, ctx_);
        c.a(0, process_)
            .a(1, table)
            .a(2, first)
            .a(3, f32_bits(1.0f))
            .stack(4, mode)
            .call(sym::model_sequence_start_first);
    }
    void flags(unsigned n, uint32_t v) const { g_.w32(slot(n) + kSlotDrawFlags, v); }
    void or_flags(unsigned n, uint32_t v) const {
        g_.w32(slot(n) + kSlotDrawFlags, g_.u32(slot(n) + kSlotDrawFlags) | v);
    }
    void display_list(unsigned n, uint32_t dl) const { g_.w32(slot(n) + kSlotDisplayList, dl | kReissueList); }
    void position(unsigned n) const {
        for (uint32_t i = 0; i < 3; i++) g_.w32(slot(n) + kSlotPosition + 4 * i, g_.u32(process_ + kPosition + 4 * i));
    }
    void rotation(unsigned n, unsigned axis, uint32_t angle) const {
        g_.w16(slot(n) + kSlotRotation + 2 * axis, angle);
    }
    void scale(unsigned n, float x, float y, float z) const {
        g_.wf32(slot(n) + kSlotScale, x);
        g_.wf32(slot(n) + kSlotScale + 4, y);
        g_.wf32(slot(n) + kSlotScale + 8, z);
    }
    void scale(unsigned n, float s) const { scale(n, s, s, s); }
    float constant(uint32_t offset) const { return g_.F(sym::companion::effect_init_constants + offset); }
    double constant_d(uint32_t offset) const { return g_.D(sym::companion::effect_init_constants + offset); }
    void prim(unsigned n, uint32_t r, uint32_t gr, uint32_t b, uint32_t a) const {
        const uint32_t s = slot(n) + kSlotPrimColour;
        g_.w8(s, r);
        g_.w8(s + 1, gr);
        g_.w8(s + 2, b);
        g_.w8(s + 3, a);
    }
    void env(unsigned n, uint32_t r, uint32_t gr, uint32_t b) const {
        const uint32_t s = slot(n) + kSlotEnvColour;
        g_.w8(s, r);
        g_.w8(s + 1, gr);
        g_.w8(s + 2, b);
    }
    // The area's colours, the primitive one with the given alpha.
    void tint(unsigned n, uint32_t alpha) const {
        prim(n, g_.u8(kAreaPrimColour), g_.u8(kAreaPrimColour + 1), g_.u8(kAreaPrimColour + 2), alpha);
        env(n, g_.u8(kAreaEnvColour), g_.u8(kAreaEnvColour + 1), g_.u8(kAreaEnvColour + 2));
    }
    uint32_t random(uint32_t n) const { return call(rdram_, ctx_, sym::random_below, n); }
    // A random scale: the draw as a float, widened, over the divisor plus the base.
    float random_scale(uint32_t n, uint32_t divisor, uint32_t base) const {
        const float r = static_cast<float>(static_cast<int32_t>(random(n)));
        return static_cast<float>(static_cast<double>(r) / constant_d(divisor) + constant_d(base));
    }

private:
    uint8_t* rdram_;
    MipsContext* ctx_;
    Guest g_;
    uint32_t process_ = 0, list_ = 0;
    unsigned made_ = 0;
};

// The plain sprite set-up that most kinds share: model entry, draw flags and
// the overlay's sprite list, at the effect's position.
void sprite_setup(const EffectInit& e, uint32_t table, uint32_t entry, uint32_t draw_flags) {
    e.model_entry(0, table, entry);
    e.flags(0, draw_flags);
    e.display_list(0, sym::companion::effect_sprite_dl);
    e.position(0);
}

// The sprite of the image that the model table resolves from entry 0 of
// set 884, drawn with flags 0x60300 by the overlay's sprite list; the caller
// places it.
void resolved_sprite(const EffectInit& e) {
    e.model_entry(0, 3, 0);
    e.resolve_image(884, 0);
    e.flags(0, 0x60300);
    e.display_list(0, sym::companion::effect_sprite_dl);
}

// The plain sprite set-up with an image of the given set bound to it after the
// model entry, at the effect's position.
void bound_sprite(const EffectInit& e, uint32_t table, uint32_t entry, uint32_t image_table, uint32_t image) {
    e.model_entry(0, table, entry);
    e.bind_image(0, image_table, image);
    e.flags(0, 0x300);
    e.display_list(0, sym::companion::effect_sprite_dl);
    e.position(0);
}

// The looping frame animation of set 1201 on model entry 2 of table 3, its
// draw flags raised by 0x60300, drawn by the given list at the effect's
// position.
void looping_anim(const EffectInit& e, uint32_t dl) {
    e.model_entry(0, 3, 2);
    e.frame_anim(1201, 0, 1);
    e.or_flags(0, 0x60300);
    e.display_list(0, dl);
    e.position(0);
}

}  // namespace effect_init_detail

// A fixed blue quad of the main segment's prop set-up, turned by 0x1800.
void effect_init_fixed_blue(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kNear)) return;
    e.model_entry(0, 207, 7);
    e.or_flags(0, 0x100);
    e.display_list(0, sym::prop_render_kind10);
    e.position(0);
    e.rotation(0, 0, 0x1800);
    e.rotation(0, 1, 0);
    e.rotation(0, 2, 0);
    e.scale(0, e.constant(constant::fixed_blue_xy), e.constant(constant::fixed_blue_xy),
            e.constant(constant::fixed_blue_z));
    e.prim(0, 64, 128, 255, 172);
}

// A sprite in the area's colours, half transparent.
void effect_init_area_tint(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kNear)) return;
    resolved_sprite(e);
    e.position(0);
    e.scale(0, e.constant(constant::area_tint));
    e.tint(0, 128);
}

// A looping pink frame animation of random size.
void effect_init_pink_anim(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kFar)) return;
    looping_anim(e, sym::effect_pink_anim_dl);
    e.prim(0, 255, 255, 255, 0);
    e.env(0, 255, 26, 64);
    e.scale(0, e.random_scale(150, constant::scale_a_divisor, constant::scale_a_base));
    e.g().w8(e.process() + kPhase, 0);
}

// An opaque white sprite over red.
void effect_init_white_red(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kNear)) return;
    resolved_sprite(e);
    e.position(0);
    e.scale(0, e.constant(constant::white_red));
    e.prim(0, 255, 255, 255, 255);
    e.env(0, 255, 0, 0);
}

// A looping frame animation in the area's colours that starts after 4 to 7
// frames.
void effect_init_tint_anim_delayed(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kNear)) return;
    e.model_entry(0, 1202, 0);
    e.frame_anim(1202, 1, 1);
    e.flags(0, 0x60300);
    e.display_list(0, sym::companion::effect_sprite_dl);
    e.position(0);
    e.scale(0, e.constant(constant::tint_anim_delayed));
    e.tint(0, 0);
    const Guest& g = e.g();
    g.w8(e.process() + kPhase, 0);
    g.w16(e.process() + kTimer, e.random(4) + 4);
    g.w16(e.process() + kTick, 0);
}

// A tall sprite in the area's colours whose phase alternates from one effect
// of the kind to the next.
void effect_init_tint_alternating(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kFar)) return;
    e.model_entry(0, 1204, 0);
    e.resolve_image(1204, 1);
    e.flags(0, 0x300);
    e.display_list(0, sym::companion::effect_sprite_dl);
    e.position(0);
    e.scale(0, 1.0f, e.constant(constant::tint_alternating_y), 1.0f);
    e.tint(0, 0);
    const Guest& g = e.g();
    g.w16(e.process() + kTimer, 0);
    g.w16(e.process() + kTick, 0);
    const uint32_t flag = g.u8(sym::companion::effect_alternate_flag);
    g.w8(e.process() + kPhase, flag);
    g.w8(sym::companion::effect_alternate_flag, flag != 0 ? 0 : 1);
}

// A stretched sprite in the area's colours.
void effect_init_tint_stretched(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kFar)) return;
    sprite_setup(e, 3, 3, 0x300);
    const float xz = e.constant(constant::tint_stretched_xz);
    e.scale(0, xz, e.constant(constant::tint_stretched_y), xz);
    e.tint(0, 0);
    e.g().w16(e.process() + kTimer, 0);
}

// A stretched grey sprite.
void effect_init_grey_stretched(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kFar)) return;
    sprite_setup(e, 3, 3, 0x300);
    const float xz = e.constant(constant::grey_stretched_xz);
    e.scale(0, xz, e.constant(constant::grey_stretched_y), xz);
    e.prim(0, 64, 64, 64, 0);
    e.env(0, 0, 0, 0);
    e.g().w16(e.process() + kTimer, 0);
}

// A dark sprite turned at random about all three axes.
void effect_init_random_turn(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kFar)) return;
    bound_sprite(e, 3, 2, 1, 0);
    for (unsigned axis = 0; axis < 3; axis++) e.rotation(0, axis, e.random(0x2000));
    e.scale(0, e.constant(constant::random_turn));
    e.prim(0, 0, 0, 0, 0);
    e.env(0, 0, 0, 0);
    e.g().w16(e.process() + kTimer, 0);
}

// A frame animation played once, of random size.
void effect_init_anim_once(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kFar)) return;
    e.model_entry(0, 3, 4);
    e.frame_anim(1, 1, 0);
    e.flags(0, 0x60300);
    e.display_list(0, sym::companion::effect_sprite_dl);
    e.position(0);
    e.scale(0, e.random_scale(60, constant::scale_b_divisor, constant::scale_b_base));
    e.prim(0, 255, 255, 255, 140);
    e.env(0, 64, 64, 64);
    e.g().w16(e.process() + kTimer, 0);
}

// A sprite of a random colour at a random angle; only x is placed here, the
// kind's update sets y and z from the angle.
void effect_init_random_env(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kNear)) return;
    const Guest& g = e.g();
    resolved_sprite(e);
    g.w32(e.slot(0) + kSlotPosition, g.u32(e.process() + kPosition));
    e.scale(0, e.constant(constant::random_env));
    e.prim(0, 255, 255, 255, 0);
    const uint32_t r = e.random(191) + 64;
    const uint32_t gr = e.random(191) + 64;
    const uint32_t b = e.random(191) + 64;
    e.env(0, r, gr, b);
    g.w16(e.process() + kAngle, e.random(0x2000));
}

// A looping blue frame animation.
void effect_init_blue_anim(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kFar)) return;
    looping_anim(e, sym::companion::effect_sprite_dl);
    e.scale(0, e.constant(constant::blue_anim));
    e.prim(0, 255, 255, 255, 0);
    e.env(0, 0, 25, 255);
}

// A yellow sprite, shown.
void effect_init_yellow_shown(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kNear)) return;
    bound_sprite(e, 1205, 0, 1205, 1);
    e.scale(0, e.constant(constant::yellow_shown));
    e.prim(0, 255, 243, 34, 192);
    e.env(0, 255, 102, 0);
}

// A yellow sprite of the second image, starting hidden.
void effect_init_yellow_hidden(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kNear)) return;
    bound_sprite(e, 1205, 0, 1205, 2);
    e.scale(0, e.constant(constant::yellow_hidden));
    e.prim(0, 255, 243, 34, 0);
    e.env(0, 255, 102, 0);
}

// A tall orange sprite, turned by 0x800 about its third axis.
void effect_init_orange_stretched(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kNear)) return;
    bound_sprite(e, 1204, 0, 1204, 1);
    e.rotation(0, 2, 0x800);
    e.scale(0, 0.5f, e.constant(constant::orange_stretched_y), 0.5f);
    e.prim(0, 255, 255, 255, 0);
    e.env(0, 255, 64, 0);
}

// Two pale blue sprites crossed at the effect's position. When only the
// first object could be made, it alone is set up.
void effect_init_crossed_pair(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kFar, 2)) return;
    bound_sprite(e, 3, 2, 1, 0);
    e.rotation(0, 1, 0x800);
    e.scale(0, e.constant(constant::crossed_first));
    e.prim(0, 200, 200, 255, 220);
    e.env(0, 0, 100, 255);
    if (e.made() < 2) return;
    const Guest& g = e.g();
    e.model_entry(1, 1205, 0);
    e.bind_image(1, 1205, 1);
    e.flags(1, 0x300);
    g.w32(e.slot(1) + kSlotDisplayList, g.u32(e.slot(0) + kSlotDisplayList));
    e.position(1);
    e.rotation(1, 2, 0x1800);
    e.scale(1, e.constant(constant::crossed_second));
    e.prim(1, 200, 200, 255, 220);
    e.env(1, 0, 100, 255);
}

// A stretched blue-white sprite.
void effect_init_blue_stretched(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_init_detail;
    EffectInit e(rdram, ctx);
    if (!e.create(kNear)) return;
    sprite_setup(e, 3, 3, 0x300);
    const float xz = e.constant(constant::blue_stretched_xz);
    e.scale(0, xz, e.constant(constant::blue_stretched_y), xz);
    e.prim(0, 255, 255, 255, 192);
    e.env(0, 0, 64, 255);
    e.g().w16(e.process() + kTimer, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(effect_init_fixed_blue, 0x180),
    QV_FN(effect_init_area_tint, 0x1A4),
    QV_FN(effect_init_pink_anim, 0x1C0),
    QV_FN(effect_init_white_red, 0x184),
    QV_FN(effect_init_tint_anim_delayed, 0x1B8),
    QV_FN(effect_init_tint_alternating, 0x1D8),
    QV_FN(effect_init_tint_stretched, 0x18C),
    QV_FN(effect_init_grey_stretched, 0x170),
    QV_FN(effect_init_random_turn, 0x1B8),
    QV_FN(effect_init_anim_once, 0x1B0),
    QV_FN(effect_init_random_env, 0x194),
    QV_FN(effect_init_blue_anim, 0x190),
    QV_FN(effect_init_yellow_shown, 0x18C),
    QV_FN(effect_init_yellow_hidden, 0x188),
    QV_FN(effect_init_orange_stretched, 0x198),
    QV_FN(effect_init_crossed_pair, 0x2C4),
    QV_FN(effect_init_blue_stretched, 0x178))
// clang-format on

}  // namespace game::companion::effects
