// The companion overlay's frame: the shared empty routine and idle handler
// answer at every one of their addresses with one body each, and a process
// moves on to the handler its work area keeps.
#include <gtest/gtest.h>

#include "dirura/lookup.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "testkit/guest.h"

namespace {

namespace co = sym::companion;

class OverlayFrameTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
};

TEST_F(OverlayFrameTest, SharedAddressesReachOneBodyEach) {
    const uint32_t empty[] = {co::func_80378330_1301940, co::func_8037D5BC_1306BCC, co::func_80380E80_130A490};
    const uint32_t idle[] = {co::func_803784C0_1301AD0, co::func_8037B9E4_1304FF4, co::func_80381078_130A688,
                             co::func_803820E0_130B6F0, co::func_80386FD4_13105E4};
    for (uint32_t a : empty) EXPECT_EQ(dirura::lookup_mapped(a), dirura::lookup_mapped(empty[0])) << std::hex << a;
    for (uint32_t a : idle) EXPECT_EQ(dirura::lookup_mapped(a), dirura::lookup_mapped(idle[0])) << std::hex << a;
    ASSERT_NE(dirura::lookup_mapped(empty[0]), nullptr);
    ASSERT_NE(dirura::lookup_mapped(idle[0]), nullptr);
    EXPECT_NE(dirura::lookup_mapped(empty[0]), dirura::lookup_mapped(idle[0]));
}

TEST_F(OverlayFrameTest, IdleHandlerOnlyKeepsItsArgumentsAndTheEmptyRoutineNothing) {
    const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
    const auto before = snapshot();
    args({0x80301234, 0x80412340});
    run_at(co::func_8037B9E4_1304FF4);
    EXPECT_EQ(get32(sp), 0x80301234u);
    EXPECT_EQ(get32(sp + 4), 0x80412340u);
    expect_only_changed(before, {});
    const auto after_idle = snapshot();
    run_at(co::func_80380E80_130A490);
    expect_only_changed(after_idle, {});
    EXPECT_TRUE(call_log().empty());
}

TEST_F(OverlayFrameTest, ProcessGoesToItsKeptHandler) {
    auto& go = fake(sym::process_goto);
    constexpr uint32_t kProcess = 0x80300000;
    put32(kProcess + 0x8C, 0x80377ABC);
    call(co::process_goto_saved, {kProcess, sym::process_object_list});
    ASSERT_EQ(go.count(), 1u);
    EXPECT_EQ(go.call().a[0], kProcess);
    EXPECT_EQ(go.call().a[1], 0x80377ABCu);
}

}  // namespace
