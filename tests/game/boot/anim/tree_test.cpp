// Display-object tree walks: animation state and time scale over a subtree,
// and the mirror flag switches guarded by the caller's copy.
#include <gtest/gtest.h>

#include <cstring>

#include "anim_fixture.h"
#include "boot/anim/anim.h"

namespace anim_test {
namespace {

class TreeTest : public AnimTest {
protected:
    // Object 0 with children 1 and 2, object 1 with child 3, and object 4 the
    // next sibling of object 0.
    void SetUp() override {
        AnimTest::SetUp();
        for (uint32_t i = 0; i < 5; i++) put32(object(i) + 0x2C, record(i));
        put32(object(0) + 0x08, object(1));
        put32(object(1) + 0x00, object(2));
        put32(object(1) + 0x08, object(3));
        put32(object(0) + 0x00, object(4));
    }
};

TEST_F(TreeTest, StateAndTimeScaleCoverTheSubtreeAndSiblingsOnlyWithTheFlag) {
    for (uint32_t flag : {0u, 1u}) {
        SCOPED_TRACE(flag);
        for (uint32_t i = 0; i < 5; i++) set_state(record(i) + 0x5C, 0, 0, 0, 0.0f);
        args({object(0), 0x30004, 0x00020110, 0x40000000, flag});
        run(game::boot::object_tree_set_anim_state);
        for (uint32_t i = 0; i < 5; i++) {
            const bool set = i < 4 || flag;
            EXPECT_EQ(get32(record(i) + 0x5C), set ? 0x30004u : 0u) << i;
            EXPECT_EQ(get32(record(i) + 0x60), set ? 0x00020110u : 0u) << i;
            EXPECT_EQ(getf(record(i) + 0x64), set ? 2.0f : 0.0f) << i;
        }

        const auto before = snapshot();
        args({object(0), 0x3F000000, flag});
        run(game::boot::object_tree_set_anim_time_scale);
        for (uint32_t i = 0; i < 5; i++) {
            EXPECT_EQ(getf(record(i) + 0x64), i < 4 || flag ? 0.5f : 0.0f) << i;
        }
        std::vector<std::pair<uint32_t, uint32_t>> scales;
        for (uint32_t i = 0; i < 5; i++) scales.push_back({record(i) + 0x64, record(i) + 0x68});
        expect_only_changed(before, scales);
    }
}

class MirrorTest : public TreeTest {
protected:
    static constexpr uint32_t kRootWord = 0x80200000;
    static constexpr uint32_t kCopy = 0x80200010;
    void SetUp() override {
        TreeTest::SetUp();
        flags_ = &fake(sym::object_tree_model_flags);
        put32(kRootWord, object(0));
    }
    uint32_t call(dirura::GuestFn* fn) {
        args({kRootWord, kCopy});
        run(fn);
        return v0();
    }
    testkit::Fake* flags_ = nullptr;
};

TEST_F(MirrorTest, SetTouchesTheTreeOnceAndKeepsTheOtherBits) {
    put16(kCopy, 0x0101);
    call(game::boot::object_tree_mirror_set);
    EXPECT_EQ(get16(kCopy), 0x0111u);
    put32(kRootWord, object(1));  // the tree is read through a0 at the call
    call(game::boot::object_tree_mirror_set);
    ASSERT_EQ(flags_->count(), 1u);
    const auto& c = flags_->call(0);
    EXPECT_EQ(c.a[0], object(0));
    EXPECT_EQ(c.a[1], 0x10u);
    EXPECT_EQ(c.a[2], 1u);
    EXPECT_EQ(c.a[3], 0u);
}

TEST_F(MirrorTest, ClearFollowsTheCopyNotTheTree) {
    put16(record(0) + 0x62, 0x0010);  // the tree still has the flag
    put16(kCopy, 0x8002);
    EXPECT_EQ(call(game::boot::object_tree_mirror_clear), 0u);
    EXPECT_EQ(flags_->count(), 0u);
    EXPECT_EQ(get16(kCopy), 0x8002u);

    put16(kCopy, 0x8012);
    EXPECT_EQ(call(game::boot::object_tree_mirror_clear), 1u);
    EXPECT_EQ(get16(kCopy), 0x8002u);
    ASSERT_EQ(flags_->count(), 1u);
    EXPECT_EQ(flags_->call(0).a[0], object(0));
    EXPECT_EQ(flags_->call(0).a[1], 0x10u);
    EXPECT_EQ(flags_->call(0).a[2], 2u);
    EXPECT_EQ(flags_->call(0).a[3], 0u);
}

}  // namespace
}  // namespace anim_test
