// Digit displays: the four sprites of a value with leading zeros hidden, a new
// value shown on them, and the visible byte of listed runs and chains.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

using window_test::UiTest;

class DigitsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The digit strip: image 521, frame 3.
        const uint32_t record = 0x80330000, header = 0x80330010, frames = 0x80330020;
        put32(sym::ui_image_table + 4 * 521, record);
        put32(record, header);
        put32(record + 4, frames);
        put16(header, 77);
        put32(frames + 12, 0x4400);
        sprite_ = &fake(sym::ui_sprite_create).records_stack(8);
        sprite_->does([this](uint8_t*, MipsContext* c) {
            // The real builder, as far as the display needs it: a type-13
            // object with s at +0x2E, counted, and the list refreshed.
            const uint32_t process = static_cast<uint32_t>(c->r4), counter = static_cast<uint32_t>(c->r5);
            const uint32_t s = get32(static_cast<uint32_t>(c->r29) + 28);
            const uint32_t o = make(process, 13);
            if (o != 0) {
                put16(slot(o) + 0x2E, static_cast<uint16_t>(s));
                put8(counter, get8(counter) + 1);
            }
            call(sym::process_list_objects, {process});
            c->r2 = o != 0 ? 0 : 1;
        });
    }
    void create(uint32_t value, uint32_t x = 200, uint32_t y = 30) {
        game::GuestCall(rdram(), ctx())
            .a(0, kProcess)
            .a(1, kList)
            .a(2, value)
            .a(3, x)
            .stack(4, y)
            .call(sym::ui_digits_create);
    }
    // The shown text of a display at list index first: glyphs of the visible
    // digits, thousands first.
    std::string shown(uint32_t first) const {
        std::string r;
        for (int k = 3; k >= 0; k--) {
            const uint32_t o = get32(kList + 4 * (first + static_cast<uint32_t>(k)));
            if (get8(o + 0x22) != 0) r += static_cast<char>('0' + get16(slot(o) + 0x2E) / 8);
        }
        return r;
    }
    testkit::Fake* sprite_ = nullptr;
};

TEST_F(DigitsTest, CreateShowsTheValueWithoutLeadingZeros) {
    struct Case {
        uint32_t value;
        const char* text;
    };
    for (const Case& c : {Case{0, "0"}, Case{1005, "1005"}, Case{12345, "2345"}, Case{70, "70"}, Case{9999, "9999"}}) {
        SCOPED_TRACE(c.value);
        // One object before the display: the digits start at list index 1.
        make(kProcess, 13);
        create(c.value);
        EXPECT_EQ(shown(1), c.text);
        reset();
    }
}

TEST_F(DigitsTest, DigitsAreStripSpritesSevenUnitsApart) {
    create(4321, 0xFFFE, 44);
    ASSERT_EQ(sprite_->count(), 4u);
    for (uint32_t k = 0; k < 4; k++) {
        const testkit::FakeCall& c = sprite_->call(k);
        EXPECT_EQ(c.a[0], kProcess);
        EXPECT_EQ(c.a[2], 0x26u);
        EXPECT_EQ(static_cast<int16_t>(c.a[3]), -2 - 7 * static_cast<int>(k));
        EXPECT_EQ(c.stack, (std::vector<uint32_t>{44, 8, 8, 8 * (k + 1), 0, 255, 521, 3}));
    }
}

TEST_F(DigitsTest, SetShowsANewValue) {
    create(1005);
    struct Case {
        uint32_t value;
        const char* text;
    };
    for (const Case& c : {Case{7, "7"}, Case{1005, "1005"}, Case{0, "0"}, Case{50000, "0"}, Case{60, "60"}}) {
        call(sym::ui_digits_set, {kList, 0, c.value});
        EXPECT_EQ(shown(0), c.text) << c.value;
    }
    // The display can sit anywhere in the list.
    make(kProcess, 13);
    make(kProcess, 13);
    create(0);
    call(sym::ui_digits_set, {kList, 6, 314});
    EXPECT_EQ(shown(6), "314");
    EXPECT_EQ(shown(0), "60");
}

TEST_F(DigitsTest, ExhaustedPoolWritesNothingThroughStaleEntries) {
    // Stale list entries past the process's objects name another process's
    // objects; a display that could not be made must leave them alone.
    const uint32_t a = make(kProcess2, 13), b = make(kProcess2, 13), c = make(kProcess2, 13);
    put32(kList + 4, a), put32(kList + 8, b), put32(kList + 12, c);
    free_objects_ = 1;
    create(5);
    for (uint32_t o : {a, b, c}) EXPECT_EQ(get8(o + 0x22), 1u);
}

TEST_F(DigitsTest, VisibleRunsAndChains) {
    std::vector<uint32_t> objects;
    for (int i = 0; i < 5; i++) objects.push_back(make(kProcess, 13));
    call(sym::process_list_objects, {kProcess});
    const testkit::Snapshot before = snapshot();
    call(sym::object_list_set_visible, {kList, 1, 0, 0});
    call(sym::object_chain_set_visible, {0, 0});
    expect_only_changed(before, {});
    call(sym::object_list_set_visible, {kList, 1, 3, 0x100});  // the value is a byte
    std::vector<uint32_t> visible;
    for (uint32_t o : objects) visible.push_back(get8(o + 0x22));
    EXPECT_EQ(visible, (std::vector<uint32_t>{1, 0, 0, 0, 1}));
    call(sym::object_chain_set_visible, {objects[2], 7});
    visible.clear();
    for (uint32_t o : objects) visible.push_back(get8(o + 0x22));
    EXPECT_EQ(visible, (std::vector<uint32_t>{1, 0, 7, 7, 7}));
}

TEST_F(DigitsTest, VisibleRunStopsAtIndex127) {
    for (uint32_t i = 0; i < 129; i++) put32(kList + 4 * i, 0x80340000 + 0x40 * i);
    call(sym::object_list_set_visible, {kList, 126, 5, 9});
    EXPECT_EQ(get8(0x80340000 + 0x40 * 125 + 0x22), 0u);
    EXPECT_EQ(get8(0x80340000 + 0x40 * 126 + 0x22), 9u);
    EXPECT_EQ(get8(0x80340000 + 0x40 * 127 + 0x22), 9u);
    EXPECT_EQ(get8(0x80340000 + 0x40 * 128 + 0x22), 0u);
}

}  // namespace
