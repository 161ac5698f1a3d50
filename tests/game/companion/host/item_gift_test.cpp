// The item gift display: the request record, the start once the resource is
// in (icon at the gift's screen point, window bar, message), the icon's
// three-phase flight and the clean-up at its end, with and without an icon
// or a window bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/companion.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace item_gift_test {
namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

constexpr uint32_t kGift = 0x80600000;
constexpr uint32_t kList = 0x80600100;
constexpr uint32_t kWindow = 0x80600200;
constexpr uint32_t kPlayerObject = 0x80600500;
constexpr uint32_t kModel = 0x80600600;
constexpr uint32_t kCameraObject = 0x80600700;
constexpr uint32_t kCamera = 0x80600800;
constexpr uint32_t kIcon = 0x80600E00;
constexpr uint32_t kIconRecord = 0x80600F00;
constexpr uint32_t kName = 0x80601000;

constexpr uint32_t kItem = 0x27;
constexpr float kGiftX = 5.0f, kGiftY = 6.0f, kGiftZ = 7.0f;
constexpr float kPlayerX = -3.0f, kPlayerY = 1.0f, kPlayerZ = 9.0f;

namespace cp = sym::companion;

struct Point {
    float x, y;
};

class ItemGiftTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0xE0), kPlayerObject);
        put32(kPlayerObject + 0x2C, kModel);
        put32(gs(0xE8), kCameraObject);
        put32(kCameraObject + 0x2C, kCamera);
        putf(kModel + 0x04, kPlayerX);
        putf(kModel + 0x08, kPlayerY);
        putf(kModel + 0x0C, kPlayerZ);
        put32(kIcon + 0x30, kIconRecord);
        putf(cp::item_gift_icon_size, 2.0f);
        putd(cp::item_gift_icon_shrink, 1.25);
        putd(cp::item_gift_icon_grow, 1.5);
        request(kItem, kGiftX, kGiftY, kGiftZ);

        load_ = &fake(sym::resource_load_gated).does([this](uint8_t*, MipsContext* c) { c->r2 = loaded_ ? 1 : 0; });
        slot_ = &fake(sym::kind_slot_spawn);
        create_ = &fake(sym::item_model_create).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = has_icon_ ? kIcon : 0;
        });
        project_ = &fake(sym::camera_project_to_screen).records_stack(2).does([this](uint8_t* r, MipsContext* c) {
            const float x = bits_f32(static_cast<uint32_t>(c->r5));
            const Point* p = x == kGiftX ? gift_screen_ : x == kPlayerX ? player_screen_ : nullptr;
            if (p == nullptr) return;  // behind the camera: left as they were
            const uint32_t sp = static_cast<uint32_t>(c->r29);
            dirura::mem_wf32(r, dirura::mem_u32(r, sp + 16), p->x);
            dirura::mem_wf32(r, dirura::mem_u32(r, sp + 20), p->y);
        });
        show_ = &fake(sym::item_preview_spawn);
        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            c->r2 = has_window_ ? kWindow : 0;
        });
        name_ = &fake(sym::item_get_name).returns(kName);
        text_ = &fake(sym::text_slot_compose).records_stack(3);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        object_destroy_ = &fake(sym::object_destroy);
        hide_ = &fake(sym::item_preview_remove);
        slot_remove_ = &fake(sym::kind_slot_remove);
        release_ = &fake(sym::resource_release);
    }

    void request(uint32_t item, float x, float y, float z) {
        call(cp::item_gift_set, {item, f32_bits(x), f32_bits(y), f32_bits(z), f32_bits(225.0f), f32_bits(80.0f)});
    }
    void step(uint32_t handler) {
        args({kGift, kList});
        run_at(handler);
    }
    Point icon() const { return {getf(kIconRecord + 0x04), getf(kIconRecord + 0x08)}; }
    void begin() { step(cp::item_gift_begin); }

    bool loaded_ = true, has_icon_ = true, has_window_ = true;
    Point gift_at_{40.0f, 150.0f}, player_at_{100.0f, 200.0f};
    const Point* gift_screen_ = &gift_at_;
    const Point* player_screen_ = &player_at_;
    testkit::Fake *load_, *slot_, *create_, *project_, *show_, *child_, *name_, *text_, *goto_, *destroy_;
    testkit::Fake *object_destroy_, *hide_, *slot_remove_, *release_;
};

