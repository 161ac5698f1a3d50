// The area map: the set-up of its five objects and camera, the tracked-point
// slots, and the per-frame display with its suppressions, placement and
// camera.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80280000;
constexpr uint32_t kLive = 0x80281000;
constexpr uint32_t kList = 0x80282000;
constexpr uint32_t kObjects = 0x80290000;  // object i at + 0x100 * i
constexpr uint32_t kRecords = 0x802A0000;  // its slot record at + 0x100 * i
constexpr uint32_t kPlayerObj = 0x802B0000;
constexpr uint32_t kPlayerModel = 0x802B1000;
constexpr uint32_t kCameraObj = 0x802C0000;
constexpr uint32_t kCameraModel = 0x802C1000;
constexpr uint32_t kHideRecord = 0x802D0000;
constexpr uint32_t kPoints = 0x802E0000;  // point i's floats at + 0x10 * i

uint32_t gs(uint32_t off) { return sym::game_state + off; }
uint32_t obj(uint32_t i) { return kObjects + 0x100 * i; }
uint32_t rec(uint32_t i) { return kRecords + 0x100 * i; }
uint32_t slot(uint32_t i) { return sym::tracked_points + 16 * i; }

// Stand-ins for the sine and cosine of a 13-bit angle, easy to predict.
float fake_sin(uint32_t a) { return static_cast<float>(static_cast<int32_t>(a)) / 1024.0f; }
float fake_cos(uint32_t a) { return static_cast<float>(static_cast<int32_t>(a)) / 4096.0f + 0.5f; }

class AreaMapTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t i = 0; i < 5; i++) {
            put32(kList + 4 * i, obj(i));
            put32(obj(i) + 0x30, rec(i));
            put8(obj(i) + 0x22, 1);
        }
        put32(gs(0xDC), kLive);
        put8(kLive + 0x63, 1);
        put32(gs(0xE0), kPlayerObj);
        put32(kPlayerObj + 0x2C, kPlayerModel);
        put32(gs(0x26C), kCameraObj);
        put32(kCameraObj + 0x2C, kCameraModel);
        put32(gs(0x58), kHideRecord);
        create_ = &fake(sym::object_create).returns(0x80370000);
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            for (uint32_t i = 0; i < 5; i++) put32(sym::process_object_list + 4 * i, obj(i));
            c->r2 = 5;
        });
        entry_ = &fake(sym::object_set_model_entry);
        entry_kind_ = &fake(sym::object_set_model_entry_of_kind);
        goto_ = &fake(sym::process_goto);
        hires_ = &fake(sym::is_hires_mode).returns(0);
        expanded_ = &fake(sym::memory_is_expanded).returns(1);
        spawn_ = &fake(sym::kind_slot_spawn);
        battle_ = &fake(sym::battle_flag_get).returns(0);
        pause_ = &fake(sym::pause_is_enabled).returns(0);
        area_ = &fake(sym::current_area_code).returns(0x0203);
        fake(sym::camera_get_angles).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r4), camera_yaw_);
        });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = fake_sin(static_cast<uint32_t>(c->r4)); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = fake_cos(static_cast<uint32_t>(c->r4)); });
    }

    void update() { call(sym::area_map_update, {kProcess, kList}); }
    std::vector<uint8_t> shown() const {
        std::vector<uint8_t> out;
        for (uint32_t i = 0; i < 5; i++) out.push_back(get8(obj(i) + 0x22));
        return out;
    }

    uint16_t camera_yaw_ = 0;
    testkit::Fake *create_ = nullptr, *entry_ = nullptr, *entry_kind_ = nullptr, *goto_ = nullptr;
    testkit::Fake *hires_ = nullptr, *expanded_ = nullptr, *spawn_ = nullptr, *battle_ = nullptr;
    testkit::Fake *pause_ = nullptr, *area_ = nullptr;
};

