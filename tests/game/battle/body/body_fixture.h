// Two fighters standing on the floor: side A's and side B's processes with
// their animation nodes, object lists and root models, the game-state words
// that name them, the angle routines and the collision probes faked.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "battle/actors/battle_actor.h"
#include "battle/control/battle_control.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace body_test {

namespace actor = game::battle::actor;
namespace cr = game::combatant;

inline float angle_sine(uint32_t a) { return static_cast<float>(std::sin((a & 0x1FFF) * (2.0 * M_PI / 8192.0))); }

struct FighterAt {
    uint32_t process, node, list, object, model;
};
inline constexpr FighterAt kA{0x80300000, 0x80301000, 0x80302000, 0x80303000, 0x80304000};
inline constexpr FighterAt kB{0x80310000, 0x80311000, 0x80312000, 0x80313000, 0x80314000};

class BodyTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (const FighterAt& f : {kA, kB}) {
            put32(f.process + actor::kNode, f.node);
            put32(f.process + actor::kFirstObject, f.object);
            put8(f.process + actor::kReady, 1);
            put32(f.list, f.object);
            put32(f.object + actor::kObjectModel, f.model);
            put16(f.node + actor::kNodePartCount, 1);
        }
        put32(cr::kLivePtr, kA.process);
        put32(cr::kOpponentFighterPtr, kB.process);
        put32(game::battle::control::kPlayerObjectPtr, kA.object);
        put32(game::battle::control::gs(0xF0), kB.object);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = angle_sine(static_cast<uint32_t>(c->r4));
        });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = angle_sine(static_cast<uint32_t>(c->r4) + 0x800);
        });
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const double a = std::atan2(static_cast<double>(c->f12.fl), static_cast<double>(c->f14.fl));
            c->r2 = static_cast<uint32_t>(std::lround(a * 8192.0 / (2.0 * M_PI))) & 0x1FFF;
        });
        side_flag_ = &fake(sym::battle::battle_side_flag_store);
        probe_any_ = &fake(sym::collision_probe_any).records_stack(2);
        probe_excl_ = &fake(sym::collision_probe_excl1).records_stack(2);
    }

    void place(const FighterAt& f, float x, float z, uint16_t yaw = 0) {
        putf(f.model + actor::kModelX, x);
        putf(f.model + actor::kModelY, 0.0f);
        putf(f.model + actor::kModelZ, z);
        put16(f.model + actor::kModelYaw, yaw);
    }
    float x(const FighterAt& f) const { return getf(f.model + actor::kModelX); }
    float z(const FighterAt& f) const { return getf(f.model + actor::kModelZ); }
    // The body box corners P3, P4 of the node: a box of half sizes hx, hz round the model.
    void body_box(const FighterAt& f, float hx, float hz) {
        const uint32_t p = f.node + actor::kNodeBox2;
        putf(p, hx);
        putf(p + 8, hz);
        putf(p + 12, -hx);
        putf(p + 20, -hz);
    }

    testkit::Fake* side_flag_ = nullptr;
    testkit::Fake* probe_any_ = nullptr;
    testkit::Fake* probe_excl_ = nullptr;
};

}  // namespace body_test
