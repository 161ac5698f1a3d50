// The message window's image piece: the parameter block it hands to the 2D
// object, the fixed image sizes, and a creation that finds no free object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kCounter = 0x80600800, kObject = 0x80601000;
constexpr uint32_t kRecords = 0x80602000, kHeaders = 0x80603000, kEntries = 0x80604000;
constexpr uint32_t kBlockSize = 0x3C;

class MessageWindowTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();  // the counted creation is the main segment's own
        create_ = &fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            log_.push_back("create");
            EXPECT_EQ(static_cast<uint32_t>(c->r5), sym::ui_object_descriptor);
            block_ = get_bytes(get32(sym::ui_object_descriptor + 0x0C), kBlockSize);
            c->r2 = static_cast<int32_t>(free_ ? kObject : 0);
        });
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            log_.push_back("list");
            c->r2 = 1;
        });
        for (uint32_t id : {0xCBu, 0x209u, 0x21Cu, 0x300u}) table(id);
        put8(kCounter, 2);
    }
    // Model table `id`: resource id 0x4000 + id, entry e's word 0x06000000 + id * 0x100 + e.
    void table(uint32_t id) {
        const uint32_t n = id & 0xF;
        const uint32_t record = kRecords + 8 * n, header = kHeaders + 4 * n, entries = kEntries + 0x40 * n;
        put32(sym::model_table + 4 * (id - 1), record);
        put32(record, header);
        put32(record + 4, entries);
        put16(header, 0x4000 + id);
        for (uint32_t e = 0; e < 8; e++) put32(entries + 4 * e, 0x06000000 + id * 0x100 + e);
    }
    // A piece at (x, 166), alpha and flags as given.
    uint32_t piece(uint32_t flags, uint32_t x, uint32_t width, uint32_t height, uint32_t alpha, uint32_t id,
                   uint32_t entry) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kProcess).a(1, kCounter).a(2, flags).a(3, x);
        const uint32_t stack[] = {166, width, height, 0x11, 0x22, alpha, id, entry};
        for (uint32_t i = 0; i < 8; i++) c.stack(4 + i, stack[i]);
        c.call(sym::field::open_message_window);
        return v0();
    }
    uint32_t b16(uint32_t at) const { return (uint32_t{block_.at(at)} << 8) | block_.at(at + 1); }
    uint32_t b32(uint32_t at) const { return (b16(at) << 16) | b16(at + 2); }

    bool free_ = true;
    std::vector<std::string> log_;
    std::vector<uint8_t> block_;
    testkit::Fake *create_, *list_;
};

TEST_F(MessageWindowTest, MiddlePieceFillsTheBlockCountsItAndRefreshesTheList) {
    EXPECT_EQ(piece(0x72, 96, 128, 32, 0x3C0, 0x300CB, 0x10001), 0u);  // table and entry: low halves only
    EXPECT_EQ(log_, (std::vector<std::string>{"create", "list"}));
    EXPECT_EQ(get8(kCounter), 3u);
    EXPECT_EQ(list_->call().a[0], kProcess);
    ASSERT_EQ(block_.size(), kBlockSize);
    EXPECT_EQ(b16(0x00), 96u);
    EXPECT_EQ(b16(0x02), 166u);
    EXPECT_EQ(b16(0x04), 128u);
    EXPECT_EQ(b16(0x06), 32u);
    EXPECT_EQ(b32(0x08), 0xFFFFFFC0u);  // white, alpha from the low byte
    EXPECT_EQ(b16(0x10), 0x76u);        // textured bit added
    EXPECT_EQ(b16(0x12), 0u);
    EXPECT_EQ(b16(0x18), 0x40CBu);
    EXPECT_EQ(b32(0x1C), 0x0600CB01u);
    EXPECT_EQ(b16(0x28), 16u);  // every image of table 0xCB is 16 x 32
    EXPECT_EQ(b16(0x2A), 32u);
    EXPECT_EQ(b16(0x2C), 0x22u);
    EXPECT_EQ(b16(0x2E), 0x11u);
    EXPECT_EQ(b16(0x30), 128u);
    EXPECT_EQ(b16(0x32), 32u);
}

TEST_F(MessageWindowTest, ImageSizeIsFixedOnlyForTheListedImages) {
    struct Case {
        uint32_t id, entry, width, height;
    };
    const Case cases[] = {
        {0xCB, 0, 16, 32},  {0xCB, 2, 16, 32},  {0x209, 0, 32, 32}, {0x209, 1, 40, 24},
        {0x209, 2, 32, 32}, {0x209, 3, 88, 8},  {0x21C, 0, 32, 32}, {0x21C, 1, 40, 24},
        {0x21C, 6, 56, 7},  {0x300, 0, 40, 24}, {0x300, 6, 40, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << " " << c.entry);
        piece(0x66, 80, 40, 24, 255, c.id, c.entry);
        EXPECT_EQ(b16(0x28), c.width);
        EXPECT_EQ(b16(0x2A), c.height);
        EXPECT_EQ(b16(0x30), 40u);
        EXPECT_EQ(b16(0x32), 24u);
        EXPECT_EQ(b32(0x1C), 0x06000000 + c.id * 0x100 + c.entry);
    }
}

TEST_F(MessageWindowTest, NoFreeObjectReturnsOneLeavesTheCounterAndStillRefreshesTheList) {
    free_ = false;
    EXPECT_EQ(piece(0x66, 224, 16, 32, 255, 0xCB, 2), 1u);
    EXPECT_EQ(get8(kCounter), 2u);
    EXPECT_EQ(log_, (std::vector<std::string>{"create", "list"}));
}

}  // namespace
