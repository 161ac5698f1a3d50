// The lookup's per-address wrappers. Each calls the function that the function
// map holds at its address at the moment of the call, with its own records
// around the call: traces to stderr or to their log files, stack-pointer
// checks, and, under their switches, the few changes of behaviour (the dropped
// handler stores and the restored sp).
//
// Wrappers run on the game thread that looked the address up, under the run
// lock, so only one runs at a time: their counters and files need no lock.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "dirura/diag.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "hostos/platform/platform.h"
#include "hostos/threads.h"
#include "hostos/timers.h"
#include "hostos/vi.h"
#include "qv/diag/address_wrappers.h"
#include "qv/diag/canaries.h"
#include "qv/diag/diag.h"
#include "qv/diag/frame_counter.h"
#include "qv/diag/guest_words.h"
#include "qv/diag/watch_window.h"
#include "qv/port_state.h"

namespace qv::diag {
std::atomic<uint64_t> frame_counter{0};
}

namespace {

using dirura::GuestFn;
using dirura::WrapperList;
using ull = unsigned long long;

std::atomic<FileDecodeHook> g_file_decode_hook{nullptr};

// A variable counts as set when it exists, also empty.
bool env_on(const char* name) { return hostos::platform::get_env(name) != nullptr; }

bool table_trace_on() {
    static const bool on = env_on("QV_TBLTRACE") || env_on("QV_LSTTRACE");
    return on;
}
bool gate_a_on() {
    static const bool on = env_on("QV_GATE_A");
    return on;
}
bool m7gate_on() {
    static const bool on = env_on("QV_M7GATE");
    return on;
}
bool epoch_trace_on() {
    static const bool on = env_on("QV_EPOCHTRACE");
    return on;
}
bool lst() { return env_on("QV_LSTTRACE"); }

ull vi() { return static_cast<ull>(hostos::get_vi_count()); }
ull sample() { return static_cast<ull>(hostos::get_replay_sample_index()); }
ull gframe() { return static_cast<ull>(qv::diag::frame_counter.load()); }

// Guest reads at whatever address a register holds, masked into guest memory:
// a trace never faults on a bad pointer.
uint32_t gw(const uint8_t* rdram, uint32_t a) { return qv::diag::guest_word(rdram, a & ~3u); }
uint32_t gh(const uint8_t* rdram, uint32_t a) { return qv::diag::guest_half(rdram, a & ~1u); }
uint32_t gb(const uint8_t* rdram, uint32_t a) { return qv::diag::guest_byte(rdram, a); }

// The id word of the running guest thread's record, or -1.
int current_tid(const uint8_t* rdram) {
    const uint32_t t = hostos::get_current_thread();
    return t == 0 ? -1 : static_cast<int>(gw(rdram, t + 20));
}

// A log file opened once, on first use.
struct LogFile {
    const char* name;
    const char* mode;
    FILE* file = nullptr;
    bool tried = false;
    FILE* get() {
        if (!tried) {
            tried = true;
            file = std::fopen(name, mode);
        }
        return file;
    }
};

LogFile g_spchk{"qv_spchk.log", "w"};
LogFile g_chain{"qv_chain.log", "w"};
LogFile g_scheddisp{"qv_scheddisp.log", "w"};
// The four battle wrappers and the process-loop wrapper write one file; one
// handle keeps their records from overwriting one another.
LogFile g_m55spfix{"qv_m55spfix.log", "w"};
LogFile g_b280call{"qv_b280call.log", "w"};
LogFile g_b280set{"qv_b280set.log", "w"};

int trace_ms() { return static_cast<int>(get_trace_milliseconds()); }

// One call of a wrapper: the registers, guest memory and the found function.
struct Call {
    uint8_t* rdram;
    MipsContext* ctx;
    GuestFn* found;
    uint32_t address;
    const char* label;
    void* host_caller;
    void* self;

    uint32_t r(unsigned n) const { return static_cast<uint32_t>(ctx->gprs()[n]); }
    uint32_t a0() const { return r(4); }
    uint32_t a1() const { return r(5); }
    uint32_t a2() const { return r(6); }
    uint32_t a3() const { return r(7); }
    uint32_t v0() const { return r(2); }
    uint32_t v1() const { return r(3); }
    uint32_t t6() const { return r(14); }
    uint32_t sp() const { return r(29); }
    uint32_t ra() const { return r(31); }
    uint32_t w(uint32_t a) const { return gw(rdram, a); }
    uint32_t h(uint32_t a) const { return gh(rdram, a); }
    uint32_t b(uint32_t a) const { return gb(rdram, a); }
    void run() const {
        if (found) found(rdram, ctx);
    }
};

// ---- stack checks ----

void stack_check(const Call& c, uint32_t sp_entry) {
    const uint32_t sp_exit = c.sp();
    if (sp_entry == 0 || sp_exit == sp_entry) return;
    if (FILE* f = g_spchk.get()) {
        std::fprintf(f, "[SPCHK] %-24s entry=%08X exit=%08X delta=%+d ra=%08X\n", c.label, sp_entry, sp_exit,
                     static_cast<int>(static_cast<int64_t>(sp_exit) - static_cast<int64_t>(sp_entry)), c.ra());
        std::fflush(f);
    }
}

void body_stack_check(Call& c) {
    const uint32_t sp = c.sp();
    c.run();
    stack_check(c, sp);
}

// The four battle wrappers: with QV_M55SPFIX the sp comes back to its entry value.
void body_battle_spfix(Call& c) {
    static std::array<long, 4> counts{};
    const uint32_t sp = c.sp();
    c.run();
    stack_check(c, sp);
    if (!env_on("QV_M55SPFIX")) return;
    const size_t k = c.address == 0x80379410u ? 0 : c.address == 0x80379424u ? 1 : c.address == 0x80379444u ? 2 : 3;
    FILE* f = g_m55spfix.get();
    if (f && counts[k] < 500000) {
        std::fprintf(f, "[M55SPFIX] %s n=%ld vi=%llu sp=%08X->%08X (restaurado)\n", c.label, counts[k], vi(), sp,
                     c.sp());
        std::fflush(f);
    }
    counts[k]++;
    c.ctx->r29 = sext32(sp);
}

// ---- shared routines ----

std::array<uint32_t, 10> g_last_values = [] {
    std::array<uint32_t, 10> v{};
    v.fill(0xEEEEEEEEu);
    return v;
}();

}  // namespace

