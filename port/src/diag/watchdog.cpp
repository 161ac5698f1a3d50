// The watchdogs of QV_DIAG: a minimal RAM watchdog, a hang watchdog with state
// snapshots, and a stall sampler. They only read shared state (guest memory,
// the thread-context table, atomic counters) and take no lock.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "dirura/memory.h"
#include "hostos/messages.h"
#include "hostos/threads.h"
#include "hostos/vi.h"
#include "qv/diag/crash.h"
#include "qv/diag/diag.h"
#include "qv/diag/watchdog.h"
#include "qv/port_state.h"

namespace watchdog {

namespace hp = hostos::platform;

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double setting(const char* name, double fallback) {
    const char* v = hp::get_env(name);
    return v && *v ? std::strtod(v, nullptr) : fallback;
}

unsigned long long ull(uint64_t v) { return static_cast<unsigned long long>(v); }

// Guest memory as the port sees it; zeros before the game started.
uint32_t word_at(uint32_t addr) {
    const uint8_t* rdram = qv::get_hook_rdram();
    if (!rdram) return 0;
    uint32_t w;
    std::memcpy(&w, rdram + (addr - 0x80000000u), 4);
    return w;
}
uint16_t half_at(uint32_t addr) {
    const uint8_t* rdram = qv::get_hook_rdram();
    return rdram ? dirura::mem_u16(rdram, addr) : 0;
}
uint8_t byte_at(uint32_t addr) {
    const uint8_t* rdram = qv::get_hook_rdram();
    return rdram ? dirura::mem_u8(rdram, addr) : 0;
}

int list_contexts(ThreadContextInfo (&out)[32]) { return list_thread_contexts(out, 32); }

void write_last_calls(int fd, const MipsContext* ctx, const char* head) {
    uint32_t calls[16];
    const int n = copy_call_ring(ctx, calls);
    report_printf(fd, "%s", head);
    for (int i = 0; i < n; i++) report_printf(fd, " %08X", calls[i]);
    report_printf(fd, "\n");
}

// The id, state, queue and sp of a guest thread record, as far as they can be read.
struct Shadow {
    uint32_t id = 0xFFFFFFFF, state = 0xFFFFFFFF, queue = 0, sp = 0;
};
Shadow shadow_of(const uint8_t* record) {
    Shadow s;
    const uint8_t* rdram = qv::get_hook_rdram();
    if (!rdram || !record || record < rdram || record >= rdram + 0x800000) return s;
    const uint32_t t = static_cast<uint32_t>(record - rdram) + 0x80000000u;
    s.id = dirura::mem_u32(rdram, t + hostos::guest_thread::kId);
    s.state = dirura::mem_u16(rdram, t + hostos::guest_thread::kState);
    s.queue = dirura::mem_u32(rdram, t + hostos::guest_thread::kQueue);
    s.sp = dirura::mem_u32(rdram, t + hostos::guest_thread::kSp);
    return s;
}

void write_thread_report(int fd) {
    ThreadContextInfo list[32];
    const int n = list_contexts(list);
    report_printf(fd, "[HANG] hilos de juego con contexto: %d\n", n);
    for (int i = 0; i < n; i++) {
        const Shadow s = shadow_of(list[i].thread_record);
        report_printf(fd, "[HANG] ctx%d tid=%d (sombra: id=%u state=%u queue=%08X sp=%08X) ctx_sp=%08X\n", i,
                      static_cast<int>(list[i].thread_id), s.id, s.state, s.queue, s.sp,
                      static_cast<uint32_t>(list[i].context->r29));
        write_context_register_lines(fd, i, list[i].thread_id, list[i].context);
        if (s.state == 2) write_stack_scan(fd, static_cast<uint32_t>(list[i].context->r29));
        write_last_calls(fd, list[i].context, "[HANG]   ultimas llamadas:");
    }
}

RamWatchdog::RamWatchdog(double limit, Clock::time_point now)
    : limit_(limit), polls_{qv::get_input_poll_count(), now} {}

void RamWatchdog::tick(Clock::time_point now) {
    const uint64_t polls = qv::get_input_poll_count();
    if (polls_.advance(polls, now)) {
        dumped_ = false;
        return;
    }
    const double stalled = polls_.stalled(now);
    if (polls == 0 || dumped_ || stalled < limit_) return;
    const int fd = hp::open_report_file("qv_hang_ram.log", true);
    report_printf(fd, "=== QV cuelgue (watchdog RAM): polls parados %.1fs VI=%llu polls=%llu ===\n", stalled,
                  ull(hostos::get_vi_count()), ull(polls));
    dump_guest_memory(fd, "qv_hang");
    hp::close_report_file(fd);
    std::fprintf(stderr, "[HANG] volcado RAM (watchdog minimo) escrito (polls %.1fs, VI=%llu)\n", stalled,
                 ull(hostos::get_vi_count()));
    dumped_ = true;
}

void write_state_snapshot(int fd, double t, uint64_t polls, uint64_t audio) {
    report_printf(fd, "=== QV estado t=%.1f VI=%llu vi_ticks=%llu polls=%llu audio=%llu pending_ext=%llu ===\n", t,
                  ull(hostos::get_vi_count()), ull(hostos::get_vi_iterations()), ull(polls), ull(audio),
                  ull(hostos::external_queue_size()));
    report_printf(fd,
                  "[STATE] trans 42D0=%08X 7730=%08X 7738=%08X 7748=%08X 7750=%08X g2=%08X cnt30=%08X objCB=%08X "
                  "a8=%04X a8b=%04X q4F0=%08X q268=%08X m188=%08X m181=%02X b908=%08X t37760=%08X aa90=%08X\n",
                  word_at(0x8008D580), word_at(0x80037730), word_at(0x80037738), word_at(0x80037748),
                  word_at(0x80037750), word_at(0x801D8CE8), word_at(0x801D8DA8), word_at(0x8024AB14),
                  half_at(0x8024ABA2), half_at(0x8024AA3A), word_at(0x8005C4F0), word_at(0x8005C268),
                  word_at(0x801BBD78), byte_at(0x801BBD72), word_at(0x8004B908), word_at(0x80037760),
                  word_at(0x8018AA90));
    report_printf(fd, "[STATE] mq:");
    for (uint32_t q : {0x8005C268u, 0x8005C4F0u, 0x8005C560u, 0x8005C288u, 0x8005C4B8u, 0x8005C598u, 0x8005C528u}) {
        report_printf(fd, " %08X=%08X/%08X/%08X/%d", q, word_at(q), word_at(q + 4), word_at(q + 8),
                      static_cast<int>(word_at(q + 12)));
    }
    report_printf(fd, "\n");
    ThreadContextInfo list[32];
    const int n = list_contexts(list);
    report_printf(fd, "[STATE] hilos de juego con contexto: %d\n", n);
    for (int i = 0; i < n; i++) {
        write_context_register_lines(fd, i, list[i].thread_id, list[i].context);
        write_last_calls(fd, list[i].context, "[HANG]   ultimas llamadas:");
    }
}

HangWatchdog::HangWatchdog(double limit, double force, double state_interval, Clock::time_point now)
    : limit_(limit),
      force_(force),
      state_interval_(state_interval),
      test_flag_(hp::get_env("QV_TEST_FLAG")),
      started_(now),
      last_state_(now),
      polls_{qv::get_input_poll_count(), now},
      audio_{qv::get_audio_queue_count(), now} {}

HangWatchdog::~HangWatchdog() { hp::close_report_file(state_fd_); }

void HangWatchdog::watch_flags(Clock::time_point now) {
    uint8_t* rdram = qv::get_hook_rdram();
    if (!rdram) return;
    const uint16_t a = static_cast<uint16_t>(word_at(0x80037748));
    const uint16_t b = static_cast<uint16_t>(word_at(0x8003774C));
    if (!flag_known_) {
        flag_known_ = true;
        flag_a_ = a;
        flag_b_ = b;
        flag_check_start_ = now;
        return;
    }
    if (test_flag_ && !flag_forced_ && seconds_between(flag_check_start_, now) >= std::strtod(test_flag_, nullptr)) {
        dirura::mem_w16(rdram, 0x80037748 + 2, 1);
        dirura::mem_w16(rdram, 0x8003774C + 2, 0);
        std::fprintf(stderr, "[FLAG] forzado flag 0x80037748=1\n");
        flag_forced_ = true;
    }
    if (a != flag_a_ || b != flag_b_) {
        const int fd = hp::open_report_file("qv_flag.log", true);
        report_printf(fd, "[FLAG] 0x80037748: %04X -> %04X   0x8003774C: %04X -> %04X (VI=%llu)\n", flag_a_, a, flag_b_,
                      b, ull(hostos::get_vi_count()));
        hp::close_report_file(fd);
        flag_a_ = a;
        flag_b_ = b;
    }
}

void HangWatchdog::tick(Clock::time_point now) {
    // 1. Flag watch.
    watch_flags(now);
    // 2. Counters.
    const uint64_t polls = qv::get_input_poll_count();
    const uint64_t audio = qv::get_audio_queue_count();
    const uint64_t vi = hostos::get_vi_count();
    // 3. Snapshot.
    if (state_interval_ > 0 && seconds_between(last_state_, now) >= state_interval_) {
        last_state_ = now;
        if (state_fd_ < 0) {
            state_fd_ = hp::open_report_file("qv_state.log", false);
            std::fprintf(stderr, "[HANG] qv_state.log abierto\n");
        }
        if (state_bytes_ < (8ll << 20)) {
            ThreadContextInfo list[32];
            state_bytes_ += 320 + 330ll * list_contexts(list);
            write_state_snapshot(state_fd_, seconds_between(started_, now), polls, audio);
        }
    }
    // 4. Audio progress.
    audio_.advance(audio, now);
    // 5. Forced dump.
    if (force_ > 0 && !forced_ && seconds_between(started_, now) >= force_) {
        const int fd = hp::open_report_file("qv_hang.log", true);
        report_printf(fd, "=== QV cuelgue (forzado por QV_HANG_FORCE=%.0f) VI=%llu ===\n", force_, ull(vi));
        write_thread_report(fd);
        dump_guest_memory(fd, "qv_hang");
        hp::close_report_file(fd);
        std::fprintf(stderr, "[HANG] volcado forzado escrito (VI=%llu)\n", ull(vi));
        forced_ = true;
        dumped_ = true;
        return;
    }
    // 6. Stall.
    if (polls_.advance(polls, now)) {
        dumped_ = false;
        return;
    }
    const double poll_stall = polls_.stalled(now);
    const double audio_stall = audio_.stalled(now);
    if (dumped_ || polls == 0) return;
    if (poll_stall < limit_ && !(audio != 0 && audio_stall >= limit_)) return;
    const int fd = hp::open_report_file("qv_hang.log", true);
    report_printf(fd, "=== QV cuelgue: polls parados %.1fs / audio parado %.1fs (VI=%llu) ===\n", poll_stall,
                  audio_stall, ull(vi));
    report_printf(fd, "[HANG] vi_ticks=%llu pending_ext_msgs=%llu (si vi_ticks no sube: hilo VI del runtime parado)\n",
                  ull(hostos::get_vi_iterations()), ull(hostos::external_queue_size()));
    dump_guest_memory(fd, "qv_hang");
    write_thread_report(fd);
    hp::close_report_file(fd);
    std::fprintf(stderr, "[HANG] volcado escrito (polls %.1fs, audio %.1fs, VI=%llu)\n", poll_stall, audio_stall,
                 ull(vi));
    dumped_ = true;
}

StallSampler::StallSampler(Clock::time_point now) : polls_{qv::get_input_poll_count(), now} {}

void StallSampler::tick(Clock::time_point now) {
    const uint64_t polls = qv::get_input_poll_count();
    if (polls_.advance(polls, now)) {
        samples_ = 0;
        return;
    }
    const double stalled = polls_.stalled(now);
    if (stalled < 0.2 || samples_ >= 30) return;
    samples_++;
    const int fd = hp::open_report_file("qv_slice.log", true);
    report_printf(fd, "=== stall %.2fs VI=%llu polls=%llu (muestra %d) ===\n", stalled, ull(hostos::get_vi_count()),
                  ull(polls), samples_);
    ThreadContextInfo list[32];
    const int n = list_contexts(list);
    report_printf(fd, "hilos con contexto: %d\n", n);
    for (int i = 0; i < n; i++) {
        write_context_register_lines(fd, i, list[i].thread_id, list[i].context);
        write_stack_scan(fd, static_cast<uint32_t>(list[i].context->r29));
        write_last_calls(fd, list[i].context, "[SLICE]   ultimas llamadas:");
    }
    hp::close_report_file(fd);
}

// Runs one watchdog forever, a pass after every sleep.
template <class Watchdog>
void run_forever(Watchdog& watchdog, Clock::duration period) {
    for (;;) {
        std::this_thread::sleep_for(period);
        watchdog.tick(Clock::now());
    }
}

}  // namespace watchdog

void start_diagnostic_threads() {
    const double limit = watchdog::setting("QV_HANG_SECS", 15);
    const double force = watchdog::setting("QV_HANG_FORCE", 0);
    const double state = watchdog::setting("QV_STATE_SECS", 5);
    std::fprintf(stderr, "[HANG] watchdog activo (limite %.0fs%s); snapshots cada %.0fs\n", limit,
                 force > 0 ? ", force-test" : "", state);
    using namespace std::chrono_literals;
    using watchdog::Clock;
    std::thread([limit] {
        watchdog::RamWatchdog ram(limit, Clock::now());
        watchdog::run_forever(ram, 1s);
    }).detach();
    std::thread([=] {
        watchdog::HangWatchdog hang(limit, force, state, Clock::now());
        watchdog::run_forever(hang, 1s);
    }).detach();
    std::thread([] {
        watchdog::StallSampler sampler(Clock::now());
        watchdog::run_forever(sampler, 250ms);
    }).detach();
}
