// The swing and turn kinds of the opening objects: their set-up, their opening
// and closing, and the swing kind's falling and landing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "object_kit_fixture.h"
#include "sym/companion.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kObjects = 0x80604000, kEntry = 0x80605000;
constexpr uint32_t kData = 0x80A10000;
constexpr uint32_t part(uint32_t i) { return 0x80606000 + 0x100 * i; }
constexpr uint32_t slot(uint32_t i) { return 0x80606800 + 0x100 * i; }
constexpr uint32_t collision(uint32_t table, uint32_t entry) { return 0x80A20000 + 0x100 * table + entry; }

// Four listed parts, sine and cosine answered as angle / 8192 and
// 1 - angle / 8192 of the s16 angle, the model table's entries as distinct
// addresses.
class OpenableKindTest : public object_kit_test::ObjectKitTest {
protected:
    static float sine(uint32_t a) { return static_cast<float>(static_cast<int16_t>(a)) / 8192.0f; }
    static float cosine(uint32_t a) { return 1.0f - sine(a); }

    void SetUp() override {
        ObjectKitTest::SetUp();
        create_ = &fake(sym::object_create).returns(part(0));
        list_ = &fake(sym::process_list_objects).returns(4);
        model_entry_ = &fake(sym::object_set_model_entry);
        fake(sym::func_8000C3B0_CFB0).returns(kData);
        fake(sym::model_table_entry_address).does([](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(collision(static_cast<uint32_t>(c->r4), static_cast<uint32_t>(c->r5)));
        });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sine(static_cast<uint32_t>(c->r4)); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = cosine(static_cast<uint32_t>(c->r4)); });
        sound_ = &fake(sym::sound_play);
        for (uint32_t i = 0; i < 4; i++) {
            put32(kObjects + 4 * i, part(i));
            put32(part(i) + 0x30, slot(i));
        }
        putf(kProcess + 0x90, 10.0f);
        putf(kProcess + 0x94, 1.0f);
        putf(kProcess + 0x98, -30.5f);
        put16(kProcess + 0x9C, yaw_);
        put32(kProcess + 0xA4, kEntry);
        for (uint32_t b = 0; b < 4; b++) put8(gs(0xF32 + b), static_cast<uint8_t>(0xA0 + b));
    }
    void expect_pose() {
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get32(kProcess + 0x78 + 4 * i), get32(kProcess + 0x90 + 4 * i));
        EXPECT_EQ(get16(kProcess + 0x84), 0);
        EXPECT_EQ(get16(kProcess + 0x86), get16(kProcess + 0x9C));
        EXPECT_EQ(get16(kProcess + 0x88), 0);
    }
    // Runs `routine` until the state leaves `state`; the number of frames.
    int run_while(uint32_t routine, uint32_t state) {
        int frames = 0;
        while (get8(kProcess + 0x9E) == state && frames < 200) {
            call(routine, {kProcess, kObjects});
            expect_pose();
            frames++;
        }
        return frames;
    }
    void expect_part(uint32_t i, uint32_t table, uint32_t entry, float x, float y, float z, uint32_t yaw) {
        SCOPED_TRACE(i);
        EXPECT_EQ(get32(slot(i) + 0x24), 19u | 0x400u);
        EXPECT_EQ(get32(slot(i) + 0x30), kData);
        for (uint32_t at : {0x18u, 0x1Cu, 0x20u}) EXPECT_EQ(getf(slot(i) + at), 1.0f);
        EXPECT_EQ(getf(slot(i) + 0x04), x);
        EXPECT_EQ(getf(slot(i) + 0x08), y);
        EXPECT_EQ(getf(slot(i) + 0x0C), z);
        EXPECT_EQ(get16(slot(i) + 0x12), yaw);
        EXPECT_EQ(get_bytes(slot(i) + 0x4C, 4), (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3}));
        const auto& calls = model_entry_->calls();
        const auto m =
            std::find_if(calls.begin(), calls.end(), [i](const testkit::FakeCall& c) { return c.a[1] == i; });
        ASSERT_NE(m, calls.end());
        EXPECT_EQ(std::vector<uint32_t>({m->a[0], m->a[2], m->a[3]}), std::vector<uint32_t>({kProcess, table, entry}));
    }

    uint16_t yaw_ = 0x1F00;
    testkit::Fake *create_, *list_, *model_entry_, *sound_;
};