uint64_t get_trace_milliseconds() {
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

bool is_trc_trace_enabled() {
    static const bool on = env_on("QV_TRCTRACE");
    return on;
}

void log_timeline_check(int slot, const char* label, uint32_t value, const uint8_t* rdram) {
    if (slot < 0 || slot > 7) return;
    const ull count = vi();
    if (value == g_last_values[slot] && (count < 780 || count > 835)) return;
    g_last_values[slot] = value;
    std::fprintf(stderr, "[TL] t=%d vi=%llu CHAIN %s -> %08X (tl=%08X f28=%08X cnt=%u ev=%08X flag=%u f00=%08X)\n",
                 trace_ms(), count, label, value, gw(rdram, 0x801D8CE4), gw(rdram, 0x801DE828), gw(rdram, 0x801D8DA8),
                 gw(rdram, 0x801DE830), gw(rdram, 0x801D8CFC) & 0xFF, gw(rdram, 0x801D8D00));
}

void log_chain_event(const char* label, uint32_t a0, uint32_t a1, uint32_t extra) {
    FILE* f = g_chain.get();
    if (!f) return;
    std::fprintf(f, "[CHAIN] vi=%llu sample=%llu %-10s a0=%08X a1=%08X extra=%08X\n", vi(), sample(), label, a0, a1,
                 extra);
    std::fflush(f);
}

void check_venom_callback(const char* label, const uint8_t* rdram, const MipsContext* ctx) {
    static int records = 0;
    const uint32_t a1 = static_cast<uint32_t>(ctx->r5);
    if (a1 != 0xFF7F84CDu && a1 != 0xFFFF84CDu) return;
    std::lock_guard lock(qv::diag::venom_log_mutex());
    FILE* f = qv::diag::venom_log();
    if (!f || records >= 64) return;
    records++;
    const uint32_t sp = static_cast<uint32_t>(ctx->r29);
    std::fprintf(f, "=== VENOM #%d [%s] obj=%08X cb=%08X a2=%08X a3=%08X ra=%08X sp=%08X ===\n", records, label,
                 static_cast<uint32_t>(ctx->r4), a1, static_cast<uint32_t>(ctx->r6), static_cast<uint32_t>(ctx->r7),
                 static_cast<uint32_t>(ctx->r31), sp);
    qv::diag::write_stack_return_addresses(f, rdram, sp, 1536, 60);
    qv::diag::write_callring(f, ctx, "  callring:");
    std::fputs("  ring2-last512:\n", f);
    dump_long_ring(f, 512);
    std::fflush(f);
}

void log_list_lookup(const uint8_t* rdram, const MipsContext* ctx, const char* label) {
    const uint32_t idx = static_cast<uint32_t>(ctx->r4);
    const uint32_t p = gw(rdram, 0x80171CEC + 4 * idx);
    uint32_t q = 0, id1 = 65535, id2 = 65535;
    if (p != 0) {
        q = gw(rdram, p);
        if (q != 0) {
            id1 = gh(rdram, q);
            id2 = gh(rdram, q + 2);
        }
    }
    std::fprintf(stderr, "[LST] t=%d vi=%llu %s idx=%u arg=%08X p=%08X id1=%u id2=%u\n", trace_ms(), vi(), label, idx,
                 static_cast<uint32_t>(ctx->r5), q, id1, id2);
}

void log_scene_function(const char* label, const MipsContext* ctx) {
    if (!lst()) return;
    std::fprintf(stderr, "[TL] t=%d vi=%llu SCENEFN %s a0=%08X a1=%08X a2=%08X a3=%08X\n", trace_ms(), vi(), label,
                 static_cast<uint32_t>(ctx->r4), static_cast<uint32_t>(ctx->r5), static_cast<uint32_t>(ctx->r6),
                 static_cast<uint32_t>(ctx->r7));
}

void log_dispatch(const char* label, uint32_t handler, uint32_t target) {
    FILE* f = g_scheddisp.get();
    if (!f) return;
    std::fprintf(f, "[DISP] vi=%llu sample=%llu %-8s handler=%08X target=%08X\n", vi(), sample(), label, handler,
                 target);
    std::fflush(f);
}

namespace {

// ---- set A ----

struct RateClock {
    bool started = false;
    std::chrono::steady_clock::time_point first, last;
    // Seconds since the first call when a second has passed since the last line, else -1.
    double tick() {
        const auto now = std::chrono::steady_clock::now();
        if (!started) {
            started = true;
            first = last = now;
            return -1;
        }
        if (now - last < std::chrono::seconds(1)) return -1;
        last = now;
        return std::chrono::duration<double>(now - first).count();
    }
};

void body_main_loop(Call& c) {
    const ull frame = qv::diag::frame_counter.fetch_add(1) + 1;
    if (env_on("QV_FRAMERATE")) {
        static RateClock clock;
        const ull in = qv::get_input_poll_count();
        if (frame <= 40) std::fprintf(stderr, "[FRM] n=%llu vi=%llu in=%llu\n", frame, vi(), in);
        const double t = clock.tick();
        if (t >= 0) std::fprintf(stderr, "[FRM] t=%.2f frame=%llu vi=%llu in=%llu\n", t, frame, vi(), in);
    }
    body_stack_check(c);
}

void body_noop(Call& c) {
    if (env_on("QV_FRAMERATE")) {
        static ull n = 0;
        static RateClock clock;
        n++;
        const double t = clock.tick();
        if (t >= 0) std::fprintf(stderr, "[NOOP] t=%.2f n=%llu vi=%llu\n", t, n, vi());
    }
    c.run();
}

void body_decode_stream(Call& c) {
    const uint32_t source = c.a0(), dest = c.a1();
    const bool table = env_on("QV_TBLTRACE");
    if (table || env_on("QV_LDTRACE")) {
        std::fprintf(stderr, "[LD384] a0=%08X a1=%08X a2=%08X a3=%08X vi=%llu gframe=%llu s=%llu ra=%08X\n", source,
                     dest, c.a2(), c.a3(), vi(), gframe(), sample(), c.ra());
    }
    if (c.found) {
        if (FileDecodeHook hook = g_file_decode_hook.load()) {
            hook(c.rdram, c.ctx, c.found);
        } else {
            c.run();
        }
    }
    if (table) {
        const unsigned cursor = dest == 0x801BF1A0u ? c.b(0x801CC8C4) : 255u;
        std::fprintf(stderr, "[LD384] post dst=%08X 0x801CC8C4=%02X\n", dest, cursor);
    }
    load_overlay_by_source(source, sext32(dest));
}

void body_code_file_load(Call& c) {
    const uint32_t file = c.a0();
    const gpr dest = c.ctx->r5;
    c.run();
    if (c.v0() == 0 || file != 57) return;
    if (env_on("QV_TBLTRACE")) {
        std::fprintf(stderr, "[STREAM] id=%u dst=%08X -> registrar src=%06X\n", 57u, static_cast<uint32_t>(dest),
                     0x69E416u);
    }
    load_overlay_by_source(0x69E416, dest);
}

void body_process_goto(Call& c) {
    static int set_records = 0, no_b280 = 0, no_disable = 0;
    const uint32_t obj = c.a0(), cb = c.a1();
    if (env_on("QV_TBLTRACE")) std::fprintf(stderr, "[SETCB] obj=%08X cb=%08X\n", obj, cb);
    if (cb == 0x8021B280u && env_on("QV_B280TRACE") && set_records < 32) {
        if (FILE* f = g_b280set.get()) {
            set_records++;
            const long long host_rel = reinterpret_cast<intptr_t>(c.host_caller) - reinterpret_cast<intptr_t>(c.self);
            std::fprintf(f, "=== SET b280 #%d obj=%08X sp=%08X ra=%08X a2=%08X a3=%08X host_rel=%lld ===\n",
                         set_records, obj, c.sp(), c.ra(), c.a2(), c.a3(), host_rel);
            qv::diag::write_callring(f, c.ctx, "  callring:");
            std::fflush(f);
        }
    }
    check_venom_callback("800058dc", c.rdram, c.ctx);
    if (cb == 0x8021B280u && env_on("QV_NO_B280")) {
        if (no_b280 < 20) {
            no_b280++;
            std::fprintf(stderr, "[NO_B280] obj=%08X handler=%08X (publicacion ignorada)\n", obj, 0x8021B280u);
        }
        return;
    }
    if ((cb == 0xFF7F84CDu || cb == 0xFFFF84CDu) && env_on("QV_NO_DISABLE")) {
        if (no_disable < 20) {
            no_disable++;
            std::fprintf(stderr, "[NO_DISABLE] obj=%08X cb=%08X (escritura ignorada)\n", obj, cb);
        }
        return;
    }
    c.run();
}

void body_venom_800058f4(Call& c) {
    check_venom_callback("800058f4", c.rdram, c.ctx);
    c.run();
}

void body_gate_a(Call& c) {
    static int all = 0, with57 = 0;
    c.run();
    if (!gate_a_on()) return;
    all++;
    if (c.a1() != 57) return;
    with57++;
    if (with57 > 200) return;
    std::fprintf(stderr, "[GATE_A] #%d/%d a0=%08X a1=%08X a2=%08X ret=%u 42D0=%08X 181=%02X 188=%08X mode7DD92=%08X\n",
                 with57, all, c.a0(), 57u, c.a2(), c.v0(), c.w(0x8008D580), c.b(0x801BBD71), c.w(0x801BBD78),
                 c.b(0x8017DD92));
}

void body_m7gate(Call& c) {
    static int n = 0;
    c.run();
    if (!m7gate_on() || c.a1() != 0x80127014u || n >= 400) return;
    n++;
    const uint32_t a0 = c.a0(), p38 = c.w(a0 + 0x38);
    std::fprintf(stderr, "[M7GATE] #%d a0=%08X ret=%u 188=%08X 181=%02X p38=%08X p38+1E=%04X a0+36=%04X a0+2C=%08X\n",
                 n, a0, c.v0(), c.w(0x801BBD78), c.b(0x801BBD71), p38, c.h(p38 + 0x1E), c.h(a0 + 0x36), c.w(a0 + 0x2C));
}

void body_epoch(Call& c) {
    const bool on = epoch_trace_on();
    if (on) {
        std::fprintf(stderr, "[EPOCH] ENTER vi=%llu epoch_prev=%08X%08X\n", vi(), c.w(0x801D8D80), c.w(0x801D8D84));
    }
    c.run();
    if (on) {
        std::fprintf(stderr, "[EPOCH] SET vi=%llu epoch=%08X%08X (helper_ret=%08X:%08X)\n", vi(), c.w(0x801D8D80),
                     c.w(0x801D8D84), c.v0(), c.v1());
    }
}

// ---- sets C and T: the message lists ----

void body_push(Call& c) {
    std::fprintf(stderr, "[PUSH] tid=%d obj=%08X node=%08X q=%08X oldhead=%08X\n", current_tid(c.rdram), c.a0(), c.a1(),
                 c.a2(), c.w(c.a0() + 0x888));
    if (c.a0() == 0x8005C4B0u && (c.a2() == 0x8005C288u || c.a2() == 0x80091DA0u)) {
        qv::diag::watch_list_node(c.a1());
    }
    c.run();
}

void body_pop(Call& c) {
    std::fprintf(stderr, "[POP ] tid=%d obj=%08X node=%08X\n", current_tid(c.rdram), c.a0(), c.a1());
    c.run();
}

bool queue_ok(const uint8_t* rdram, uint32_t q) {
    if ((q & 3) != 0 || q < 0x80040000u || q > 0x801FFFFFu || (q & 0x1FFFFFFFu) >= 0x7FFFE9u) return false;
    const uint32_t count = gw(rdram, q + 16), valid = gw(rdram, q + 8), first = gw(rdram, q + 12),
                   msg = gw(rdram, q + 20);
    return count >= 1 && count <= 4096 && valid <= count && first < count && msg >= 0x80000000u && msg <= 0x807FFFFFu;
}

void body_broadcast(Call& c) {
    static ull calls = 0;
    static std::array<uint32_t, 16> heads{};
    static size_t head_count = 0;
    struct Node {
        uint32_t node, next, q;
        bool qok;
    };
    const uint32_t head = c.w(c.a0() + 0x888);
    std::array<Node, 64> walked{};
    int len = 0;
    bool corrupt = false;
    for (uint32_t node = head; node != 0 && len < 64;) {
        if ((node & 3) != 0 || node < 0x80040000u || node > 0x807FFFFFu) {
            walked[len++] = {node, 0, 0, false};
            corrupt = true;
            break;
        }
        if (std::any_of(walked.begin(), walked.begin() + len, [&](const Node& n) { return n.node == node; })) {
            corrupt = true;
            break;
        }
        const uint32_t next = c.w(node), q = c.w(node + 4);
        const bool ok = queue_ok(c.rdram, q);
        walked[len++] = {node, next, q, ok};
        if (!ok) {
            corrupt = true;
            break;
        }
        node = next;
    }
    const int tid = current_tid(c.rdram);
    if ((len > 8 || corrupt) &&
        std::find(heads.begin(), heads.begin() + head_count, head) == heads.begin() + head_count) {
        if (head_count < heads.size()) heads[head_count++] = head;
        if (FILE* f = std::fopen("qv_bcorrupt.log", "a")) {
            std::fprintf(f, "[BCORRUPT] n=%llu tid=%d obj=%08X msg=%08X head=%08X plen=%d sp=%08X\n", calls, tid,
                         c.a0(), c.a1(), head, len, c.sp());
            for (int i = 0; i < len; i++) {
                std::fprintf(f, "      [%d] node=%08X next=%08X q=%08X qok=%d\n", i, walked[i].node, walked[i].next,
                             walked[i].q, walked[i].qok ? 1 : 0);
            }
            std::fputs("      last:", f);
            uint32_t targets[16];
            const int n = copy_call_ring(c.ctx, targets);
            for (int i = 0; i < n; i++) std::fprintf(f, " %08X", targets[i]);
            std::fputs("\n", f);
            std::fclose(f);
        }
    }
    if (calls < 10 || calls % 200 == 0) {
        std::fprintf(stderr, "[BCAST] n=%llu tid=%d obj=%08X msg=%08X head=%08X", calls, tid, c.a0(), c.a1(), head);
        uint32_t node = head;
        for (int i = 0; i < 8 && node != 0; i++) {
            std::fprintf(stderr, " [node=%08X q=%08X]", node, c.w(node + 4));
            node = c.w(node);
        }
        std::fputs("\n", stderr);
    }
    calls++;
    c.run();
}

// ---- set C ----

void body_dispatch_add(Call& c) {
    log_dispatch("add", c.a0(), c.a1());
    c.run();
}

void body_dispatch_run(Call& c) {
    log_dispatch("run", c.a0(), c.a1());
    c.run();
}

void body_sched(Call& c) {
    // The runtime's scheduler lines share the file: one handle for both.
    char line[192];
    std::snprintf(line, sizeof(line),
                  "[SCHED] vi=%llu sample=%llu a0=%08X a1=%08X 42CC=%08X 42BC=%08X 42D0=%08X 42C8=%02X\n", vi(),
                  sample(), c.a0(), c.a1(), c.w(0x8008D57C), c.w(0x8008D56C), c.w(0x8008D580), c.w(0x8008D578) & 0xFF);
    hostos::sched_log_line(line);
    c.run();
}

void body_chain_in(Call& c) {
    log_chain_event(c.label, c.a0(), c.a1(), 0);
    c.run();
}

void body_chain_b240(Call& c) {
    log_chain_event("b240-in", c.a0(), c.a1(), 0);
    c.run();
    log_chain_event("b240-out", c.a0(), c.a1(), c.v0());
}

thread_local int tls_b280_depth = 0;

void body_b280(Call& c) {
    static long records = 0;
    static std::array<std::pair<uint32_t, uint32_t>, 16> objects{};
    static size_t object_count = 0;
    const uint32_t obj = c.a0();
    uint32_t objcount = 0;
    auto it = std::find_if(objects.begin(), objects.begin() + object_count, [&](auto& e) { return e.first == obj; });
    if (it != objects.begin() + object_count) {
        objcount = ++it->second;
    } else if (object_count < objects.size()) {
        objects[object_count++] = {obj, 1};
        objcount = 1;
    }
    tls_b280_depth++;
    FILE* f = records < 500000 ? g_b280call.get() : nullptr;
    if (f) {
        records++;
        std::fprintf(f, "[B280CALL] n=%ld vi=%llu tid=%d depth=%d obj=%08X a1=%08X sp=%08X ra=%08X objcount=%u\n",
                     records, vi(), current_tid(c.rdram), tls_b280_depth, obj, c.a1(), c.sp(), c.ra(), objcount);
        std::fflush(f);
    }
    c.run();
    tls_b280_depth--;
}

// The process loop: under QV_M55SPFIX its dispatch list is logged first and
// its sp comes back to the entry value.
void body_process_loop_c(Call& c) {
    static long disp_records = 0, fix_records = 0;
    const bool fix = env_on("QV_M55SPFIX");
    if (fix && disp_records < 4000) {
        std::lock_guard lock(dispatch_log_mutex());
        if (FILE* f = dispatch_log()) {
            const uint32_t head = c.w(0x80089378);
            std::fprintf(f, "[DISP] n=%ld vi=%llu a0=%08X head=%08X", disp_records, vi(), c.a0(), head);
            uint32_t node = head;
            for (int i = 0; i < 4 && node != 0; i++) {
                std::fprintf(f, " [%08X 18=%08X 1C=%08X 20=%08X]", node, c.w(node + 0x18), c.w(node + 0x1C),
                             c.w(node + 0x20));
                node = c.w(node);
            }
            std::fputs("\n", f);
            std::fflush(f);
        }
        disp_records++;
    }
    const uint32_t sp = c.sp();
    c.run();
    stack_check(c, sp);
    if (fix && c.sp() != sp) {
        if (fix_records < 500000) {
            if (FILE* f = g_m55spfix.get()) {
                std::fprintf(f, "[DISP-SPFIX] n=%ld vi=%llu sp=%08X->%08X (restaurado)\n", fix_records, vi(), sp,
                             c.sp());
                std::fflush(f);
            }
        }
        fix_records++;
        c.ctx->r29 = sext32(sp);
    }
}

// ---- set T ----

void body_submit(Call& c) {
    std::fprintf(stderr, "[SUBM] t=%.3f tid=%d msg=%08X mq=%08X fl8=%08X cnt=%u\n", get_elapsed_seconds(),
                 current_tid(c.rdram), c.a2(), c.a1(), c.w(c.a2() + 8), c.w(0x8005CD4C));
    c.run();
    std::fprintf(stderr, "[SUBM] -> t=%.3f cnt=%u\n", get_elapsed_seconds(), c.w(0x8005CD4C));
}

void body_list_register(Call& c) {
    if (lst()) {
        const uint32_t p = c.a0();
        std::fprintf(stderr, "[LST] t=%d REG ptr=%08X cnt=%u ra=%08X\n", trace_ms(), p, c.b(0x8008946D), c.ra());
        for (int i = 0; i < 16; i++) {
            const uint32_t w0 = c.w(p + 8 * i), w1 = c.w(p + 8 * i + 4);
            const bool end = (w0 & 0x40000000u) != 0;
            std::fprintf(stderr, "[LST]   e[%d] %08X %08X (id=%04X arg=%08X)%s\n", i, w0, w1, w0 & 0xFFFF, w1,
                         end ? " END" : "");
            if (end) break;
        }
    }
    c.run();
}

void body_proc_slots(Call& c) {
    if (lst()) {
        uint32_t words[8];
        bool any = false;
        for (int i = 0; i < 8; i++) any |= (words[i] = c.w(0x800894F4 + 4 * i)) != 0;
        if (any) {
            std::fprintf(stderr, "[LST] t=%d PROC slots=", trace_ms());
            for (int i = 0; i < 8; i++) std::fprintf(stderr, i ? ",%08X" : "%08X", words[i]);
            std::fputs("\n", stderr);
        }
    }
    c.run();
}

void body_reg_4560(Call& c) {
    static int n = 0;
    const uint32_t a0 = c.a0(), d558 = c.b(0x8008D558);
    c.run();
    n++;
    if (n <= 60 || a0 == 116) {
        std::fprintf(stderr, "[REG] n=%d FUN_80004560 id=%04X d558=%02X -> %08X c0=%02X ff=%02X\n", n, a0 & 0xFFFF,
                     d558, c.v0(), c.b(0x8008D570), c.b(0x8008D5AF));
    }
}

void body_trc_reg(Call& c) {
    if (is_trc_trace_enabled()) std::fprintf(stderr, "[TRC] REG  id=0x%04X\n", c.a0() & 0xFFFF);
    c.run();
}

void body_file_load_dt(Call& c) {
    const bool on = env_on("QV_DTTRACE");
    const uint32_t id = c.a0();
    if (on) {
        std::fprintf(stderr, "[DT] id=%u dst=%08X ra=%08X low=%08X high=%08X t2=%08X,%08X\n", id, c.a1(), c.ra(),
                     c.w(0x80038FEC + 4 * id), c.w(0x80038FF0 + 4 * id), c.w(0x80037C54 + 8 * id),
                     c.w(0x80037C58 + 8 * id));
    }
    c.run();
    if (on) std::fprintf(stderr, "[DT]   id=%u ret=%08X\n", id, c.v0());
}

void body_process_loop_t(Call& c) {
    const uint32_t head = c.w(0x80089378);
    if (head == 0) {
        std::fputs("[DISP] head=0\n", stderr);
    } else {
        std::fprintf(stderr, "[DISP] head=%08X n=%08X f18=%08X f1C=%08X f20=%08X\n", head, c.w(head), c.w(head + 0x18),
                     c.w(head + 0x1C), c.w(head + 0x20));
    }
    c.run();
}

void body_trc_tbl(Call& c) {
    const uint32_t a0 = c.a0();
    c.run();
    const uint32_t v = c.v0() & 0xFFFF;
    if (is_trc_trace_enabled() && (a0 < 6 || (v != 0 && v != 0xFFFF))) {
        std::fprintf(stderr, "[TRC]   tbl[%u] = 0x%04X\n", a0, v);
    }
}

void body_find_slot(Call& c) {
    static constexpr std::array<uint32_t, 15> kIds = {330, 348, 180, 189, 331, 333, 334, 335,
                                                      336, 181, 184, 127, 130, 133, 152};
    const uint32_t id = c.a0() & 0xFFFF, sp = c.sp(), ra = c.ra();
    c.run();
    if (lst() && std::find(kIds.begin(), kIds.end(), id) != kIds.end()) {
        std::fprintf(stderr, "[LST] t=%d 17064 id=%u -> %08X\n", trace_ms(), id, c.v0());
    }
    if (id != 0 && (is_trc_trace_enabled() || id == 116)) {
        std::fprintf(stderr, "[TRC] FIND(0x%04X) END -> 0x%08X sp=%08X->%08X ra=%08X->%08X tbl=%04X %04X %04X %04X\n",
                     id, c.v0(), sp, c.sp(), ra, c.ra(), c.h(0x8008DFC0), c.h(0x8008DFC8), c.h(0x8008DFD0),
                     c.h(0x8008DFD8));
    }
}

void body_trc_setid(Call& c) {
    if (is_trc_trace_enabled() && (c.a1() & 0xFFFF) != 0) {
        std::fprintf(stderr, "[TRC] SETID idx=%u id=0x%04X\n", c.a0(), c.a1() & 0xFFFF);
    }
    c.run();
}

void body_trc_setptr(Call& c) {
    if (is_trc_trace_enabled() && c.a1() != 0) std::fprintf(stderr, "[TRC] SETPTR idx=%u ptr=0x%08X\n", c.a0(), c.a1());
    c.run();
}

void body_tkb(Call& c) {
    static ull n = 0;
    std::fprintf(stderr, "[TKB] entry n=%llu\n", n++);
    c.run();
}

void body_tka(Call& c) {
    static ull n = 0;
    const uint32_t a1 = c.a1();
    const bool bad = a1 != 0 && (a1 < 0x80000000u || a1 > 0x807FFFFFu);
    if (n < 10 || n % 200 == 0 || bad) {
        std::fprintf(stderr, "[TKA] n=%llu a0=%08X a1=%08X%s\n", n, c.a0(), a1, bad ? " BAD" : "");
    }
    n++;
    c.run();
}

void body_mdlb(Call& c) {
    static int n = 0;
    const uint32_t req = c.h(0x800CBB4C);
    if (n < 20 || n % 100 == 0 || req != 0) {
        std::fprintf(stderr, "[MDLB] n=%d ab0=%u req=%04X st=%02X\n", n, c.b(0x800CBAB0), req, c.b(0x800CBAF0));
    }
    n++;
    c.run();
}

void body_evqs(Call& c) {
    static int n = 0;
    if (n < 200) std::fprintf(stderr, "[EVQS] n=%d (estado==8)\n", n);
    n++;
    c.run();
}

void body_evq(Call& c) {
    static int n = 0;
    if (n < 200) {
        std::fprintf(stderr, "[EVQ] n=%d id=%04X ra=%08X a1=%08X a3=%08X cnt=%u\n", n, c.a0() & 0xFFFF, c.ra(), c.a1(),
                     c.a3(), c.b(0x800CBB22));
    }
    n++;
    c.run();
}

void body_evqc(Call& c) {
    static int n = 0;
    const uint32_t cnt0 = c.b(0x800CBB22);
    const uint32_t id = cnt0 != 0 ? (c.w(0x800CBB28) & 0xFFFF) : 0xFFFF;
    c.run();
    const uint32_t cnt1 = c.b(0x800CBB22);
    if (n < 100 || cnt0 != 0 || cnt1 != 0)
        std::fprintf(stderr, "[EVQC] n=%d cnt0=%u cnt1=%u id=%04X\n", n, cnt0, cnt1, id);
    n++;
}

void body_mdle(Call& c) {
    static int n = 0;
    const bool on = n < 40;
    if (on) {
        std::fprintf(stderr, "[MDLE] n=%d a0=%08X a1=%08X a2=%08X a3=%08X cb48=%08X cbb4c=%04X\n", n, c.a0(), c.a1(),
                     c.a2(), c.a3(), c.w(0x800CBB48), c.h(0x800CBB4C));
    }
    n++;
    c.run();
    if (on) std::fprintf(stderr, "[MDLE] -> cbb4c=%04X\n", c.h(0x800CBB4C));
}

void body_mdl(Call& c) {
    static int n = 0;
    if (n < 3000) {
        const uint32_t v1 = c.h(0x800CBB4C), idx = (v1 - 16) & 0xFFFF;
        std::fprintf(stderr, "[MDL] n=%d cnt=%u v1=%04X flag=%u idx=%X tbl=%u\n", n, c.b(0x800CBB4E), v1,
                     c.b(0x8008DC18), idx, c.b(0x80153072 + 4 * idx));
    }
    n++;
    c.run();
}

void body_evqh(Call& c) {
    static int n = 0;
    if (n < 200) {
        std::fprintf(stderr, "[EVQH] n=%d a0=%08X a1=%08X ab4=%04X ab8=%04X ab0=%08X cbb48=%08X\n", n, c.a0(), c.a1(),
                     c.h(0x800CBAAC), c.h(0x800CBAAE), c.w(0x800CBAB0), c.w(0x800CBB48));
    }
    n++;
    c.run();
}

void body_scd(Call& c) {
    static ull n = 0;
    if (n < 20 || n % 500 == 0) {
        std::fprintf(stderr, "[SCD] n=%llu a0=%08X a1=%08X a2=%08X a3=%08X\n", n, c.a0(), c.a1(), c.a2(), c.a3());
    }
    n++;
    c.run();
}

void body_voice(Call& c) {
    static int n = 0;
    c.run();
    if (n < 24) {
        const uint32_t voice = c.a1() != 0 ? c.w(c.a1()) : 0;
        const uint32_t cb = voice != 0 ? c.w(voice + 8) : 0;
        std::fprintf(stderr, "[VOICE] n=%d ret=%08X voice=%08X cb=%08X\n", n, c.v0(), voice, cb);
    }
    n++;
}

void body_os_get_time(Call& c) {
    static bool clock_done = false;
    static ull n = 0;
    c.run();
    const ull count = vi();
    const ull t = (ull{c.v0()} << 32) | c.v1();
    if (!clock_done && count >= 401 && count <= 999 && env_on("QV_CLOCKDIAG")) {
        clock_done = true;
        const uint32_t target = c.w(0x8017AA90);
        std::fprintf(stderr, "[CLOCK] target[0x8017AA90]=%u (0x%X) VI=%llu osGetTime=%llu (%llu ms)\n", target, target,
                     count, t, t / 46875);
    }
    if (lst() && count < 1000 && n % 500000 == 0) {
        std::fprintf(stderr, "[TL] t=%d vi=%llu OSGETTIME n=%llu v=%016llX (%llu ms)\n", trace_ms(), count, n, t,
                     t / 46875);
    }
    n++;
}

void body_fb(Call& c) {
    static int n = 0;
    c.run();
    if (n++ < 40) std::fprintf(stderr, "[FB ] 35050 ret=%08X\n", c.v0());
}

void body_m23_4c54(Call& c) {
    static ull n = 0;
    if (n < 8 || n % 500 == 0) {
        std::fprintf(stderr,
                     "[M23] FUN_80124C54 n=%llu vi=%llu a0=%08X a1=%08X bd6d=%02X bd6e=%02X bc1c=%04X bd56=%02X\n", n,
                     vi(), c.a0(), c.a1(), c.b(0x801BBD6D), c.b(0x801BBD6E), c.h(0x801BBC1C), c.b(0x801BBD56));
    }
    n++;
    c.run();
}

void body_trc_smed8(Call& c) {
    if (is_trc_trace_enabled()) std::fprintf(stderr, "[TRC] SMED8 a0=0x%08X\n", c.a0());
    c.run();
}

void body_chn(Call& c) {
    std::fprintf(stderr, "[CHN] t=%d %s a0=%08X a1=%08X bd6d=%02X d550=%02X\n", trace_ms(), c.label, c.a0(), c.a1(),
                 c.b(0x801BBD6D), c.b(0x8008D550));
    c.run();
}

void body_step5808(Call& c) {
    static int n = 0;
    const uint32_t id = c.a0() & 0xFFFF, flag = c.b(0x8008D550);
    c.run();
    if ((is_trc_trace_enabled() || id == 116 || id == 260) && n < 400) {
        n++;
        std::fprintf(stderr, "[TRC] STEP5808 n=%d id=0x%04X flag=0x%02X c0=%02X ff=%02X d558=%02X -> r=0x%08X\n", n, id,
                     flag, c.b(0x8008D570), c.b(0x8008D5AF), c.b(0x8008D558), c.v0());
    }
}

void body_regstep(Call& c) {
    const uint32_t id = c.a0() & 0xFFFF, t6 = c.t6();
    c.run();
    if (is_trc_trace_enabled() && id != 0) {
        std::fprintf(stderr, "[TRC] REGSTEP id=0x%04X t6=%u -> 0x%08X\n", id, t6, c.v0());
    }
}

void body_m23_fd1c(Call& c) {
    static int n = 0;
    const uint32_t t6 = c.b(0x801BBD56);
    c.run();
    if (n < 30 || (n % 500 == 0 && c.v0() != 0)) {
        std::fprintf(stderr, "[M23] FUN_8012FD1C n=%d vi=%llu a0=%08X t6=%u -> %08X\n", n, vi(), c.a0(), t6, c.v0());
    }
    n++;
}

void body_m23_fe50(Call& c) {
    static int n = 0;
    const uint32_t a0 = c.a0(), a1 = c.a1(), a2 = c.a2(), a3 = c.a3();
    const uint32_t pre = c.b(0x801BBD6D), d550 = c.b(0x8008D550);
    c.run();
    if (n < 40) {
        std::fprintf(stderr,
                     "[M23] FUN_8012FE50 n=%d a0=%02X a1=%04X a2=%02X a3=%02X bd6d_pre=%02X d550=%02X bd6d_post=%02X\n",
                     n, a0 & 0xFF, a1 & 0xFFFF, a2 & 0xFF, a3 & 0xFF, pre, d550, c.b(0x801BBD6D));
    }
    n++;
}

void body_m23_args(Call& c) {
    std::fprintf(stderr, "[M23] %s a0=%08X a1=%08X\n", c.label, c.a0(), c.a1());
    c.run();
}

void body_m23_2050(Call& c) {
    static ull n = 0;
    if (n < 10 || n % 100 == 0) {
        std::fprintf(stderr, "[M23] FUN_801C2050 n=%llu a0=%08X a1=%08X a2=%08X a3=%08X ra=%08X\n", n, c.a0(), c.a1(),
                     c.a2(), c.a3(), c.ra());
    }
    n++;
    c.run();
}

void body_m23_5a0c(Call& c) {
    static int n = 0;
    if (n < 20) std::fprintf(stderr, "[M23] FUN_801C5A0C n=%d idx=%u\n", n, c.h(0x801BBD68));
    n++;
    c.run();
}

void body_f398(Call& c) {
    const uint32_t word0 = c.w(0x80089478), flag0 = c.w(0x801D8CFC);
    c.run();
    if (!lst()) return;
    const uint32_t word1 = c.w(0x80089478), flag1 = c.w(0x801D8CFC);
    if (word1 != word0) {
        std::fprintf(stderr, "[TL] t=%d vi=%llu F89478 %08X -> %08X (lhu=%04X b1000=%u cnt30=%u)\n", trace_ms(), vi(),
                     word0, word1, word1 >> 16, (word1 >> 28) & 1, c.w(0x801D8DA8));
    }
    if (flag1 != flag0) {
        std::fprintf(stderr, "[TL] t=%d vi=%llu FLAG 801D8CFC %u->%u tl=%08X f28=%08X cnt=%u ev=%08X\n", trace_ms(),
                     vi(), flag0, flag1, c.w(0x801D8CE4), c.w(0x801DE828), c.w(0x801D8DA8), c.w(0x801DE830));
    }
}

void body_tl_a0(Call& c) {
    if (lst()) std::fprintf(stderr, "[TL] t=%d vi=%llu %s a0=%08X\n", trace_ms(), vi(), c.label, c.a0());
    c.run();
}

void body_scene_command(Call& c) {
    c.run();
    if (lst()) {
        std::fprintf(stderr, "[TL] t=%d vi=%llu CMD a0=%08X idx=%u cmd=%08X w1=%08X -> %08X\n", trace_ms(), vi(),
                     c.a0(), c.a1(), c.w(c.a2()), c.w(c.a2() + 4), c.v0());
    }
}

void body_timeline_tick(Call& c) {
    c.run();
    if (!lst() || c.v0() == g_last_values[9]) return;
    g_last_values[9] = c.v0();
    std::fprintf(stderr, "[TL] t=%d vi=%llu BFA58 -> %08X (f28=%08X cnt30=%u tl=%08X g2=%u ctr=%u flag=%u)\n",
                 trace_ms(), vi(), c.v0(), c.w(0x801DE828), c.w(0x801D8DA8), c.w(0x801D8CE4), c.w(0x801D8CE8),
                 c.w(0x801D8CF0), c.w(0x801D8CFC) & 0xFF);
}

void body_timeline_play(Call& c) {
    static ull n = 0;
    if (lst()) {
        if (n < 40 || n % 200 == 0) {
            const uint32_t tl = c.w(0x801D8CE4), g2 = c.w(0x801D8CE8), cnt = c.w(0x801D8CF0);
            const uint32_t row = c.w(0x801D8C00 + 4 * tl);
            const uint32_t per = row != 0 ? c.w(row + 4 * g2) : 0;
            const uint32_t ent = per != 0 ? c.w(per + 24 * cnt) : 0, val = per != 0 ? c.w(per + 24 * cnt + 4) : 0;
            std::fprintf(stderr, "[TL] t=%d vi=%llu n=%llu tl=%u g2=%u cnt=%u per=%08X ent=%08X val=%08X\n", trace_ms(),
                         vi(), n, tl, g2, cnt, per, ent, val);
        }
        n++;
    }
    c.run();
}

void body_pff20(Call& c) {
    if (lst()) std::fprintf(stderr, "[TL] t=%d vi=%llu PFF20\n", trace_ms(), vi());
    c.run();
}

void body_advance(Call& c) {
    if (lst()) {
        const uint32_t g2 = c.w(0x801D8CE8);
        std::fprintf(stderr, "[TL] t=%d vi=%llu ADVANCE g2: %u -> %u (cnt=%u)\n", trace_ms(), vi(), g2, g2 + 1,
                     c.w(0x801D8CF0));
    }
    c.run();
}

template <int Slot>
void body_timeline_check(Call& c) {
    c.run();
    if (lst()) log_timeline_check(Slot, c.label, c.v0(), c.rdram);
}

void body_script(Call& c) {
    if (lst()) std::fprintf(stderr, "[LST] t=%d vi=%llu SCRIPT a0=%08X a1=%08X\n", trace_ms(), vi(), c.a0(), c.a1());
    c.run();
}

void body_evqcheck(Call& c) {
    static ull n = 0;
    c.run();
    if (!lst()) return;
    if (n < 60 || n % 300 == 0) {
        std::fprintf(stderr, "[TL] t=%d vi=%llu EVQCHECK n=%llu a0=%08X a1=%08X -> %08X\n", trace_ms(), vi(), n, c.a0(),
                     c.a1(), c.v0());
    }
    n++;
}

void body_cb1508(Call& c) {
    if (lst()) std::fprintf(stderr, "[CB1508] vi=%llu gframe=%llu f89478=%04X\n", vi(), gframe(), c.h(0x80089478));
    c.run();
}

void body_list_lookup(Call& c) {
    if (lst()) log_list_lookup(c.rdram, c.ctx, c.label);
    c.run();
}

void body_m25c(Call& c) {
    if (lst())
        std::fprintf(stderr, "[LST] t=%d vi=%llu %s a0=%08X a1=%08X\n", trace_ms(), vi(), c.label, c.a0(), c.a1());
    c.run();
}

void body_p89478(Call& c) {
    log_scene_function("8038BCE0", c.ctx);
    if (lst()) {
        const uint32_t now = c.w(0x80089478), old = g_last_values[8];
        if (now != old) {
            std::fprintf(stderr,
                         "[TL] t=%d vi=%llu P89478 %08X -> %08X (lhu=%04X b1000=%u cnt30=%u tl=%08X d00=%08X)\n",
                         trace_ms(), vi(), old, now, now >> 16, (now >> 28) & 1, c.w(0x801D8DA8), c.w(0x801D8CE4),
                         c.w(0x801D8D00));
            g_last_values[8] = now;
        }
    }
    c.run();
}

void body_scene_fn(Call& c) {
    log_scene_function(c.label, c.ctx);
    c.run();
}

// ---- the table ----

struct Row {
    WrapperList list;
    uint32_t address;
    void (*body)(Call&);
    const char* label;
};

constexpr WrapperList A = WrapperList::always, C = WrapperList::chain_trace, T = WrapperList::table_trace;

// clang-format off
constexpr Row kRows[] = {
    {A, 0x80001454, body_main_loop, "FUN_80001454"},
    {A, 0x80001BB0, body_noop, ""},
    {A, 0x80003824, body_decode_stream, ""},
    {A, 0x80004838, body_code_file_load, ""},
    {A, 0x800058DC, body_process_goto, ""},
    {A, 0x800058F4, body_venom_800058f4, ""},
    {A, 0x80126A0C, body_gate_a, ""},
    {A, 0x80126CC0, body_m7gate, ""},
    {A, 0x801C0A30, body_epoch, ""},

    {C, 0x80000934, body_push, ""},
    {C, 0x80000984, body_pop, ""},
    {C, 0x80000A0C, body_broadcast, ""},
    {C, 0x80000EC8, body_stack_check, "FUN_80000ec8"},
    {C, 0x80001060, body_stack_check, "FUN_80001060"},
    {C, 0x80001B30, body_stack_check, "FUN_80001b30"},
    {C, 0x80001BC0, body_stack_check, "FUN_80001bc0"},
    {C, 0x80001D5C, body_stack_check, "FUN_80001d5c"},
    {C, 0x800021B4, body_stack_check, "FUN_800021b4"},
    {C, 0x8000290C, body_stack_check, "FUN_8000290C"},
    {C, 0x8000433C, body_stack_check, "FUN_8000433c"},
    {C, 0x80004ADC, body_dispatch_add, ""},
    {C, 0x80004BB0, body_sched, ""},
    {C, 0x80004D20, body_dispatch_run, ""},
    {C, 0x80005270, body_process_loop_c, "FUN_80005270"},
    {C, 0x80006214, body_stack_check, "FUN_80006214"},
    {C, 0x80006790, body_stack_check, "FUN_80006790"},
    {C, 0x80006AF0, body_stack_check, "FUN_80006af0"},
    {C, 0x8001E978, body_stack_check, "FUN_8001e978"},
    {C, 0x8001EAA4, body_stack_check, "FUN_8001eaa4"},
    {C, 0x8001F718, body_stack_check, "FUN_8001f718"},
    {C, 0x8001F76C, body_stack_check, "FUN_8001f76c"},
    {C, 0x80026E58, body_stack_check, "FUN_80026e58"},
    {C, 0x80026F58, body_stack_check, "FUN_80026f58"},
    {C, 0x80029FA0, body_stack_check, "FUN_80029fa0"},
    {C, 0x80032890, body_stack_check, "FUN_80032890"},
    {C, 0x80034AB8, body_stack_check, "FUN_80034ab8"},
    {C, 0x80034C24, body_stack_check, "FUN_80034c24"},
    {C, 0x80126744, body_stack_check, "M7_FUN_80126744"},
    {C, 0x80126944, body_stack_check, "M7_FUN_80126944"},
    {C, 0x801277B0, body_stack_check, "M7_FUN_801277b0"},
    {C, 0x8012B1E4, body_stack_check, "M7_FUN_8012b1e4"},
    {C, 0x8012BFA0, body_stack_check, "M7_FUN_8012bfa0"},
    {C, 0x8012C9C0, body_stack_check, "M7_FUN_8012c9c0"},
    {C, 0x8012CE10, body_stack_check, "M7_FUN_8012ce10"},
    {C, 0x8012FE50, body_stack_check, "FUN_8012fe50"},
    {C, 0x80133AA0, body_stack_check, "FUN_80133aa0"},
    {C, 0x8021B1A8, body_chain_in, "b1A8-in"},
    {C, 0x8021B200, body_chain_in, "b200-in"},
    {C, 0x8021B240, body_chain_b240, ""},
    {C, 0x8021B280, body_b280, ""},
    {C, 0x8022C314, body_stack_check, "M10_FUN_8022c314"},
    {C, 0x8022C478, body_stack_check, "M10_FUN_8022c478"},
    {C, 0x8022C5AC, body_stack_check, "M10_FUN_8022c5ac"},
    {C, 0x8022C7A4, body_stack_check, "M10_FUN_8022c7a4"},
    {C, 0x80379410, body_battle_spfix, "M55_FUN_80379410"},
    {C, 0x80379424, body_battle_spfix, "M55_FUN_80379424"},
    {C, 0x80379444, body_battle_spfix, "M55_FUN_80379444"},
    {C, 0x80379464, body_battle_spfix, "M55_FUN_80379464"},

    {T, 0x80000934, body_push, ""},
    {T, 0x80000984, body_pop, ""},
    {T, 0x80000A0C, body_broadcast, ""},
    {T, 0x80000ED0, body_submit, ""},
    {T, 0x80004310, body_list_register, ""},
    {T, 0x8000433C, body_proc_slots, ""},
    {T, 0x80004560, body_reg_4560, ""},
    {T, 0x800045E8, body_trc_reg, ""},
    {T, 0x8000469C, body_file_load_dt, ""},
    {T, 0x80005270, body_process_loop_t, ""},
    {T, 0x80017014, body_trc_tbl, ""},
    {T, 0x80017064, body_find_slot, ""},
    {T, 0x80017384, body_trc_setid, ""},
    {T, 0x800173B8, body_trc_setptr, ""},
    {T, 0x8001FBA8, body_tkb, ""},
    {T, 0x8001FD14, body_tka, ""},
    {T, 0x80020460, body_mdlb, ""},
    {T, 0x8002059C, body_evqs, ""},
    {T, 0x800207D0, body_evq, ""},
    {T, 0x80020F60, body_evqc, ""},
    {T, 0x80021EB8, body_mdle, ""},
    {T, 0x80022044, body_mdl, ""},
    {T, 0x80022B6C, body_evqh, ""},
    {T, 0x8002C4D0, body_scd, ""},
    {T, 0x8002C7F4, body_voice, ""},
    {T, 0x80031190, body_os_get_time, ""},
    {T, 0x80035050, body_fb, ""},
    {T, 0x80124C54, body_m23_4c54, ""},
    {T, 0x80124ED8, body_trc_smed8, ""},
    {T, 0x801257DC, body_chn, "801257DC"},
    {T, 0x80125808, body_step5808, ""},
    {T, 0x80125814, body_regstep, ""},
    {T, 0x80125968, body_chn, "80125968"},
    {T, 0x801267C0, body_chn, "801267C0"},
    {T, 0x80126A18, body_chn, "80126A18"},
    {T, 0x8012FD1C, body_m23_fd1c, ""},
    {T, 0x8012FE50, body_m23_fe50, ""},
    {T, 0x801BF1CC, body_m23_args, "FUN_801BF1CC"},
    {T, 0x801BF398, body_f398, ""},
    {T, 0x801BF610, body_tl_a0, "SET_F28"},
    {T, 0x801BF61C, body_tl_a0, "SET_TL"},
    {T, 0x801BF850, body_scene_command, ""},
    {T, 0x801BFA58, body_timeline_tick, ""},
    {T, 0x801BFAA0, body_timeline_play, ""},
    {T, 0x801BFF20, body_pff20, ""},
    {T, 0x801BFFAC, body_advance, ""},
    {T, 0x801C012C, body_timeline_check<2>, "CHK_012C"},
    {T, 0x801C0190, body_timeline_check<3>, "CHK_0190"},
    {T, 0x801C02FC, body_timeline_check<0>, "CHK_02FC"},
    {T, 0x801C0464, body_script, ""},
    {T, 0x801C0B8C, body_evqcheck, ""},
    {T, 0x801C0C68, body_timeline_check<1>, "CHK_0C68"},
    {T, 0x801C1508, body_cb1508, ""},
    {T, 0x801C2050, body_m23_2050, ""},
    {T, 0x801C2420, body_list_lookup, "M24C@2420"},
    {T, 0x801C242C, body_list_lookup, "M24C@242c"},
    {T, 0x801C5A0C, body_m23_5a0c, ""},
    {T, 0x801CBDC0, body_m23_args, "FUN_801CBDC0"},
    {T, 0x801CBE88, body_m23_args, "FUN_801CBE88"},
    {T, 0x801E389C, body_m25c, "M25C@389c"},
    {T, 0x801E39F8, body_m25c, "M25C@39f8"},
    {T, 0x8038BCE0, body_p89478, ""},
    {T, 0x8038C914, body_scene_fn, "8038C914"},
    {T, 0x8038CA8C, body_scene_fn, "8038CA8C"},
    {T, 0x8038D224, body_scene_fn, "8038D224"},
};
// clang-format on
constexpr size_t kRowCount = std::size(kRows);

constexpr size_t count_list(WrapperList list) {
    size_t n = 0;
    for (const Row& r : kRows) n += r.list == list;
    return n;
}
static_assert(count_list(A) == 9 && count_list(C) == 49 && count_list(T) == 65);

template <size_t I>
[[gnu::noinline]] void entry(uint8_t* rdram, MipsContext* ctx) {
    Call c{rdram,
           ctx,
           dirura::lookup_mapped(kRows[I].address),
           kRows[I].address,
           kRows[I].label,
           __builtin_return_address(0),
           reinterpret_cast<void*>(&entry<I>)};
    kRows[I].body(c);
}

template <size_t... I>
constexpr std::array<GuestFn*, kRowCount> make_entries(std::index_sequence<I...>) {
    return {&entry<I>...};
}
constexpr std::array<GuestFn*, kRowCount> kEntries = make_entries(std::make_index_sequence<kRowCount>{});

bool list_on(WrapperList list) {
    switch (list) {
        case WrapperList::always: return true;
        case WrapperList::chain_trace: return env_on("QV_CHAINTRACE");
        case WrapperList::table_trace: return table_trace_on();
        default: return false;
    }
}

}  // namespace

void set_file_decode_hook(FileDecodeHook hook) { g_file_decode_hook.store(hook); }

dirura::WrapperList wrapper_list_of(uint32_t address) {
    for (const Row& r : kRows) {
        if (r.address == address) return r.list;
    }
    return dirura::WrapperList::none;
}

std::vector<dirura::WrapperAddress> wrapper_addresses() {
    std::vector<dirura::WrapperAddress> out;
    for (const Row& r : kRows) out.push_back({r.address, r.list});
    return out;
}

dirura::GuestFn* address_wrapper(uint32_t address) {
    for (WrapperList list : {A, C, T}) {
        bool checked = false, on = false;
        for (size_t i = 0; i < kRowCount; i++) {
            if (kRows[i].list != list || kRows[i].address != address) continue;
            if (!checked) {
                checked = true;
                on = list_on(list);
            }
            if (on) return kEntries[i];
            break;
        }
    }
    return nullptr;
}
