// Message round trips between two guest threads of equal priority: each
// round trip is a send and a receive on each side and two hand-overs of the
// run lock between host threads.
#include <benchmark/benchmark.h>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "dirura/game.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "hostos/messages.h"
#include "hostos/runtime.h"
#include "hostos/threads.h"

namespace {

constexpr uint32_t kGo = 0x80500000;    // the host asks the pinger for a batch
constexpr uint32_t kPing = 0x80500100;  // pinger -> ponger
constexpr uint32_t kPong = 0x80500200;  // ponger -> pinger
constexpr uint32_t kPinger = 0x80200000;
constexpr uint32_t kPonger = 0x80200100;
constexpr uint32_t kPingerEntry = 0x80300000;
constexpr uint32_t kPongerEntry = 0x80300010;

moodycamel::LightweightSemaphore g_batch_done;

void pinger(uint8_t* rdram, MipsContext*) {
    hostos::osStartThread(rdram, kPonger);  // runs until it blocks on its queue
    for (;;) {
        hostos::osRecvMesg(rdram, kGo, 0x80510000, hostos::OS_MESG_BLOCK);
        const uint32_t n = dirura::mem_u32(rdram, 0x80510000);
        for (uint32_t i = 0; i < n; i++) {
            hostos::osSendMesg(rdram, kPing, i, hostos::OS_MESG_BLOCK);
            hostos::osRecvMesg(rdram, kPong, 0, hostos::OS_MESG_BLOCK);
        }
        g_batch_done.signal();
    }
}

void ponger(uint8_t* rdram, MipsContext*) {
    for (;;) {
        hostos::osRecvMesg(rdram, kPing, 0x80510004, hostos::OS_MESG_BLOCK);
        hostos::osSendMesg(rdram, kPong, dirura::mem_u32(rdram, 0x80510004), hostos::OS_MESG_BLOCK);
    }
}

void BM_MessageRoundTrip(benchmark::State& state) {
    uint8_t* rdram = dirura::allocate_guest_memory();
    hostos::set_runtime_rdram(rdram);
    GameRegistration reg;
    reg.game_id = "bench";
    reg.display_name = "bench";
    register_game(reg);
    dirura::start_game("bench");
    register_function_override(kPingerEntry, pinger);
    register_function_override(kPongerEntry, ponger);
    hostos::set_is_game_thread(true);
    hostos::osCreateMesgQueue(rdram, kGo, kGo + 0x40, 4);
    hostos::osCreateMesgQueue(rdram, kPing, kPing + 0x40, 1);
    hostos::osCreateMesgQueue(rdram, kPong, kPong + 0x40, 1);
    hostos::osCreateThread(rdram, kPinger, 1, kPingerEntry, 0, 0x80401000, 10);
    hostos::osCreateThread(rdram, kPonger, 2, kPongerEntry, 0, 0x80402000, 10);
    hostos::osStartThread(rdram, kPinger);  // the one thread the start thread runs

    const uint32_t batch = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        hostos::enqueue_external_message(kGo, batch, false, true);
        g_batch_done.wait();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * batch);
    state.counters["round_trip"] = benchmark::Counter(static_cast<double>(state.iterations()) * batch,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    hostos::set_is_game_thread(false);
    hostos::reset_threads_for_tests();
    hostos::reset_messages_for_tests();
    dirura::reset_game_registry_for_tests();
    dirura::reset_lookup_for_tests();
    hostos::set_runtime_rdram(nullptr);
    dirura::release_guest_memory(rdram);
}
BENCHMARK(BM_MessageRoundTrip)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The per-frame path without a hand-over: host threads post, and a guest
// thread's send and receive deliver the posted messages into the ring first.
void BM_PostDeliverAndReceive(benchmark::State& state) {
    uint8_t* rdram = dirura::allocate_guest_memory();
    hostos::set_runtime_rdram(rdram);
    hostos::set_is_game_thread(true);  // sends go straight into the ring
    hostos::osCreateMesgQueue(rdram, kGo, kGo + 0x40, 64);
    const uint32_t posted = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        for (uint32_t i = 0; i < posted; i++) hostos::send_event_message(kGo, i, false, hostos::EventKind::vi);
        hostos::osSendMesg(rdram, kGo, 0xFFFF, hostos::OS_MESG_NOBLOCK);
        for (uint32_t i = 0; i <= posted; i++) hostos::osRecvMesg(rdram, kGo, 0x80510000, hostos::OS_MESG_NOBLOCK);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (posted + 1));
    hostos::set_is_game_thread(false);
    hostos::reset_messages_for_tests();
    hostos::set_runtime_rdram(nullptr);
    dirura::release_guest_memory(rdram);
}
BENCHMARK(BM_PostDeliverAndReceive)->Arg(0)->Arg(8);

}  // namespace
