// The item pick-up: the search and its height and facing tests, the start and
// its choice of reach, the message and stock of each kind of take, the icon's
// flight, the window bar, and a whole take from an openable actor.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../player_fixture.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace pickup_test {
namespace {

using game::f32_bits;

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

using namespace companion_test;

constexpr uint32_t kChild = 0x80600C00;
constexpr uint32_t kIcon = 0x80600E00;
constexpr uint32_t kIconRecord = 0x80600F00;
constexpr uint32_t kName = 0x80601000;

constexpr uint32_t kStatus = sym::player_status_flags;
constexpr uint32_t kTarget = gs(0x244);
constexpr uint32_t kActor = 0x8005;

constexpr uint32_t kReachOpen = 0x168003C, kReachGround = 0x168002D, kStanding = 0x1680041;

namespace cp = sym::companion;

class PickupTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        load_registered_functions();
        put_player();
        put32(gs(0xDC), kProcess);
        put32(kIcon + 0x30, kIconRecord);
        put16(kTarget, kActor);
        // Pose A leads to the open reach, pose B to the ground reach; the
        // standing pose to standing.
        put_words(cp::pickup_pose_a, {kReachOpen, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5});
        put_words(cp::pickup_pose_b, {kReachGround, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5});
        put_words(sym::field::field_offset_vector, {kStanding, 0, f32_bits(1.0f)});
        putf(cp::pickup_icon_size, 2.0f);
        putd(cp::pickup_icon_shrink, 1.25);
        putd(cp::pickup_icon_grow, 1.5);

