// A fixture for the operating-system layer: guest memory, a registered game,
// and guest threads whose bodies are test lambdas. The test's own thread plays
// the Game Start Thread: it creates and starts the first guest thread, then
// waits (bounded) until a guest body reports that the scenario is over.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dirura/game.h"
#include "hostos/audio_interface.h"
#include "hostos/callbacks.h"
#include "hostos/controllers.h"
#include "hostos/events.h"
#include "hostos/messages.h"
#include "hostos/os_overrides.h"
#include "hostos/runtime.h"
#include "hostos/threads.h"
#include "hostos/vi.h"
#include "testkit/guest.h"

namespace hostos_test {

class GuestOsTest : public testkit::GameTest {
protected:
    using Body = std::function<void(uint8_t*, MipsContext*)>;

    void SetUp() override {
        GameTest::SetUp();
        hostos::clear_exiting_for_tests();
        hostos::set_runtime_rdram(rdram());
        GameRegistration reg;
        reg.game_id = "hostos-test";
        reg.display_name = "hostos test";
        register_game(reg);
        dirura::start_game("hostos-test");
        hostos::set_is_game_thread(true);
        hostos::set_is_start_thread(true);
    }

    void TearDown() override {
        hostos::set_is_game_thread(false);
        hostos::set_is_start_thread(false);
        hostos::clear_exiting_for_tests();
        hostos::reset_threads_for_tests();
        hostos::reset_messages_for_tests();
        hostos::reset_events_for_tests();
        hostos::reset_vi_for_tests();
        hostos::reset_callbacks_for_tests();
        hostos::reset_controllers_for_tests();
        hostos::reset_os_overrides_for_tests();
        hostos::game_status().store(hostos::kGameNone);
        dirura::reset_game_registry_for_tests();
        hostos::set_runtime_rdram(nullptr);
        GameTest::TearDown();
    }

    static uint32_t thread_record(int id) { return 0x80200000 + static_cast<uint32_t>(id) * 0x100; }

    // Creates guest thread `id` with its body as entry; returns its record.
    uint32_t make_thread(int id, int priority, Body body) {
        const uint32_t t = thread_record(id);
        const uint32_t entry = 0x80300000 + static_cast<uint32_t>(id) * 0x10;
        fake(entry).does(std::move(body));
        hostos::osCreateThread(rdram(), t, id, entry, 0, 0x80400000 + static_cast<uint32_t>(id) * 0x1000, priority);
        return t;
    }

    // A message queue of `count` slots at `mq` (slots at mq + 0x40).
    uint32_t make_queue(uint32_t mq, int count) {
        hostos::osCreateMesgQueue(rdram(), mq, mq + 0x40, count);
        return mq;
    }

    void note(const std::string& what) {
        std::lock_guard lock(mutex_);
        events_.push_back(what);
    }
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    void finish() {
        std::lock_guard lock(mutex_);
        done_ = true;
        cv_.notify_all();
    }
    // Waits until a body called finish(); false after the time-out.
    bool wait_finished(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, timeout, [&] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::vector<std::string> events_;
};

}  // namespace hostos_test
