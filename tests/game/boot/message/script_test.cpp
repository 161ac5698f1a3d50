// The message script step: ends, calls, waits, yields, jumps, variables,
// tests and the save operations.
#include <gtest/gtest.h>

#include <vector>

#include "message_rig.h"
#include "sym/main.h"

namespace {

using namespace message_rig;

class MessageScriptTest : public MessageRig {};

TEST_F(MessageScriptTest, EndWordEndsTheMessageInTheFirstFrame) {
    open({end()});
    put16(game::boot::kGameStateMessageWord, 0x1234);
    EXPECT_EQ(step(), sym::func_80017BB8_187B8);
    EXPECT_EQ(get32(ms::kTextPtr), 0u);
    EXPECT_EQ(get16(game::boot::kGameStateMessageWord), 0u);
    // Idle afterwards: nothing runs.
    step();
    EXPECT_EQ(get32(ms::kTextPtr), 0u);
}

TEST_F(MessageScriptTest, CallRunsTheSubScriptAndContinuesAfterTheTarget) {
    const uint32_t sub = kScript + 0x100;
    open({call_to(), sub, var_op(0, 0, 7), yield(2), end()});
    put32(sub, var_op(0, 1, 5));
    put32(sub + 4, end());
    step();
    EXPECT_EQ(get16(variable(1)), 5u);
    EXPECT_EQ(get16(variable(0)), 7u);
    EXPECT_EQ(get32(ms::kReturnPtr), 0u);
    EXPECT_EQ(script_offset(), 16u);  // after the yield
    step();
    EXPECT_EQ(get32(ms::kTextPtr), 0u);
}

TEST_F(MessageScriptTest, WaitCounterPausesTheScript) {
    open({var_op(1, 2, 1), yield(2), end()});
    put16(layout(ml::wait_counter), 3);
    for (int frame = 1; frame <= 3; frame++) {
        step();
        EXPECT_EQ(get16(variable(2)), 0u) << frame;
    }
    EXPECT_EQ(get16(layout(ml::wait_counter)), 0u);
    step();
    EXPECT_EQ(get16(variable(2)), 1u);
}

TEST_F(MessageScriptTest, YieldModes) {
    const uint32_t there = kScript + 0x40;
    // Mode 0 jumps, mode 1 runs the word before again, other modes only yield.
    open({yield(0), there});
    step();
    EXPECT_EQ(get32(ms::kTextPtr), there);

    open({var_op(1, 0, 1), yield(3), end()});
    step();
    EXPECT_EQ(script_offset(), 8u);
    EXPECT_EQ(get16(variable(0)), 1u);
}

TEST_F(MessageScriptTest, TestWithYieldBackLoopsUntilItHolds) {
    // Test op 1 (A == 3) holds only once variable 4 reaches 3; until then the
    // yield steps back onto the test every frame.
    open({var_op(1, 4, 1), test_op(1, 4, 3), yield(1), end(), var_op(0, 5, 9), end()});
    step();  // var 4 = 1: no hold, yield back onto the test
    EXPECT_EQ(script_offset(), 4u);
    put16(variable(4), 2);
    step();
    EXPECT_EQ(script_offset(), 4u);
    put16(variable(4), 3);
    step();  // holds: the yield and the end word are skipped
    EXPECT_EQ(get16(variable(5)), 9u);
    EXPECT_EQ(get32(ms::kTextPtr), 0u);
}

TEST_F(MessageScriptTest, JumpOutsideAChoiceList) {
    const uint32_t there = kScript + 0x80;
    open({jump(), there});
    put32(there, var_op(0, 3, 0x42));
    put32(there + 4, end());
    step();
    EXPECT_EQ(get16(variable(3)), 0x42u);
    EXPECT_EQ(get32(ms::kTextPtr), 0u);
}

TEST_F(MessageScriptTest, VariableOperations) {
    struct Case {
        uint32_t op, a, k, b_value;
        uint16_t start, expected;
    };
    // K doubles as the index of variable B (variable 9 holds b_value).
    const Case cases[] = {
        {0, 2, 0x1234, 0, 7, 0x1234}, {1, 2, 9, 0, 0xFFFF, 8}, {2, 2, 1, 0, 0, 0xFFFF}, {3, 2, 9, 0x55, 7, 0x55},
        {4, 2, 9, 0x10, 0xFFF8, 8},   {5, 2, 9, 3, 1, 0xFFFE}, {6, 2, 9, 3, 7, 7},      {15, 2, 9, 3, 7, 7},
    };
    for (const Case& c : cases) {
        put16(variable(c.a), c.start);
        put16(variable(9), c.b_value);
        call(sym::func_80018518_19118, {var_op(c.op, c.a, c.k)});
        EXPECT_EQ(get16(variable(c.a)), c.expected) << "op " << c.op;
    }
    // Index A is five bits: 31 is the last variable.
    call(sym::func_80018518_19118, {var_op(0, 31, 6)});
    EXPECT_EQ(get16(variable(31)), 6u);
}

TEST_F(MessageScriptTest, Tests) {
    // A = 5; K compared as unsigned 16 bits; variable 9 = B.
    put16(variable(1), 5);
    struct Case {
        uint32_t op, k;
        uint16_t b;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 5, 0, 0},      {0, 6, 0, 1},  {1, 5, 0, 1},  {1, 4, 0, 0},  {2, 4, 0, 1},      {2, 5, 0, 0},  {3, 6, 0, 1},
        {3, 0xFFFF, 0, 1}, {3, 5, 0, 0},  {4, 5, 0, 1},  {4, 6, 0, 0},  {5, 5, 0, 1},      {5, 4, 0, 0},  {6, 9, 5, 0},
        {6, 9, 4, 1},      {7, 9, 5, 1},  {8, 9, 4, 1},  {8, 9, 5, 0},  {9, 9, 0xFFFF, 1}, {10, 9, 5, 1}, {10, 9, 6, 0},
        {11, 9, 5, 1},     {11, 9, 4, 0}, {12, 0, 0, 1}, {15, 0, 0, 1},
    };
    for (const Case& c : cases) {
        put16(variable(9), c.b);
        EXPECT_EQ(call(sym::func_80018684_19284, {test_op(c.op, 1, c.k)}), c.expected) << "op " << c.op << " k " << c.k;
    }
}