        goto_ = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        animate_ = &fake(sym::model_animate).does([this](uint8_t*, MipsContext* c) { c->r2 = ended_; });
        blend_ = &fake(sym::model_animate_ex).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            // The blend is complete at once: the record's id stands.
            put32(kAnimation + 0x1C, static_cast<uint32_t>(c->r6));
            c->r2 = 0;
        });
        parts_ = &fake(sym::model_set_parts_vec3_18);
        restart_ = &fake(sym::model_blend_reset);
        release_flags_ = &fake(sym::model_flags_clear_0001);
        find_ = &fake(sym::actor_link_nearest_hit).does([this](uint8_t*, MipsContext* c) { c->r2 = found_; });
        position_ = &fake(sym::actor_get_position).does([this](uint8_t*, MipsContext* c) {
            const uint32_t b = static_cast<uint32_t>(c->r5);
            putf(b, actor_[0]);
            putf(b + 4, actor_[1]);
            putf(b + 8, actor_[2]);
            c->r2 = 1;
        });
        openable_ = &fake(sym::actor_link_is_b).does([this](uint8_t*, MipsContext* c) { c->r2 = is_openable_; });
        kind_ = &fake(sym::actor_link_b_get_shape).does([this](uint8_t*, MipsContext* c) { c->r2 = open_kind_; });
        item_ = &fake(sym::actor_link_get_shape).does([this](uint8_t*, MipsContext* c) { c->r2 = item_code_; });
        set_item_ = &fake(sym::actor_link_set_shape).returns(1);
        busy_ = &fake(sym::actor_link_b_flag4).does([this](uint8_t*, MipsContext* c) {
            c->r2 = busy_count_ ? 1 : 0;
            if (busy_count_) busy_count_--;
        });
        open_ = &fake(sym::actor_link_b_activate).returns(1);
        close_ = &fake(sym::actor_link_b_advance).returns(1);
        take_ = &fake(sym::actor_link_release).returns(1);
        atan_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) { c->r2 = atan_value_; });
        action_ = &fake(sym::field::func_801ED72C_10B77EC);
        add_ = &fake(sym::item_add_count).does([this](uint8_t*, MipsContext* c) { c->r2 = stock_full_ ? 1 : 0; });
        name_ = &fake(sym::item_get_name).returns(kName);
        text_ = &fake(sym::text_slot_compose).records_stack(3);
        flag_ = &fake(sym::event_flag_set);
        icon_ = &fake(sym::item_model_create).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = icon_made_;
        });
        project_ = &fake(sym::camera_project_to_screen).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            if (!in_front_) return;
            putf(get_stack(c, 0), screen_[0]);
            putf(get_stack(c, 1), screen_[1]);
        });
        show_ = &fake(sym::item_preview_spawn);
        hide_ = &fake(sym::item_preview_remove);
        slot_spawn_ = &fake(sym::kind_slot_spawn);
        slot_remove_ = &fake(sym::kind_slot_remove);
        object_destroy_ = &fake(sym::object_destroy);
        process_destroy_ = &fake(sym::process_destroy);
        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) { c->r2 = child_made_; });
        load_ = &fake(sym::resource_load_gated).does([this](uint8_t*, MipsContext* c) { c->r2 = loaded_ ? 1 : 0; });
        unload_ = &fake(sym::resource_release);
        pause_on_ = &fake(sym::pause_enable);
        pause_off_ = &fake(sym::pause_disable);
        pausable_ = &fake(sym::process_set_pausable);
        unpausable_ = &fake(sym::process_clear_pausable);
        window_ = &fake(sym::field::open_message_window).records_stack(8);
        palette_ = &fake(sym::process_set_palette_colors);
        icon_load_ =
            &fake(sym::item_resource_load).does([this](uint8_t*, MipsContext* c) { c->r2 = icon_loaded_ ? 1 : 0; });
    }

    uint32_t get_stack(MipsContext* c, unsigned i) { return get32(static_cast<uint32_t>(c->r29) + 16 + 4 * i); }
    void put_words(uint32_t at, std::initializer_list<uint32_t> words) {
        for (uint32_t w : words) {
            put32(at, w);
            at += 4;
        }
    }
    void step(uint32_t handler) {
        args({kProcess, kList});
        run_at(handler);
    }
    uint32_t went_to() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }
    // The texts composed into the message line, by address.
    std::vector<uint32_t> texts() const {
        std::vector<uint32_t> t;
        for (const auto& c : text_->calls()) t.push_back(c.a[3]);
        return t;
    }

    uint32_t ended_ = 0, found_ = kActor, atan_value_ = 0;
    float actor_[3] = {12.0f, 21.5f, 33.0f};
    uint32_t is_openable_ = 0, open_kind_ = 0, item_code_ = 0x11;
    uint32_t busy_count_ = 0;
    bool stock_full_ = false, in_front_ = true, loaded_ = true, icon_loaded_ = false;
    uint32_t icon_made_ = kIcon, child_made_ = kChild;
    float screen_[2] = {100.0f, 60.0f};

    testkit::Fake *goto_, *animate_, *blend_, *parts_, *restart_, *release_flags_, *find_, *position_, *openable_;
    testkit::Fake *kind_, *item_, *set_item_, *busy_, *open_, *close_, *take_, *atan_, *action_, *add_, *name_;
    testkit::Fake *text_, *flag_, *icon_, *project_, *show_, *hide_, *slot_spawn_, *slot_remove_, *object_destroy_;
    testkit::Fake *process_destroy_, *child_, *load_, *unload_, *pause_on_, *pause_off_, *pausable_, *unpausable_;
    testkit::Fake *window_, *palette_, *icon_load_;
};

// ---- pickup_check ----

