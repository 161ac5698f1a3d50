// Message queues in guest memory, the pending map of targeted messages and the
// external queue through which host threads post.
#include "hostos/messages.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "dirura/diag.h"
#include "dirura/memory.h"
#include "env.h"
#include "hostos/threads.h"
#include "message_traces.h"
#include "threads_internal.h"

namespace hostos {

namespace messages_state {

moodycamel::BlockingConcurrentQueue<QueuedMessage> external(192);

std::mutex pending_mutex;
std::unordered_map<uint64_t, std::deque<uint32_t>> pending;

thread_local bool woke = false;

ReportCap post_reports(30);
ReportCap dequeue_reports(30);
ReportCap field_ptr_reports(40);
ReportCap field_reports(40);
ReportCap drop_reports(100);
ReportCap wait_drop_reports(100);

uint64_t pending_key(uint32_t thread, uint32_t mq) { return (uint64_t{thread} << 32) | mq; }

enum class SendResult { ok, full, invalid };

// The ring of a queue record, read through guest memory.
struct Ring {
    uint8_t* rdram;
    uint32_t mq;
    uint32_t valid() const { return dirura::mem_u32(rdram, mq + guest_mq::kValidCount); }
    uint32_t first() const { return dirura::mem_u32(rdram, mq + guest_mq::kFirst); }
    uint32_t capacity() const { return dirura::mem_u32(rdram, mq + guest_mq::kCapacity); }
    uint32_t messages() const { return dirura::mem_u32(rdram, mq + guest_mq::kMessages); }
    void set_valid(uint32_t v) { dirura::mem_w32(rdram, mq + guest_mq::kValidCount, v); }
    void set_first(uint32_t v) { dirura::mem_w32(rdram, mq + guest_mq::kFirst, v); }
    uint32_t slot_address(uint32_t index) const { return messages() + 4 * index; }
};

// Checks the queue address and its ring fields; reports (QV_DIAG, capped) and
// answers false when the ring must not be touched.
bool check_queue(uint8_t* rdram, uint32_t mq, uint32_t msg) {
    if (!is_valid_queue_address(mq)) {
        if (is_diag_enabled() && field_ptr_reports.take()) {
            std::fprintf(stderr, "[BADMQ] fields ptr mq=%08X msg=%08X ra=%08X sp=%08X\n", mq, msg, get_current_ra(),
                         get_current_sp());
        }
        return false;
    }
    Ring r{rdram, mq};
    const uint32_t cap = r.capacity();
    const uint32_t msgs = r.messages();
    if (cap < 1 || cap > 65536 || msgs == 0 || !is_valid_queue_address(msgs)) {
        if (is_diag_enabled() && field_reports.take()) {
            std::fprintf(stderr,
                         "[BADMQ] fields mq=%08X msgCount=%d valid=%d first=%d msg=%08X (msg=%08X ra=%08X sp=%08X)\n",
                         mq, static_cast<int>(cap), static_cast<int>(r.valid()), static_cast<int>(r.first()), msgs, msg,
                         get_current_ra(), get_current_sp());
        }
        return false;
    }
    return true;
}

// The oldest message waiting beside the ring for `thread` on `mq`, removed and
// stored at `out` (when not 0). The caller holds pending_mutex.
std::optional<uint32_t> take_pending_locked(uint8_t* rdram, uint32_t thread, uint32_t mq, uint32_t out,
                                            const char* tag) {
    auto it = pending.find(pending_key(thread, mq));
    if (it == pending.end() || it->second.empty()) return std::nullopt;
    const uint32_t msg = it->second.front();
    it->second.pop_front();
    if (it->second.empty()) pending.erase(it);
    if (out) {
        report_canary_write(out, msg, tag);
        dirura::mem_w32(rdram, out, msg);
    }
    return msg;
}

bool take_pending(uint8_t* rdram, uint32_t thread, uint32_t mq, uint32_t out, const char* tag) {
    if (!thread) return false;
    std::lock_guard lock(pending_mutex);
    return take_pending_locked(rdram, thread, mq, out, tag).has_value();
}

SendResult do_send(uint8_t* rdram, uint32_t mq, uint32_t msg, bool jam, bool block, uint32_t target) {
    // Queue address 0 names no queue (a timer or event without a queue): nothing to deliver.
    if (mq == 0) return SendResult::invalid;
    if (!check_queue(rdram, mq, msg)) return SendResult::invalid;
    Ring r{rdram, mq};
    traces::queue_event(rdram, "send", mq, msg, jam ? 1 : 0);
    if (env::is_set("QV_QLOG")) {
        std::fprintf(stderr, "[QS] tid=%d send mq=%p msg=%p jam=%d block=%d validBefore=%d\n",
                     detail::thread_id_of(get_current_thread()), reinterpret_cast<void*>(uintptr_t{mq}),
                     reinterpret_cast<void*>(uintptr_t{msg}), jam ? 1 : 0, block ? 1 : 0, static_cast<int>(r.valid()));
    }

    if (target != 0) {
        // A targeted message waits beside the ring for its one receiver, so a
        // full ring never holds it up or loses it.
        bool wake = false;
        {
            std::lock_guard lock(pending_mutex);
            pending[pending_key(target, mq)].push_back(msg);
            wake = thread_queue_of(target) == mq + guest_mq::kRecvList;
            if (wake) thread_queue_remove(mq + guest_mq::kRecvList, target);
        }
        if (wake) {
            woke = true;
            queue_ready_thread(target);
        }
        return SendResult::ok;
    }

    while (r.valid() >= r.capacity()) {
        const uint32_t self = get_current_thread();
        if (!block || !self) return SendResult::full;
        thread_queue_insert(mq + guest_mq::kSendList, self, false);
        run_next_thread_and_wait();
    }

    const uint32_t cap = r.capacity();
    if (jam) {
        const uint32_t first = (r.first() + cap - 1) % cap;
        r.set_first(first);
        report_canary_write(r.slot_address(first), msg, "do_send/jam");
        dirura::mem_w32(rdram, r.slot_address(first), msg);
    } else {
        const uint32_t slot = (r.first() + r.valid()) % cap;
        report_canary_write(r.slot_address(slot), msg, "do_send/tail");
        dirura::mem_w32(rdram, r.slot_address(slot), msg);
    }
    r.set_valid(r.valid() + 1);
    traces::watched_queue(rdram, "send-in", mq, msg, jam ? 1 : 0);
    traces::wait_send(rdram, mq, msg);
    traces::gate(rdram, "send", mq, msg);

    if (!thread_queue_empty(mq + guest_mq::kRecvList)) {
        const uint32_t waiter = thread_queue_pop(mq + guest_mq::kRecvList);
        traces::watched_queue(rdram, "send-wake", mq, msg, 0);
        woke = true;
        queue_ready_thread(waiter);
    }
    return SendResult::ok;
}

bool do_recv(uint8_t* rdram, uint32_t mq, uint32_t out, bool block) {
    if (mq == 0 || !check_queue(rdram, mq, 0)) return false;
    Ring r{rdram, mq};
    const uint32_t self = get_current_thread();
    traces::watched_queue(rdram, "recv-in", mq, 0, 0);
    if (take_pending(rdram, self, mq, out, "take_pending")) {
        traces::queue_event(rdram, "recv-pend", mq, 0, 0);
        traces::watched_queue(rdram, "recv-pend", mq, 0, 0);
        return true;
    }
    if (r.valid() == 0) {
        if (!block || !self) return false;
        traces::wait_begin(mq);
        for (;;) {
            dequeue_external_messages();
            if (r.valid() > 0) break;
            {
                // Checked under the lock that a targeted send takes, so that a
                // message cannot slip in between the check and the wait.
                std::lock_guard lock(pending_mutex);
                if (const auto msg = take_pending_locked(rdram, self, mq, out, "take_pending/recv")) {
                    traces::queue_event(rdram, "recv-pend", mq, *msg, 0);
                    traces::wait_end(rdram, mq, *msg);
                    return true;
                }
                if (env::verbose()) {
                    std::fprintf(stderr, "[MQ] BLOCK recv thread=%d mq=%p validCount=%d msgCount=%d\n",
                                 detail::thread_id_of(self), reinterpret_cast<void*>(uintptr_t{mq}),
                                 static_cast<int>(r.valid()), static_cast<int>(r.capacity()));
                }
                traces::queue_event(rdram, "recv-block", mq, 0, 0);
                traces::watched_queue(rdram, "recv-block", mq, 0, 0);
                traces::command_queue_block(mq);
                thread_queue_insert(mq + guest_mq::kRecvList, self, false);
            }
            run_next_thread_and_wait();
            if (r.valid() > 0) break;
        }
    }
    const uint32_t cap = r.capacity();
    const uint32_t first = r.first();
    const uint32_t msg = dirura::mem_u32(rdram, r.slot_address(first));
    if (out) {
        report_canary_write(out, msg, "do_recv");
        dirura::mem_w32(rdram, out, msg);
    }
    r.set_first((first + 1) % cap);
    r.set_valid(r.valid() - 1);
    traces::queue_event(rdram, "recv-ok", mq, msg, 0);
    traces::watched_queue(rdram, "recv-ok", mq, msg, 0);
    traces::wait_end(rdram, mq, msg);
    traces::received(mq, msg);
    traces::gate(rdram, "recv", mq, msg);

    if (!thread_queue_empty(mq + guest_mq::kSendList)) {
        woke = true;
        queue_ready_thread(thread_queue_pop(mq + guest_mq::kSendList));
    }
    return true;
}

void report_bad_post(uint32_t mq, const char* tag) {
    // Queue address 0 names no queue; only malformed addresses are reported.
    if (is_diag_enabled() && mq != 0 && !is_valid_queue_address(mq) && post_reports.take()) {
        std::fprintf(stderr, "[BADMQ] %s mq=%08X\n", tag, mq);
    }
}

void deliver_or_keep(uint8_t* rdram, const QueuedMessage& m, std::vector<QueuedMessage>* kept, ReportCap& cap,
                     const char* drop_format) {
    const SendResult r = do_send(rdram, m.mq, m.msg, m.jam, false, m.target);
    if (r != SendResult::full) return;
    if (m.requeue) {
        if (kept) {
            kept->push_back(m);
        } else {
            external.enqueue(m);
        }
        return;
    }
    if (is_diag_enabled() && cap.take()) std::fprintf(stderr, drop_format, m.mq, m.msg, m.jam ? 1 : 0);
}

}  // namespace messages_state

namespace ms = messages_state;

bool is_valid_queue_address(uint32_t mq) { return (mq & 3) == 0 && dirura::in_rdram(mq); }

void osCreateMesgQueue(uint8_t* rdram, uint32_t mq, uint32_t msgs, int32_t count) {
    if (env::verbose()) {
        std::fprintf(stderr, "[MQ] osCreateMesgQueue mq=%p msg=%p count=%d\n", reinterpret_cast<void*>(uintptr_t{mq}),
                     reinterpret_cast<void*>(uintptr_t{msgs}), count);
    }
    dirura::mem_w32(rdram, mq + guest_mq::kRecvList, 0);
    dirura::mem_w32(rdram, mq + guest_mq::kSendList, 0);
    dirura::mem_w32(rdram, mq + guest_mq::kValidCount, 0);
    dirura::mem_w32(rdram, mq + guest_mq::kFirst, 0);
    dirura::mem_w32(rdram, mq + guest_mq::kCapacity, static_cast<uint32_t>(count));
    dirura::mem_w32(rdram, mq + guest_mq::kMessages, msgs);
}

bool mq_yield_wanted() {
    static const bool never = env::is_set("QV_NO_MQYIELD");
    static const bool on_wake = env::equals("QV_MQYIELD", "wake");
    static const long long quantum = env::integer("QV_MQYIELD_QUANTUM_MS", 0);
    if (never) return false;
    if (on_wake) return ms::woke;
    if (quantum <= 0) return true;
    return ms_since_resume() >= static_cast<double>(quantum);
}

namespace messages_state {
int32_t send_common(uint8_t* rdram, uint32_t mq, uint32_t msg, int32_t flags, bool jam) {
    if (!is_game_thread()) {
        enqueue_external_message(mq, msg, jam, false);
        return 0;
    }
    woke = false;
    dequeue_external_messages();
    const bool ok = do_send(rdram, mq, msg, jam, flags == OS_MESG_BLOCK, 0) == SendResult::ok;
    if (mq_yield_wanted()) yield_to_ready_thread();
    return ok ? 0 : -1;
}
}  // namespace messages_state

int32_t osSendMesg(uint8_t* rdram, uint32_t mq, uint32_t msg, int32_t flags) {
    if (env::verbose()) {
        std::fprintf(stderr, "[MQ] osSendMesg mq=%p msg=%p flags=%d\n", reinterpret_cast<void*>(uintptr_t{mq}),
                     reinterpret_cast<void*>(uintptr_t{msg}), flags);
    }
    return ms::send_common(rdram, mq, msg, flags, false);
}

int32_t jam_message(uint8_t* rdram, uint32_t mq, uint32_t msg, int32_t flags) {
    return ms::send_common(rdram, mq, msg, flags, true);
}

int32_t osRecvMesg(uint8_t* rdram, uint32_t mq, uint32_t out, int32_t flags) {
    if (env::verbose()) {
        std::fprintf(stderr, "[MQ] osRecvMesg mq=%p msg=%p flags=%d\n", reinterpret_cast<void*>(uintptr_t{mq}),
                     reinterpret_cast<void*>(uintptr_t{out}), flags);
    }
    ms::woke = false;
    dequeue_external_messages();
    const bool ok = ms::do_recv(rdram, mq, out, flags == OS_MESG_BLOCK);
    if (mq_yield_wanted()) yield_to_ready_thread();
    return ok ? 0 : -1;
}

void enqueue_external_message(uint32_t mq, uint32_t msg, bool jam, bool requeue) {
    ms::report_bad_post(mq, "msg");
    ms::external.enqueue(QueuedMessage{mq, msg, jam, requeue, 0});
}

void send_event_message(uint32_t mq, uint32_t msg, bool jam, EventKind kind) {
    ms::report_bad_post(mq, "src");
    const bool requeue = (requeue_bits() >> static_cast<uint32_t>(kind)) & 1;
    ms::external.enqueue(QueuedMessage{mq, msg, jam, requeue, 0});
}

void send_targeted_message(uint32_t mq, uint32_t msg, bool jam, uint32_t target) {
    ms::report_bad_post(mq, "to");
    // A completion must reach the game: with no target (QV_SP_SHARED) it goes
    // into the ring, and is kept for a later delivery while the ring is full.
    ms::external.enqueue(QueuedMessage{mq, msg, jam, true, target});
}

void dequeue_external_messages() {
    uint8_t* rdram = runtime_rdram();
    thread_local std::vector<QueuedMessage> kept;
    kept.clear();
    QueuedMessage m;
    while (ms::external.try_dequeue(m)) {
        if (is_diag_enabled() && m.mq != 0 && !is_valid_queue_address(m.mq) && ms::dequeue_reports.take()) {
            std::fprintf(stderr, "[BADMQ] dequeue mq=%08X msg=%08X jam=%d req=%d target=%08X\n", m.mq, m.msg,
                         m.jam ? 1 : 0, m.requeue ? 1 : 0, m.target);
        }
        traces::queue_event(rdram, "drain", m.mq, m.msg, m.jam ? 1 : 0);
        ms::deliver_or_keep(rdram, m, &kept, ms::drop_reports,
                            "[MQDROP] mq=%08X msg=%08X jam=%d (cola llena, sin requeue)\n");
    }
    for (const auto& k : kept) ms::external.enqueue(k);
}

bool wait_for_external_message(int timeout_ms) {
    const bool had_lock = holds_run_lock();
    release_run_lock();
    QueuedMessage m;
    bool got = false;
    if (timeout_ms < 0) {
        while (!(got = ms::external.wait_dequeue_timed(m, std::chrono::milliseconds(10)))) {
            if (detail::current_thread_destroyed()) {
                if (had_lock) acquire_run_lock();
                throw thread_terminated();
            }
        }
    } else {
        got = ms::external.wait_dequeue_timed(m, std::chrono::milliseconds(timeout_ms));
    }
    if (had_lock) acquire_run_lock();
    if (!got) return false;
    ms::deliver_or_keep(runtime_rdram(), m, nullptr, ms::wait_drop_reports,
                        "[MQDROP] (wait) mq=%08X msg=%08X jam=%d (cola llena, sin requeue)\n");
    return true;
}

size_t external_queue_size() { return ms::external.size_approx(); }

void reset_messages_for_tests() {
    QueuedMessage m;
    while (ms::external.try_dequeue(m)) {
    }
    std::lock_guard lock(ms::pending_mutex);
    ms::pending.clear();
}

}  // namespace hostos
