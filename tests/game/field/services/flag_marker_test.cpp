// The flag marker: not created when its flag is already set, its display
// object placed and coloured once its resource is in, the rainbow and the
// pulse toward white, and the sound and fade-out once the flag is set.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000, kSpawn = 0x80602000;
constexpr uint32_t kObjects = 0x80610000, kSlots = 0x80620000, kModelEntry = 0x80630040;
constexpr uint32_t kFlag = 0x123;
constexpr double kDepth[3] = {0.25, 0.125, 0.375};

class FlagMarkerTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            std::vector<uint32_t> words;
            for (uint32_t i = 0; i < 16; i += 4) words.push_back(get32(static_cast<uint32_t>(c->r5) + i));
            const uint32_t o = kObjects + 0x40 * created.size(), slot = kSlots + 0x50 * created.size();
            put32(o + 0x30, slot);
            put8(o + 0x22, 1);
            put32(slot + 0x24, 0x13);
            put32(kList + 4 * created.size(), o);
            created.push_back(words);
            c->r2 = static_cast<int32_t>(o);
        });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) { c->r2 = created.size(); });
        gate_ = &fake(sym::process_resource_load_gated).does([this](uint8_t*, MipsContext* c) { c->r2 = ready; });
        flag_ = &fake(sym::event_flag_test).does([this](uint8_t*, MipsContext* c) { c->r2 = flag_set; });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::sin((static_cast<uint32_t>(c->r4) & 0x1FFF) * 2.0 * M_PI / 8192.0));
        });
        goto_ = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) { state = c->r5; });
        destroy_ = &fake(sym::process_destroy);
        entry_ = &fake(sym::object_set_model_entry);
        address_ = &fake(sym::model_table_entry_address).returns(kModelEntry);
        sound_ = &fake(sym::field::field_play_positional_sound).records_stack(1);
        for (uint32_t i = 0; i < 16; i += 4) put32(sym::spawn_slot_object_descriptor + i, 0x11110000 + i);
        for (uint32_t i = 0; i < 3; i++) putd(sym::field::field_flag_marker_pulse_red + 8 * i, kDepth[i]);
        const uint8_t colours[4][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {40, 200, 255, 0}};
        for (uint32_t i = 0; i < 4; i++) {
            for (uint32_t j = 0; j < 4; j++) put8(sym::field::field_flag_marker_colours + 4 * i + j, colours[i][j]);
        }
        put32(kProcess + 0x38, kSpawn);
        put32(kProcess + 0x2C, 0x8000);
        put16(kSpawn + 0x06, 123);
        put16(kSpawn + 0x08, static_cast<uint16_t>(-5));
        put16(kSpawn + 0x0A, 0);
        put16(kSpawn + 0x0C, 0x0456);
        marker(kFlag, 3);
        state = sym::field::field_flag_marker_start;
    }
    void marker(uint32_t flag, uint32_t colour) {
        put16(kSpawn + 0x10, static_cast<uint16_t>(flag));
        put16(kSpawn + 0x12, static_cast<uint16_t>(colour));
    }
    // Runs the process's current state for one frame.
    void frame() {
        args({kProcess, kList});
        run_at(state);
    }
    uint32_t slot() const { return kSlots; }
    std::vector<uint8_t> colour() const { return get_bytes(slot() + 0x48, 3); }
    // Brings a marker into its glow state.
    void shine() {
        frame();
        frame();
        ASSERT_EQ(state, sym::field::field_flag_marker_glow);
    }

    std::vector<std::vector<uint32_t>> created;
    uint32_t ready = 1, flag_set = 0, state = 0;
    testkit::Fake *gate_, *flag_, *goto_, *destroy_, *entry_, *address_, *sound_;
};

TEST_F(FlagMarkerTest, FlagAlreadySetDestroysTheMarkerInItsFirstFrame) {
    flag_set = 1;
    frame();
    ASSERT_EQ(flag_->count(), 1u);
    EXPECT_EQ(flag_->call().a[0], kFlag);
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_TRUE(created.empty());
}

TEST_F(FlagMarkerTest, LoadWaitsForTheGateThenPlacesTheObject) {
    frame();
    EXPECT_EQ(state, sym::field::field_flag_marker_load);
    ready = 0;
    const auto before = snapshot();
    frame();
    frame();
    expect_only_changed(before, {});
    EXPECT_EQ(gate_->count(), 2u);
    EXPECT_EQ(gate_->call().a[0], kProcess);
    EXPECT_EQ(gate_->call().a[1], sym::process_release_deferred);
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(state, sym::field::field_flag_marker_load);

    ready = 1;
    frame();
    EXPECT_EQ(state, sym::field::field_flag_marker_glow);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], (std::vector<uint32_t>{0x11110000, 0x80000000u | 0x400, 0x11110008, 0x1111000C}));
    ASSERT_EQ(entry_->count(), 1u);
    EXPECT_EQ(entry_->call().a[0], kProcess);
    EXPECT_EQ(entry_->call().a[1], 0u);
    EXPECT_EQ(entry_->call().a[2], 0x4DAu);
    EXPECT_EQ(entry_->call().a[3], 0u);
    ASSERT_EQ(address_->count(), 1u);
    EXPECT_EQ(address_->call().a[0], 0x4DAu);
    EXPECT_EQ(address_->call().a[1], 1u);

    const uint32_t s = slot();
    EXPECT_EQ(get32(s + 0x24), 0x313u);
    EXPECT_EQ(get32(s + 0x30), sym::field::field_flag_marker_display);
    const float pos[3] = {12.3f, -0.5f, 0.0f};
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(getf(s + 4 + 4 * i), pos[i]) << i;
        EXPECT_EQ(getf(kProcess + 0x78 + 4 * i), pos[i]) << i;
    }
    EXPECT_EQ(get16(s + 0x10), 0u);
    EXPECT_EQ(get16(s + 0x12), 0x0456u);
    EXPECT_EQ(get16(s + 0x14), 0u);
    EXPECT_EQ(get_bytes(s + 0x48, 7), (std::vector<uint8_t>{40, 200, 255, 255, 40, 200, 255}));
    EXPECT_EQ(get32(kProcess + 0x2C), 0x8800u);
    EXPECT_EQ(get32(kProcess + 0x74), kModelEntry);
    EXPECT_EQ(get16(kProcess + 0x84), 0u);
    EXPECT_EQ(get16(kProcess + 0x86), 0x0456u);
    EXPECT_EQ(get16(kProcess + 0x88), 0u);
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
}

