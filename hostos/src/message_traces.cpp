// Trace files of the message queues.
#include "message_traces.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "dirura/diag.h"
#include "dirura/memory.h"
#include "env.h"
#include "hostos/messages.h"
#include "hostos/threads.h"
#include "threads_internal.h"

namespace hostos::traces {

namespace trace_files {

// Up to 8 comma-separated hexadecimal addresses.
std::vector<uint32_t> parse_queue_list(const std::string& text) {
    std::vector<uint32_t> out;
    size_t pos = 0;
    while (pos < text.size() && out.size() < 8) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(pos, comma - pos);
        if (!item.empty()) out.push_back(static_cast<uint32_t>(std::strtoul(item.c_str(), nullptr, 16)));
        pos = comma + 1;
    }
    return out;
}

bool listed(const std::vector<uint32_t>& list, uint32_t mq) {
    if (list.empty()) return true;
    for (uint32_t a : list) {
        if (a == mq) return true;
    }
    return false;
}

struct TraceFile {
    TraceFile(const char* file_name, size_t byte_cap) : name(file_name), cap(byte_cap) {}
    const char* name;
    size_t cap;
    std::mutex mutex;
    FILE* file = nullptr;
    bool stopped = false;
    size_t written = 0;
    size_t lines = 0;
    double opened_at = 0;

    // Opens on first use; false once the cap is reached or the file failed.
    bool begin() {
        if (stopped) return false;
        if (!file) {
            file = std::fopen(name, "w");
            if (!file) {
                stopped = true;
                return false;
            }
            opened_at = get_elapsed_seconds();
        }
        return true;
    }
    void account(int n, bool flush) {
        written += n > 0 ? static_cast<size_t>(n) : 0;
        lines++;
        if (flush) std::fflush(file);
        if (written > cap) {
            std::fflush(file);
            stopped = true;
        }
    }
    double now() const { return get_elapsed_seconds() - opened_at; }
};

TraceFile mq_all{"qv_mq_all.log", 0x8000000};
TraceFile mq_diag{"qv_mq.log", 0x800000};
TraceFile wait_log{"qv_wait.log", ~size_t{0}};
TraceFile cmds{"qv_cmds.log", ~size_t{0}};

constexpr uint32_t kSchedulerQueue = 0x8005C268;
constexpr uint32_t kCommandQueue = 0x8005C288;
constexpr uint32_t kAudioReplyQueue = 0x8005C560;

thread_local double wait_started = -1.0;

}  // namespace trace_files

namespace tf = trace_files;

void queue_event(uint8_t* rdram, const char* event, uint32_t mq, uint32_t msg, int extra) {
    static const bool on = env::is_set("QV_MQLOG_ALL");
    if (!on || !rdram) return;
    static const auto filter = tf::parse_queue_list(env::value("QV_MQLOG_MQ"));
    static const bool flush_each = env::is_set("QV_MQLOG_FLUSH");
    if (!tf::listed(filter, mq)) return;
    std::lock_guard lock(tf::mq_all.mutex);
    if (!tf::mq_all.begin()) return;
    const uint32_t thr = get_current_thread();
    const bool valid = is_valid_queue_address(mq);
    const int n =
        std::fprintf(tf::mq_all.file,
                     "[MQA] t=%.3f %s tid=%d thr=%08X mq=%08X msg=%08X valid=%d recvHead=%08X sendHead=%08X extra=%d\n",
                     tf::mq_all.now(), event, thr ? detail::thread_id_of(thr) : -1, thr, mq, msg,
                     valid ? static_cast<int>(dirura::mem_u32(rdram, mq + guest_mq::kValidCount)) : 0,
                     valid ? dirura::mem_u32(rdram, mq + guest_mq::kRecvList) : 0,
                     valid ? dirura::mem_u32(rdram, mq + guest_mq::kSendList) : 0, extra);
    tf::mq_all.account(n, flush_each || (tf::mq_all.lines + 1) % 1024 == 0);
}

void watched_queue(uint8_t* rdram, const char* event, uint32_t mq, uint32_t msg, int extra) {
    (void)msg;
    if (mq != tf::kSchedulerQueue || !is_diag_enabled() || !rdram) return;
    std::lock_guard lock(tf::mq_diag.mutex);
    if (!tf::mq_diag.begin()) return;
    const uint32_t thr = get_current_thread();
    const int n = std::fprintf(tf::mq_diag.file, "[MQ] t=%.3f %s tid=%d sender=%d valid=%d blockedHead=%08X extra=%d\n",
                               tf::mq_diag.now(), event, thr ? detail::thread_id_of(thr) : -1,
                               thr ? detail::thread_id_of(thr) : -1,
                               static_cast<int>(dirura::mem_u32(rdram, mq + guest_mq::kValidCount)),
                               dirura::mem_u32(rdram, mq + guest_mq::kRecvList), extra);
    tf::mq_diag.account(n, true);
}

