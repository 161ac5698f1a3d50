// Model part words: the selected parts' kind and data words through save,
// override and restore, and the display words of the mark routines.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

using window_test::UiTest;

constexpr uint32_t kModelRecords = 0x80350000, kTableRecord = 0x80351000, kEntries = 0x80351100;

class ModelPartsTest : public UiTest {
protected:
    // A process of n parts, each with a model record of kind word 0x10 + i,
    // data word 0xD0 + i and display word 0xEE; parts listed in `unselected`
    // have a negative entry word.
    void parts(uint32_t n, std::vector<uint32_t> unselected = {}) {
        put32(kProcess + 0x5C, kTableRecord);
        put32(kTableRecord + 4, kEntries);
        put16(kTableRecord + 12, static_cast<uint16_t>(n));
        for (uint32_t i = 0; i < n; i++) {
            const uint32_t o = make(kProcess, 6), m = model(i);
            put32(o + 0x2C, m);
            put32(m + 0x24, 0x10 + i), put32(m + 0x30, 0xD0 + i), put32(m + 0x34, 0xEE);
            put32(kEntries + 4 * i, i);
        }
        for (uint32_t i : unselected) put32(kEntries + 4 * i, 0x80000000);
    }
    static uint32_t model(uint32_t i) { return kModelRecords + 0x80 * i; }
    std::vector<uint32_t> words(uint32_t off, uint32_t n) const {
        std::vector<uint32_t> r;
        for (uint32_t i = 0; i < n; i++) r.push_back(get32(model(i) + off));
        return r;
    }
};

TEST_F(ModelPartsTest, SaveOverrideRestoreSkipUnselectedParts) {
    parts(4, {2});
    auto& kind_data = fake(sym::func_8000C3B0_CFB0).does([this](uint8_t*, MipsContext* c) {
        // The kind's data word, read after the kind word is back.
        const uint32_t o = static_cast<uint32_t>(c->r4);
        c->r2 = sext32(0x500 + get32(get32(o + 0x2C) + 0x24));
    });
    call(sym::process_models_save_kind, {kProcess});
    EXPECT_EQ(get32(sym::model_kind_save_table + 4 * 3), 0x13u);
    EXPECT_EQ(get32(sym::model_kind_save_table + 4 * 2), 0u);
    call(sym::process_models_override, {kProcess, 0x80123456});
    EXPECT_EQ(words(0x24, 4), (std::vector<uint32_t>{0x110, 0x111, 0x12, 0x113}));
    EXPECT_EQ(words(0x30, 4), (std::vector<uint32_t>{0x80123456, 0x80123456, 0xD2, 0x80123456}));
    for (uint32_t i = 0; i < 4; i++) put_bytes(slot(kObjects + kObjectStride * i) + 72, {1, 2, 3, 4});
    call(sym::process_models_restore, {kProcess});
    EXPECT_EQ(words(0x24, 4), (std::vector<uint32_t>{0x10, 0x11, 0x12, 0x13}));
    EXPECT_EQ(words(0x30, 4), (std::vector<uint32_t>{0x510, 0x40000511, 0xD2, 0x513}));
    EXPECT_EQ(kind_data.count(), 3u);
    // Every object white, selected or not (the colour goes to the model record).
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(rgba(model(i) + 72), (std::vector<uint8_t>(4, 0xFF))) << i;
}

TEST_F(ModelPartsTest, MarkSetsTheTwoDisplayWords) {
    parts(4);
    put32(sym::part_display_table + 4 * 6, 0x8017A000);
    const uint32_t hl = sym::highlight_view_dl | 0x40000000;
    struct Case {
        uint32_t fn;
        std::vector<uint32_t> args;
        std::vector<uint32_t> display;
    };
    const Case cases[] = {
        {sym::process_parts_mark, {kProcess, 0x106, 1, 3}, {0xEE, 0xC017A000, 0xEE, hl}},
        {sym::process_parts_mark, {kProcess, 6, 2, 2}, {0xEE, 0xEE, hl, 0xEE}},  // the second word stays
        {sym::process_parts_mark_ends, {kProcess, 6}, {0xC017A000, 0xEE, 0xEE, hl}},
        {sym::process_parts_mark_pair, {kProcess, 0x100, 0x103}, {hl, 0xEE, 0xEE, hl}},
    };
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < 4; i++) put32(model(i) + 0x34, 0xEE);
        game::GuestCall call_with(rdram(), ctx());
        for (unsigned i = 0; i < c.args.size(); i++) call_with.a(i, c.args[i]);
        EXPECT_EQ(call_with.call(c.fn).v0(), 1u);
        EXPECT_EQ(words(0x34, 4), c.display);
    }
    EXPECT_EQ(call(sym::process_parts_unmark, {kProcess}), 1u);
    EXPECT_EQ(words(0x34, 4), (std::vector<uint32_t>(4, 0)));
}

TEST_F(ModelPartsTest, MarkEndsOfAOnePartModelKeepsTheHighlight) {
    parts(1);
    EXPECT_EQ(call(sym::process_parts_mark_ends, {kProcess, 0}), 1u);
    EXPECT_EQ(get32(model(0) + 0x34), sym::highlight_view_dl | 0x40000000);
}

TEST_F(ModelPartsTest, NoProcessTouchesNothing) {
    const testkit::Snapshot before = snapshot();
    EXPECT_EQ(call(sym::process_parts_mark, {0, 1, 0, 1}), 0u);
    EXPECT_EQ(call(sym::process_parts_mark_ends, {0, 1}), 0u);
    EXPECT_EQ(call(sym::process_parts_mark_pair, {0, 0, 1}), 0u);
    EXPECT_EQ(call(sym::process_parts_unmark, {0}), 0u);
    expect_only_changed(before, {});
    // A process without parts is still answered with 1.
    EXPECT_EQ(call(sym::process_parts_unmark, {kProcess}), 1u);
}

TEST_F(ModelPartsTest, CountProbeAnswersTheFirstObjectUnlessRIsHeld) {
    EXPECT_EQ(call(sym::process_object_count_probe, {kProcess}), 0u);
    parts(2);
    const testkit::Snapshot before = snapshot();
    EXPECT_EQ(call(sym::process_object_count_probe, {kProcess}), kObjects);
    put16(sym::pad_record + 2, 0x0010);
    EXPECT_EQ(call(sym::process_object_count_probe, {kProcess}), 0u);
    expect_only_changed(before, {{sym::pad_record, sym::pad_record + 4}});
}

}  // namespace
