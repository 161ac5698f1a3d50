// Debugging taps of the VI Thread.
#include "vi_taps.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dirura/memory.h"
#include "env.h"
#include "hostos/timers.h"

namespace hostos::vi_taps {

namespace tap_state {

struct WatchedWord {
    const char* label;
    uint32_t address;
    uint32_t last = 0;
    bool seen = false;
};

std::vector<WatchedWord> context_words = {
    {"v1+60", 0x800C7A50}, {"v1+64", 0x800C7A54}, {"v1+5C", 0x800C7A5C}, {"v2+60", 0x800C8A40},
    {"v2+64", 0x800C8A44}, {"v2+5C", 0x800C8A4C}, {"v3+60", 0x800C9A30}, {"v3+64", 0x800C9A34},
    {"v3+5C", 0x800C9A3C}, {"tbl0", 0x80091BE0},  {"tbl1", 0x80091BE4},  {"tbl2", 0x80091BE8},
};
std::vector<WatchedWord> scheduler_words = {
    {"+0", 0x8005C4B0}, {"+4", 0x8005C4B4}, {"+8", 0x8005C4B8}, {"+C", 0x8005C4BC}};

// The first 32 non-empty items of a comma-separated list.
std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size() && out.size() < 32) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(pos, comma - pos);
        if (!item.empty()) out.push_back(std::move(item));
        pos = comma + 1;
    }
    return out;
}

// Up to 32 comma-separated values in any base.
std::vector<unsigned long long> parse_list(const std::string& text) {
    std::vector<unsigned long long> out;
    for (const std::string& item : split_list(text)) out.push_back(std::strtoull(item.c_str(), nullptr, 0));
    return out;
}

void dump_guest_memory(uint8_t* rdram, const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;  // a failed dump is skipped
    std::fwrite(rdram, 1, 0x800000, f);
    std::fclose(f);
}

// The QV_DUMP_CNT30 list: values of the counter word, each dumped the first
// time the word equals it, and the "reset" item.
struct CounterDumps {
    std::vector<unsigned long long> values;
    std::vector<bool> done;
    bool reset_armed = false;
    uint32_t last = 0;
};
CounterDumps parse_counter_dumps(const std::string& text) {
    CounterDumps d;
    for (const std::string& item : split_list(text)) {
        if (item == "reset") {
            d.reset_armed = true;
        } else {
            d.values.push_back(std::strtoull(item.c_str(), nullptr, 0));
        }
    }
    d.done.assign(d.values.size(), false);
    return d;
}

constexpr uint32_t kCounterWord = 0x801D8DA8;
constexpr uint32_t kSystemWork = 0x800892B0;
constexpr uint32_t kRootDisplayObject = 0x8008942C;
constexpr uint32_t kResourceSlots = 0x8008DFC0;

std::string hex_word(uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, " %08X", v);
    return text;
}

void dump_named(uint8_t* rdram, const char* kind, unsigned long long value, unsigned long long vis) {
    const std::string path = "work/debug/port_" + std::string(kind) + std::to_string(value) + ".bin";
    dump_guest_memory(rdram, path);
    std::fprintf(stderr, "[DUMP] %s %llu (vis=%llu) -> %s\n", kind, value, vis, path.c_str());
}

}  // namespace tap_state

namespace tps = tap_state;

