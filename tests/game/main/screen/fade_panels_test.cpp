// The sliding panels run frame by frame over the real process system: the
// set-up of each panel, the 36 slide steps that close on x = 0 or open to
// +-144, the end that releases the fade (holding the picture only when
// closing), the fifth process that makes the owner's object and idles, and
// a panel whose object cannot be made yet.
#include <array>

#include "fade_fixture.h"

namespace {

using namespace fade_test;

class FadePanelsTest : public FadeFixture {
protected:
    static constexpr uint32_t kOwnerDescriptor = kDescriptors;

    void SetUp() override {
        FadeFixture::SetUp();
        entry_ = &fake(sym::object_set_model_entry);
        process_template(sym::special_fade_a_descriptor, sym::fade_panel_init);
        object_descriptor(sym::fade_panel_extra_descriptor, 0x20, 12);
        process_template(kOwnerDescriptor, 0);
        owner_ = create_root(kOwnerDescriptor);
        put32(gs(0x54), owner_);
        putf(sym::fade_panel_scale, 1.5f);
        putf(sym::fade_panel_scale_0, 2.5f);
        putf(sym::fade_panel_scale_2, 3.5f);
    }

    // The five processes as the spawner leaves them.
    void spawn(uint32_t opening) {
        for (uint32_t i = 0; i < 5; i++) {
            panels_[i] = create_root(sym::special_fade_a_descriptor);
            put16(panels_[i] + 0x92, opening);
            put16(panels_[i] + 0x98, i);
        }
    }
    uint32_t panel_slot(uint32_t i) const { return slot_of(objects_of(panels_[i]).at(0)); }
    float x(uint32_t i) const { return getf(panel_slot(i) + 0x04); }

    void run_to_end(uint32_t opening, const std::array<float, 4>& end_x, uint16_t hold_after) {
        put16(sym::frame_hold_word, 9);
        spawn(opening);
        frame();  // init
        frame();  // arm
        EXPECT_EQ(get16(panels_[0] + 0x90), 35u);
        EXPECT_EQ(main_handler(panels_[0]), sym::fade_panel_slide);
        const float start[4] = {x(0), x(1), x(2), x(3)};
        for (int step = 1; step <= 36; step++) {
            frame();
            for (uint32_t i = 0; i < 4; i++) {
                const float dir = end_x[i] > start[i] ? 4.0f : -4.0f;
                ASSERT_EQ(x(i), start[i] + dir * static_cast<float>(step)) << "panel " << i << " step " << step;
            }
        }
        for (uint32_t i = 0; i < 4; i++) {
            EXPECT_EQ(x(i), end_x[i]);
            EXPECT_EQ(main_handler(panels_[i]), sym::fade_panel_end);
            EXPECT_EQ(get16(panels_[i] + 0x90), 0xFFFFu);
        }
        EXPECT_EQ(get8(kFadeBusy), 1u);
        EXPECT_EQ(used_processes(), 6u);

        frame();  // end
        EXPECT_EQ(get8(kFadeBusy), 0u);
        EXPECT_EQ(get16(sym::frame_hold_word), hold_after);
        // The owner and the idling fifth process remain.
        EXPECT_EQ(used_processes(), 2u);
        EXPECT_EQ(main_handler(panels_[4]), sym::idle_handler);
        frame();
        EXPECT_EQ(used_processes(), 2u);
    }

