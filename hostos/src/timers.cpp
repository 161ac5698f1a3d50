// Guest timers: set_timer arms a record and hands it to the Timer Thread,
// which posts the timer's message when it falls due.
#include <chrono>
#include <cstdio>
#include <thread>
#include <variant>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "dirura/memory.h"
#include "env.h"
#include "hostos/messages.h"
#include "hostos/runtime.h"
#include "hostos/timers.h"

namespace hostos {

namespace timer_state {
struct AddTimerAction {
    uint32_t timer;
};
struct RemoveTimerAction {
    uint32_t timer;
};
using TimerAction = std::variant<AddTimerAction, RemoveTimerAction>;

moodycamel::BlockingConcurrentQueue<TimerAction> actions(192);

void apply(TimerScheduler& s, const TimerAction& a) {
    if (auto* add = std::get_if<AddTimerAction>(&a)) {
        s.add(add->timer);
    } else if (auto* rem = std::get_if<RemoveTimerAction>(&a)) {
        s.remove(rem->timer);
    }
}
}  // namespace timer_state

namespace tms = timer_state;

int32_t set_timer(uint8_t* rdram, uint32_t timer, uint64_t countdown, uint64_t interval, uint32_t mq, uint32_t msg) {
    const uint64_t now = raw_count();
    const uint64_t due = countdown != 0 ? now + countdown : now + interval;
    write_timer_u64(rdram, timer + guest_timer::kValue, due);
    dirura::mem_w32(rdram, timer + guest_timer::kMessage, msg);
    write_timer_u64(rdram, timer + guest_timer::kInterval, interval);
    dirura::mem_w32(rdram, timer + guest_timer::kQueue, mq);
    if (env::verbose()) {
        std::fprintf(stderr, "[TIM] set t=%p countdown=%lld interval=%lld mq=%p\n",
                     static_cast<void*>(rdram + dirura::guest_offset(timer)), static_cast<long long>(countdown),
                     static_cast<long long>(interval), reinterpret_cast<void*>(uintptr_t{mq}));
    }
    tms::actions.enqueue(tms::AddTimerAction{timer});
    return 0;
}

void stop_timer_for_tests(uint32_t timer) { tms::actions.enqueue(tms::RemoveTimerAction{timer}); }

void TimerScheduler::add(uint32_t timer) {
    remove(timer);
    active_.insert({read_timer_u64(rdram_, timer + guest_timer::kValue), timer});
}

void TimerScheduler::remove(uint32_t timer) {
    for (auto it = active_.begin(); it != active_.end(); ++it) {
        if (it->second == timer) {
            active_.erase(it);
            return;
        }
    }
}

uint64_t TimerScheduler::next_due_ns() const { return count_to_ns(active_.begin()->first); }

bool TimerScheduler::fire_one(uint64_t now_ns, const FireFn& fire) {
    if (active_.empty()) return false;
    const auto [due, timer] = *active_.begin();
    if (count_to_ns(due) > now_ns) return false;
    active_.erase(active_.begin());
    const uint64_t interval = read_timer_u64(rdram_, timer + guest_timer::kInterval);
    const uint32_t mq = dirura::mem_u32(rdram_, timer + guest_timer::kQueue);
    const uint32_t msg = dirura::mem_u32(rdram_, timer + guest_timer::kMessage);
    if (env::verbose()) {
        std::fprintf(stderr, "[TIM] fire t=%p interval=%lld mq=%p\n",
                     static_cast<void*>(rdram_ + dirura::guest_offset(timer)), static_cast<long long>(interval),
                     reinterpret_cast<void*>(uintptr_t{mq}));
    }
    fire(timer, mq, msg);
    if (interval != 0) {
        const uint64_t next = raw_count_at(now_ns) + interval;
        write_timer_u64(rdram_, timer + guest_timer::kValue, next);
        active_.insert({next, timer});
    }
    return true;
}

void start_timer_thread(uint8_t* rdram) {
    std::thread([rdram] {
        set_thread_name("Timer Thread");
        set_native_thread_priority(3);
        TimerScheduler scheduler(rdram);
        const TimerScheduler::FireFn post = [](uint32_t, uint32_t mq, uint32_t msg) {
            send_event_message(mq, msg, false, EventKind::timer);
        };
        for (;;) {
            tms::TimerAction action;
            while (tms::actions.try_dequeue(action)) tms::apply(scheduler, action);
            while (scheduler.empty()) {
                tms::actions.wait_dequeue(action);
                tms::apply(scheduler, action);
            }
            const uint64_t due = scheduler.next_due_ns();
            const uint64_t now = host_ns_since_start();
            if (due > now) {
                const auto wait_us = static_cast<int64_t>((due - now + 999) / 1000);
                if (tms::actions.wait_dequeue_timed(action, wait_us)) {
                    tms::apply(scheduler, action);
                    continue;
                }
            }
            scheduler.fire_one(host_ns_since_start(), post);
        }
    }).detach();
}

}  // namespace hostos