// The swing kind with H = 2.5, V0 = 1.0, D = 0.5, L = 0.1, C = 0.75, E = 5.0,
// S = -1.0 and G = 0.5.
class OpenableSwingTest : public OpenableKindTest {
protected:
    void SetUp() override {
        OpenableKindTest::SetUp();
        list_->returns(3);
        putd(sym::field::field_openable_swing_open_height, 2.5);
        putf(sym::field::field_openable_swing_rise_speed, 1.0f);
        putd(sym::field::field_openable_swing_damping, 0.5);
        putd(sym::field::field_openable_swing_rise_limit, 0.1);
        putd(sym::field::field_openable_swing_sink_step, 0.75);
        putd(sym::field::field_openable_swing_probe_depth, 5.0);
        putd(sym::field::field_openable_swing_landing_speed, -1.0);
        putd(sym::field::field_openable_swing_gravity, 0.5);
    }
    float side_x(int32_t turn) const { return 10.0f + 3.0f * sine(static_cast<uint32_t>(yaw_ + turn)); }
    float side_z(int32_t turn) const { return -30.5f + 3.0f * cosine(static_cast<uint32_t>(yaw_ + turn)); }
    void update() {
        call(sym::field::field_openable_swing_update, {kProcess, kObjects});
        expect_pose();
    }
};

TEST_F(OpenableSwingTest, InitPlacesTheBaseAndBothSidePartsClosedOrOpen) {
    for (uint8_t flag_byte : {0x01, 0x0B}) {
        SCOPED_TRACE(static_cast<int>(flag_byte));
        put8(kEntry, flag_byte);
        put8(kProcess + 0x9E, 0);
        put32(kProcess + 0x2C, 0x10);
        const size_t creates = create_->count();
        call(sym::field::field_openable_swing_init, {kProcess, kObjects});
        ASSERT_EQ(create_->count(), creates + 3);
        EXPECT_EQ(create_->calls().back().a[1], sym::spawn_slot_object_descriptor);
        const bool open = (flag_byte & 0x08) != 0;
        const float side_y = open ? 6.5f : 4.0f;
        expect_part(0, 205, 0, 10.0f, 1.0f, -30.5f, yaw_);
        // 0x1F00 + 0x800 wraps past a full turn: its yaw is masked to 13 bits.
        expect_part(1, 205, 1, side_x(0x800), side_y, side_z(0x800), 0x0700);
        expect_part(2, 205, 1, side_x(-0x800), side_y, side_z(-0x800), 0x1700);
        for (uint32_t i : {1u, 2u}) EXPECT_EQ(get16(slot(i) + 0x10), open ? 3640 : 0);
        EXPECT_EQ(get8(kProcess + 0x9E), open ? 2 : 0);
        EXPECT_EQ(get32(kProcess + 0x74), collision(205, 2));
        EXPECT_EQ(get32(kProcess + 0x2C), 0x810u);
    }
    EXPECT_EQ(sound_->count(), 0u);
}

TEST_F(OpenableSwingTest, InitWithFewerPartsMadeSetsUpOnlyThose) {
    list_->returns(2);
    put8(kEntry, 0x09);
    call(sym::field::field_openable_swing_init, {kProcess, kObjects});
    EXPECT_EQ(model_entry_->count(), 2u);
    EXPECT_EQ(getf(slot(1) + 0x08), 6.5f);
    EXPECT_EQ(get16(slot(1) + 0x10), 3640);
    EXPECT_EQ(get_bytes(slot(2), 0x50), std::vector<uint8_t>(0x50, 0));
    EXPECT_EQ(get8(kProcess + 0x9E), 2);
}

