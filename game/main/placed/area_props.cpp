// Area props: a placed object of a scene that shows one model and, by its kind
// byte, moves, pulses, blocks the player with a collision mesh or is driven by
// a kind actor. The gate waits for the prop's resource file, the set-up builds
// the prop once by its kind, and the per-frame handlers animate it.
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "main/placed/placed_object.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::main::area_props {

using namespace placed;

namespace {

// Spawn record bytes.
constexpr uint32_t kSpawnModelId = 0x02, kSpawnY = 0x08, kSpawnKind = 0x10, kSpawnEntry = 0x11;
constexpr uint32_t kNumKinds = 26;
constexpr uint32_t kDataFlag = 0x40000000;

// Process work fields of the handlers.
constexpr uint32_t kSpeeds = 0x90;
constexpr uint32_t kCounter = 0x5C, kDirection = 0x5E, kAnimation = 0x5C;

// Game state.
constexpr uint32_t kPointX = sym::game_state + 0x11E, kPointY = sym::game_state + 0x130,
                   kPointZ = sym::game_state + 0x142;
constexpr uint32_t kMarkedProcess = sym::game_state + 0x1044;
constexpr uint32_t kBattlePhase = sym::game_state + 0x1031;
constexpr uint32_t kBattlePhaseEnding = 14;

// The kind actor's start: flags and role.
constexpr uint32_t kActorFlags = 2, kActorRole = 4;
constexpr uint32_t kKind10Priority = boot::draw_priority(0x600);
constexpr uint32_t kBattleSound = 1716, kBattleEndSound = 505, kBattleEndCommand = 3;
constexpr int32_t kBattleSpinStep = 4;

enum class Render : uint8_t { None, Or100, Or500, Set19, Or300, Or400, Table19, Table19IfByte12 };
enum class Colour : uint8_t {
    None,
    Standard,
    StandardScene,
    Scene,
    StandardSecond,
    AlphaOnly,
    AlphaWhite,
    AlphaWhiteScene,
    Split
};
enum class Make : uint8_t { Object, Stored, None, Unplaced };
enum class Extra : uint8_t { None, Marked, SpinWords, ScaleByte, Point, MeshOff, SpinBytes, MeshOn, ScaleOne, Actor };

struct KindRow {
    Make make;
    uint32_t priority;
    Render render;
    uint32_t data;  // render data, with its flag bit where the data carries one
    Colour colour;
    int8_t entry;  // spawn byte offset of the entry shown, -1 none, -4 entry 4
    Extra extra;
    uint32_t next;  // 0: no hand-over
};

constexpr int8_t kEntryNone = -1, kEntryFour = -4, kEntryByte11 = 0x11, kEntryByte15 = 0x15;

// symbol-scan: off (draw priorities, not addresses)
constexpr KindRow kKinds[kNumKinds] = {
    {Make::Object, boot::draw_priority(0xC00), Render::None, kRenderKind1Data, Colour::None, kEntryByte15, Extra::None,
     sym::func_80135320_102DAF0},
    {Make::Object, 0x80000B00, Render::None, sym::prop_render_kind1 | kDataFlag, Colour::None, kEntryByte11,
     Extra::None, sym::func_80135320_102DAF0},
    {Make::Object, 0x80000A00, Render::Or500, sym::prop_render_kind2 | kDataFlag, Colour::StandardScene, kEntryByte11,
     Extra::None, sym::func_80135320_102DAF0},
    {Make::Object, 0x80000400, Render::Or500, sym::prop_render_kind3 | kDataFlag, Colour::StandardScene, kEntryByte11,
     Extra::Marked, sym::func_80135320_102DAF0},
    {Make::Object, 0x80000A00, Render::Set19, sym::prop_render_kind4 | kDataFlag, Colour::Scene, kEntryByte11,
     Extra::None, sym::func_80135320_102DAF0},
    {Make::Object, boot::draw_priority(0xC00), Render::Table19IfByte12, kRenderKind1Data, Colour::None, kEntryByte11,
     Extra::SpinWords, sym::area_prop_spin},
    {Make::None, 0, Render::None, 0, Colour::None, kEntryNone, Extra::Actor, 0},
    {Make::Object, boot::draw_priority(0xC00), Render::Table19IfByte12, kRenderKind1Data, Colour::None, kEntryByte11,
     Extra::ScaleByte, sym::func_80135320_102DAF0},
    {Make::Unplaced, boot::draw_priority(0xC00), Render::None, 0, Colour::None, kEntryNone, Extra::Point,
     sym::area_prop_follow_point},
    {Make::Stored, 0, Render::None, 0, Colour::None, kEntryNone, Extra::MeshOff, sym::area_prop_flag_collision},
    {Make::Object, 0x80000400, Render::Or100, sym::prop_render_kind10 | kDataFlag, Colour::Standard, kEntryByte11,
     Extra::SpinBytes, sym::area_prop_spin},
    {Make::Stored, 0, Render::None, 0, Colour::None, kEntryNone, Extra::MeshOn, sym::func_80135320_102DAF0},
    {Make::Object, 0x80000A00, Render::Set19, sym::prop_render_kind12 | kDataFlag, Colour::Scene, kEntryByte11,
     Extra::None, sym::func_80135320_102DAF0},
    {Make::Object, 0x80000A00, Render::Or500, sym::prop_render_kind13 | kDataFlag, Colour::StandardScene, kEntryByte11,
     Extra::None, sym::func_80135320_102DAF0},
    {Make::Object, boot::draw_priority(0xC00), Render::Table19, 0, Colour::None, kEntryFour, Extra::ScaleOne,
     sym::area_prop_battle_spin},
    {Make::None, 0, Render::None, 0, Colour::None, kEntryNone, Extra::None, sym::func_80135320_102DAF0},
    {Make::Object, 0x80000400, Render::Or300, sym::prop_render_two_colour | kDataFlag, Colour::StandardSecond,
     kEntryByte11, Extra::None, sym::func_80135320_102DAF0},
    {Make::Object, 0x80000400, Render::Or100, sym::prop_render_kind17 | kDataFlag, Colour::AlphaOnly, kEntryByte11,
     Extra::None, sym::func_80135320_102DAF0},
    {Make::Object, 0x80000400, Render::Or100, sym::prop_render_kind18 | kDataFlag, Colour::AlphaOnly, kEntryByte11,
     Extra::None, sym::func_80135320_102DAF0},
    {Make::Stored, 0, Render::None, 0, Colour::None, kEntryNone, Extra::MeshOn, sym::area_prop_battle_mesh},
    {Make::Object, 0x80000400, Render::Or100, sym::prop_render_kind20 | kDataFlag, Colour::AlphaWhite, kEntryByte11,
     Extra::None, sym::area_prop_alpha_pulse},
    {Make::Object, 0x80000A00, Render::Or500, sym::prop_render_kind2 | kDataFlag, Colour::AlphaWhiteScene, kEntryByte11,
     Extra::None, sym::area_prop_alpha_pulse},
    {Make::Object, 0x80000400, Render::Or300, sym::prop_render_two_colour | kDataFlag, Colour::StandardSecond,
     kEntryByte11, Extra::None, sym::area_prop_height_cycle},
    {Make::Object, 0x80000500, Render::Or300, sym::prop_render_two_colour | kDataFlag, Colour::Split, kEntryByte11,
     Extra::None, sym::area_prop_alpha_pulse},
    {Make::Object, boot::draw_priority(0x600), Render::Or300, sym::prop_render_two_colour | kDataFlag,
     Colour::StandardSecond, kEntryByte11, Extra::None, sym::area_prop_yaw_turn},
    {Make::Object, boot::draw_priority(0xC00), Render::Or400, sym::tinted_slot_display_list, Colour::Scene,
     kEntryByte11, Extra::None, sym::func_80135320_102DAF0},
};
// symbol-scan: on

void or_render(const Guest& g, uint32_t slot, uint32_t bits) { g.w32(slot + kRender, g.u32(slot + kRender) | bits); }

// Render kind 19, its render data and the scene colour.
void render_kind19(uint8_t* rdram, MipsContext* ctx, uint32_t object) {
    const Guest g(rdram, ctx);
    const uint32_t slot = slot_of(g, object);
    g.w32(slot + kRender, kRenderKind19);
    g.w32(slot + kRenderData, call(rdram, ctx, sym::func_8000C3B0_CFB0, object));
    scene_colour_copy(g, slot);
}

void colour_rgb(const Guest& g, uint32_t slot, uint32_t r, uint32_t gr, uint32_t b) {
    g.w8(slot + kRed, r);
    g.w8(slot + kGreen, gr);
    g.w8(slot + kBlue, b);
}

void apply_colour(const Guest& g, uint32_t slot, uint32_t spawn, Colour colour) {
    auto second = [&](uint32_t from) {
        for (uint32_t i = 0; i < 3; i++) g.w8(slot + kSecondColour + i, g.u8(spawn + from + i));
    };
    switch (colour) {
        case Colour::None: return;
        case Colour::Standard:
        case Colour::StandardScene:
        case Colour::StandardSecond:
            g.w8(slot + kAlpha, g.u8(spawn + 0x12));
            colour_rgb(g, slot, g.u8(spawn + 0x13), g.u8(spawn + 0x14), g.u8(spawn + 0x15));
            if (colour == Colour::StandardScene) scene_colour_copy(g, slot);
            if (colour == Colour::StandardSecond) second(0x16);
            return;
        case Colour::Scene: scene_colour_copy(g, slot); return;
        case Colour::AlphaOnly: g.w8(slot + kAlpha, g.u8(spawn + 0x12)); return;
        case Colour::AlphaWhite:
        case Colour::AlphaWhiteScene:
            g.w8(slot + kAlpha, g.u8(spawn + 0x12));
            colour_rgb(g, slot, 0xFF, 0xFF, 0xFF);
            if (colour == Colour::AlphaWhiteScene) scene_colour_copy(g, slot);
            return;
        case Colour::Split:
            g.w8(slot + kAlpha, g.u8(spawn + 0x12));
            colour_rgb(g, slot, g.u8(spawn + 0x15), g.u8(spawn + 0x16), g.u8(spawn + 0x17));
            second(0x18);
            return;
    }
}

// Kind 7's scale: hundredths in its byte, 1.0 for 0.
float byte_scale(uint32_t hundredths) {
    return hundredths == 0 ? 1.0f : static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

// Frame n of a cycle of P frames as the fraction (n + 1) / (P + 1).
float cycle_fraction(int32_t n, uint32_t period) {
    return static_cast<float>((static_cast<double>(n) + 1.0) / (static_cast<double>(period) + 1.0));
}

void spin_x(const Guest& g, uint32_t objects) {
    const uint32_t slot = listed_slot(g, objects);
    g.w16(slot + kRotX, g.u16(slot + kRotX) - kBattleSpinStep);
}

}  // namespace

// (process, objects) Waits until the prop's resource file is loaded.
void area_prop_gate(uint8_t* rdram, MipsContext* ctx) { resource_gate(rdram, ctx, sym::func_80133B00_102C2D0); }

// (process, objects) Builds the prop by its kind and chooses its per-frame
// handler.
void func_80133B00_102C2D0(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    call(rdram, ctx, sym::process_set_pausable, process);
    GuestFrame frame(ctx, 16);
    const uint32_t descriptor = frame.addr();
    for (uint32_t i = 0; i < 16; i += 4) g.w32(descriptor + i, g.u32(sym::spawn_slot_object_descriptor + i));

    const uint32_t spawn = spawn_of(g, process);
    const uint32_t kind = g.u8(spawn + kSpawnKind);
    if (kind >= kNumKinds) {
        call(rdram, ctx, sym::process_goto, process, sym::func_80135320_102DAF0);
        return;
    }
    const KindRow& row = kKinds[kind];

    if (row.extra == Extra::Actor) {
        g.w32(process + kFirstHandler, sym::actor_first_handler);
        g.w32(process + kLastHandler, sym::actor_last_handler);
        g.w32(process + kRelease, sym::actor_release_deferred);
        call(rdram, ctx, sym::actor_start_by_kind, process, g.u16(spawn + kSpawnModelId), kActorFlags, kActorRole,
             sym::area_prop_actor_pose);
        return;
    }
    if (row.make == Make::None) {
        call(rdram, ctx, sym::process_goto, process, row.next);
        return;
    }
    if (row.make == Make::Stored) {
        make_object(rdram, ctx, process, sym::spawn_slot_object_descriptor);
    } else {
        g.w32(descriptor + 4, row.priority);
        make_object(rdram, ctx, process, descriptor);
    }
    if (row.make != Make::Unplaced) call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);