TEST_F(PickupTest, CheckSearchesAroundThePlayer) {
    found_ = 0;
    put16(kTarget, 0x1234);
    step(cp::pickup_check);
    ASSERT_EQ(find_->count(), 1u);
    EXPECT_EQ(find_->call().f12, 10.0f);
    EXPECT_EQ(find_->call().f14, 20.0f);
    EXPECT_EQ(find_->call().a[2], f32_bits(30.0f));
    EXPECT_EQ(find_->call().a[3], f32_bits(5.0f));
    // Nothing within reach: the field core's action, then free control.
    ASSERT_EQ(action_->count(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(action_->call().a, action_->call().a + 4),
              std::vector<uint32_t>({kProcess, kList, kAnimation, 0}));
    EXPECT_EQ(went_to(), sym::field::func_801E5010_10AF0D0);
    EXPECT_EQ(get16(kTarget), 0x1234u);
}

TEST_F(PickupTest, CheckTestsHeightAndFacing) {
    struct Case {
        float actor_y;
        uint16_t yaw;        // the player's yaw before the test
        uint16_t want;       // the facing toward the actor
        uint16_t yaw_after;  // the facing when the tests pass
        bool passes;
    };
    const Case cases[] = {
        {22.99f, 0x0400, 0x0000, 0x0000, true},  // 2.99 higher, facing 0x400 off
        {17.01f, 0x1C00, 0x0000, 0x0000, true},  // 2.99 lower, -0x400 off
        {20.0f, 0x3FFF, 0x0300, 0x0300, true},   // the yaw wraps: 0x1FFF is -0x301 off
        {23.0f, 0x2010, 0x0000, 0x2010, false},  // 3.0 higher: the yaw is left alone
        {20.0f, 0x2401, 0x0000, 0x0401, false},  // 0x401 off: the yaw only masked
        {20.0f, 0x1000, 0x0000, 0x1000, false},  // facing away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.actor_y << " " << c.yaw << " " << c.want);
        actor_[1] = c.actor_y;
        put16(kModel + 0x12, c.yaw);
        atan_value_ = (0x1800 - c.want) & 0xFFFF;
        const size_t gotos = goto_->count(), actions = action_->count();
        step(cp::pickup_check);
        EXPECT_EQ(get16(kTarget), kActor);
        EXPECT_EQ(get16(kModel + 0x12), c.yaw_after);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(went_to(), c.passes ? cp::pickup_begin : sym::field::func_801E5010_10AF0D0);
        EXPECT_EQ(action_->count(), actions + (c.passes ? 0 : 1));
    }
    // The direction is asked from the actor to the player, z first.
    EXPECT_EQ(atan_->call().f12, 30.0f - 33.0f);
    EXPECT_EQ(atan_->call().f14, 10.0f - 12.0f);
}

// ---- pickup_begin and the reach ----

TEST_F(PickupTest, BeginWaitsForSceneRequestsAndTheResource) {
    put8(gs(0x187), 1);
    const auto before = snapshot();
    step(cp::pickup_begin);
    expect_only_changed(before, {});
    EXPECT_EQ(pause_on_->count(), 0u);

    put8(gs(0x187), 0);
    loaded_ = false;
    put32(kProcess + 0x2C, 0x01);
    putf(kProcess + 0x40, 1.0f);
    putf(kProcess + 0x44, 2.0f);
    putf(kProcess + 0x48, 3.0f);
    put16(kStatus, 0x0002);
    put16(cp::pickup_fly_timer, 9);
    put32(cp::pickup_icon, kIcon);
    put8(cp::pickup_item, 7);
    step(cp::pickup_begin);
    ASSERT_EQ(unpausable_->count(), 1u);
    EXPECT_EQ(unpausable_->call().a[0], kProcess);
    EXPECT_EQ(pause_on_->count(), 1u);
    EXPECT_EQ(get32(kProcess + 0x2C), 0xE1u);
    EXPECT_EQ(getf(kProcess + 0x40) + getf(kProcess + 0x44) + getf(kProcess + 0x48), 0.0f);
    EXPECT_EQ(get16(kStatus), 0x00C2u);
    EXPECT_EQ(get16(cp::pickup_fly_timer), 0u);
    EXPECT_EQ(get32(cp::pickup_icon), 0u);
    EXPECT_EQ(get8(cp::pickup_item), 0u);
    ASSERT_EQ(load_->count(), 1u);
    EXPECT_EQ(load_->call().a[1], 193u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(slot_spawn_->count(), 0u);
}

TEST_F(PickupTest, BeginChoosesTheReachByOpenKind) {
    struct Case {
        uint32_t openable, kind;
        uint32_t pose;
        bool preload;
    };
    for (const Case& c : {Case{0, 1, cp::pickup_pose_a, false}, Case{1, 0, cp::pickup_pose_a, true},
                          Case{1, 1, cp::pickup_pose_b, true}, Case{1, 3, cp::pickup_pose_a, true}}) {
        SCOPED_TRACE(testing::Message() << c.openable << " " << c.kind);
        is_openable_ = c.openable;
        open_kind_ = 0x100 | c.kind;
        item_code_ = 0xFF23;
        put32(kProcess + 0x2C, 0);
        const size_t children = child_->count();
        step(cp::pickup_begin);
        EXPECT_EQ(get32(cp::pickup_pose), c.pose);
        const auto& b = blend_->calls().back();
        EXPECT_EQ(b.a[2], get32(c.pose));
        EXPECT_EQ(b.stack[1], 5u);
        EXPECT_EQ(get8(cp::pickup_item), c.preload ? 0x23u : 0u);
        ASSERT_EQ(child_->count(), children + (c.preload ? 1 : 0));
        if (c.preload) EXPECT_EQ(child_->calls().back().a[1], cp::pickup_preload_descriptor);
        EXPECT_EQ(get32(kProcess + 0x2C), 0x60u);
        EXPECT_EQ(slot_spawn_->calls().back().a[0], 16u);
        EXPECT_EQ(release_flags_->calls().back().a[1], kAnimation + 0x22);
        EXPECT_EQ(went_to(), cp::pickup_reach);
    }
}

TEST_F(PickupTest, SaveCapsuleTakesThePlayerOverAtOnce) {
    is_openable_ = 1;
    open_kind_ = 2;
    put32(cp::pickup_pose, 0x1234);
    step(cp::pickup_begin);
    EXPECT_EQ(get16(gs(0x08)), kActor);
    EXPECT_EQ(blend_->call().a[2], kStanding);
    EXPECT_EQ(blend_->call().stack[1], 10u);
    EXPECT_EQ(get32(cp::pickup_pose), 0x1234u);
    EXPECT_EQ(get32(kProcess + 0x2C) & 0x80, 0x80u);
    EXPECT_EQ(child_->count(), 0u);
    EXPECT_EQ(went_to(), cp::save_capsule_begin);
    // The world stays paused and the resource and kind slot stay held.
    EXPECT_EQ(pause_off_->count(), 0u);
    EXPECT_EQ(unload_->count(), 0u);
    EXPECT_EQ(slot_remove_->count(), 0u);
}

TEST_F(PickupTest, ReachBlendsThenPlaysThenOpens) {
    for (uint32_t openable : {0u, 1u}) {
        SCOPED_TRACE(openable);
        is_openable_ = openable;
        put32(cp::pickup_pose, cp::pickup_pose_b);
        put32(kAnimation + 0x1C, 0x1680001);
        ended_ = 1;  // an end reported while still blending does not count
        blend_->does([](uint8_t*, MipsContext* c) { c->r2 = 1; });
        const size_t gotos = goto_->count();
        step(cp::pickup_reach);
        EXPECT_EQ(blend_->calls().back().a[2], kReachGround);
        EXPECT_EQ(goto_->count(), gotos);
        put32(kAnimation + 0x1C, kReachGround);
        ended_ = 0;
        step(cp::pickup_reach);
        EXPECT_EQ(goto_->count(), gotos);
        ended_ = 1;
        step(cp::pickup_reach);
        EXPECT_EQ(went_to(), openable ? cp::pickup_wait_open : cp::pickup_announce);
        EXPECT_EQ(open_->count(), openable);
    }
    EXPECT_EQ(open_->call().a[0], kActor);

    busy_count_ = 2;
    const size_t gotos = goto_->count();
    for (int frame = 0; frame < 2; frame++) step(cp::pickup_wait_open);
    EXPECT_EQ(goto_->count(), gotos);
    step(cp::pickup_wait_open);
    EXPECT_EQ(went_to(), cp::pickup_announce);
}

// ---- pickup_announce ----

TEST_F(PickupTest, AnnounceTakesOrLeavesTheItem) {
    struct Case {
        const char* what;
        uint32_t openable, item;
        bool full;
        uint32_t text;
        bool named, released, emptied, flagged, icon;
    };
    const Case cases[] = {
        {"ground", 0, 0x11, false, cp::pickup_text_taken, true, true, false, false, false},
        {"ground flagged", 0, 0x26, false, cp::pickup_text_taken, true, true, false, true, false},
        {"ground full", 0, 0x26, true, cp::pickup_text_full, false, false, false, false, false},
        {"open empty", 1, 0, false, cp::pickup_text_empty, false, false, false, false, false},
        {"open taken", 1, 0x26, false, cp::pickup_text_taken_out, true, false, true, false, true},
        {"open full", 1, 0x11, true, cp::pickup_text_left_in, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        is_openable_ = c.openable;
        item_code_ = 0x4400 | c.item;
        stock_full_ = c.full;
        put8(cp::pickup_full, 1);
        const size_t texts = text_->count(), takes = take_->count(), sets = set_item_->count();
        const size_t flags = flag_->count(), icons = icon_->count(), shows = show_->count();
        step(cp::pickup_announce);
        EXPECT_EQ(get32(cp::item_window_process), kChild);
        EXPECT_EQ(child_->calls().back().a[1], cp::pickup_window_descriptor);
        ASSERT_EQ(text_->count(), texts + 1);
        const auto& t = text_->calls().back();
        EXPECT_EQ(std::vector<uint32_t>({t.a[0], t.a[1], t.a[2], t.a[3], t.stack[0], t.stack[1]}),
                  std::vector<uint32_t>({15, 2000, 176, c.text, 4, 0}));
        if (c.named) EXPECT_EQ(t.stack[2], kName);
        if (c.named) EXPECT_EQ(name_->calls().back().a[0], c.item);
        EXPECT_EQ(take_->count(), takes + (c.released ? 1 : 0));
        EXPECT_EQ(set_item_->count(), sets + (c.emptied ? 1 : 0));
        if (c.emptied) EXPECT_EQ(set_item_->calls().back().a[1], 0u);
        ASSERT_EQ(flag_->count(), flags + (c.flagged ? 1 : 0));
        if (c.flagged) EXPECT_EQ(flag_->calls().back().a[0], 0x272u);
        EXPECT_EQ(icon_->count(), icons + (c.icon ? 1 : 0));
        EXPECT_EQ(show_->count(), shows + (c.icon ? 1 : 0));
        EXPECT_EQ(get8(cp::pickup_full), c.icon && c.full ? 1u : 0u);
        EXPECT_EQ(went_to(), cp::pickup_icon_fly);
    }
    const auto& made = icon_->call();
    EXPECT_EQ(std::vector<uint32_t>({made.a[0], made.a[1], made.a[2], made.a[3], made.stack[0], made.stack[1]}),
              std::vector<uint32_t>({kProcess, 0x26, f32_bits(225.0f), f32_bits(80.0f), f32_bits(0.0f), 1}));
    EXPECT_EQ(show_->call().a[1], kIcon);
    EXPECT_EQ(show_->call().a[2], 0x26u);
}

TEST_F(PickupTest, AnnouncePlacesTheIconAtTheActor) {
    is_openable_ = 1;
    struct Case {
        uint32_t kind;
        bool in_front;
        float sx, sy;
        float want_y_rise, want_x, want_y;
    };
    for (const Case& c :
         {Case{0, true, 100.0f, 60.0f, 5.0f, 100.0f, 60.0f}, Case{1, true, -3.0f, 250.0f, 15.0f, 0.0f, 250.0f},
          Case{0, false, 1.0f, 1.0f, 5.0f, 160.0f, 120.0f}}) {
        SCOPED_TRACE(c.kind);
        open_kind_ = c.kind;
        in_front_ = c.in_front;
        screen_[0] = c.sx;
        screen_[1] = c.sy;
        step(cp::pickup_announce);
        const auto& p = project_->calls().back();
        EXPECT_EQ(p.a[0], kCamera);
        EXPECT_EQ(p.a[1], f32_bits(12.0f));
        EXPECT_EQ(p.a[2], f32_bits(21.5f + c.want_y_rise));
        EXPECT_EQ(p.a[3], f32_bits(33.0f));
        EXPECT_EQ(getf(kIconRecord + 0x04), c.want_x);
        EXPECT_EQ(getf(kIconRecord + 0x08), c.want_y);
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kIconRecord + 0x18 + 4 * i), 2.0f);
    }
}

TEST_F(PickupTest, AnnouncePutsTheReachVectorOnTheParts) {
    for (uint32_t id : {kReachOpen, kReachGround}) {
        put32(kAnimation + 0x1C, id);
        step(cp::pickup_announce);
        const auto& p = parts_->calls().back();
        EXPECT_EQ(p.a[0], kList);
        const uint32_t first = id == kReachOpen ? 0xA3 : 0xB3;
        EXPECT_EQ(std::vector<uint32_t>({p.a[1], p.a[2], p.a[3]}),
                  std::vector<uint32_t>({first, first + 1, first + 2}));
    }
}

TEST_F(PickupTest, AnnounceWithoutAnIconObjectWritesNoRecord) {
    is_openable_ = 1;
    icon_made_ = 0;
    const auto before = snapshot({{0x80000000, 0x80000100}});
    step(cp::pickup_announce);
    expect_only_changed(before, {});
    EXPECT_EQ(get32(cp::pickup_icon), 0u);
    EXPECT_EQ(went_to(), cp::pickup_icon_fly);
}

// ---- pickup_icon_fly ----

class IconFlyTest : public PickupTest {
protected:
    void SetUp() override {
        PickupTest::SetUp();
        put32(cp::pickup_icon, kIcon);
        putf(kIconRecord + 0x04, 100.0f);
        putf(kIconRecord + 0x08, 60.0f);
        for (uint32_t i = 0; i < 3; i++) putf(kIconRecord + 0x18 + 4 * i, 2.0f);
        screen_[0] = 40.0f;
        screen_[1] = 200.0f;
    }
    float x() const { return getf(kIconRecord + 0x04); }
    float y() const { return getf(kIconRecord + 0x08); }
    float size() const { return getf(kIconRecord + 0x18); }
};

TEST_F(IconFlyTest, FliesOutHoldsAndComesBackIn72Frames) {
    float wx = 100.0f, wy = 60.0f, ws = 2.0f;
    for (int frame = 1; frame <= 72; frame++) {
        SCOPED_TRACE(frame);
        step(cp::pickup_icon_fly);
        if (frame <= 20) {
            wx += (225.0f - wx) / 10.0f;
            wy += (80.0f - wy) / 10.0f;
            ws = static_cast<float>(ws / 1.25);
        } else if (frame >= 52) {
            wx += (40.0f - wx) / 10.0f;
            wy += (200.0f - wy) / 10.0f;
            ws = static_cast<float>(ws * 1.5);
        }
        EXPECT_EQ(x(), wx);
        EXPECT_EQ(y(), wy);
        EXPECT_EQ(size(), ws);
        EXPECT_EQ(getf(kIconRecord + 0x20), ws);
        EXPECT_EQ(get16(kIconRecord + 0x12), (0x80u * frame) & 0xFFFF);
        EXPECT_EQ(get16(cp::pickup_fly_timer), static_cast<uint32_t>(frame));
        if (frame < 72) {
            EXPECT_EQ(object_destroy_->count(), 0u);
            EXPECT_EQ(goto_->count(), 0u);
        }
    }
    EXPECT_EQ(project_->count(), 21u);
    // Back to the player, a little above its feet.
    EXPECT_EQ(project_->call().a[1], f32_bits(10.0f));
    EXPECT_EQ(project_->call().a[2], f32_bits(28.0f));
    EXPECT_EQ(project_->call().a[3], f32_bits(30.0f));
    ASSERT_EQ(object_destroy_->count(), 1u);
    EXPECT_EQ(object_destroy_->call().a[0], kIcon);
    EXPECT_EQ(hide_->count(), 1u);
    ASSERT_EQ(slot_remove_->count(), 1u);
    EXPECT_EQ(slot_remove_->call().a[0], 16u);
    EXPECT_EQ(close_->count(), 0u);
    EXPECT_EQ(went_to(), cp::pickup_finish);
}

TEST_F(IconFlyTest, ReturnTargetIsTheActorWhenTheStockWasFull) {
    put8(cp::pickup_full, 1);
    put16(cp::pickup_fly_timer, 70);
    open_kind_ = 1;
    in_front_ = false;  // behind the camera: the centre of the screen
    step(cp::pickup_icon_fly);
    EXPECT_EQ(project_->call().a[2], f32_bits(36.5f));
    EXPECT_EQ(x(), 100.0f + (160.0f - 100.0f) / 10.0f);
    EXPECT_EQ(y(), 60.0f + (120.0f - 60.0f) / 10.0f);
    EXPECT_EQ(goto_->count(), 0u);
    step(cp::pickup_icon_fly);
    ASSERT_EQ(close_->count(), 1u);
    EXPECT_EQ(close_->call().a[0], kActor);
    EXPECT_EQ(went_to(), cp::pickup_finish);
}

TEST_F(IconFlyTest, NoIconGoesStraightOnAndKeepsTheKindSlot) {
    put32(cp::pickup_icon, 0);
    step(cp::pickup_icon_fly);
    EXPECT_EQ(went_to(), cp::pickup_finish);
    EXPECT_EQ(get16(cp::pickup_fly_timer), 1u);
    EXPECT_EQ(slot_remove_->count(), 0u);
    EXPECT_EQ(hide_->count(), 0u);
}

// ---- the end of the sequence and the auxiliary processes ----

TEST_F(PickupTest, FinishClosesTheWindowThenReleaseGivesControlBack) {
    put32(cp::item_window_process, kChild);
    step(cp::pickup_finish);
    EXPECT_EQ(text_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    ended_ = 1;
    step(cp::pickup_finish);
    ASSERT_EQ(text_->count(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(text_->call().a, text_->call().a + 4),
              std::vector<uint32_t>({15, 0, 0, cp::pickup_text_clear}));
    ASSERT_EQ(process_destroy_->count(), 1u);
    EXPECT_EQ(process_destroy_->call().a[0], kChild);
    EXPECT_EQ(blend_->call().a[2], kStanding);
    EXPECT_EQ(blend_->call().stack[1], 5u);
    EXPECT_EQ(went_to(), cp::pickup_release);

    put16(kStatus, 0x20F1);
    blend_->does([](uint8_t*, MipsContext* c) { c->r2 = 0; });
    put32(kAnimation + 0x1C, 0x1680001);
    step(cp::pickup_release);
    EXPECT_EQ(get16(kStatus), 0x20A1u);
    EXPECT_EQ(went_to(), cp::pickup_release);
    EXPECT_EQ(pause_off_->count(), 0u);
    put32(kAnimation + 0x1C, kStanding);
    step(cp::pickup_release);
    EXPECT_EQ(pause_off_->count(), 1u);
    ASSERT_EQ(pausable_->count(), 1u);
    EXPECT_EQ(pausable_->call().a[0], kProcess);
    ASSERT_EQ(unload_->count(), 1u);
    EXPECT_EQ(unload_->call().a[0], 193u);
    EXPECT_EQ(went_to(), sym::field::func_801E5010_10AF0D0);
}

TEST_F(PickupTest, FinishWithoutAWindowProcessDestroysNothing) {
    put32(cp::item_window_process, 0);
    ended_ = 1;
    step(cp::pickup_finish);
    EXPECT_EQ(process_destroy_->count(), 0u);
    EXPECT_EQ(went_to(), cp::pickup_release);
}

TEST_F(PickupTest, WindowBarIsThreePiecesThenIdles) {
    const uint32_t process = 0x80601200;
    args({process, kList});
    run_at(cp::pickup_window_build);
    ASSERT_EQ(window_->count(), 3u);
    const uint32_t want[3][4] = {{0x66, 80, 16, 0}, {0x76, 96, 128, 1}, {0x66, 224, 16, 2}};
    for (uint32_t i = 0; i < 3; i++) {
        const auto& w = window_->call(i);
        EXPECT_EQ(w.a[0], process);
        EXPECT_EQ(w.a[1], window_->call(0).a[1]);  // one counter for the three
        EXPECT_EQ(w.a[2], want[i][0]);
        EXPECT_EQ(w.a[3], want[i][1]);
        EXPECT_EQ(w.stack, std::vector<uint32_t>({166, want[i][2], 32, 0, 0, 255, 203, want[i][3]}));
    }
    ASSERT_EQ(palette_->count(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(palette_->call(2).a, palette_->call(2).a + 3),
              std::vector<uint32_t>({process, 2, 0}));
    // Each piece gets its colours before the next one is made.
    std::vector<uint32_t> order;
    for (uint32_t v : call_log())
        if (v == sym::field::open_message_window || v == sym::process_set_palette_colors) order.push_back(v);
    EXPECT_EQ(order, std::vector<uint32_t>({sym::field::open_message_window, sym::process_set_palette_colors,
                                            sym::field::open_message_window, sym::process_set_palette_colors,
                                            sym::field::open_message_window, sym::process_set_palette_colors}));
    EXPECT_EQ(goto_->call().a[1], cp::func_803784C0_1301AD0);
}

TEST_F(PickupTest, PreloadEndsOnceTheIconIsIn) {
    const uint32_t process = 0x80601200;
    put8(cp::pickup_item, 0x23);
    args({process, kList});
    run_at(cp::pickup_icon_preload);
    EXPECT_EQ(icon_load_->call().a[0], 0x23u);
    EXPECT_EQ(process_destroy_->count(), 0u);
    icon_loaded_ = true;
    args({process, kList});
    run_at(cp::pickup_icon_preload);
    ASSERT_EQ(process_destroy_->count(), 1u);
    EXPECT_EQ(process_destroy_->call().a[0], process);
}

// ---- a whole take ----

TEST_F(PickupTest, TakeFromAnOpenableActorRunsBackToFreeControl) {
    is_openable_ = 1;
    open_kind_ = 1;
    item_code_ = 0x26;
    busy_count_ = 3;
    atan_value_ = 0x1800;  // facing 0 wanted, the player faces 0
    ended_ = 1;
    put32(kProcess + 0x1C, cp::pickup_check);
    put16(kStatus, 0x0001);
    std::vector<uint32_t> states;
    for (int frame = 0; frame < 200 && get32(kProcess + 0x1C) != sym::field::func_801E5010_10AF0D0; frame++) {
        const uint32_t handler = get32(kProcess + 0x1C);
        if (states.empty() || states.back() != handler) states.push_back(handler);
        step(handler);
    }
    EXPECT_EQ(states,
              std::vector<uint32_t>({cp::pickup_check, cp::pickup_begin, cp::pickup_reach, cp::pickup_wait_open,
                                     cp::pickup_announce, cp::pickup_icon_fly, cp::pickup_finish, cp::pickup_release}));
    EXPECT_EQ(get32(kProcess + 0x1C), sym::field::func_801E5010_10AF0D0);
    EXPECT_EQ(get16(cp::pickup_fly_timer), 72u);
    // Everything held for the sequence is given back.
    EXPECT_EQ(pause_on_->count(), 1u);
    EXPECT_EQ(pause_off_->count(), 1u);
    EXPECT_EQ(unload_->count(), 1u);
    EXPECT_EQ(slot_spawn_->count(), 1u);
    EXPECT_EQ(slot_remove_->count(), 1u);
    EXPECT_EQ(process_destroy_->count(), 1u);
    EXPECT_EQ(get16(kStatus), 0x0081u);
    // Taken out of the actor: the actor is emptied, stays open, no event flag.
    EXPECT_EQ(set_item_->count(), 1u);
    EXPECT_EQ(close_->count(), 0u);
    EXPECT_EQ(flag_->count(), 0u);
}

}  // namespace
}  // namespace pickup_test
