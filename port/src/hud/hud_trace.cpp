// Diagnostics of the HUD rewrite: the walk that lists the HUD pieces of every
// display list once, the rewrite's own trace lines, the dump of whole lists
// for menu work, and the F7 capture of one frame's traces and window picture.
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "dirura/log.h"
#include "hud_detail.h"
#include "qv/hud.h"

namespace qv {

namespace hud_detail {

namespace {

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
int64_t (*nowSource)() = steadyMs;
int64_t hud_now_ms() { return nowSource(); }

// Switches read once; -1 until read.
struct Switches {
    std::atomic<int> hudTrace{-1};
    std::atomic<int> scissorTrace{-1};
    std::atomic<int> drawsTrace{-1};
    std::atomic<int> menuTrace{-1};
    void forget() {
        for (std::atomic<int>* slot : {&hudTrace, &scissorTrace, &drawsTrace, &menuTrace}) slot->store(-1);
    }
};
Switches switches;

bool cached(std::atomic<int>& slot, bool (*read)(const char*), const char* name) {
    int value = slot.load();
    if (value < 0) {
        value = read(name) ? 1 : 0;
        slot.store(value);
    }
    return value == 1;
}

// The capture; the mutex also guards the trace sink, so that a capture log is
// never written after the input thread closed it.
struct Capture {
    std::mutex mutex;
    int number = 0;
    std::FILE* file = nullptr;
    char bmpPath[64] = {};
    char logPath[64] = {};
    std::FILE* hudLog = nullptr;
    bool hudLogFailed = false;
};
Capture capture;
std::atomic<uint32_t> generation{0};
std::atomic<int> state{0};  // 0 idle, 1 armed, 2 traced
std::atomic<int64_t> armedMs{0};
std::atomic<int64_t> firstTraceMs{0};

// The sink; the capture mutex is held.
std::FILE* sinkLocked() {
    if (capture.file != nullptr) return capture.file;
    if (capture.hudLog == nullptr && !capture.hudLogFailed) {
        capture.hudLog = std::fopen("qv_hud.log", "w");
        if (capture.hudLog == nullptr) {
            capture.hudLogFailed = true;
            std::fprintf(stderr, "[QV] no se pudo abrir qv_hud.log; la traza va solo a qv.log\n");
        }
    }
    return capture.hudLog;
}

SeenSet walkLists(2001, true);
SeenSet walkTextures(2001, true);
SeenSet walkFills(2001, true);
SeenSet elementLines(4001, true);
SeenSet texrectLines(4000, true);
SeenSet blackFills(2000, false);
SeenSet scissorLines(200, false);
SeenSet panelNames(201, false);
SeenSet drawnRects(401, false);

constexpr int kWalkMaxCommands = 200000;
constexpr int kWalkMaxDepth = 12;

void rectLine(const std::string& name, const Box& b, int width) {
    trace_line("[qv-hud]", "%s x %.0f..%.0f y %.0f..%.0f rect\n", name.c_str(), unit320(b.ulx, width),
               unit320(b.lrx, width), unit320(b.uly, width), unit320(b.lry, width));
}

// The walk that lists the HUD pieces, reading the lists as the rewrite does.
struct HudWalk {
    explicit HudWalk(const uint8_t* rdram) : rdram(rdram) {}
    const uint8_t* rdram;
    uint32_t segments[16] = {};
    int width = 320;
    std::string texture;
    uint32_t fillColor = 0;

    void walk(uint32_t physical, int depth) {
        uint32_t pc = physical;
        for (int n = 0; n < kWalkMaxCommands && pc < kGuestLimit; n++) {
            const uint32_t w0 = read_word(rdram, pc);
            const uint32_t w1 = read_word(rdram, pc + 4);
            const uint32_t byte = w0 >> 24;
            if (byte == kExtended) {
                pc += extended_length(w0);
                continue;
            }
            if (outside_command_set(byte) || byte == kEndList) return;
            pc += 8;
            switch (byte) {
                case kMoveWord:
                    if (((w0 >> 16) & 0xFF) == 6) segments[(w0 >> 2) & 0xF] = w1 & 0x1FFFFFFF;
                    break;
                case kSetColorImage: width = (w1 & 0xFFFFFF) == 0x400000 ? 640 : 320; break;
                case kSetTextureImage: texture = texture_name(rdram, w1, resolve(segments, w1)); break;
                case kSetFillColor: fillColor = w1; break;
                case kDisplayList: {
                    const uint32_t target = resolve(segments, w1);
                    const bool branch = ((w0 >> 16) & 0xFF) != 0;
                    const std::string name = list_name(rdram, w1, target);
                    if (walkLists.first(name)) {
                        trace_line("[qv-hud]", "%s %s phys 0x%08x\n", branch ? "branch" : "call", name.c_str(), target);
                    }
                    if (branch) {
                        pc = target;
                    } else if (depth + 1 < kWalkMaxDepth) {
                        walk(target, depth + 1);
                    }
                    break;
                }
                case kTexRect:
                case kTexRectFlip:
                    if (walkTextures.first(texture)) rectLine(texture, rect_box(w0, w1), width);
                    if ((read_word(rdram, pc) >> 24) == kRdpHalf1) pc += 8;
                    if ((read_word(rdram, pc) >> 24) == kRdpHalf2) pc += 8;
                    break;
                case kFillRect: {
                    const Box box = rect_box(w0, w1);
                    const Box box320 = units320(box, width);
                    if (!partial_screen(box320)) break;
                    const std::string name = fill_name(fillColor, box320);
                    if (walkFills.first(name)) rectLine(name, box, width);
                    break;
                }
                default: break;
            }
        }
    }
};

// The dump of whole lists to "qv_menudl.log".
struct MenuDump {
    MenuDump(const uint8_t* rdram, std::FILE* file) : rdram(rdram), file(file) {}
    const uint8_t* rdram;
    std::FILE* file;
    uint32_t segments[16] = {};
    int lines = 0;
    bool texture = false;