TEST_F(OpenableSwingTest, OpensByRisingThenSwingingAndClosesBackOntoTheBase) {
    put8(kEntry, 0x01);
    call(sym::field::field_openable_swing_init, {kProcess, kObjects});
    // What the start of opening does before the kind's start routine.
    put8(kProcess + 0x9E, 1);
    put8(kEntry, 0x0D);
    put16(kProcess + 0xA2, 7);
    call(sym::field::field_openable_swing_start, {kProcess});
    EXPECT_EQ(get16(kProcess + 0xA2), 0);
    EXPECT_EQ(getf(kProcess + 0xAC), 1.0f);

    // Rise: +1.0, then +0.25 (the speed shrinks by D twice a frame); 0.0625 < L.
    update();
    EXPECT_EQ(getf(slot(1) + 0x08), 5.0f);
    EXPECT_EQ(getf(kProcess + 0xAC), 0.25f);
    EXPECT_EQ(get8(kProcess + 0x9E), 1);
    update();
    EXPECT_EQ(get8(kProcess + 0x9E), 4);
    EXPECT_EQ(get16(kProcess + 0xA2), 0);
    for (uint32_t i : {1u, 2u}) EXPECT_EQ(getf(slot(i) + 0x08), 5.25f);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 274u);

    // The swing: after 30 frames the speed is back at 16 and the pitch at
    // 3648; the 31st frame ends it at 3640.
    for (int f = 0; f < 30; f++) update();
    EXPECT_EQ(get8(kProcess + 0x9E), 4);
    EXPECT_EQ(get16(kProcess + 0xA2), 16);
    EXPECT_EQ(get16(slot(1) + 0x10), 3648);
    update();
    EXPECT_EQ(get8(kProcess + 0x9E), 2);
    for (uint32_t i : {1u, 2u}) EXPECT_EQ(get16(slot(i) + 0x10), 3640);
    EXPECT_EQ(get8(kEntry), 0x09);  // open set, moving clear
    EXPECT_EQ(sound_->count(), 1u);
    update();  // open: nothing moves
    EXPECT_EQ(get16(slot(1) + 0x10), 3640);

    // Closing, as the start of closing leaves it.
    put8(kProcess + 0x9E, 3);
    put16(kProcess + 0xA2, 0);
    put8(kEntry, 0x05);
    EXPECT_EQ(run_while(sym::field::field_openable_swing_update, 3), 31);
    for (uint32_t i : {1u, 2u}) EXPECT_EQ(get16(slot(i) + 0x10), 0);
    ASSERT_EQ(sound_->count(), 2u);
    EXPECT_EQ(sound_->calls()[1].a[0], 275u);
    EXPECT_EQ(get8(kEntry), 0x05);
    // Sinking 0.75 a frame from 5.25 to exactly 4.0: 4.5, 3.75 -> snapped.
    EXPECT_EQ(run_while(sym::field::field_openable_swing_update, 5), 2);
    for (uint32_t i : {1u, 2u}) EXPECT_EQ(getf(slot(i) + 0x08), 4.0f);
    EXPECT_EQ(get8(kProcess + 0x9E), 0);
    EXPECT_EQ(get8(kEntry), 0x01);
    EXPECT_EQ(sound_->count(), 2u);
}

// Falling: the ground at a given height answers the probe when the probed
// segment crosses it.
class OpenableSwingFallTest : public OpenableSwingTest {
protected:
    void SetUp() override {
        OpenableSwingTest::SetUp();
        probe_ = fake_ground_probe();
        bounds_ = fake_field_bounds();
        battle_ = &fake(sym::battle_flag_get).returns(0);
        landing_sound_ = &fake(sym::field::field_play_positional_sound).records_stack(1);
        effect_ = &fake(sym::companion::field_spawn_effect).records_stack(3);
        put8(kEntry, 0x21);
        call(sym::field::field_openable_swing_init, {kProcess, kObjects});
    }
    testkit::Fake *probe_, *bounds_, *battle_, *landing_sound_, *effect_;
};