TEST_F(ItemGiftTest, SetKeepsTheItemByteAndFiveFloatsOnly) {
    put16(cp::item_gift_request + 2, 0xBEEF);
    put32(cp::item_gift_icon, kIcon);
    put16(cp::item_gift_fly_timer, 33);
    call(cp::item_gift_set, {0x1234, f32_bits(1.5f), f32_bits(2.5f), f32_bits(3.5f), f32_bits(4.5f), f32_bits(5.5f)});
    EXPECT_EQ(get16(cp::item_gift_request), 0x34);
    EXPECT_EQ(get16(cp::item_gift_request + 2), 0xBEEF);
    const float want[5] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
    for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(getf(cp::item_gift_request + 4 + 4 * i), want[i]);
    // A running display keeps its icon and its timer.
    EXPECT_EQ(get32(cp::item_gift_icon), kIcon);
    EXPECT_EQ(get16(cp::item_gift_fly_timer), 33);
}

TEST_F(ItemGiftTest, BeginWaitsForTheResourceThenShowsIconBarAndName) {
    loaded_ = false;
    put16(cp::item_gift_fly_timer, 55);
    step(cp::item_gift_begin);
    step(cp::item_gift_begin);
    EXPECT_EQ(load_->count(), 2u);
    EXPECT_EQ(call_log().size(), 2u);
    EXPECT_EQ(get16(cp::item_gift_fly_timer), 55);

    loaded_ = true;
    step(cp::item_gift_begin);
    ASSERT_EQ(load_->count(), 3u);
    EXPECT_EQ(load_->call(2).a[0], kGift);
    EXPECT_EQ(load_->call(2).a[1], 193u);
    EXPECT_EQ(load_->call(2).a[2], 0u);
    EXPECT_EQ(slot_->call().a[0], 16u);
    EXPECT_EQ(get16(cp::item_gift_fly_timer), 0);

    const auto& c = create_->call();
    EXPECT_EQ(c.a[0], kGift);
    EXPECT_EQ(c.a[1], kItem);
    EXPECT_EQ(c.a[2], f32_bits(225.0f));
    EXPECT_EQ(c.a[3], f32_bits(80.0f));
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{f32_bits(0.0f), 1}));
    EXPECT_EQ(get32(cp::item_gift_icon), kIcon);

    // The icon starts at the gift point's screen position, at its first size.
    const auto& p = project_->call();
    EXPECT_EQ(p.a[0], kCamera);
    EXPECT_EQ(p.a[1], f32_bits(kGiftX));
    EXPECT_EQ(p.a[2], f32_bits(kGiftY));
    EXPECT_EQ(p.a[3], f32_bits(kGiftZ));
    EXPECT_EQ(icon().x, 40.0f);
    EXPECT_EQ(icon().y, 150.0f);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kIconRecord + 0x18 + 4 * i), 2.0f);

    EXPECT_EQ(show_->call().a[0], kGift);
    EXPECT_EQ(show_->call().a[1], kIcon);
    EXPECT_EQ(show_->call().a[2], kItem);
    EXPECT_EQ(child_->call().a[0], kGift);
    EXPECT_EQ(child_->call().a[1], cp::pickup_window_descriptor);
    EXPECT_EQ(get32(cp::item_window_process), kWindow);
    EXPECT_EQ(name_->call().a[0], kItem);
    const auto& t = text_->call();
    EXPECT_EQ(t.a[0], 15u);
    EXPECT_EQ(t.a[1], 2000u);
    EXPECT_EQ(t.a[2], 176u);
    EXPECT_EQ(t.a[3], cp::item_gift_text);
    EXPECT_EQ(t.stack, (std::vector<uint32_t>{4, 0, kName}));
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], cp::item_gift_icon_fly);
}

