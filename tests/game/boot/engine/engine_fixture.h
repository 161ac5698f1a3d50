// Fakes of the operating-system calls for the engine's thread bodies: message
// queues answered from a script, sends recorded. A thread body loops forever,
// so a receive on a queue whose script is used up ends the test run of it.
#pragma once

#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "boot/os/os_calls.h"
#include "testkit/guest.h"

namespace engine_test {

struct LoopEnded {};

class EngineTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::osRecvMesg).does([this](uint8_t* rdram, MipsContext* ctx) {
            const uint32_t q = static_cast<uint32_t>(ctx->r4);
            auto& script = scripts_[q];
            if (script.empty()) throw LoopEnded{};
            const uint32_t m = script.front();
            script.pop_front();
            if (const uint32_t out = static_cast<uint32_t>(ctx->r5)) dirura::mem_w32(rdram, out, m);
            received_.push_back(q);
            ctx->r2 = 0;
        });
        // Library entries that the runtime binds to its empty function.
        for (uint32_t a : {sym::set_int_mask, sym::sp_task_load, sym::cache_routine}) {
            fake(a);
        }
        fake(sym::osSendMesg).does([this](uint8_t*, MipsContext* ctx) {
            sent_.push_back({static_cast<uint32_t>(ctx->r4), static_cast<uint32_t>(ctx->r5)});
            ctx->r2 = 0;
        });
    }
    void script(uint32_t queue, std::initializer_list<uint32_t> messages) {
        for (uint32_t m : messages) scripts_[queue].push_back(m);
    }
    // Runs a thread body until its scripted messages run out.
    void run_thread(dirura::GuestFn* body, uint32_t arg) {
        ctx()->r4 = sext32(arg);
        EXPECT_THROW(body(rdram(), ctx()), LoopEnded);
    }
    std::map<uint32_t, std::deque<uint32_t>> scripts_;
    std::vector<std::pair<uint32_t, uint32_t>> sent_;
    std::vector<uint32_t> received_;
};

}  // namespace engine_test