TEST_F(FlagMarkerTest, GlowColours) {
    struct Case {
        uint32_t flag, colour, frame;
        std::vector<uint8_t> rgb;
    };
    // Rainbow (flag and colour 0): 127 sin(100h, 120h, 140h) + 128. Pulse:
    // c + (255 - c)(D sin(40h) + D) with c = (40, 200, 255).
    const Case cases[] = {
        {0, 0, 0, {128, 128, 128}},
        // h = 2048: every rate makes whole turns.
        {0, 0, 2048, {128, 128, 128}},
        {0, 0, 1, {137, 139, 141}},
        // h = 0: c + (255 - c) D.
        {kFlag, 3, 0, {93, 206, 255}},
        // 40 x 51.2: a quarter turn at h = 51.2; h = 1024 is 40960 = five turns.
        {kFlag, 3, 1024, {93, 206, 255}},
        // Flag 0 with colour 3 still pulses colour entry 3.
        {0, 3, 0, {93, 206, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        SCOPED_TRACE(c.colour);
        created.clear();
        state = sym::field::field_flag_marker_start;
        marker(c.flag, c.colour);
        shine();
        put16(kProcess + 0x3C, static_cast<uint16_t>(c.frame));
        frame();
        EXPECT_EQ(colour(), c.rgb);
        EXPECT_EQ(get_bytes(slot() + 0x4C, 3), c.rgb);
        EXPECT_EQ(get16(kProcess + 0x3C), c.frame + 1);
        EXPECT_EQ(state, sym::field::field_flag_marker_glow);
    }
}

TEST_F(FlagMarkerTest, PulseBetweenWholeTurns) {
    // Between whole turns the depths of the three channels differ.
    shine();
    put16(kProcess + 0x3C, 0xCD);  // 40 x 205 = 8200: 8 past a full turn
    frame();
    const double s = std::sin(8 * 2.0 * M_PI / 8192.0);
    const uint8_t c[3] = {40, 200, 255};
    for (uint32_t i = 0; i < 3; i++) {
        const double v = c[i] + (255 - c[i]) * (kDepth[i] * static_cast<float>(s) + kDepth[i]);
        EXPECT_EQ(colour()[i], static_cast<uint8_t>(static_cast<int>(v))) << i;
    }
}

TEST_F(FlagMarkerTest, FrameCounterWraps) {
    marker(0, 0);
    shine();
    put16(kProcess + 0x3C, 0xFFFF);
    frame();
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
    // 100 x 65535 & 0x1FFF = 0x1F9C: red from that phase, not from a clipped one.
    const float red = 127.0f * static_cast<float>(std::sin(0x1F9C * 2.0 * M_PI / 8192.0)) + 128.0f;
    EXPECT_EQ(colour()[0], static_cast<uint8_t>(static_cast<int>(red)));
    frame();
    EXPECT_EQ(colour(), (std::vector<uint8_t>{128, 128, 128}));
}

TEST_F(FlagMarkerTest, FlagSetPlaysTheSoundOnceAndFadesOutIn62Frames) {
    shine();
    frame();
    frame();
    EXPECT_EQ(sound_->count(), 0u);
    EXPECT_EQ(state, sym::field::field_flag_marker_glow);

    flag_set = 1;
    frame();
    ASSERT_EQ(sound_->count(), 1u);
    const testkit::FakeCall& s = sound_->call();
    EXPECT_EQ(s.f12, 12.3f);
    EXPECT_EQ(s.f14, -0.5f);
    EXPECT_EQ(s.a[2], game::f32_bits(0.0f));
    EXPECT_EQ(s.a[3], game::f32_bits(600.0f));
    EXPECT_EQ(s.stack.at(0), 340u);
    EXPECT_EQ(state, sym::field::field_flag_marker_fade);
    EXPECT_EQ(get8(slot() + 0x4B), 255u);

    for (int f = 1; f <= 61; f++) frame();
    EXPECT_EQ(get8(slot() + 0x4B), 11u);
    EXPECT_EQ(state, sym::field::field_flag_marker_fade);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x8800u);
    EXPECT_EQ(get8(kObjects + 0x22), 1u);

    frame();
    EXPECT_EQ(get8(slot() + 0x4B), 7u);
    EXPECT_EQ(state, sym::field::field_flag_marker_dormant);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x8000u);
    EXPECT_EQ(get8(kObjects + 0x22), 0u);

    // Dormant: nothing changes, no second sound, the process stays.
    const auto before = snapshot();
    for (int f = 0; f < 5; f++) frame();
    expect_only_changed(before, {});
    EXPECT_EQ(sound_->count(), 1u);
    EXPECT_EQ(destroy_->count(), 0u);
}

}  // namespace
