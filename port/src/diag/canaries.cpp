// Canaries (QV_CANARY) and list-node watches, checked once per VI.
#include "qv/diag/canaries.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "dirura/diag.h"
#include "dirura/memory.h"
#include "hostos/platform/platform.h"
#include "hostos/vi.h"
#include "qv/diag/guest_words.h"
#include "qv/diag/watch_window.h"

namespace qv::diag {

namespace {

constexpr int kMaxCanaryRecords = 200000;
constexpr int kMaxNodeRecords = 50000;
// A node is followed while both of its words lie below the end of RDRAM.
constexpr uint32_t kNodeOffsetLimit = 0x7FFFF9;

struct NodeWatch {
    uint32_t node = 0, next = 0, q = 0;
};

struct CanaryState {
    // Stored once by init_game, before the VI Thread polls; read-only afterwards
    // except the snapshots, which only the poll touches.
    CanaryRange ranges[kMaxCanaries];
    int count = 0;
    bool snapshot_taken = false;
    uint64_t last_vi = 0;

    // "qv_canary.log" and its count, shared by the poll and the queue reports.
    std::mutex log_mutex;
    FILE* log = nullptr;
    int records = 0;

    std::mutex node_mutex;
    NodeWatch nodes[kMaxNodeWatches];
    int node_count = 0;
    FILE* node_log = nullptr;
    int node_records = 0;
};
CanaryState& state() {
    static CanaryState s;
    return s;
}

uint32_t lo32(gpr v) { return static_cast<uint32_t>(v); }

// Opens "qv_canary.log" on first use (log_mutex held).
FILE* canary_log(CanaryState& s) {
    if (!s.log) s.log = std::fopen("qv_canary.log", "w");
    return s.log;
}

bool touches(uint32_t a, uint32_t begin, uint64_t end) { return uint64_t{a} + 4 > begin && a < end; }

void poll_nodes(CanaryState& s, uint8_t* rdram, uint64_t vi) {
    std::lock_guard lock(s.node_mutex);
    for (int i = 0; i < s.node_count; i++) {
        NodeWatch& w = s.nodes[i];
        if ((w.node & 0x1FFFFFFFu) >= kNodeOffsetLimit) continue;
        const uint32_t next = guest_word(rdram, w.node), q = guest_word(rdram, w.node + 4);
        if (next == w.next && q == w.q) continue;
        if (!s.node_log) s.node_log = std::fopen("qv_nodewatch.log", "w");
        if (s.node_log && s.node_records <= kMaxNodeRecords) {
            s.node_records++;
            std::fprintf(s.node_log, "[NODEWATCH] vi=%llu node=%08X next=%08X->%08X q=%08X->%08X\n",
                         static_cast<unsigned long long>(vi), w.node, w.next, next, w.q, q);
            dump_thread_contexts(s.node_log);
            std::fflush(s.node_log);
        }
        w.next = next;
        w.q = q;
    }
}

// The range's bytes inside readable guest memory: a length that runs past
// it is cut there rather than read beyond the block.
uint32_t readable_length(const CanaryRange& r) {
    const uint64_t limit = dirura::kGuestMemorySize - r.offset;
    return r.length > limit ? static_cast<uint32_t>(limit) : r.length;
}

}  // namespace

int parse_canary_list(const char* text, CanaryRange* out) {
    if (!text) return 0;
    char buffer[512];
    std::strncpy(buffer, text, 511);
    buffer[511] = '\0';
    int n = 0;
    char* save = nullptr;
    for (char* token = strtok_r(buffer, ",", &save); token && n < kMaxCanaries; token = strtok_r(nullptr, ",", &save)) {
        char* end = nullptr;
        const uint32_t address = static_cast<uint32_t>(std::strtoul(token, &end, 16));
        uint32_t length = 0;
        if (const char* colon = std::strchr(token, ':'))
            length = static_cast<uint32_t>(std::strtoul(colon + 1, nullptr, 16));
        if (length == 0) length = 4;
        out[n++] = {address, length, address & 0x1FFFFFFFu, nullptr};
    }
    return n;
}

void arm_canaries() {
    const char* text = hostos::platform::get_env("QV_CANARY");
    if (!text || !*text) return;
    CanaryState& s = state();
    s.count = parse_canary_list(text, s.ranges);
}

int canary_count() { return state().count; }
const CanaryRange& canary(int index) { return state().ranges[index]; }

int report_canary_write(uint32_t guest, uint32_t value, const char* tag, void* caller) {
    CanaryState& s = state();
    const auto& window = dirura::g_watch_window;
    if (s.count == 0 && !window.armed) return 0;
    const uint32_t a = guest & 0x1FFFFFFFu;
    bool hit = false;
    for (int i = 0; i < s.count && !hit; i++) {
        hit = touches(a, s.ranges[i].offset, uint64_t{s.ranges[i].offset} + s.ranges[i].length);
    }
    if (!hit) hit = window.armed && touches(a, window.low, window.high);
    if (!hit) return 0;

    std::lock_guard lock(s.log_mutex);
    FILE* f = canary_log(s);
    if (!f) return 1;
    if (s.records <= kMaxCanaryRecords) {
        s.records++;
        const MipsContext* ctx = dirura::current_context();
        const uintptr_t base = get_image_base();
        const uintptr_t ret = reinterpret_cast<uintptr_t>(caller);
        std::fprintf(f, "[WW] %s guest=%08X val=%08X ra=%08X sp=%08X ret=exe+0x%llX\n", tag, guest, value,
                     ctx ? lo32(ctx->r31) : 0u, ctx ? lo32(ctx->r29) : 0u, image_relative(ret, base));
        dump_thread_contexts(f);
        std::fflush(f);
    }
    return 1;
}

void poll_memory_watches() { poll_memory_watches_at(hostos::get_vi_count()); }

void poll_memory_watches_at(uint64_t vi) {
    CanaryState& s = state();
    uint8_t* rdram = diag_rdram();
    if (rdram) poll_nodes(s, rdram, vi);
    if (s.count == 0 || !rdram) return;

    if (!s.snapshot_taken) {
        s.snapshot_taken = true;
        for (int i = 0; i < s.count; i++) {
            CanaryRange& r = s.ranges[i];
            const uint32_t length = readable_length(r);
            r.snapshot = new (std::nothrow) uint8_t[length];
            if (r.snapshot) std::memcpy(r.snapshot, rdram + r.offset, length);
        }
        std::fprintf(stderr, "[CANARY] vigilando %d rango(s)\n", s.count);
        return;
    }
    if (vi == s.last_vi) return;
    s.last_vi = vi;

    for (int i = 0; i < s.count; i++) {
        CanaryRange& r = s.ranges[i];
        const uint32_t length = readable_length(r);
        if (!r.snapshot || length < 4) continue;
        for (uint32_t j = 0; j + 4 <= length; j += 4) {
            uint32_t before, now;
            std::memcpy(&before, r.snapshot + j, 4);
            std::memcpy(&now, rdram + r.offset + j, 4);
            if (before == now) continue;
            {
                std::lock_guard lock(s.log_mutex);
                FILE* f = canary_log(s);
                if (f && s.records <= kMaxCanaryRecords) {
                    s.records++;
                    std::fprintf(f, "[CANARY] vi=%llu guest=%08X old=%08X new=%08X\n",
                                 static_cast<unsigned long long>(vi), r.address + j, before, now);
                    dump_thread_contexts(f);
                    std::fflush(f);
                }
            }
            std::memcpy(r.snapshot + j, &now, 4);
        }
    }
}

void watch_list_node(uint32_t node) {
    CanaryState& s = state();
    uint8_t* rdram = diag_rdram();
    if (node == 0 || !rdram || (node & 0x1FFFFFFFu) >= kNodeOffsetLimit) return;
    std::lock_guard lock(s.node_mutex);
    if (s.node_count >= kMaxNodeWatches) return;
    for (int i = 0; i < s.node_count; i++) {
        if (s.nodes[i].node == node) return;
    }
    NodeWatch& w = s.nodes[s.node_count++];
    w = {node, guest_word(rdram, node), guest_word(rdram, node + 4)};
    std::fprintf(stderr, "[NODEWATCH] vigilando node=%08X next=%08X q=%08X\n", node, w.next, w.q);
}

void reset_canaries_for_tests() {
    CanaryState& s = state();
    for (int i = 0; i < s.count; i++) delete[] s.ranges[i].snapshot;
    s.count = 0;
    s.snapshot_taken = false;
    s.last_vi = 0;
    {
        std::lock_guard lock(s.log_mutex);
        if (s.log) std::fclose(s.log);
        s.log = nullptr;
        s.records = 0;
    }
    std::lock_guard lock(s.node_mutex);
    if (s.node_log) std::fclose(s.node_log);
    s.node_log = nullptr;
    s.node_count = 0;
    s.node_records = 0;
}

}  // namespace qv::diag
