// Small services: text slot blanking, the game mode test, the stop routine
// and the auxiliary process of id 1.
#include <gtest/gtest.h>

#include "dirura/host_services.h"
#include "sym/scene_script.h"
#include "ui_fixture.h"

namespace {

using window_test::UiTest;

struct Halted {};

class ServicesTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        compose_ = &fake(sym::text_slot_compose);
    }
    std::vector<uint32_t> slots() const {
        std::vector<uint32_t> r;
        for (const testkit::FakeCall& c : compose_->calls()) r.push_back(c.a[0]);
        return r;
    }
    testkit::Fake* compose_ = nullptr;
};

TEST_F(ServicesTest, TextSlotRanges) {
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < 28; i++) all.push_back(i);
    call(sym::text_slots_clear, {28});
    EXPECT_EQ(slots(), all);
    for (const testkit::FakeCall& c : compose_->calls()) {
        EXPECT_EQ(c.a[1], 0u);
        EXPECT_EQ(c.a[2], 0u);
        EXPECT_EQ(c.a[3], sym::text_slots_blank_text);
    }
    struct Case {
        uint32_t fn, arg;
        std::vector<uint32_t> slots;
    };
    const Case cases[] = {
        {sym::text_slots_clear, 0, {}},       {sym::text_slots_clear, 0x102, {0, 1}},
        {sym::text_slots_clear_from, 0, all}, {sym::text_slots_clear_from, 27, {27}},
        {sym::text_slots_clear_from, 28, {}}, {sym::text_slots_clear_from, 200, {}},
    };
    for (const Case& c : cases) {
        reset();
        compose_ = &fake(sym::text_slot_compose);
        call(c.fn, {c.arg});
        EXPECT_EQ(slots(), c.slots) << c.arg;
        if (c.fn == sym::text_slots_clear_from && !c.slots.empty()) {
            EXPECT_EQ(compose_->call().a[3], sym::text_slots_blank_text_from);
        }
    }
}

TEST_F(ServicesTest, GameModeTenOrEleven) {
    for (uint32_t mode : {0u, 9u, 10u, 11u, 12u, 0x10Au}) {
        put16(sym::game_state + 0x2C, static_cast<uint16_t>(mode));
        EXPECT_EQ(call(sym::is_game_mode_10_or_11, {}), mode == 10 || mode == 11 ? 1u : 0u) << mode;
    }
}

TEST_F(ServicesTest, HaltReturnsOnlyWhenTheConditionHolds) {
    auto saved = dirura::host_services().idle_yield_loop;
    dirura::host_services().idle_yield_loop = [](uint8_t*, MipsContext*) { throw Halted{}; };
    EXPECT_NO_THROW(call(sym::halt_unless, {0x100}));
    EXPECT_THROW(call(sym::halt_unless, {0}), Halted);
    // The scene-script engine's copy.
    EXPECT_NO_THROW(call(sym::scene_script::func_801C278C_11CCDAC, {1}));
    EXPECT_THROW(call(sym::scene_script::func_801C278C_11CCDAC, {0}), Halted);
    dirura::host_services().idle_yield_loop = saved;
}

TEST_F(ServicesTest, AuxiliaryProcessStartsWithIdOne) {
    put32(sym::game_state + 0x3C, 0x80370000);
    for (uint32_t i = 0; i < 5; i++) put32(sym::aux_process_descriptor + 4 * i, 0xA0 + i);
    auto& spawn = fake(sym::process_spawn).records_stack(3).returns(kProcess);
    EXPECT_EQ(call(sym::aux_process_start, {0x1234}), 1u);
    ASSERT_EQ(spawn.count(), 1u);
    EXPECT_EQ(spawn.call().a[0], 0x80370000u);
    EXPECT_EQ(spawn.call().a[1], 0xA0u);
    EXPECT_EQ(spawn.call().a[3], 0xA2u);
    EXPECT_EQ(spawn.call().stack, (std::vector<uint32_t>{0xA3, 0xA4, 3}));
    EXPECT_EQ(get32(kProcess + 0x90), 0x1234u);
    EXPECT_EQ(get32(kProcess + 0x10), 1u);
    spawn.returns(0);
    const testkit::Snapshot before = snapshot();
    EXPECT_EQ(call(sym::aux_process_start, {0x1234}), 0u);
    expect_only_changed(before, {});
}

TEST_F(ServicesTest, AuxiliaryProcessStop) {
    auto& find = fake(sym::process_find_by_id).returns(0);
    auto& destroy = fake(sym::process_destroy);
    EXPECT_EQ(call(sym::aux_process_stop, {}), 0u);
    EXPECT_EQ(destroy.count(), 0u);
    find.returns(kProcess2);
    EXPECT_EQ(call(sym::aux_process_stop, {}), 1u);
    EXPECT_EQ(find.call(1).a[0], 1u);
    ASSERT_EQ(destroy.count(), 1u);
    EXPECT_EQ(destroy.call().a[0], kProcess2);
}

}  // namespace