TEST_F(OpenableSwingFallTest, FallsUnderGravityToTheTerminalSpeedAndLandsHard) {
    // Speeds -0.5, -1.0, ... stop growing once at or below -4.0.
    std::vector<float> speeds;
    for (int f = 0; f < 9; f++) {
        update();
        speeds.push_back(getf(kProcess + 0x44));
    }
    EXPECT_EQ(speeds, (std::vector<float>{-0.5f, -1.0f, -1.5f, -2.0f, -2.5f, -3.0f, -3.5f, -4.0f, -4.0f}));
    const float y = getf(kProcess + 0x94);
    EXPECT_EQ(y, 1.0f - (0.5f + 1.0f + 1.5f + 2.0f + 2.5f + 3.0f + 3.5f + 4.0f + 4.0f));
    EXPECT_EQ(getf(slot(0) + 0x08), y);
    EXPECT_EQ(getf(slot(1) + 0x08), y + 3.0f);
    // The probe runs from y - 2 * vy down to y - E.
    const testkit::FakeCall& last = probe_->calls().back();
    EXPECT_EQ(last.f14, getf(kProcess + 0x94) + 8.0f + 4.0f);  // before the last velocity step
    EXPECT_EQ(bits_f32(last.stack[0]), getf(kProcess + 0x94) + 4.0f - 5.0f);
    EXPECT_EQ(last.a[3], f32_bits(10.0f));
    EXPECT_EQ(last.stack[1], f32_bits(-30.5f));

    // Ground of attribute 22 is no ground; then real ground 3.0 below.
    has_ground_ = true;
    ground_ = y - 3.0f;
    attribute_ = 22;
    update();
    EXPECT_EQ(getf(kProcess + 0x94), y - 4.0f);
    EXPECT_EQ(landing_sound_->count(), 0u);
    attribute_ = 0;
    ground_ = y - 6.0f;
    update();
    EXPECT_EQ(getf(kProcess + 0x44), 0.0f);
    EXPECT_EQ(getf(kProcess + 0x94), y - 6.0f);
    EXPECT_EQ(getf(slot(0) + 0x08), y - 6.0f);
    EXPECT_EQ(getf(slot(2) + 0x08), y - 3.0f);
    ASSERT_EQ(landing_sound_->count(), 1u);
    const testkit::FakeCall& s = landing_sound_->call();
    EXPECT_EQ(std::vector<float>({s.f12, s.f14, bits_f32(s.a[2]), bits_f32(s.a[3])}),
              std::vector<float>({10.0f, y - 4.0f, -30.5f, 400.0f}));
    EXPECT_EQ(s.stack[0], 510u);
    ASSERT_EQ(effect_->count(), 1u);
    const testkit::FakeCall& e = effect_->call();
    EXPECT_EQ(std::vector<float>(
                  {e.f12, e.f14, bits_f32(e.a[2]), bits_f32(e.a[3]), bits_f32(e.stack[0]), bits_f32(e.stack[1])}),
              std::vector<float>({10.0f, y - 4.0f, -30.5f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(e.stack[2] & 0xFF, 31u);

    // Resting on the ground: it snaps again without a sound.
    update();
    update();
    EXPECT_EQ(getf(kProcess + 0x94), y - 6.0f);
    EXPECT_EQ(landing_sound_->count(), 1u);
    EXPECT_EQ(effect_->count(), 1u);
}

TEST_F(OpenableSwingFallTest, ASlowLandingIsSilent) {
    has_ground_ = true;
    ground_ = 0.0f;
    putf(kProcess + 0x44, -0.5f);  // above S = -1.0
    update();
    EXPECT_EQ(getf(kProcess + 0x94), 0.0f);
    EXPECT_EQ(getf(kProcess + 0x44), 0.0f);
    EXPECT_EQ(landing_sound_->count(), 0u);
    EXPECT_EQ(effect_->count(), 0u);
}

TEST_F(OpenableSwingFallTest, LeavingTheBoxStopsTheFall) {
    putf(kProcess + 0x94, -999.8f);
    update();  // tested before the move: still inside
    EXPECT_EQ(get8(kEntry), 0x21);
    const float y = getf(kProcess + 0x94);
    EXPECT_LT(y, -1000.0f);
    update();
    EXPECT_EQ(get8(kEntry), 0x01);
    EXPECT_EQ(getf(kProcess + 0x44), 0.0f);
    EXPECT_EQ(getf(kProcess + 0x94), y);
    const size_t probes = probe_->count();
    update();
    EXPECT_EQ(probe_->count(), probes);
    EXPECT_EQ(getf(kProcess + 0x94), y);
}

TEST_F(OpenableSwingFallTest, NoFallDuringABattleOrWithoutAFlagByteButTheVelocityStillMoves) {
    for (bool battle : {true, false}) {
        SCOPED_TRACE(battle);
        battle_->returns(battle ? 1 : 0);
        put32(kProcess + 0xA4, battle ? kEntry : 0);
        putf(kProcess + 0x40, 0.5f);
        putf(kProcess + 0x44, -1.0f);
        const float x = getf(kProcess + 0x90), y = getf(kProcess + 0x94), x2 = getf(slot(2) + 0x04);
        const size_t probes = probe_->count();
        update();
        EXPECT_EQ(probe_->count(), probes);
        EXPECT_EQ(getf(kProcess + 0x44), -1.0f);
        EXPECT_EQ(getf(kProcess + 0x90), x + 0.5f);
        EXPECT_EQ(getf(kProcess + 0x94), y - 1.0f);
        EXPECT_EQ(getf(slot(2) + 0x04), x2 + 0.5f);
    }
}

// The turn kind, with yaw 0x0123 so that sine and cosine are inexact sums.
class OpenableTurnTest : public OpenableKindTest {
protected:
    void SetUp() override {
        OpenableKindTest::SetUp();
        yaw_ = 0x0123;
        put16(kProcess + 0x9C, yaw_);
        create_->does([this](uint8_t*, MipsContext* c) {
            descriptors_.push_back(get_bytes(static_cast<uint32_t>(c->r5), 16));
            c->r2 = static_cast<int32_t>(part(0));
        });
        resolve_ = &fake(sym::model_table_resolve_entry);
        for (uint32_t b = 0; b < 16; b++) put8(sym::spawn_slot_object_descriptor + b, static_cast<uint8_t>(0x10 + b));
    }
    float back_x() const { return static_cast<float>(10.0 - 2.0 * static_cast<double>(sine(yaw_))); }
    float back_z() const { return static_cast<float>(-30.5 - 2.0 * static_cast<double>(cosine(yaw_))); }
    std::vector<std::vector<uint8_t>> descriptors_;
    testkit::Fake* resolve_;
};

TEST_F(OpenableTurnTest, InitPlacesFourPartsWithTheSetBackPartAndItsBoundEntry) {
    put8(kEntry, 0x09);  // the open bit is not read
    call(sym::field::field_openable_turn_init, {kProcess, kObjects});
    std::vector<uint8_t> copy = get_bytes(sym::spawn_slot_object_descriptor, 16);
    copy[4] = 0x80, copy[5] = 0x00, copy[6] = 0x0C, copy[7] = 0x00;
    ASSERT_EQ(descriptors_.size(), 4u);
    for (const auto& d : descriptors_) EXPECT_EQ(d, copy);
    expect_part(0, 206, 4, 10.0f, 1.0f, -30.5f, yaw_);
    expect_part(1, 206, 5, 10.0f, 1.0f, -30.5f, yaw_);
    expect_part(2, 206, 6, back_x(), 1.0f, back_z(), yaw_);
    expect_part(3, 206, 7, 10.0f, 1.0f, -30.5f, yaw_);
    ASSERT_EQ(resolve_->count(), 1u);
    const auto& r = resolve_->call();
    EXPECT_EQ(std::vector<uint32_t>({r.a[0], r.a[1], r.a[2], r.a[3]}),
              std::vector<uint32_t>({kProcess, slot(2) + 0x40, 206, 9}));
    EXPECT_EQ(get8(kProcess + 0x9E), 0);
    EXPECT_EQ(get32(kProcess + 0x74), collision(206, 8));
    EXPECT_EQ(get32(kProcess + 0x2C) & 0x800u, 0x800u);
}

TEST_F(OpenableTurnTest, InitWithFewerPartsMadeSetsUpOnlyThose) {
    list_->returns(2);
    call(sym::field::field_openable_turn_init, {kProcess, kObjects});
    EXPECT_EQ(model_entry_->count(), 2u);
    EXPECT_EQ(resolve_->count(), 0u);
    EXPECT_EQ(get_bytes(slot(2), 0x50), std::vector<uint8_t>(0x50, 0));
}

TEST_F(OpenableTurnTest, OpensOnItsScheduleAndClosesIntoTheExactClosedPose) {
    put8(kEntry, 0x01);
    call(sym::field::field_openable_turn_init, {kProcess, kObjects});
    const std::vector<uint8_t> closed = get_bytes(slot(0), 0x400);
    put8(kProcess + 0x9E, 1);
    put8(kEntry, 0x0D);
    put16(kProcess + 0xA2, 5);
    call(sym::field::field_openable_clear_timer, {kProcess});
    EXPECT_EQ(get16(kProcess + 0xA2), 0);

    auto frame = [this] {
        call(sym::field::field_openable_turn_update, {kProcess, kObjects});
        expect_pose();
    };
    frame();
    frame();
    EXPECT_NEAR(getf(slot(2) + 0x04), 10.0f, 1e-5f);
    EXPECT_NEAR(getf(slot(2) + 0x0C), -30.5f, 1e-5f);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 450u);
    for (int f = 2; f < 30; f++) frame();
    EXPECT_EQ(get8(kProcess + 0x9E), 1);
    for (uint32_t i = 1; i < 4; i++) EXPECT_EQ(getf(slot(i) + 0x08), 3.0f);
    EXPECT_EQ(get16(slot(1) + 0x12), static_cast<uint16_t>(yaw_ - 4080));
    EXPECT_EQ(get16(slot(2) + 0x12), static_cast<uint16_t>(yaw_ - 4080));
    EXPECT_EQ(get16(slot(3) + 0x12), static_cast<uint16_t>(yaw_ + 4080));
    EXPECT_EQ(get32(kProcess + 0x74), collision(206, 8));
    frame();
    EXPECT_EQ(get8(kProcess + 0x9E), 2);
    EXPECT_EQ(get32(kProcess + 0x74), 0u);
    EXPECT_EQ(get8(kEntry), 0x09);
    frame();  // open: nothing moves
    EXPECT_EQ(get16(slot(3) + 0x12), static_cast<uint16_t>(yaw_ + 4080));

    // Closing, as the start of closing leaves it.
    put8(kProcess + 0x9E, 3);
    put16(kProcess + 0xA2, 0);
    put8(kEntry, 0x05);
    frame();
    EXPECT_EQ(get32(kProcess + 0x74), collision(206, 8));
    ASSERT_EQ(sound_->count(), 2u);
    EXPECT_EQ(sound_->calls()[1].a[0], 449u);
    // Leave rounding in the moved parts: the last frame must put them back.
    putf(slot(1) + 0x08, 3.0000002f);
    put16(slot(2) + 0x12, get16(slot(2) + 0x12) + 3);
    for (int f = 1; f < 30; f++) frame();
    EXPECT_EQ(get8(kProcess + 0x9E), 3);
    frame();
    EXPECT_EQ(get8(kProcess + 0x9E), 0);
    EXPECT_EQ(get8(kEntry), 0x01);
    EXPECT_EQ(get_bytes(slot(0), 0x400), closed);
    EXPECT_EQ(sound_->count(), 2u);
}

}  // namespace