TEST_F(AreaMapTest, SetupWaitsForThePlayersActorThenDressesFiveObjects) {
    for (uint32_t i = 0; i < 4; i++) put32(sym::tracked_point_template + 4 * i, 0x11110000 + i);
    put32(slot(1), 0xAB);
    putf(sym::area_map_model_scale, 0.25f);
    putf(sym::area_map_model_scale + 4, 0.5f);
    putf(sym::area_map_marker_scale, 3.0f);
    for (uint32_t i = 0; i < 5; i++) put32(rec(i) + 0x24, 0x3);

    put8(kLive + 0x63, 0);
    call(sym::area_map_setup, {kProcess, kList});
    EXPECT_EQ(create_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(get32(slot(1)), 0xABu) << "the slots wait with the objects";
    put32(gs(0xDC), 0);
    call(sym::area_map_setup, {kProcess, kList});
    EXPECT_EQ(create_->count(), 0u) << "no player process: still waiting";
    put32(gs(0xDC), kLive);

    put8(kLive + 0x63, 1);
    call(sym::area_map_setup, {kProcess, kList});
    ASSERT_EQ(create_->count(), 5u);
    for (const auto& c : create_->calls()) {
        EXPECT_EQ(c.a[0], kProcess);
        EXPECT_EQ(c.a[1], sym::area_map_object_desc);
    }
    for (uint32_t s = 0; s < 3; s++)
        for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get32(slot(s) + 4 * i), 0x11110000 + i);
    EXPECT_EQ(shown(), (std::vector<uint8_t>{0, 0, 0, 0, 0}));
    for (uint32_t i = 0; i < 5; i++) {
        EXPECT_EQ(get32(rec(i) + 0x24), 0x103u);
        EXPECT_EQ(get32(rec(i) + 0x30), sym::area_map_object_data | 0x40000000u);
    }
    EXPECT_EQ(get32(rec(0) + 0x48), 0x00FF0040u);
    EXPECT_EQ(getf(rec(0) + 0x18), 0.25f);
    EXPECT_EQ(getf(rec(0) + 0x1C), 1.0f);
    EXPECT_EQ(getf(rec(0) + 0x20), 0.25f);
    EXPECT_EQ(get32(rec(1) + 0x48), 0xFF0000C0u);
    for (uint32_t i = 2; i < 5; i++) EXPECT_EQ(get32(rec(i) + 0x48), 0xFFFFFFC0u);
    for (uint32_t i = 1; i < 5; i++) {
        for (uint32_t f = 0; f < 3; f++) EXPECT_EQ(getf(rec(i) + 0x18 + 4 * f), 3.0f);
        EXPECT_EQ(getf(rec(i) + 4), 0.0f);
    }
    ASSERT_EQ(entry_kind_->count(), 1u);
    EXPECT_EQ(entry_kind_->call().a[1], 0u);
    ASSERT_EQ(entry_->count(), 4u);
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(entry_->call(i).a[1], i + 1);
        EXPECT_EQ(entry_->call(i).a[2], i == 0 ? 1010u : 1011u);
        EXPECT_EQ(entry_->call(i).a[3], 0u);
    }
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::area_map_camera_setup);

    hires_->returns(1);
    call(sym::area_map_setup, {kProcess, kList});
    EXPECT_EQ(getf(rec(0) + 0x18), 0.5f);
}

TEST_F(AreaMapTest, CameraSetupBoxByMemoryAndResolution) {
    struct Case {
        uint32_t expanded, hires;
        std::vector<uint16_t> box;
    };
    const Case cases[] = {{0, 1, {197, 143, 277, 223}}, {1, 1, {482, 272, 602, 392}}, {1, 0, {394, 286, 554, 446}}};
    for (const Case& c : cases) {
        putf(sym::area_map_state, 7.0f);
        put16(sym::area_map_state + 0xE, 9);
        putf(kCameraModel + 0x50, 5.0f);
        expanded_->returns(c.expanded);
        hires_->returns(c.hires);
        call(sym::area_map_camera_setup, {kProcess, kList});
        std::vector<uint16_t> box;
        for (uint32_t i = 0; i < 4; i++) box.push_back(get16(kCameraModel + 2 * i));
        EXPECT_EQ(box, c.box) << c.expanded << "/" << c.hires;
        EXPECT_EQ(get_bytes(sym::area_map_state, 16), std::vector<uint8_t>(16, 0));
    }
    ASSERT_EQ(spawn_->count(), 3u);
    EXPECT_EQ(spawn_->call().a[0], 0x20u);
    const float want[] = {10, 20, 0, -1, -100, 0, 0, 0, 0, fake_sin(0xFFFFF800), 0, fake_cos(0xFFFFF800)};
    for (uint32_t i = 0; i < 12; i++) EXPECT_EQ(getf(kCameraModel + 0x28 + 4 * i), want[i]) << i;
    EXPECT_EQ(goto_->call().a[1], sym::area_map_enter_update);

    call(sym::area_map_enter_update, {kProcess, kList});
    EXPECT_EQ(goto_->calls().back().a[0], kProcess);
    EXPECT_EQ(goto_->calls().back().a[1], sym::area_map_update);
}