namespace trace_files {
bool wait_watched(uint32_t mq) {
    static const bool on = env::is_set("QV_WAITLOG");
    if (!on) return false;
    static const std::string spec = [] {
        std::string v = env::value("QV_WAITLOG_MQ");
        return v.empty() ? std::string("8005C560,8005C4F0,8005C528,8005C4B8,8005C598") : v;
    }();
    static const bool all = spec == "all";
    static const auto list = parse_queue_list(spec);
    return all || (!list.empty() && listed(list, mq));
}

void wait_line(const char* event, uint32_t mq, uint32_t msg, int valid, double dt_ms) {
    std::lock_guard lock(wait_log.mutex);
    if (wait_log.lines >= 1000000 || !wait_log.begin()) return;
    const uint32_t thr = get_current_thread();
    const int n = std::fprintf(wait_log.file, "[WAIT] t=%.3f %-10s tid=%d mq=%08X msg=%08X valid=%d dt=%.2fms\n",
                               wait_log.now(), event, thr ? detail::thread_id_of(thr) : -1, mq, msg, valid, dt_ms);
    wait_log.account(n, true);
}
}  // namespace trace_files

void wait_begin(uint32_t mq) {
    if (!tf::wait_watched(mq)) return;
    if (tf::wait_started < 0) {
        tf::wait_started = get_elapsed_seconds();
        tf::wait_line("recv-block", mq, 0, 0, 0.0);
    }
}

void wait_send(uint8_t* rdram, uint32_t mq, uint32_t msg) {
    if (!tf::wait_watched(mq)) return;
    tf::wait_line("send", mq, msg, static_cast<int>(dirura::mem_u32(rdram, mq + guest_mq::kValidCount)), 0.0);
}

void gate(uint8_t* rdram, const char* event, uint32_t mq, uint32_t msg) {
    if (mq != 0x8005C4F0 && mq != 0x8005C528) return;
    if (!env::is_set("QV_GATELOG") || !rdram) return;
    static const double opened = get_elapsed_seconds();
    // The message is the guest address of a record; only its word at +8 is read.
    const bool record = (msg & 3) == 0 && dirura::in_rdram(msg, 12);
    const uint32_t fl8 = record ? dirura::mem_u32(rdram, msg + 8) : 0;
    std::fprintf(stderr, "[GATE2] t=%.3f %s mq=%08X msg=%08X fl8=%08X cnt=%u\n", get_elapsed_seconds() - opened, event,
                 mq, msg, fl8, dirura::mem_u32(rdram, 0x8005CD4C));
}

void command_queue_block(uint32_t mq) {
    if (mq != tf::kCommandQueue || !is_diag_enabled()) return;
    const uint32_t sp = get_current_sp();
    if (sp == 0 || sp > 0x8005AFFF) return;
    static std::atomic<int> stops{0};
    const int stop = stops.fetch_add(1) + 1;
    if (stop < 3 || stop > 8) return;
    const std::string name = "qv_ring2_" + std::to_string(stop) + ".log";
    FILE* f = std::fopen(name.c_str(), "w");
    if (!f) return;
    const uint64_t n = std::min<uint64_t>(call_ring_count(), 60000);
    std::fprintf(f, "=== ring2 parada=%d sp=%08X n=%d ===\n", stop, sp, static_cast<int>(n));
    call_ring_dump(f, n);
    std::fclose(f);
}

void wait_end(uint8_t* rdram, uint32_t mq, uint32_t msg) {
    if (tf::wait_started < 0) return;
    const double dt = (get_elapsed_seconds() - tf::wait_started) * 1000.0;
    tf::wait_started = -1.0;
    if (!tf::wait_watched(mq)) return;
    tf::wait_line("recv-ok", mq, msg, static_cast<int>(dirura::mem_u32(rdram, mq + guest_mq::kValidCount)), dt);
}

void received(uint32_t mq, uint32_t msg) {
    if (mq == tf::kCommandQueue && is_diag_enabled()) {
        std::lock_guard lock(tf::cmds.mutex);
        if (tf::cmds.begin())
            tf::cmds.account(std::fprintf(tf::cmds.file, "sp=%08X msg=%08X\n", get_current_sp(), msg), true);
    }
    if (mq == tf::kAudioReplyQueue && env::verbose()) {
        static std::atomic<unsigned long long> n{0};
        const unsigned long long k = n.fetch_add(1) + 1;
        if (k <= 30 || k % 200 == 0) {
            std::fprintf(stderr, "[R560] n=%llu tid=%d msg=%08X\n", k, detail::thread_id_of(get_current_thread()), msg);
        }
    }
}

}  // namespace hostos::traces