    const uint32_t object = g.u32(objects);
    const uint32_t slot = slot_of(g, object);
    switch (row.render) {
        case Render::None: break;
        case Render::Or100: or_render(g, slot, 0x100); break;
        case Render::Or500:
            or_render(g, slot, 0x100);
            or_render(g, slot, 0x400);
            break;
        case Render::Set19: g.w32(slot + kRender, kRenderKind19); break;
        case Render::Or300: or_render(g, slot, 0x300); break;
        case Render::Or400: or_render(g, slot, 0x400); break;
        case Render::Table19: render_kind19(rdram, ctx, object); break;
        case Render::Table19IfByte12: break;
    }
    if (row.data != 0) g.w32(slot + kRenderData, row.data);
    if (row.render == Render::Table19IfByte12 && g.u8(spawn + 0x12) == 1) render_kind19(rdram, ctx, object);
    apply_colour(g, slot, spawn, row.colour);
    if (row.entry != kEntryNone) {
        const uint32_t entry = row.entry == kEntryFour ? 4 : g.u8(spawn + static_cast<uint32_t>(row.entry));
        call(rdram, ctx, sym::object_set_model_entry_of_kind, process, 0, entry);
    }

    switch (row.extra) {
        case Extra::None:
        case Extra::Actor: break;
        case Extra::Marked: g.w32(kMarkedProcess, process); break;
        case Extra::SpinWords:
            for (uint32_t i = 0; i < 3; i++) g.w32(process + kSpeeds + 4 * i, g.s16(spawn + 0x14 + 2 * i));
            scale_all(g, slot, 1.0f);
            break;
        case Extra::ScaleByte: scale_all(g, slot, byte_scale(g.u8(spawn + 0x13))); break;
        case Extra::Point: {
            const uint32_t i = g.u8(spawn + kSpawnEntry);
            g.w16(slot + kResource, kMarkerResource);
            g.w32(slot + kModelAddress, kMarkerModel);
            g.wf32(slot + kPos + 0, static_cast<float>(g.s16(kPointX + 2 * i)));
            g.wf32(slot + kPos + 4, static_cast<float>(g.s16(kPointY + 2 * i)));
            g.wf32(slot + kPos + 8, static_cast<float>(g.s16(kPointZ + 2 * i)));
            scale_all(g, slot, g.F(sym::area_prop_point_scale));
            break;
        }
        case Extra::MeshOff:
        case Extra::MeshOn:
            collision_mesh_setup(rdram, ctx, process, slot, g.u8(spawn + kSpawnEntry));
            if (row.extra == Extra::MeshOn) g.w32(process + kWork, g.u32(process + kWork) | kCollisionOn);
            break;
        case Extra::SpinBytes:
            g.w32(object + kPriority, kKind10Priority);
            for (uint32_t i = 0; i < 3; i++) g.w32(process + kSpeeds + 4 * i, g.s8(spawn + 0x16 + i));
            scale_all(g, slot, 1.0f);
            break;
        case Extra::ScaleOne: scale_all(g, slot, 1.0f); break;
    }
    call(rdram, ctx, sym::process_goto, process, row.next);
}

