// The field's roaming enemies: the set-up that the kind table names for them
// gives the work fields, the three animation records every enemy of the field
// shares and, from the spawn record's behaviour byte, the first state. The
// states stand, roam around the spawn point, chase, guard a territory or lurk;
// each that can meet the free player runs the contact test, which records who
// faced whom, takes the player over and hands the enemy to the encounter start.
#include "encounter_objects.h"

namespace game::field::encounter_objects {

namespace {

// Actor kinds that roar with the special record.
constexpr uint32_t kEnemyRoarKindFirst = 87, kEnemyRoarKindLast = 89;
constexpr uint32_t kEnemyDefaultRange = 40;
constexpr uint32_t kEnemyDefaultReach = 20;
constexpr uint32_t kEnemyTurnRate = 100;
constexpr uint32_t kEnemySetupFlags = 0x0B00;
constexpr uint32_t kEnemySetupWord54 = 0xE0;
// Frames between the roar draws of a chasing enemy.
constexpr uint32_t kEnemyRoarPeriod = 60;
constexpr uint32_t kEnemyAnimCount = 10;
constexpr uint32_t kEnemyLurkAnimCount = 5;
constexpr uint32_t kEnemyPacifiedCount = 60;
constexpr uint32_t kEnemySightTolerance = 10;
constexpr uint32_t kEnemyRoarTurnStep = 256;

// A turn rate as the s16 argument that field_object_turn_toward_point reads.
uint32_t enemy_rate(int32_t rate) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(rate))); }

struct EnemyFrame {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t p;
    uint32_t list;

    Guest g() const { return Guest(rdram, ctx); }
    uint32_t call1(uint32_t routine) const { return call(rdram, ctx, routine, p); }

    // Pacified and not appearing: the passive end state. True ends the frame.
    bool pacify() const {
        if (call1(sym::field::field_object_pacified) != 1) return false;
        if (call1(sym::field::field_object_not_appearing) != 1) return false;
        request_change(g(), p);
        goto_state(rdram, ctx, p, sym::field::field_enemy_pacified);
        return true;
    }

    // The free player within reach at about the same height starts the
    // encounter. True ends the frame.
    bool contact() const {
        const Guest gg = g();
        if (call(rdram, ctx, sym::common::player_control_state_get) != 0) return false;
        const float reach = static_cast<float>(gg.u8(p + kReach));
        if (call(rdram, ctx, sym::field::field_player_near_level, p, f32_bits(reach)) != 1) return false;
        gg.w8(p + kAdvantage, call1(sym::field::field_object_facing_relation));
        call1(sym::field::field_take_over_player);
        goto_state(rdram, ctx, p, sym::field::field_encounter_camera_in);
        return true;
    }

    // While the appearance flash runs the enemy neither turns nor animates.
    bool hold() const { return call1(sym::field::field_object_not_appearing) == 0; }

    // The animation started by the change word still plays.
    bool change(uint32_t record, uint32_t count) const {
        return animate_while_active(rdram, ctx, list, p, record, count) != 0;
    }

    void turn_toward(int32_t rate, float x, float z) const {
        GuestCall c(rdram, ctx);
        c.a(0, p).a(1, enemy_rate(rate)).a(2, f32_bits(x)).a(3, f32_bits(z));
        c.call(sym::field::field_object_turn_toward_point);
    }

    void roam() const {
        const Guest gg = g();
        call(rdram, ctx, sym::field::field_roam_target_update, p, gg.u16(p + kRoamRange));
        turn_toward(gg.s16(p + kTurnRate), static_cast<float>(gg.s16(p + kRoamTargetX)),
                    static_cast<float>(gg.s16(p + kRoamTargetZ)));
    }

    void chase(int32_t rate) const {
        const Guest gg = g();
        const uint32_t player = player_model(gg);
        turn_toward(rate, gg.f32(player + kModelX), gg.f32(player + kModelZ));
    }

