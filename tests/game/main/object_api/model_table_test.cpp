// Model-table resolution and the bindings that write entries into display
// objects' records.
#include <gtest/gtest.h>

#include "object_api_fixture.h"

namespace {

using object_api_test::ObjectApiTest;

constexpr uint32_t kFirstBase = 0x80250000, kSecondBase = 0x80371230;
constexpr uint32_t kRecord = 0x80200000, kEntries = 0x80200100;

class ModelTableTest : public ObjectApiTest {
protected:
    void SetUp() override {
        ObjectApiTest::SetUp();
        fake_resources({{40, kFirstBase}, {41, kSecondBase}, {7, 0x80100000}});
        put_table_record(1, 0x80200200, 7, 7, 0x80200300, {0x06000010});
        put_table_record(3, kRecord, 40, 41, kEntries,
                         {0x00000100, 0x06000200, 0x0C000300, 0x0D000400, 0x1D000500, 0xFD000600, 0x0DFFFFFF});
    }
    uint32_t resolve(uint32_t id, uint32_t index) {
        constexpr uint32_t kDest = 0x80210000;
        put32(kDest, 0xDEADBEEF);
        call(sym::model_table_resolve_entry, {0x80300000, kDest, 0xABCD0000 | id, index});
        return get32(kDest);
    }
};

TEST_F(ModelTableTest, ResolveSelectsTheResourceBySegmentAndKeepsTwentyFourBits) {
    struct Case {
        uint32_t index, expected;
    };
    const Case cases[] = {
        {0, (kFirstBase + 0x100) & 0xFFFFFF},     {1, (kFirstBase + 0x200) & 0xFFFFFF},
        {2, (kFirstBase + 0x300) & 0xFFFFFF},     {3, (kSecondBase + 0x400) & 0xFFFFFF},
        {4, (kSecondBase + 0x500) & 0xFFFFFF},    {5, (kSecondBase + 0x600) & 0xFFFFFF},
        {6, (kSecondBase + 0xFFFFFF) & 0xFFFFFF},  // the offset's carry leaves the 24 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(resolve(3, c.index), c.expected);
    }
    // Id 1 is the table's first word.
    EXPECT_EQ(resolve(1, 0), 0x100010u);
}

TEST_F(ModelTableTest, EntryAddressAlwaysUsesTheFirstResource) {
    EXPECT_EQ(call(sym::model_table_entry_address, {3, 3}), kFirstBase + 0x400);
    EXPECT_EQ(call(sym::model_table_entry_address, {3, 0}), kFirstBase + 0x100);
}

TEST_F(ModelTableTest, SetModelEntryWritesTheRawEntryAndBothIds) {
    for (bool with_model : {true, false}) {
        SCOPED_TRACE(with_model);
        const auto o = put_process(2, with_model);
        const uint32_t rec = with_model ? o.model[1] : o.slot[1];
        const auto before = snapshot();
        call(sym::object_set_model_entry, {o.process, 1, 3, 4});
        EXPECT_EQ(get32(rec + 0x28), 0x1D000500u);
        EXPECT_EQ(get16(rec + 0x00), 40u);
        EXPECT_EQ(get16(rec + 0x2C), 41u);
        expect_only_changed(before, {{rec, rec + 2}, {rec + 0x28, rec + 0x2E}});
    }
}

TEST_F(ModelTableTest, BindingsWriteTheResolvedWordOfTheirRecord) {
    const uint32_t word = (kSecondBase + 0x400) & 0xFFFFFF;
    {
        // Word 40 falls back to the slot record; word 44 needs a model record.
        const auto o = put_process(1, false);
        call(sym::model_bind_word40, {o.process, 0x10003, 3});
        EXPECT_EQ(get32(o.slot[0] + 0x40), word);
        const auto m = put_process(1, true, 0x80400000);
        call(sym::model_bind_word44, {m.process, 0x10003, 3});
        EXPECT_EQ(get32(m.model[0] + 0x44), word);
        EXPECT_EQ(get32(m.model[0] + 0x40), 0u);
    }
    // The selector picks +0x44 (non-zero) or +0x40 (0) of listed object i.
    for (uint32_t selector : {0x100u, 0x1u}) {
        SCOPED_TRACE(selector);
        const auto o = put_process(3, true, 0x80500000 + selector * 0x10000);
        game::GuestCall c(rdram(), ctx());
        c.a(0, o.process).a(1, 0x50003).a(2, 3).a(3, 0x302).stack(4, selector).call(sym::object_bind_word44);
        const bool low_byte_zero = (selector & 0xFF) == 0;
        EXPECT_EQ(get32(o.model[2] + (low_byte_zero ? 0x40 : 0x44)), word);
        EXPECT_EQ(get32(o.model[2] + (low_byte_zero ? 0x44 : 0x40)), 0u);
    }
}

}  // namespace