    testkit::Fake* entry_ = nullptr;
    uint32_t owner_ = 0;
    uint32_t panels_[5] = {};
};

TEST_F(FadePanelsTest, FirstFramePlacesEachPanelByItsIndex) {
    spawn(0);
    frame();
    EXPECT_EQ(get16(gs(0x168)), 1u);
    EXPECT_EQ(get8(kFadeBusy), 1u);

    struct Row {
        float x, z, scale;
        uint32_t entry, priority, flags, shape;
    };
    const Row rows[4] = {
        {144.0f, 60.0f, 2.5f, 0, 0x80000000, kInitFlags | 0x1000, sym::fade_panel_near_shape | 0x40000000},
        {144.0f, 110.0f, 1.5f, 2, 0x80000100, 0, sym::fade_panel_far_shape | 0x40000000},
        {-144.0f, 60.0f, 3.5f, 1, 0x80000000, kInitFlags | 0x1000, sym::fade_panel_near_shape | 0x40000000},
        {-144.0f, 110.0f, 1.5f, 3, 0x80000100, 0, sym::fade_panel_far_shape | 0x40000000},
    };
    ASSERT_EQ(entry_->count(), 4u);
    for (uint32_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const uint32_t p = panels_[i];
        const auto objects = objects_of(p);
        ASSERT_EQ(objects.size(), 1u);
        const uint32_t o = objects[0], s = slot_of(o);
        EXPECT_EQ(main_handler(p), sym::fade_panel_arm);
        EXPECT_EQ(get32(p + 0x2C), 0x20u);
        EXPECT_EQ(get16(p + 0x94), 144u);
        EXPECT_EQ(get16(p + 0x96), 0xFFFCu);
        EXPECT_EQ(get16(o + 0x28), 1u);
        EXPECT_EQ(get32(o + 0x24), rows[i].priority);
        EXPECT_EQ(getf(s + 0x04), rows[i].x);
        EXPECT_EQ(getf(s + 0x08), 7.0f);
        EXPECT_EQ(getf(s + 0x0C), rows[i].z);
        EXPECT_EQ(get16(s + 0x12), 0x1000u);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(s + 0x18 + 4 * k), rows[i].scale);
        EXPECT_EQ(get32(s + 0x24), rows[i].flags);
        EXPECT_EQ(get32(s + 0x30), rows[i].shape);
        const auto& c = entry_->call(i);
        EXPECT_EQ(c.a[0], p);
        EXPECT_EQ(c.a[1], 0u);
        EXPECT_EQ(c.a[2], 5u);
        EXPECT_EQ(c.a[3], rows[i].entry);
    }
    // The fifth process made one object for the owner and idles.
    EXPECT_EQ(main_handler(panels_[4]), sym::idle_handler);
    EXPECT_TRUE(objects_of(panels_[4]).empty());
    ASSERT_EQ(objects_of(owner_).size(), 1u);
    EXPECT_EQ(get32(objects_of(owner_)[0] + 0x24), 0x20u);
}

// A slide run to its end: where the panels stop after the 36th step, and
// what the end leaves behind.
TEST_F(FadePanelsTest, ClosingSlideEndsAtTheCentreAndHoldsThePicture) { run_to_end(0, {0.0f, 0.0f, 0.0f, 0.0f}, 2); }

TEST_F(FadePanelsTest, OpeningSlideEndsOffScreenAndLeavesTheHoldAlone) {
    run_to_end(1, {144.0f, 144.0f, -144.0f, -144.0f}, 9);
}

TEST_F(FadePanelsTest, PanelWithoutObjectTriesAgainNextFrame) {
    bool refuse = true;
    gate_object_create([&] { return refuse; });
    const uint32_t p = create_root(sym::special_fade_a_descriptor);
    put16(p + 0x98, 1);
    frame();
    EXPECT_EQ(get16(gs(0x168)), 1u);
    EXPECT_EQ(get8(kFadeBusy), 0u);
    EXPECT_EQ(main_handler(p), sym::fade_panel_init);
    EXPECT_EQ(get32(p + 0x2C), 0u);
    EXPECT_EQ(entry_->count(), 0u);

    refuse = false;
    frame();
    EXPECT_EQ(get8(kFadeBusy), 1u);
    EXPECT_EQ(main_handler(p), sym::fade_panel_arm);
    EXPECT_EQ(getf(slot_of(objects_of(p).at(0)) + 0x04), 144.0f);
}

TEST_F(FadePanelsTest, FifthProcessNeverTouchesTheBusyByte) {
    const uint32_t p = create_root(sym::special_fade_a_descriptor);
    put16(p + 0x98, 4);
    put8(kFadeBusy, 0);
    frame();
    frame();
    EXPECT_EQ(get16(gs(0x168)), 1u);
    EXPECT_EQ(get8(kFadeBusy), 0u);
    EXPECT_EQ(main_handler(p), sym::idle_handler);
    EXPECT_EQ(objects_of(owner_).size(), 1u);
}

}  // namespace