    // Every 60th chase frame, two times in three, the enemy roars.
    void roar_draw(uint32_t roar_state) const {
        const Guest gg = g();
        const uint32_t count = gg.u16(p + kTimer);
        gg.w16(p + kTimer, count + 1);
        if (count % kEnemyRoarPeriod != 0) return;
        if (call(rdram, ctx, sym::random_below, 3) >= 2) return;
        request_change(gg, p);
        call1(sym::field::field_object_play_anim_sound);
        goto_state(rdram, ctx, p, roar_state);
    }

    void animate_model() const { animate(rdram, ctx, list, p); }

    // The guard states: chase at three times the rate inside the territory,
    // roam outside it.
    void guard(uint32_t territory_test) const {
        const Guest gg = g();
        if (contact() || hold()) return;
        const float radius = static_cast<float>(gg.u8(p + kTerritory));
        if (call(rdram, ctx, territory_test, p, f32_bits(radius)) == 0) {
            if (gg.u8(p + kGuardMode) == 1) request_change(gg, p);
            if (change(sym::field::field_enemy_anim_a, kEnemyAnimCount)) return;
            roam();
            gg.w8(p + kGuardMode, 0);
        } else {
            if (gg.u8(p + kGuardMode) == 0) {
                request_change(gg, p);
                call1(sym::field::field_object_play_anim_sound);
            }
            if (change(sym::field::field_enemy_anim_b, kEnemyAnimCount)) return;
            chase(static_cast<int16_t>(3 * gg.s16(p + kTurnRate)));
            gg.w8(p + kGuardMode, 1);
        }
        animate_model();
    }

    // The roar: face the player, play the roar once and go on in `next`.
    void roar(uint32_t next) const {
        if (contact()) return;
        call(rdram, ctx, sym::process_turn_toward_player, p, kEnemyRoarTurnStep);
        if (change(sym::field::field_enemy_anim_c, kEnemyAnimCount)) return;
        request_change(g(), p);
        goto_state(rdram, ctx, p, next);
    }
};

EnemyFrame enemy_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    return EnemyFrame{rdram, ctx, g.a0(), g.a1()};
}

}  // namespace

void func_801F4D30_10BEDF0(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    const uint32_t spawn = spawn_record(g, p);
    request_change(g, p);
    g.w32(p + kObjectFlags, g.u32(p + kObjectFlags) | kEnemySetupFlags);
    g.w8(p + 0x4C, 5);
    g.w8(p + 0x4D, 18);
    g.w8(p + 0x4E, 5);
    g.w8(p + 0x4F, 0);
    g.w8(p + 0x50, 0);
    g.w32(p + 0x54, kEnemySetupWord54);
    g.w16(p + kTurnRate, kEnemyTurnRate);
    g.w8(p + kAlertCountdown, 0);
    g.w16(p + kTimer, 0);
    if (g.u8(p + kReach) == 0) g.w8(p + kReach, kEnemyDefaultReach);
    uint32_t range = g.u8(spawn + kSpawnRange);
    if (range == 0) range = kEnemyDefaultRange;
    g.w16(p + kRoamRange, range);
    g.w8(p + kTerritory, range);

    copy_record(g, sym::field::field_enemy_anim_a, sym::field::field_enemy_anim_a_source);
    copy_record(g, sym::field::field_enemy_anim_b, sym::field::field_enemy_anim_b_source);
    g.w32(sym::field::field_enemy_anim_a, call(rdram, ctx, sym::common::actor_variant_word_get, p, 2));
    g.w32(sym::field::field_enemy_anim_b, call(rdram, ctx, sym::common::actor_variant_word_get, p, 1));
    const uint32_t actor_kind = g.u16(spawn + kSpawnActorKind);
    if (actor_kind >= kEnemyRoarKindFirst && actor_kind <= kEnemyRoarKindLast) {
        copy_record(g, sym::field::field_enemy_anim_c, sym::field::field_enemy_roar_anim_special);
    }

    uint32_t state = sym::field::field_enemy_roam;
    uint32_t rate = kEnemyTurnRate;
    switch (g.u8(spawn + kSpawnVariant)) {
        case 2:
            rate = 300;
            g.w32(sym::field::field_enemy_anim_a + 8, g.u32(sym::field::field_enemy_anim_a_fast_rate));
            break;
        case 3:
            state = sym::field::field_enemy_chase;
            rate = 300;
            g.w32(sym::field::field_enemy_anim_b + 8, g.u32(sym::field::field_enemy_anim_b_chase_rate));
            break;
        case 5:
            state = sym::field::field_enemy_lurk;
            g.w8(p + kAlert, 0);
            g.w16(p + kTimer, 40);
            break;
        case 6:
            state = sym::field::field_enemy_lurk;
            g.w16(p + kTimer, 5);
            g.w8(p + kAlert, 0);
            break;
        case 7:
            state = sym::field::field_enemy_stand;
            g.w8(p + kAlert, 0);
            parts_set_vector(rdram, ctx, list, sym::field::field_enemy_stand_parts_vector);
            animate(rdram, ctx, list, p);
            break;
        case 8:
            state = sym::field::field_enemy_territory;
            rate = 200;
            call(rdram, ctx, sym::field::field_roam_target_reset, p);
            break;
        case 9:
            state = sym::field::field_enemy_territory;
            rate = 300;
            g.w32(sym::field::field_enemy_anim_a + 8, g.u32(sym::field::field_enemy_anim_a_territory_rate));
            call(rdram, ctx, sym::field::field_roam_target_reset, p);
            break;
        case 10:
            state = sym::field::field_enemy_guard_circle;
            call(rdram, ctx, sym::field::field_roam_target_reset, p);
            break;
        case 11:
            state = sym::field::field_enemy_guard_square;
            call(rdram, ctx, sym::field::field_roam_target_reset, p);
            break;
        default: break;
    }
    g.w32(p + kFirstState, state);
    g.w16(p + kTurnRate, rate);
}

