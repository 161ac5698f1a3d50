// The encounter start: the first camera move toward the view over the player,
// the shared process by advantage and the camera point beside the player on a
// side the camera reaches; the second move while the enemy faces the player;
// the battle start with the facts left for the battle and the field.
#include <gtest/gtest.h>

#include <cmath>

#include "encounter_fixture.h"

namespace encounter_test {
namespace {

class EncounterStartTest : public EncounterTest {
protected:
    static constexpr uint32_t kTurnLeft = 1820, kTurnRight = (0x10000 - 1820) & 0xFFFF;

    void SetUp() override {
        EncounterTest::SetUp();
        point_ = &fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t out = static_cast<uint32_t>(ctx->r4);
            putf(out, 1.0f);
            putf(out + 4, 2.0f);
            putf(out + 8, 3.0f);
        });
        blend_ = &fake(sym::field::field_camera_blend_shot).returns(1).records_stack(8);
        shared_ = &fake(sym::field::field_spawn_shared_object);
        shared_byte_ = &fake(sym::field::field_spawn_shared_object_with_byte);
        fake(sym::field::vec3_point_difference).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t out = static_cast<uint32_t>(ctx->r4);
            const uint32_t sp = static_cast<uint32_t>(ctx->r29);
            putf(out, bits_f32(get32(sp + 16)) - bits_f32(static_cast<uint32_t>(ctx->r5)));
            putf(out + 4, bits_f32(get32(sp + 20)) - bits_f32(static_cast<uint32_t>(ctx->r6)));
            putf(out + 8, bits_f32(get32(sp + 24)) - bits_f32(static_cast<uint32_t>(ctx->r7)));
        });
        length_ = &fake(sym::vec3_set_length).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t v = static_cast<uint32_t>(ctx->r4);
            const float len = bits_f32(static_cast<uint32_t>(ctx->r5));
            const double x = getf(v), y = getf(v + 4), z = getf(v + 8);
            const double n = std::sqrt(x * x + y * y + z * z);
            putf(v, static_cast<float>(x / n * len));
            putf(v + 4, static_cast<float>(y / n * len));
            putf(v + 8, static_cast<float>(z / n * len));
        });
        // A quarter turn about the vertical axis, to one side or the other.
        rotate_ = &fake(sym::vec3_rotate_xyz).records_stack(2).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t px = static_cast<uint32_t>(ctx->r7);
            const uint32_t sp = static_cast<uint32_t>(ctx->r29);
            const uint32_t pz = get32(sp + 20);
            const float x = getf(px), z = getf(pz);
            const bool left = static_cast<uint32_t>(ctx->r5) == kTurnLeft;
            putf(px, left ? z : -z);
            putf(pz, left ? -x : x);
        });
        probe_ = &fake(sym::collision_probe_any).returns(0).records_stack(2);
        goto_ = &fake(sym::process_goto);
        randoms({1});
        place(kPlayerModel, 10.0f, 1.5f, 0.0f);
        place(kModel, 10.0f, 1.5f, 8.0f);
        place(kCamera + 0x2C, 40.0f, 41.0f, 42.0f);  // the eye at +0x30
        putf(sym::field::field_encounter_camera_in_factor, 0.25f);
        putf(sym::field::field_encounter_camera_close_factor, 0.125f);
    }

    std::vector<float> offset() const {
        constexpr uint32_t o = sym::field::field_encounter_camera_offset;
        return {getf(o), getf(o + 4), getf(o + 8)};
    }

    testkit::Fake *point_, *blend_, *shared_, *shared_byte_, *length_, *rotate_, *probe_, *goto_;
};