TEST_F(ItemGiftTest, StartPointBehindTheCameraOrOffScreenIsHeldOnScreen) {
    struct Case {
        const char* what;
        const Point* screen;
        Point want;
    };
    const Point left{-12.0f, 30.0f}, above{50.0f, -0.5f};
    const Case cases[] = {
        {"behind the camera", nullptr, {160.0f, 120.0f}},
        {"left of the screen", &left, {0.0f, 30.0f}},
        {"above the screen", &above, {50.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gift_screen_ = c.screen;
        step(cp::item_gift_begin);
        EXPECT_EQ(icon().x, c.want.x);
        EXPECT_EQ(icon().y, c.want.y);
    }
}

TEST_F(ItemGiftTest, FlightGoesOutHoldsAndReturnsOverSeventyTwoFrames) {
    begin();
    const Point start = icon();
    float x = start.x, y = start.y, size = 2.0f;
    for (int t = 0; t < 72; t++) {
        SCOPED_TRACE(t);
        ASSERT_EQ(destroy_->count(), 0u);
        step(cp::item_gift_icon_fly);
        if (t < 20) {
            x += (225.0f - x) / 10.0f;
            y += (80.0f - y) / 10.0f;
            size = static_cast<float>(size / 1.25);
        } else if (t >= 51) {
            x += (player_at_.x - x) / 10.0f;
            y += (player_at_.y - y) / 10.0f;
            size = static_cast<float>(size * 1.5);
        }
        ASSERT_EQ(icon().x, x);
        ASSERT_EQ(icon().y, y);
        for (uint32_t i = 0; i < 3; i++) ASSERT_EQ(getf(kIconRecord + 0x18 + 4 * i), size);
        ASSERT_EQ(get16(kIconRecord + 0x12), static_cast<uint16_t>(0x80 * (t + 1)));
    }
    // The return aims at the player raised by 14.
    const auto& p = project_->calls().back();
    EXPECT_EQ(p.a[1], f32_bits(kPlayerX));
    EXPECT_EQ(p.a[2], f32_bits(kPlayerY + 14.0f));
    EXPECT_EQ(p.a[3], f32_bits(kPlayerZ));
    EXPECT_EQ(project_->count(), 1u + 21u);

    // The 72nd frame ends the display and the process.
    const std::vector<uint32_t> end = {sym::text_slot_compose,   sym::process_destroy,  sym::object_destroy,
                                       sym::item_preview_remove, sym::kind_slot_remove, sym::resource_release,
                                       sym::process_destroy};
    const std::vector<uint32_t> tail(call_log().end() - static_cast<long>(end.size()), call_log().end());
    EXPECT_EQ(tail, end);
    EXPECT_EQ(text_->calls().back().a[0], 15u);
    EXPECT_EQ(text_->calls().back().a[3], cp::item_gift_text_clear);
    ASSERT_EQ(destroy_->count(), 2u);
    EXPECT_EQ(destroy_->call(0).a[0], kWindow);
    EXPECT_EQ(destroy_->call(1).a[0], kGift);
    EXPECT_EQ(object_destroy_->call().a[0], kIcon);
    EXPECT_EQ(slot_remove_->call().a[0], 16u);
    EXPECT_EQ(release_->call().a[0], 193u);
}

TEST_F(ItemGiftTest, PlayerBehindTheCameraDrawsTheIconBackToTheScreenCentre) {
    begin();
    player_screen_ = nullptr;
    put16(cp::item_gift_fly_timer, 51);
    putf(kIconRecord + 0x04, 225.0f);
    putf(kIconRecord + 0x08, 80.0f);
    step(cp::item_gift_icon_fly);
    EXPECT_EQ(icon().x, 225.0f + (160.0f - 225.0f) / 10.0f);
    EXPECT_EQ(icon().y, 80.0f + (120.0f - 80.0f) / 10.0f);
}

TEST_F(ItemGiftTest, WithoutAnIconTheGiftEndsOnItsFirstFlightFrameLeavingTheRest) {
    has_icon_ = false;
    const auto before = snapshot();
    step(cp::item_gift_begin);
    // Nothing is placed through a missing icon.
    expect_only_changed(before, {{cp::item_gift_fly_timer, cp::item_gift_fly_timer + 2},
                                 {cp::item_gift_icon, cp::item_gift_icon + 4},
                                 {cp::item_window_process, cp::item_window_process + 4}});
    EXPECT_EQ(show_->call().a[1], 0u);
    EXPECT_EQ(goto_->calls().back().a[1], cp::item_gift_icon_fly);

    step(cp::item_gift_icon_fly);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kGift);
    EXPECT_EQ(get16(cp::item_gift_fly_timer), 1);
    // The message stays, the kind slot stays filled, the resource loaded.
    EXPECT_EQ(text_->count(), 1u);
    EXPECT_EQ(slot_remove_->count() + release_->count() + hide_->count() + object_destroy_->count(), 0u);
}

TEST_F(ItemGiftTest, WithoutAWindowBarTheEndClosesNothingThroughIt) {
    has_window_ = false;
    begin();
    EXPECT_EQ(get32(cp::item_window_process), 0u);
    put16(cp::item_gift_fly_timer, 71);
    step(cp::item_gift_icon_fly);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kGift);
    EXPECT_EQ(object_destroy_->count(), 1u);
    EXPECT_EQ(release_->count(), 1u);
}

}  // namespace
}  // namespace item_gift_test
