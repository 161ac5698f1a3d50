// The lift routines: per-frame routines of the door family that move door
// objects up and down. A lift of three parts rises and sinks in thirds and
// talks to the field modules through the lift handshake byte, a platform goes
// up and down on each use of the player, and another three-part lift rises
// once and stays up. Heights are reckoned in double precision and stored as
// floats; all three answer 1 in v0 to keep running.
#include "door_use.h"

namespace game::common {

namespace lifts {

using namespace door_use;

// The lift handshake byte of game_state: what the lift reports and what the
// field modules ask of it.
constexpr uint32_t kUpDone = 3, kDownAsked = 4, kDownStarted = 5;
constexpr uint32_t kDownDone = 0, kUpAsked = 1, kUpStarted = 2;

// The platform: the row that a story flag replaces, the row it becomes, and
// the row whose use also sets a flag and plays a sound.
constexpr uint32_t kPlatformRow = 100, kPlatformEndFlag = 327, kPlatformEndRow = 103;
constexpr uint32_t kPlatformSignalRow = 101, kPlatformSignalFlag = 321, kPlatformSignalSound = 1721;

// The raised lift: the slot whose door waits for flag 369; the others wait for 370.
constexpr uint32_t kRaiseSlot = 5, kRaiseSlotFlag = 369, kRaiseFlag = 370;

uint32_t handshake(const Guest& g) { return g.u8(gs(kGateSignal)); }
void put_handshake(const Guest& g, uint32_t v) { g.w8(gs(kGateSignal), v); }

// The slot records of the three parts: the first three display objects of
// the object list.
struct Parts {
    uint32_t s[3];
};
Parts parts_of(const Guest& g, uint32_t objects) {
    return {{leaf_at(g, objects, 0), leaf_at(g, objects, 1), leaf_at(g, objects, 2)}};
}

// Moves the three parts by a third, two thirds and the whole of the row's
// step (up for sign 1, down for -1) and adds the step to the progress; true
// once the travel is reached.
bool move_in_thirds(const Guest& g, uint32_t door, const Parts& p, double sign) {
    const double step = row_step(g, door);
    g.wf32(p.s[0] + kLeafY, static_cast<float>(g.f32(p.s[0] + kLeafY) + sign * (step / 3.0)));
    g.wf32(p.s[1] + kLeafY, static_cast<float>(g.f32(p.s[1] + kLeafY) + sign * ((step + step) / 3.0)));
    g.wf32(p.s[2] + kLeafY, static_cast<float>(g.f32(p.s[2] + kLeafY) + sign * step));
    return advance(g, door);
}

// Moves one slot record by the row's step (up for sign 1, down for -1) and
// adds the step to the progress; true once the travel is reached.
bool move_whole(const Guest& g, uint32_t door, uint32_t slot, double sign) {
    g.wf32(slot + kLeafY, static_cast<float>(g.f32(slot + kLeafY) + sign * row_step(g, door)));
    return advance(g, door);
}

float spawn_height(const Guest& g, uint32_t door) { return static_cast<float>(home(g, door, kSpawnY)); }
uint32_t row_sound(const Guest& g, uint32_t door) { return g.u16(kind_row(g, door) + kRowSound); }

}  // namespace lifts

// The three-part lift: rises in thirds, reports 3 and waits for 4, sinks,
// reports 0, sets its parts on the spawn height and waits for 1 to rise again.
// The model entry is parked while the lift is down.
void lift_three_part_cycle(uint8_t* rdram, MipsContext* ctx) {
    using namespace lifts;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0(), objects = g.a1();
    switch (phase(g, door)) {
        case 1:
            if (move_in_thirds(g, door, parts_of(g, objects), 1.0)) {
                put_handshake(g, kUpDone);
                enter_phase(g, door, 2);
            }
            break;
        case 2:
            if (handshake(g) == kDownAsked) {
                put_handshake(g, kDownStarted);
                enter_phase(g, door, 3);
            }
            break;
        case 3: {
            const Parts p = parts_of(g, objects);
            if (move_in_thirds(g, door, p, -1.0)) {
                put_handshake(g, kDownDone);
                enter_phase(g, door, 4);
                g.w32(door + kMesh, g.u32(door + kParkedMesh));
                for (uint32_t s : p.s) g.wf32(s + kLeafY, spawn_height(g, door));
            }
            break;
        }
        case 4:
            if (handshake(g) == kUpAsked) {
                put_handshake(g, kUpStarted);
                g.w8(door + kState, 1);
                g.w32(door + kParkedMesh, g.u32(door + kMesh));
                g.w32(door + kMesh, 0);
                g.wf32(door + kTimer, 0.0f);
                spawn_sound(rdram, ctx, door, row_sound(g, door));
            }
            break;
        default: break;
    }
    g.ret(1);
}

// The platform: rises on one use of the player and sinks back onto the spawn
// height on the next, with the row's sound at each start. On row 100 flag 327
// turns it into row 103; a use of row 101 also sets flag 321 and plays 1721.
void lift_platform_toggle(uint8_t* rdram, MipsContext* ctx) {
    using namespace lifts;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    if (g.u8(door + kKind) == kPlatformRow && call(rdram, ctx, sym::event_flag_test, kPlatformEndFlag) != 0) {
        move_to_row(rdram, ctx, door, kPlatformEndRow);
        g.ret(0);
        return;
    }
    const uint32_t slot = first_leaf(g, door);
    switch (phase(g, door)) {
        case 0:
            if (take_use(rdram, ctx, door)) {
                enter_phase(g, door, 1);
                spawn_sound(rdram, ctx, door, row_sound(g, door));
                if (g.u8(door + kKind) == kPlatformSignalRow) {
                    call(rdram, ctx, sym::event_flag_set, kPlatformSignalFlag);
                    call(rdram, ctx, sym::sound_play, kPlatformSignalSound);
                }
            }
            break;
        case 1:
            if (move_whole(g, door, slot, 1.0)) {
                enter_phase(g, door, 2);
                call(rdram, ctx, sym::common::player_action_param1_put, 0);
            }
            break;
        case 2:
            if (take_use(rdram, ctx, door)) {
                enter_phase(g, door, 3);
                spawn_sound(rdram, ctx, door, row_sound(g, door));
            }
            break;
        case 3:
            if (move_whole(g, door, slot, -1.0)) {
                g.wf32(slot + kLeafY, spawn_height(g, door));
                enter_phase(g, door, 0);
                call(rdram, ctx, sym::common::player_action_param1_put, 0);
            }
            break;
        default: break;
    }
    g.ret(1);
}

// The raised lift: in phase 0 it waits for its story flag and then stands
// raised at once; phase 1, which the door's idle handler sets on the player's
// use, raises it in thirds with the row's sound on the first frame.
void lift_three_part_raise(uint8_t* rdram, MipsContext* ctx) {
    using namespace lifts;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0(), objects = g.a1();
    switch (phase(g, door)) {
        case 0: {
            const uint32_t flag = g.u8(door + kSlot) == kRaiseSlot ? kRaiseSlotFlag : kRaiseFlag;
            if (call(rdram, ctx, sym::event_flag_test, flag) == 0) break;
            enter_phase(g, door, 2);
            const Parts p = parts_of(g, objects);
            const double travel = g.u16(kind_row(g, door) + kRowTravel);
            g.wf32(p.s[0] + kLeafY, static_cast<float>(travel / 3.0));
            g.wf32(p.s[1] + kLeafY, static_cast<float>((travel + travel) / 3.0));
            g.wf32(p.s[2] + kLeafY, static_cast<float>(travel));
            break;
        }
        case 1:
            if (g.f32(door + kTimer) == 0.0f) spawn_sound(rdram, ctx, door, row_sound(g, door));
            if (move_in_thirds(g, door, parts_of(g, objects), 1.0)) enter_phase(g, door, 2);
            break;
        default: break;
    }
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(lift_three_part_cycle, 0x454),
    QV_FN(lift_platform_toggle, 0x404),
    QV_FN(lift_three_part_raise, 0x454))
// clang-format on

}  // namespace game::common