TEST_F(MessageScriptTest, TestSkipsTheNextTwoWordsWhenItHolds) {
    // Op 0 (A != K) with A = K does not hold: the two words run.
    open({test_op(0, 0, 0), var_op(0, 1, 1), var_op(0, 2, 2), end()});
    step();
    EXPECT_EQ(get16(variable(1)), 1u);
    EXPECT_EQ(get16(variable(2)), 2u);

    open({test_op(0, 0, 1), var_op(0, 3, 1), var_op(0, 4, 2), var_op(0, 5, 3), end()});
    step();
    EXPECT_EQ(get16(variable(3)), 0u);
    EXPECT_EQ(get16(variable(4)), 0u);
    EXPECT_EQ(get16(variable(5)), 3u);
}

TEST_F(MessageScriptTest, SaveOperations) {
    const uint32_t save = layout(ml::save_word);
    const uint32_t save_2 = layout(ml::save_word_2);
    struct Case {
        uint32_t op;
        uint32_t callee;
        std::vector<uint32_t> args;  // a0.. (a byte address argument is checked apart)
        bool stores;
    };
    const Case cases[] = {
        {0, sym::func_80002BE0_37E0, {3}, true},      {1, sym::func_80002D00_3900, {3}, true},
        {2, sym::pak_save_file_create, {1}, true},    {3, sym::func_8000303C_3C3C, {3, 0x21}, true},
        {6, sym::message_cmd_list_redraw, {}, false}, {7, sym::pak_save_file_create, {0}, false},
        {8, sym::pak_save_file_create, {2}, true},    {9, sym::func_80002DBC_39BC, {3, 0}, true},
        {10, sym::save_file_has_saves, {3}, true},
    };
    for (const Case& c : cases) {
        auto& callee = fake(c.callee).returns(0x77);
        put16(save, 0x0103);  // controller 3 in the low byte
        put16(save_2, 0x0921);
        call(sym::func_800183D0_18FD0, {save_op(c.op)});
        ASSERT_EQ(callee.count(), 1u) << "op " << c.op;
        for (size_t i = 0; i < c.args.size(); i++) EXPECT_EQ(callee.call().a[i], c.args[i]) << "op " << c.op;
        EXPECT_EQ(get16(save), c.stores ? 0x77u : 0x0103u) << "op " << c.op;
        EXPECT_EQ(get16(save_2), 0x0921u) << "op " << c.op;
    }

    // Free space: status in the save word, free blocks in the second.
    fake(sym::func_80003118_3D18).does([](uint8_t* rdram, MipsContext* c) {
        dirura::mem_w8(rdram, static_cast<uint32_t>(c->r5), 0x7B);
        c->r2 = 0;
    });
    put16(save, 0x0002);
    call(sym::func_800183D0_18FD0, {save_op(4)});
    EXPECT_EQ(get16(save), 0u);
    EXPECT_EQ(get16(save_2), 0x7Bu);

    // Operation 5 loads the layout row named by the whole save word; 11..15 do nothing.
    auto& preset = fake(sym::message_window_set_preset);
    put16(save, 2);
    call(sym::func_800183D0_18FD0, {save_op(5)});
    ASSERT_EQ(preset.count(), 1u);
    EXPECT_EQ(preset.call().a[0], 2u);
    const size_t calls = call_log().size();
    call(sym::func_800183D0_18FD0, {save_op(11)});
    call(sym::func_800183D0_18FD0, {save_op(15)});
    EXPECT_EQ(call_log().size(), calls);
}

TEST_F(MessageScriptTest, ProcessStartOpensNoMessageAndGoesToTheScriptStep) {
    put32(ms::kTextPtr, kScript);
    put32(kProcessHandler, 0);
    args({kProcess});
    run(game::boot::message_process_start);
    EXPECT_EQ(get32(ms::kTextPtr), 0u);
    EXPECT_EQ(get16(layout(ml::frame_width)), 260u);
    EXPECT_EQ(get32(kProcessHandler), sym::func_80017BB8_187B8);
}

TEST_F(MessageScriptTest, WordMode) {
    EXPECT_EQ(call(sym::message_word_mode, {0xFFFFF7FFu}), 7u);
    EXPECT_EQ(call(sym::message_word_mode, {0x00000A00u}), 10u);
}

}  // namespace