    void walk(uint32_t physical, int depth) {
        uint32_t pc = physical;
        for (int n = 0; n < 100000 && pc < kGuestLimit && lines <= 4000; n++) {
            const uint32_t w0 = read_word(rdram, pc);
            const uint32_t w1 = read_word(rdram, pc + 4);
            const uint32_t byte = w0 >> 24;
            std::fprintf(file, "%06X: %02X  %08X %08X\n", pc, byte, w0, w1);
            lines++;
            if (byte == kExtended) {
                pc += extended_length(w0);
                continue;
            }
            if (outside_command_set(byte) || byte == kEndList) return;
            pc += 8;
            if (byte == kMoveWord && ((w0 >> 16) & 0xFF) == 6) {
                segments[(w0 >> 2) & 0xF] = w1 & 0x1FFFFFFF;
            } else if (byte == kSetTextureImage) {
                std::fprintf(file, "        TEX phys=%06X\n", resolve(segments, w1));
                lines++;
                texture = true;
            } else if (byte == kDisplayList) {
                const uint32_t target = resolve(segments, w1);
                if (((w0 >> 16) & 0xFF) != 0) {
                    pc = target;
                } else if (depth + 1 < kWalkMaxDepth) {
                    walk(target, depth + 1);
                }
            }
        }
    }
};
std::FILE* menuLog = nullptr;
bool menuLogTried = false;

}  // namespace

bool rewrite_trace_on() { return env_switch_set("QV_HUD_REWRITE_TRACE") || hud_trace_enabled(); }
bool scissor_trace_on() { return cached(switches.scissorTrace, env_switch_set, "QV_HUD_SCISSOR_TRACE"); }
bool draws_trace_on() { return cached(switches.drawsTrace, env_switch_set, "QV_HUD_DRAWS_TRACE"); }

SeenSet& rewrite_element_lines() { return elementLines; }
SeenSet& rewrite_texrect_lines() { return texrectLines; }
SeenSet& black_panel_fills() { return blackFills; }
SeenSet& scissor_lines() { return scissorLines; }
SeenSet& panel_element_names() { return panelNames; }
SeenSet& drawn_rects() { return drawnRects; }

void trace_line(const char* tag, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    log_printf("%s %s", tag, text);
    std::lock_guard<std::mutex> lock(capture.mutex);
    if (std::FILE* sink = sinkLocked()) std::fputs(text, sink);
}

void flush_trace() {
    std::lock_guard<std::mutex> lock(capture.mutex);
    if (capture.file != nullptr) std::fflush(capture.file);
    if (capture.hudLog != nullptr) std::fflush(capture.hudLog);
}

void set_clock_for_tests(int64_t (*now)()) { nowSource = now != nullptr ? now : steadyMs; }

void reset_trace_for_tests() {
    std::lock_guard<std::mutex> lock(capture.mutex);
    switches.forget();
    if (capture.file != nullptr) std::fclose(capture.file);
    if (capture.hudLog != nullptr) std::fclose(capture.hudLog);
    capture.file = nullptr;
    capture.hudLog = nullptr;
    capture.hudLogFailed = false;
    capture.number = 0;
    state.store(0);
    generation.store(0);
    for (SeenSet* set : {&walkLists, &walkTextures, &walkFills, &elementLines, &texrectLines, &blackFills,
                         &scissorLines, &panelNames, &drawnRects}) {
        set->clear();
    }
    if (menuLog != nullptr) std::fclose(menuLog);
    menuLog = nullptr;
    menuLogTried = false;
}

}  // namespace hud_detail

uint32_t hud_capture_generation() { return hud_detail::generation.load(); }

bool hud_trace_enabled() {
    using namespace hud_detail;
    return cached(switches.hudTrace, switch_not_zero, "QV_HUD_TRACE") || state.load() != 0;
}

std::FILE* hud_trace_file() {
    using namespace hud_detail;
    std::lock_guard<std::mutex> lock(capture.mutex);
    return sinkLocked();
}

void hud_trace_display_list(uint8_t* rdram, uint32_t list) {
    using namespace hud_detail;
    if (rdram == nullptr || !hud_trace_enabled()) return;
    {
        std::lock_guard<std::mutex> lock(capture.mutex);
        sinkLocked();
        int armed = 1;
        if (capture.file != nullptr && state.compare_exchange_strong(armed, 2)) firstTraceMs.store(hud_now_ms());
    }
    HudWalk walk(rdram);
    walk.walk(resolve(walk.segments, list), 0);
    std::lock_guard<std::mutex> lock(capture.mutex);
    if (std::FILE* sink = sinkLocked()) std::fflush(sink);
}

void menu_dl_trace(uint8_t* rdram, uint32_t list) {
    using namespace hud_detail;
    if (rdram == nullptr || !cached(switches.menuTrace, switch_not_zero, "QV_MENUTRACE")) return;
    if (!menuLogTried) {
        menuLogTried = true;
        menuLog = std::fopen("qv_menudl.log", "w");
    }
    if (menuLog == nullptr) return;
    MenuDump dump(rdram, menuLog);
    dump.walk(resolve(dump.segments, list), 0);
    if (dump.texture) {
        std::fprintf(menuLog, "==== DL CON TEX 0x%08X (%d DPs) ====\n", list, dump.lines);
        std::fflush(menuLog);
    }
}

void hud_capture_toggle() {
    using namespace hud_detail;
    std::lock_guard<std::mutex> lock(capture.mutex);
    if (capture.file != nullptr) {
        std::fclose(capture.file);
        capture.file = nullptr;
        state.store(0);
        log_printf("[qv-cap] captura cancelada (F7)\n");
        std::fprintf(stderr, "[QV] F7: captura cancelada\n");
        return;
    }
    capture.number++;
    generation.fetch_add(1);
    std::snprintf(capture.bmpPath, sizeof(capture.bmpPath), "qv_cap_%d.bmp", capture.number);
    std::snprintf(capture.logPath, sizeof(capture.logPath), "qv_cap_%d.log", capture.number);
    capture.file = std::fopen(capture.logPath, "w");
    if (capture.file == nullptr) {
        std::fprintf(stderr, "[QV] F7: no se pudo abrir %s\n", capture.logPath);
        return;
    }
    armedMs.store(hud_now_ms());
    state.store(1);
    log_printf("[qv-cap] captura %d armada (F7): %s + %s\n", capture.number, capture.bmpPath, capture.logPath);
    std::fprintf(stderr, "[QV] F7: captura %d -> %s + %s\n", capture.number, capture.bmpPath, capture.logPath);
}

bool hud_capture_ready() {
    using namespace hud_detail;
    const int now = state.load();
    if (now == 1) return hud_now_ms() - armedMs.load() > 500;
    if (now == 2) return hud_now_ms() - firstTraceMs.load() > 50;
    return false;
}

const char* hud_capture_bmp_path() { return hud_detail::capture.bmpPath; }

void hud_capture_close() {
    using namespace hud_detail;
    std::lock_guard<std::mutex> lock(capture.mutex);
    if (capture.file != nullptr) {
        std::fflush(capture.file);
        std::fclose(capture.file);
        capture.file = nullptr;
    }
    state.store(0);
    log_printf("[qv-cap] captura cerrada\n");
}

bool hud_capture_step(bool (*take)(const char* path)) {
    if (!hud_capture_ready()) return false;
    char path[64];
    {
        std::lock_guard<std::mutex> lock(hud_detail::capture.mutex);
        std::snprintf(path, sizeof(path), "%s", hud_detail::capture.bmpPath);
    }
    const bool ok = take != nullptr && take(path);
    log_printf("[qv-cap] imagen %s: %s\n", path, ok ? "ok" : "FALLO");
    hud_capture_close();
    return true;
}

void hud_set_clock_for_tests(int64_t (*now)()) { hud_detail::set_clock_for_tests(now); }

void hud_reset_for_tests() {
    hud_detail::reset_trace_for_tests();
    hud_detail::reset_rewrite_for_tests();
    hud_detail::reset_snap_for_tests();
}

}  // namespace qv