TEST_F(AreaMapTest, TrackedPointsTakeTheFirstFreeSlot) {
    auto add = [&](uint32_t owner, uint32_t base) {
        GameTest::put32(kStackTop - 0x100 + 16, base + 8);
        ctx()->r29 = kStackTop - 0x100;
        args({owner, 0x55, base, base + 4});
        ctx()->r29 = kStackTop - 0x100;
        run_at(sym::tracked_point_add);
        return v0();
    };
    EXPECT_EQ(add(0xA, kPoints), 1u);
    EXPECT_EQ(add(0xB, kPoints + 0x10), 1u);
    EXPECT_EQ(add(0xA, kPoints + 0x20), 1u);
    EXPECT_EQ(get32(slot(1) + 4), kPoints + 0x10);
    EXPECT_EQ(get32(slot(1) + 8), kPoints + 0x14);
    EXPECT_EQ(get32(slot(1) + 12), kPoints + 0x18);

    const testkit::Snapshot before = snapshot();
    EXPECT_EQ(add(0xC, kPoints + 0x30), 0u);
    expect_only_changed(before, {{kStackTop - 0x100, kStackTop}});

    EXPECT_EQ(call(sym::tracked_point_remove, {0xA}), 1u);
    EXPECT_EQ(get_bytes(slot(0), 16), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(get32(slot(2)), 0xAu) << "only the owner's first slot is cleared";
    EXPECT_EQ(call(sym::tracked_point_remove, {0xD}), 0u);
    EXPECT_EQ(call(sym::tracked_point_remove, {0}), 1u) << "owner 0 finds the free slot";

    // An owner of 0 stores a slot that stays free.
    EXPECT_EQ(add(0, kPoints + 0x30), 1u);
    EXPECT_EQ(add(0xE, kPoints), 1u);
    EXPECT_EQ(get32(slot(0)), 0xEu);
}

TEST_F(AreaMapTest, SuppressedFramesHideEverythingAndKeepBFromToggling) {
    put8(gs(0x39C), 1);
    put16(gs(0xA0), 0x4000);
    struct Case {
        const char* what;
        std::function<void()> set, clear;
    };
    const Case cases[] = {
        {"battle", [&] { battle_->returns(2); }, [&] { battle_->returns(0); }},
        {"pause", [&] { pause_->returns(1); }, [&] { pause_->returns(0); }},
        {"status", [&] { put16(gs(0xEF0), 0x40); }, [&] { put16(gs(0xEF0), 0); }},
        {"control", [&] { put16(gs(0x18E), 1); }, [&] { put16(gs(0x18E), 0); }},
        {"record", [&] { put32(kHideRecord + 8, 1); }, [&] { put32(kHideRecord + 8, 0); }},
    };
    for (const Case& c : cases) {
        put8(gs(0x39E), 1);
        c.set();
        update();
        c.clear();
        EXPECT_EQ(get8(gs(0x39C)), 1u) << c.what;
        EXPECT_EQ(get8(gs(0x39E)), 0u) << c.what;
        EXPECT_EQ(shown(), (std::vector<uint8_t>{0, 0, 0, 0, 0})) << c.what;
    }

    // Without an area code B still toggles, but nothing is shown.
    for (uint32_t code : {0x0005u, 0x0500u}) {
        area_->returns(code);
        update();
        EXPECT_EQ(get8(gs(0x39C)), 0u);
        update();
        EXPECT_EQ(get8(gs(0x39C)), 1u);
        EXPECT_EQ(get8(gs(0x39E)), 0u);
    }
    // The lock keeps B from toggling.
    area_->returns(0x0203);
    put8(gs(0x39F), 1);
    update();
    EXPECT_EQ(get8(gs(0x39C)), 1u);
    EXPECT_EQ(get8(gs(0x39E)), 1u);
    EXPECT_EQ(shown(), (std::vector<uint8_t>{1, 1, 0, 0, 0}));
    put8(gs(0x39F), 0);
    update();
    EXPECT_EQ(get8(gs(0x39C)), 0u);
    EXPECT_EQ(get8(gs(0x39E)), 0u);
}

TEST_F(AreaMapTest, ShownMapPlacesArrowMarkersAndCamera) {
    put8(gs(0x39C), 1);
    // Area 2 part 3's offsets and area 2's ranges.
    const uint32_t row = sym::area_map_offsets + 60 * 1 + 6 * 2;
    put16(row, 10);
    put16(row + 2, 0xFFFE);  // -2
    put16(row + 4, 30);
    put16(sym::area_map_ranges + 4, 40);
    put16(sym::area_map_ranges + 6, 400);
    putd(sym::area_map_scale, 0.1);
    putd(sym::area_map_scale_hires, 0.3);
    putf(kPlayerModel + 4, 5.5f);
    putf(kPlayerModel + 8, 7.0f);
    putf(kPlayerModel + 12, -2.25f);
    put16(kPlayerModel + 0x12, 0x345);
    putf(kPoints + 0x10, 1.5f);
    putf(kPoints + 0x14, 2.5f);
    putf(kPoints + 0x18, 3.5f);
    put32(slot(1), 0x99);
    put32(slot(1) + 4, kPoints + 0x10);
    put32(slot(1) + 8, kPoints + 0x14);
    put32(slot(1) + 12, kPoints + 0x18);

    struct Case {
        uint32_t hires, fixed;
        uint16_t camera_yaw;
    };
    for (const Case& c : {Case{0, 0, 0x1F00}, Case{1, 0, 0x0100}, Case{0, 1, 0x0400}}) {
        hires_->returns(c.hires);
        put8(gs(0x17), c.fixed);
        camera_yaw_ = c.camera_yaw;
        update();
        const double k = c.hires ? 0.3 : 0.1;
        const float radius = c.hires ? 120.0f : 100.0f;
        const uint32_t a = c.fixed ? 0x1800 : c.camera_yaw;
        const uint32_t b = static_cast<uint32_t>(static_cast<int16_t>(a + (c.hires ? 0xA00 : 0xB80)));
        const float ox = radius * fake_cos(b), oz = radius * fake_sin(b);
        const float ax = static_cast<float>(static_cast<double>(5.5f + 10.0f) * k);
        const float az = static_cast<float>(static_cast<double>(-2.25f + 30.0f) * k);
        const float ay = 7.0f - 2.0f;

        EXPECT_EQ(get8(gs(0x39E)), 1u);
        EXPECT_EQ(shown(), (std::vector<uint8_t>{1, 1, 0, 1, 0}));
        EXPECT_EQ(getf(sym::area_map_state), ax);
        EXPECT_EQ(getf(sym::area_map_state + 4), ay);
        EXPECT_EQ(getf(sym::area_map_state + 8), az);
        EXPECT_EQ(get16(sym::area_map_state + 0xC), 0x345u);
        EXPECT_EQ(get16(sym::area_map_state + 0xE), a);
        EXPECT_EQ(getf(rec(0) + 4), ox);
        EXPECT_EQ(getf(rec(0) + 8), 0.0f);
        EXPECT_EQ(getf(rec(0) + 12), oz);
        EXPECT_EQ(getf(rec(1) + 4), ox + ax);
        EXPECT_EQ(getf(rec(1) + 8), ay);
        EXPECT_EQ(getf(rec(1) + 12), oz + az);
        EXPECT_EQ(get16(rec(1) + 0x12), 0x345u);
        EXPECT_EQ(getf(rec(3) + 4),
                  static_cast<float>(static_cast<double>(ox) + static_cast<double>(1.5f + 10.0f) * k));
        EXPECT_EQ(getf(rec(3) + 8), -2.0f + 2.5f);
        EXPECT_EQ(getf(rec(3) + 12),
                  static_cast<float>(static_cast<double>(oz) + static_cast<double>(3.5f + 30.0f) * k));

        const uint32_t up = (static_cast<uint32_t>(-0x800 - static_cast<int16_t>(a))) & 0x1FFF;
        const float want[] = {40, 400, 0, ax - 1.0f, ay - 100.0f, az, ax, ay, az, fake_sin(up), 0, fake_cos(up)};
        for (uint32_t i = 0; i < 12; i++) {
            if (i == 2 || i == 10) continue;
            EXPECT_EQ(getf(kCameraModel + 0x28 + 4 * i), want[i]) << i;
        }
    }

    // While the player's vertical speed is not 0 the arrow keeps its height.
    putf(kLive + 0x44, -1.0f);
    putf(kPlayerModel + 8, 70.0f);
    update();
    EXPECT_EQ(getf(sym::area_map_state + 4), 5.0f);

    // Two places of area 4 have fixed camera ranges.
    struct Place {
        uint32_t code;
        float near, far;
    };
    put16(sym::area_map_ranges + 12, 11);
    put16(sym::area_map_ranges + 14, 22);
    for (const Place& p : {Place{0x0406, 50, 150}, Place{0x0408, 30, 170}, Place{0x0407, 11, 22}}) {
        area_->returns(p.code);
        update();
        EXPECT_EQ(getf(kCameraModel + 0x28), p.near) << std::hex << p.code;
        EXPECT_EQ(getf(kCameraModel + 0x2C), p.far) << std::hex << p.code;
    }
}

}  // namespace