// (process, objects) The prop stays as built.
void func_80135320_102DAF0(uint8_t*, MipsContext*) {}

// (process, objects) Takes the scene colour and turns by the spin speeds.
void area_prop_spin(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), slot = listed_slot(g, g.a1());
    scene_colour_copy(g, slot);
    for (uint32_t i = 0; i < 3; i++) {
        g.w16(slot + kRotX + 2 * i, g.u16(slot + kRotX + 2 * i) + g.u32(process + kSpeeds + 4 * i));
    }
}

// (process, objects) Animates the kind actor and holds its x and z rotations.
void area_prop_actor_pose(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    call(rdram, ctx, sym::model_animate, objects, g.u32(process + kAnimation));
    const uint32_t spawn = spawn_of(g, process);
    const uint32_t model = g.u32(g.u32(process + kFirstObject) + kModelRecord);
    g.w16(model + kRotX, g.u16(spawn + 0x14));
    g.w16(model + kRotZ, g.u16(spawn + 0x16));
}

// (process, objects) Stands on a point of the scene point table.
void area_prop_follow_point(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), slot = listed_slot(g, g.a1());
    const uint32_t i = g.u8(spawn_of(g, process) + kSpawnEntry);
    g.wf32(slot + kPos + 0, static_cast<float>(g.s16(kPointX + 2 * i)));
    g.wf32(slot + kPos + 4, static_cast<float>(g.s16(kPointY + 2 * i)));
    g.wf32(slot + kPos + 8, static_cast<float>(g.s16(kPointZ + 2 * i)));
}