TEST_F(EncounterStartTest, FirstMoveEasesTowardTheViewOverThePlayer) {
    blend_->returns(0);
    handler(sym::field::field_encounter_camera_in);
    ASSERT_EQ(point_->count(), 1u);
    EXPECT_EQ(point_->call().a[1], kList);
    EXPECT_EQ(point_->call().a[2], kAnimation);
    EXPECT_EQ(point_->call().a[3], 6u);
    const auto& b = blend_->call();
    EXPECT_EQ(b.a[0], kProcess);
    EXPECT_EQ(bits_f32(b.a[1]), 0.8f);
    EXPECT_EQ(bits_f32(b.a[2]), 0.25f);
    EXPECT_EQ(bits_f32(b.a[3]), 10.0f);
    std::vector<float> rest;
    for (uint32_t w : b.stack) rest.push_back(bits_f32(w));
    EXPECT_EQ(rest, (std::vector<float>{26.5f, 0.0f, 0.25f, 1.0f, 2.0f, 3.0f, 0.25f, 30.0f}));
    // Still moving: nothing else happens.
    EXPECT_EQ(shared_->count() + shared_byte_->count() + rotate_->count() + goto_->count(), 0u);
}

TEST_F(EncounterStartTest, SettledMoveSpawnsTheSharedProcessByAdvantage) {
    struct Case {
        uint8_t advantage;
        size_t plain, with_byte;
    };
    for (const Case c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{2, 0, 1}}) {
        const size_t plain = shared_->count(), with_byte = shared_byte_->count();
        put8(kProcess + 0xAF, c.advantage);
        handler(sym::field::field_encounter_camera_in);
        EXPECT_EQ(shared_->count() - plain, c.plain) << int{c.advantage};
        EXPECT_EQ(shared_byte_->count() - with_byte, c.with_byte) << int{c.advantage};
        if (c.with_byte != 0) EXPECT_EQ(shared_byte_->calls().back().a[0], c.advantage);
        EXPECT_EQ(goto_->calls().back().a[1], sym::field::field_encounter_camera_close);
    }
    EXPECT_EQ(shared_->call().a[0], 0u);
}

