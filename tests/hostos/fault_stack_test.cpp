// Alternate signal stacks of the fault layer: one per thread that enters guest
// code under a guard, with a guard page below it, handed back when the thread
// ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "guest_os_fixture.h"
#include "hostos/platform/fault.h"

#if !defined(_WIN32)
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

using hostos::platform::FaultInfo;
using hostos::platform::mapped_fault_stacks;
using hostos::platform::run_with_fault_guard;

size_t page_size() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// A page no access may touch.
struct ForbiddenPage {
    ForbiddenPage() : p(mmap(nullptr, page_size(), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
    ~ForbiddenPage() { munmap(p, page_size()); }
    void* p;
};

void read_byte(void* address) { (void)*static_cast<volatile const char*>(address); }
void do_nothing(void*) {}

// Waits (bounded) until the count of stacks comes down to `expected`.
bool stacks_come_back_to(size_t expected) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mapped_fault_stacks() != expected) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class FaultStackTest : public hostos_test::GuestOsTest {};

// Guest threads one after another, each entering guarded code (every other one
// faulting in it): the count of stacks stays small while they run, and once
// they have all ended it is back where it started.
TEST_F(FaultStackTest, StacksOfEndedGuestThreadsAreReleased) {
    constexpr int kThreads = 64;
    ForbiddenPage forbidden;
    ASSERT_NE(forbidden.p, MAP_FAILED);
    const size_t before = mapped_fault_stacks();
    std::vector<size_t> held(kThreads);
    std::vector<bool> faulted(kThreads);
    // Each thread starts the next at a lower priority, which runs once it has ended.
    std::function<void(int)> spawn = [&](int i) {
        make_thread(i + 1, 100 - i, [&, i](uint8_t* rdram, MipsContext*) {
            FaultInfo fault;
            faulted[i] = run_with_fault_guard(i % 2 ? read_byte : do_nothing, forbidden.p, fault);
            held[i] = mapped_fault_stacks();
            if (i + 1 < kThreads) {
                spawn(i + 1);
                hostos::osStartThread(rdram, thread_record(i + 2));
            } else {
                finish();
            }
        });
    };
    spawn(0);
    hostos::osStartThread(rdram(), thread_record(1));
    ASSERT_TRUE(wait_finished());
    for (int i = 0; i < kThreads; i++) {
        EXPECT_EQ(faulted[i], i % 2 == 1) << "thread " << i;
        // This thread's stack, and those of the few threads before it that are
        // still ending: never one for each thread that ran.
        EXPECT_GE(held[i], before + 1) << "thread " << i;
        EXPECT_LE(held[i], before + 8) << "thread " << i;
    }
    EXPECT_TRUE(stacks_come_back_to(before)) << mapped_fault_stacks() << " stacks, " << before << " before";
}

// What a thread's own stack looks like, and what the thread has once the fault
// layer's exit hook has run (seen from a thread-specific key's destructor,
// which runs after it, as a sanitizer's clean-up does).
struct ThreadView {
    stack_t in_use{};
    bool guard_faults = false;
    stack_t at_exit{};
    bool unmapped_at_exit = false;
};

pthread_key_t g_exit_key;

void look_at_exit(void* arg) {
    auto* view = static_cast<ThreadView*>(arg);
    sigaltstack(nullptr, &view->at_exit);
    const stack_t& s = view->in_use;
    view->unmapped_at_exit = msync(s.ss_sp, s.ss_size, MS_ASYNC) != 0 && errno == ENOMEM;
}

// Runs a thread that starts with `first` as its alternate stack (or none).
void run_thread(ThreadView& view, const stack_t* first) {
    std::thread([&] {
        pthread_setspecific(g_exit_key, &view);
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        sigaltstack(first ? first : &none, nullptr);
        FaultInfo fault;
        run_with_fault_guard(do_nothing, nullptr, fault);
        sigaltstack(nullptr, &view.in_use);
        char* below = static_cast<char*>(view.in_use.ss_sp) - 1;
        view.guard_faults = run_with_fault_guard(read_byte, below, fault) && fault.address == below;
    }).join();
}

TEST(FaultStackExitTest, StackIsPageAlignedGuardedAndGoneWhenItsThreadEnds) {
    ASSERT_EQ(pthread_key_create(&g_exit_key, look_at_exit), 0);
    const size_t before = mapped_fault_stacks();

    ThreadView plain;
    run_thread(plain, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(plain.in_use.ss_sp) % page_size(), 0u);
    EXPECT_GE(plain.in_use.ss_size, size_t{64 * 1024});
    EXPECT_EQ(plain.in_use.ss_flags, 0);
    EXPECT_TRUE(plain.guard_faults);
    EXPECT_EQ(plain.at_exit.ss_flags & SS_DISABLE, SS_DISABLE);
    EXPECT_TRUE(plain.unmapped_at_exit);

    // A stack some tool set up before is the thread's stack again at the end.
    // Left mapped: a sanitizer's own thread clean-up may unmap it.
    stack_t tool{};
    tool.ss_size = 64 * 1024;
    tool.ss_sp = mmap(nullptr, tool.ss_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(tool.ss_sp, MAP_FAILED);
    ThreadView with_tool;
    run_thread(with_tool, &tool);
    EXPECT_NE(with_tool.in_use.ss_sp, tool.ss_sp);
    EXPECT_EQ(with_tool.at_exit.ss_sp, tool.ss_sp);
    EXPECT_EQ(with_tool.at_exit.ss_size, tool.ss_size);
    EXPECT_EQ(with_tool.at_exit.ss_flags & SS_DISABLE, 0);
    EXPECT_TRUE(with_tool.unmapped_at_exit);

    EXPECT_EQ(mapped_fault_stacks(), before);
    pthread_key_delete(g_exit_key);
}

}  // namespace
#endif