// (process, objects) The collision mesh is on while the event flag is set;
// otherwise the whole work word is cleared.
void area_prop_flag_collision(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::event_flag_test, g.u16(spawn_of(g, process) + 0x14)) != 0) {
        g.w32(process + kWork, g.u32(process + kWork) | kCollisionOn);
    } else {
        g.w32(process + kWork, 0);
    }
}

// (process, objects) Spins about x until a battle starts.
void area_prop_battle_spin(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    spin_x(g, objects);
    if (call(rdram, ctx, sym::battle_flag_get) == 1) {
        call(rdram, ctx, sym::sound_play, kBattleSound);
        call(rdram, ctx, sym::process_goto, process, sym::area_prop_battle_spin_resume);
    }
}

// (process, objects) Spins about x until the battle ends.
void area_prop_battle_spin_resume(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    spin_x(g, objects);
    if (call(rdram, ctx, sym::battle_flag_get) == 0) {
        call(rdram, ctx, sym::field::field_sound_command, kBattleEndSound, kBattleEndCommand, 0);
        call(rdram, ctx, sym::process_goto, process, sym::area_prop_battle_spin);
    }
}

// (process, objects) Takes the collision mesh of the battle state from the
// model-table record before the prop's own.
void area_prop_battle_mesh(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t spawn = spawn_of(g, process);
    const bool battle = call(rdram, ctx, sym::battle_flag_get) == 1 && g.u8(kBattlePhase) != kBattlePhaseEnding;
    const uint32_t entry = g.u8(spawn + (battle ? 0x16 : 0x15));
    g.w32(process + kMesh,
          call(rdram, ctx, sym::model_table_entry_address, (g.u16(process + kModelId) - 1) & 0xFFFF, entry));
}