void field_enemy_stand(uint8_t* rdram, MipsContext* ctx) {
    const EnemyFrame f = enemy_frame(rdram, ctx);
    f.animate_model();
    if (call(rdram, ctx, sym::field::field_object_sees_player, f.p, kEnemySightTolerance) != 0) {
        request_change(f.g(), f.p);
        goto_state(rdram, ctx, f.p, sym::field::field_enemy_roam);
    }
    f.contact();
}

void field_enemy_roam(uint8_t* rdram, MipsContext* ctx) {
    const EnemyFrame f = enemy_frame(rdram, ctx);
    if (f.pacify() || f.contact() || f.hold() || f.change(sym::field::field_enemy_anim_a, kEnemyAnimCount)) return;
    f.call1(sym::field::field_object_update_alert);
    if (f.g().u8(f.p + kAlert) == 0) {
        f.roam();
    } else {
        f.chase(f.g().s16(f.p + kTurnRate));
        f.roar_draw(sym::field::field_enemy_roam_roar);
    }
    f.animate_model();
}

void field_enemy_roam_roar(uint8_t* rdram, MipsContext* ctx) {
    enemy_frame(rdram, ctx).roar(sym::field::field_enemy_roam);
}

void field_enemy_chase(uint8_t* rdram, MipsContext* ctx) {
    const EnemyFrame f = enemy_frame(rdram, ctx);
    if (f.pacify() || f.contact() || f.hold() || f.change(sym::field::field_enemy_anim_b, kEnemyAnimCount)) return;
    f.chase(f.g().s16(f.p + kTurnRate));
    f.animate_model();
}

void field_enemy_territory(uint8_t* rdram, MipsContext* ctx) {
    const EnemyFrame f = enemy_frame(rdram, ctx);
    if (f.contact() || f.hold() || f.change(sym::field::field_enemy_anim_a, kEnemyAnimCount)) return;
    const Guest g = f.g();
    const float radius = static_cast<float>(g.u8(f.p + kTerritory));
    if (call(rdram, ctx, sym::field::field_player_near_spawn, f.p, f32_bits(radius)) == 0) {
        g.w16(f.p + kTimer, 0);
        f.roam();
    } else {
        f.chase(g.s16(f.p + kTurnRate));
        f.roar_draw(sym::field::field_enemy_territory_roar);
    }
    f.animate_model();
}

