// Resource loads: plain and staged file loads, staged loading switched on
// and off, and file uses dropped.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kFileAddress = 0x80250000;

class ResourceLoadsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        find_ = &fake(sym::resource_find_slot).returns(0xFFFFFFFF);
        plain_ = &fake(sym::file_load_resource).returns(kFileAddress);
        post_ = &fake(sym::file_attachments_load).returns(1);
        heap_ = &fake(sym::staged_load_resource).returns(0);
        shared_ = &fake(sym::staged_load_to_shared_block).returns(0);
        post_staged_ = &fake(sym::file_attachments_load_staged).returns(0);
        use_add_ = &fake(sym::resource_use_add);
    }

    uint32_t st8(uint32_t off) const { return get8(sym::staged_load_state + off); }
    uint32_t load(uint32_t id) { return call(sym::resource_load, {id}); }

    testkit::Fake* find_ = nullptr;
    testkit::Fake* plain_ = nullptr;
    testkit::Fake* post_ = nullptr;
    testkit::Fake* heap_ = nullptr;
    testkit::Fake* shared_ = nullptr;
    testkit::Fake* post_staged_ = nullptr;
    testkit::Fake* use_add_ = nullptr;
};

TEST_F(ResourceLoadsTest, PlainLoadReadsOnlyFilesNotRegistered) {
    EXPECT_EQ(load(0x10000 + 215), 1u);
    EXPECT_EQ(find_->call().a[0], 215u);
    EXPECT_EQ(plain_->call().a[0], 215u);
    EXPECT_EQ(post_->call().a[0], 215u);
    EXPECT_EQ(post_->call().a[1], kFileAddress);
    EXPECT_EQ(get32(sym::staged_load_state + 0x24), kFileAddress);

    find_->returns(4);
    EXPECT_EQ(load(215), 2u);
    find_->returns(0xFFFFFFFF);
    EXPECT_EQ(load(0), 2u);
    EXPECT_EQ(plain_->count(), 1u);
    EXPECT_EQ(use_add_->count(), 0u);
}

TEST_F(ResourceLoadsTest, StagedLoadArrivesOverSeveralCalls) {
    put8(sym::staged_load_state, 1);
    put32(sym::staged_load_state + 0x08, 0x1234);
    // The read needs three calls, the post-load step two more.
    std::vector<uint32_t> reads = {0, 0, kFileAddress};
    size_t r = 0;
    heap_->does([&](uint8_t*, MipsContext* c) { c->r2 = reads.at(r++); });
    std::vector<uint32_t> posts = {0, 1};
    size_t p = 0;
    post_staged_->does([&](uint8_t*, MipsContext* c) { c->r2 = posts.at(p++); });

    const std::vector<uint32_t> results = {0, 0, 0, 1};
    const std::vector<uint32_t> steps = {1, 1, 2, 0};
    for (size_t i = 0; i < results.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(load(300), results[i]);
        EXPECT_EQ(st8(0x20), steps[i]);
    }
    EXPECT_EQ(get32(sym::staged_load_state + 0x08), 0u);
    EXPECT_EQ(find_->count(), 1u);  // looked up once, when the file starts
    ASSERT_EQ(post_staged_->count(), 2u);
    EXPECT_EQ(post_staged_->call(0).a[1], kFileAddress);
    EXPECT_EQ(shared_->count(), 0u);
    EXPECT_EQ(plain_->count(), 0u);
}

TEST_F(ResourceLoadsTest, StagedLoadEdgeIds) {
    put8(sym::staged_load_state, 1);
    put8(sym::staged_load_state + 0x5F, 1);  // into the shared block
    shared_->returns(kFileAddress);
    post_staged_->returns(1);
    EXPECT_EQ(load(0), 1u);
    EXPECT_EQ(load(625), 0u);
    EXPECT_EQ(load(624), 1u);
    EXPECT_EQ(shared_->count(), 1u);
    EXPECT_EQ(heap_->count(), 0u);
    find_->returns(0);
    EXPECT_EQ(load(12), 2u);
}

TEST_F(ResourceLoadsTest, BeginAndResetOfStagedLoading) {
    for (uint32_t off = 0; off < 0x60; off++) put8(sym::staged_load_state + off, 0xA5);
    put8(sym::staged_load_state, 0);
    EXPECT_EQ(call(sym::staged_load_begin, {0x3000}), 1u);
    EXPECT_EQ(get8(sym::staged_load_state), 1u);
    for (uint32_t off : {0x04u, 0x08u, 0x10u, 0x14u, 0x18u, 0x1Cu, 0x24u})
        EXPECT_EQ(get32(sym::staged_load_state + off), 0u) << off;
    for (uint32_t off : {0x0Cu, 0x0Du, 0x20u, 0x21u, 0x28u, 0x4Cu}) EXPECT_EQ(st8(off), 0u) << off;
    EXPECT_EQ(get32(sym::staged_load_state + 0x2C), 0x3000u);
    EXPECT_EQ(st8(0x5F), 0xA5u);  // the destination choice is kept

    put8(sym::staged_load_state + 0x20, 2);
    EXPECT_EQ(call(sym::staged_load_begin, {0xFFFFFFFF}), 0u);
    EXPECT_EQ(get32(sym::staged_load_state + 0x2C), 0x3000u);
    EXPECT_EQ(st8(0x20), 2u);

    EXPECT_EQ(call(sym::staged_load_reset), 1u);
    EXPECT_EQ(st8(0x00), 0u);
    EXPECT_EQ(st8(0x20), 0u);
    EXPECT_EQ(get32(sym::staged_load_state + 0x2C), 0u);
}

TEST_F(ResourceLoadsTest, StagedFileLoadSwitchesStagedLoadingForOneFile) {
    heap_->returns(kFileAddress);
    post_staged_->returns(0);
    EXPECT_EQ(call(sym::resource_load_staged, {0x10000 + 77, 0x3000}), 0u);
    EXPECT_EQ(st8(0x00), 1u);  // left on while the file arrives
    EXPECT_EQ(get32(sym::staged_load_state + 0x2C), 0x3000u);
    post_staged_->returns(1);
    EXPECT_EQ(call(sym::resource_load_staged, {77, 0x9999}), 1u);
    EXPECT_EQ(st8(0x00), 0u);
    EXPECT_EQ(use_add_->count(), 0u);

    // A file there already gains a use of the caller.
    find_->returns(3);
    EXPECT_EQ(call(sym::resource_load_staged, {78, 0x3000}), 1u);
    ASSERT_EQ(use_add_->count(), 1u);
    EXPECT_EQ(use_add_->call().a[0], 78u);
    EXPECT_EQ(st8(0x00), 0u);
}

TEST_F(ResourceLoadsTest, ReleaseDropsAUseOfTheLow16Bits) {
    auto& drop = fake(sym::resource_use_drop);
    call(sym::resource_release, {0xABCD0123});
    ASSERT_EQ(drop.count(), 1u);
    EXPECT_EQ(drop.call().a[0], 0x0123u);
}

}  // namespace