void run(uint8_t* rdram, uint64_t vi_count) {
    const auto vis = static_cast<unsigned long long>(vi_count);
    if (env::is_set("QV_CTXWATCH")) {
        for (auto& w : tps::context_words) {
            const uint32_t v = dirura::mem_u32(rdram, w.address);
            if (!w.seen || v != w.last)
                std::fprintf(stderr, "[CTXW] vis=%llu %s=%08X (antes %08X)\n", vis, w.label, v, w.last);
            w.seen = true;
            w.last = v;
        }
    }
    if (env::is_set("QV_WATCH59")) {
        for (auto& w : tps::scheduler_words) {
            const uint32_t v = dirura::mem_u32(rdram, w.address);
            if (w.seen && v != w.last)
                std::fprintf(stderr, "[W59] vis=%llu %s=%08X (antes %08X)\n", vis, w.label, v, w.last);
            w.seen = true;
            w.last = v;
        }
    }
    if (env::verbose()) {
        static uint32_t last_gate = 0;
        static bool gate_seen = false;
        const uint32_t gate = dirura::mem_u32(rdram, 0x8005CD4C);
        if (gate_seen && gate != last_gate) {
            static const auto opened = host_ns_since_start();
            std::fprintf(stderr, "[GATE] t=%.3f vis=%llu cd4c=%u\n", (host_ns_since_start() - opened) / 1e9, vis, gate);
        }
        gate_seen = true;
        last_gate = gate;
        // The engine core's words (system work), its root display object and
        // the first resource slots.
        if (vis % 60 == 0) {
            std::string line = "[RND] vis=" + std::to_string(vis);
            for (uint32_t i = 0; i < 30; i++) line += tps::hex_word(dirura::mem_u32(rdram, tps::kSystemWork + 4 * i));
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        std::string obj = "[OBJ] vis=" + std::to_string(vis);
        for (uint32_t i = 0; i < 12; i++) obj += tps::hex_word(dirura::mem_u32(rdram, tps::kRootDisplayObject + 4 * i));
        std::fprintf(stderr, "%s\n", obj.c_str());
        std::string tbl = "[TBL] vis=" + std::to_string(vis);
        for (uint32_t i = 0; i < 4; i++) {
            char pair[24];
            std::snprintf(pair, sizeof pair, " %04X:%08X", dirura::mem_u16(rdram, tps::kResourceSlots + 8 * i),
                          dirura::mem_u32(rdram, tps::kResourceSlots + 8 * i + 4));
            tbl += pair;
        }
        std::fprintf(stderr, "%s\n", tbl.c_str());
    }
    static const auto dump_vis = tps::parse_list(env::value("QV_DUMP_VI"));
    for (unsigned long long d : dump_vis) {
        if (d == vis) {
            const std::string path = "work/debug/port_vi" + std::to_string(vis) + ".bin";
            tps::dump_guest_memory(rdram, path);
            std::fprintf(stderr, "[DUMP] VI %llu -> %s\n", vis, path.c_str());
        }
    }
    static tps::CounterDumps counter_dumps = tps::parse_counter_dumps(env::value("QV_DUMP_CNT30"));
    if (!counter_dumps.values.empty() || counter_dumps.reset_armed) {
        const uint32_t word = dirura::mem_u32(rdram, tps::kCounterWord);
        for (size_t i = 0; i < counter_dumps.values.size(); i++) {
            if (!counter_dumps.done[i] && word == counter_dumps.values[i]) {
                counter_dumps.done[i] = true;
                tps::dump_named(rdram, "cnt", word, vis);
            }
        }
        if (counter_dumps.reset_armed && vis > 18999 && word == 0 && counter_dumps.last != 0) {
            counter_dumps.reset_armed = false;
            tps::dump_named(rdram, "reset_vi", vis, vis);
        }
        counter_dumps.last = word;
    }
    static const auto dump_samples = tps::parse_list(env::value("QV_DUMP_SAMPLE"));
    if (!dump_samples.empty()) {
        static std::vector<bool> sample_done(dump_samples.size(), false);
        const unsigned long long sample = get_replay_sample_index();
        for (size_t i = 0; i < dump_samples.size(); i++) {
            if (!sample_done[i] && sample == dump_samples[i]) {
                sample_done[i] = true;
                tps::dump_named(rdram, "sample", sample, vis);
            }
        }
    }
    if (env::is_set("QV_M24LOG")) {
        std::fprintf(stderr, "[M24] vis=%llu s=%llu cnt30=%08X g2=%08X d00=%08X cfc=%08X ce4=%08X\n", vis,
                     static_cast<unsigned long long>(get_replay_sample_index()), dirura::mem_u32(rdram, 0x801D8DA8),
                     dirura::mem_u32(rdram, 0x801D8CE8), dirura::mem_u32(rdram, 0x801D8D00),
                     dirura::mem_u32(rdram, 0x801D8CFC), dirura::mem_u32(rdram, 0x801D8CE4));
    }
}

}  // namespace hostos::vi_taps