// (process, objects) Moves the alpha back and forth between its two values.
void area_prop_alpha_pulse(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), slot = listed_slot(g, g.a1());
    const uint32_t spawn = spawn_of(g, process);
    const int32_t period = g.u8(spawn + 0x14), a0 = g.u8(spawn + 0x12), a1 = g.u8(spawn + 0x13);
    int32_t n = g.s16(process + kCounter);
    const float r = cycle_fraction(n, static_cast<uint32_t>(period));
    const float scaled = static_cast<float>(a1 - a0) * r;
    g.w8(slot + kAlpha, static_cast<uint32_t>(trunc_to_s32(scaled + static_cast<float>(a0))));
    if (g.u16(process + kDirection) != 0) {
        n = n - 1;
        if (n < 1) {
            g.w16(process + kDirection, 0);
            n = 0;
        }
    } else {
        n = n + 1;
        if (n >= period) {
            g.w16(process + kDirection, 1);
            n = period;
        }
    }
    g.w16(process + kCounter, static_cast<uint32_t>(n));
}

// (process, objects) Raises the object from its spawn height to the target
// height over the period, then starts again.
void area_prop_height_cycle(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), slot = listed_slot(g, g.a1());
    const uint32_t spawn = spawn_of(g, process);
    const int32_t period = g.u8(spawn + 0x19);
    const float target = static_cast<float>(g.u8(spawn + 0x1B));
    int32_t n = g.s16(process + kCounter);
    const float r = cycle_fraction(n, static_cast<uint32_t>(period));
    const float base = static_cast<float>(static_cast<double>(g.s16(spawn + kSpawnY)) / 10.0);
    const float rise = (target - base) * r;
    g.wf32(slot + kPos + 4, rise + base);
    n = n + 1;
    if (n >= period) n = 0;
    g.w16(process + kCounter, static_cast<uint32_t>(n));
}

// (process, objects) Turns about the vertical axis once in the period.
void area_prop_yaw_turn(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), slot = listed_slot(g, g.a1());
    const int32_t period = g.u8(spawn_of(g, process) + 0x19);
    if (period == 0) return;
    g.w16(slot + kYaw, (g.s16(slot + kYaw) + 0x2000 / period) & 0x1FFF);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(area_prop_gate, 0x40),
    QV_FN(func_80133B00_102C2D0, 0x1820),
    QV_FN(func_80135320_102DAF0, 0xC),
    QV_FN(area_prop_spin, 0x94),
    QV_FN(area_prop_actor_pose, 0x60),
    QV_FN(area_prop_follow_point, 0xAC),
    QV_FN(area_prop_flag_collision, 0x54),
    QV_FN(area_prop_battle_spin, 0x5C),
    QV_FN(area_prop_battle_spin_resume, 0x5C),
    QV_FN(area_prop_battle_mesh, 0xA0),
    QV_FN(area_prop_alpha_pulse, 0x1A4),
    QV_FN(area_prop_height_cycle, 0xE0),
    QV_FN(area_prop_yaw_turn, 0x84))
// clang-format on

}  // namespace game::main::area_props