TEST_F(EncounterStartTest, CameraPointLiesBesideThePlayerOnAReachableSide) {
    // Enemy 8 ahead along z: turned a quarter to the left it lies at +x, to the
    // right at -x; raised 5 over the player.
    struct Case {
        uint32_t random, contact;
        std::vector<uint32_t> turns;
        std::vector<float> point;
    };
    const Case cases[] = {
        {1, 0, {kTurnLeft}, {18.0f, 6.5f, 0.0f}},
        {0, 0, {kTurnRight}, {2.0f, 6.5f, 0.0f}},
        // A blocked side: the other one, not probed.
        {1, 1, {kTurnLeft, kTurnRight}, {2.0f, 6.5f, 0.0f}},
        {0, 1, {kTurnRight, kTurnLeft}, {18.0f, 6.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.random * 2 + c.contact);
        randoms({c.random});
        probe_->returns(c.contact);
        const size_t rotations = rotate_->count(), probes = probe_->count();
        handler(sym::field::field_encounter_camera_in);
        EXPECT_EQ(bits_f32(length_->calls().back().a[1]), 8.0f);
        std::vector<uint32_t> turns;
        for (size_t i = rotations; i < rotate_->count(); i++) {
            const auto& r = rotate_->call(i);
            EXPECT_EQ(r.a[0], 0u);
            EXPECT_EQ(r.a[2], 0u);
            turns.push_back(r.a[1]);
        }
        EXPECT_EQ(turns, c.turns);
        EXPECT_EQ(offset(), c.point);
        ASSERT_EQ(probe_->count(), probes + 1);
        const auto& p = probe_->calls().back();
        EXPECT_EQ(p.f12, 40.0f);
        EXPECT_EQ(p.f14, 41.0f);
        EXPECT_EQ(bits_f32(p.a[2]), 42.0f);
        const std::vector<float> first_side =
            c.turns[0] == kTurnLeft ? std::vector<float>{18.0f, 6.5f, 0.0f} : std::vector<float>{2.0f, 6.5f, 0.0f};
        EXPECT_EQ((std::vector<float>{bits_f32(p.a[3]), bits_f32(p.stack[0]), bits_f32(p.stack[1])}), first_side);
    }
}

TEST_F(EncounterStartTest, SecondMoveWhileTheEnemyFacesThePlayer) {
    auto& face = fake(sym::process_turn_toward_player);
    auto& anim = fake(sym::model_animate_while_active).records_stack(2);
    put32(sym::field::field_alert_anim, 0x0600AB00);
    constexpr uint32_t o = sym::field::field_encounter_camera_offset;
    putf(o, 7.0f);
    putf(o + 4, 8.0f);
    putf(o + 8, 9.0f);
    blend_->returns(0);
    handler(sym::field::field_encounter_camera_close);
    EXPECT_EQ(face.call().a[1], 256u);
    EXPECT_EQ(anim.call().a[2], 0x0600AB00u);
    EXPECT_EQ(anim.call().stack.at(1), 20u);
    const auto& b = blend_->call();
    EXPECT_EQ(bits_f32(b.a[1]), 0.01f);
    EXPECT_EQ(bits_f32(b.a[2]), 0.125f);
    EXPECT_EQ(bits_f32(b.a[3]), 7.0f);
    std::vector<float> rest;
    for (uint32_t w : b.stack) rest.push_back(bits_f32(w));
    EXPECT_EQ(rest, (std::vector<float>{8.0f, 9.0f, 0.125f, 1.0f, 2.0f, 3.0f, 0.125f, 50.0f}));
    EXPECT_EQ(goto_->count(), 0u);

    // Caught from behind: the enemy keeps its pose.
    put8(kProcess + 0xAF, 2);
    blend_->returns(1);
    handler(sym::field::field_encounter_camera_close);
    EXPECT_EQ(face.count(), 1u);
    EXPECT_EQ(anim.count(), 1u);
    EXPECT_EQ(gotos(*goto_), (std::vector<uint32_t>{sym::field::field_object_start_battle}));
}

TEST_F(EncounterStartTest, BattleStartLeavesTheEncounterFacts) {
    auto& start = fake(sym::encounter_start).returns(1);
    auto& flag_put = fake(sym::field::field_object_event_flag_put);
    auto& encounter_flag = fake(sym::field::field_encounter_flag_put);
    auto& sound = fake(sym::func_80020744_21344);
    auto& record = fake(sym::encounter_return_flags_set);
    put16(kSpawn + 0x14, 412);
    put8(kProcess + 0xAF, 1);
    struct Case {
        uint16_t id;
        uint32_t flag;
    };
    for (const Case c : {Case{0, 1}, Case{5, 0}}) {
        put16(kSpawn + 0x16, c.id);
        put16(gs(0x194), 0);
        handler(sym::field::field_object_start_battle);
        EXPECT_EQ(get8(gs(0x1034)), 1u);
        EXPECT_EQ(start.calls().back().a[0], kProcess);
        EXPECT_EQ(get16(gs(0x194)), 2u);
        EXPECT_EQ(flag_put.calls().back().a[1], 0u);
        EXPECT_EQ(encounter_flag.calls().back().a[0], c.flag);
        EXPECT_EQ(get16(gs(0x3A4)), c.id);
        EXPECT_EQ(sound.calls().back().a[0], 7u);
        EXPECT_EQ(record.calls().back().a[0], 412u);
    }
    EXPECT_LT(log_index(sym::encounter_start), log_index(sym::field::field_object_event_flag_put));

    // A battle start that did not happen leaves only the advantage.
    start.returns(0);
    put8(kProcess + 0xAF, 2);
    put16(gs(0x194), 0);
    handler(sym::field::field_object_start_battle);
    EXPECT_EQ(get8(gs(0x1034)), 2u);
    EXPECT_EQ(get16(gs(0x194)), 0u);
    EXPECT_EQ(sound.count(), 2u);
}

}  // namespace
}  // namespace encounter_test