void field_enemy_territory_roar(uint8_t* rdram, MipsContext* ctx) {
    enemy_frame(rdram, ctx).roar(sym::field::field_enemy_territory);
}

void field_enemy_guard_circle(uint8_t* rdram, MipsContext* ctx) {
    enemy_frame(rdram, ctx).guard(sym::field::field_player_near_spawn);
}

void field_enemy_guard_square(uint8_t* rdram, MipsContext* ctx) {
    enemy_frame(rdram, ctx).guard(sym::field::field_player_in_spawn_square);
}

void field_enemy_lurk(uint8_t* rdram, MipsContext* ctx) {
    const EnemyFrame f = enemy_frame(rdram, ctx);
    const Guest g = f.g();
    f.call1(sym::field::field_object_update_alert);
    if (f.call1(sym::field::field_object_not_appearing) == 0 && g.u8(f.p + kAlert) == 1) {
        request_change(g, f.p);
        goto_state(rdram, ctx, f.p, sym::field::field_enemy_lurk_chase);
        return;
    }
    if (f.pacify() || f.contact() || f.hold() || f.change(sym::field::field_enemy_anim_a, kEnemyLurkAnimCount)) return;
    call(rdram, ctx, sym::field::field_roam_target_update, f.p, g.u16(f.p + kRoamRange));
    const uint32_t delay = g.u16(f.p + kTimer);
    if (delay != 0) {
        g.w16(f.p + kTimer, delay - 1);
    } else {
        if (g.u8(f.p + kAlert) == 1) {
            request_change(g, f.p);
            f.call1(sym::field::field_object_play_anim_sound);
            goto_state(rdram, ctx, f.p, sym::field::field_enemy_lurk_roar);
        }
        f.turn_toward(g.s16(f.p + kTurnRate), static_cast<float>(g.s16(f.p + kRoamTargetX)),
                      static_cast<float>(g.s16(f.p + kRoamTargetZ)));
    }
    f.animate_model();
}

void field_enemy_lurk_roar(uint8_t* rdram, MipsContext* ctx) {
    enemy_frame(rdram, ctx).roar(sym::field::field_enemy_lurk_chase);
}

void field_enemy_lurk_chase(uint8_t* rdram, MipsContext* ctx) {
    const EnemyFrame f = enemy_frame(rdram, ctx);
    if (f.pacify() || f.contact() || f.hold() || f.change(sym::field::field_enemy_anim_b, kEnemyAnimCount)) return;
    const Guest g = f.g();
    f.call1(sym::field::field_object_update_alert);
    if (g.u8(f.p + kAlert) == 0) {
        request_change(g, f.p);
        goto_state(rdram, ctx, f.p, sym::field::field_enemy_lurk);
    }
    f.chase(static_cast<int16_t>(2 * g.s16(f.p + kTurnRate)));
    f.animate_model();
}

void field_enemy_pacified(uint8_t* rdram, MipsContext* ctx) {
    const EnemyFrame f = enemy_frame(rdram, ctx);
    f.change(sym::field::field_enemy_pacified_anim, kEnemyPacifiedCount);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_801F4D30_10BEDF0, 0x348),
    QV_FN(field_enemy_stand, 0xD0),
    QV_FN(field_enemy_roam, 0x204),
    QV_FN(field_enemy_roam_roar, 0x104),
    QV_FN(field_enemy_chase, 0x154),
    QV_FN(field_enemy_territory, 0x1E8),
    QV_FN(field_enemy_territory_roar, 0x104),
    QV_FN(field_enemy_guard_circle, 0x21C),
    QV_FN(field_enemy_guard_square, 0x21C),
    QV_FN(field_enemy_lurk, 0x1F4),
    QV_FN(field_enemy_lurk_roar, 0x104),
    QV_FN(field_enemy_lurk_chase, 0x190),
    QV_FN(field_enemy_pacified, 0x58))
// clang-format on

}  // namespace game::field::encounter_objects
