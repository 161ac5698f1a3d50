// The full-frame scissor snap: on a widened picture the game's overscan
// scissors would cut the frame's edges, so they become full-frame scissors.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dirura/log.h"
#include "hud_detail.h"
#include "qv/hud.h"
#include "qv/settings.h"

namespace qv {

namespace hud_detail {

namespace {

constexpr int kSnapMaxCommands = 200000;
constexpr int kSnapMaxDepth = 12;

bool snapLogged = false;

struct Snap {
    explicit Snap(uint8_t* rdram) : rdram(rdram) {}
    uint8_t* rdram;
    uint32_t segments[16] = {};
    int replaced = 0;

    void walk(uint32_t physical, int depth) {
        uint32_t pc = physical;
        for (int n = 0; n < kSnapMaxCommands && pc < kGuestLimit; n++) {
            const uint32_t w0 = read_word(rdram, pc);
            const uint32_t w1 = read_word(rdram, pc + 4);
            const uint32_t byte = w0 >> 24;
            if (byte == kExtended) {
                pc += extended_length(w0);
                continue;
            }
            if (outside_command_set(byte) || byte == kEndList) return;
            pc += 8;
            if (byte == kMoveWord && ((w0 >> 16) & 0xFF) == 6) {
                segments[(w0 >> 2) & 0xF] = w1 & 0x1FFFFFFF;
            } else if (byte == kDisplayList) {
                const uint32_t target = resolve(segments, w1);
                if (((w0 >> 16) & 0xFF) != 0) {
                    pc = target;
                } else if (depth + 1 < kSnapMaxDepth) {
                    walk(target, depth + 1);
                }
            } else if (byte == kSetScissor) {
                snap(pc - 8, w0, w1);
            }
        }
    }

    void snap(uint32_t at, uint32_t w0, uint32_t w1) {
        uint32_t full;
        if (w0 == 0xED040020 && (w1 & 0xFFFFFF) == 0x4C03A0) {
            full = 0x5003C0;
        } else if (w0 == 0xED080040 && (w1 & 0xFFFFFF) == 0x980740) {
            full = 0xA00780;
        } else {
            return;
        }
        write_word(rdram, at, 0xED000000);
        write_word(rdram, at + 4, (w1 & 0xFF000000) | full);
        replaced++;
    }
};

bool widened(const std::string& aspect) {
    return aspect == "expand" || aspect == "auto" || aspect == "16:9" || aspect == "16:10" || aspect == "21:9";
}

}  // namespace

void reset_snap_for_tests() { snapLogged = false; }

}  // namespace hud_detail

int scissor_snap_full_frame_for(uint8_t* rdram, uint32_t list, const std::string& aspect) {
    using namespace hud_detail;
    if (rdram == nullptr || !widened(aspect)) return 0;
    const char* full = std::getenv("QV_FULL_FRAME");
    if (full != nullptr && std::string(full) == "0") return 0;
    Snap snap(rdram);
    snap.walk(resolve(snap.segments, list), 0);
    if (snap.replaced > 0 && !snapLogged) {
        snapLogged = true;
        log_printf("QV_FULL_FRAME: overscan scissor snapped a full-frame (%d)\n", snap.replaced);
        std::fprintf(stderr, "[VIDEO] QV_FULL_FRAME: scissor snap ON (%d)\n", snap.replaced);
    }
    return snap.replaced;
}

void scissor_snap_full_frame(uint8_t* rdram, uint32_t list) {
    scissor_snap_full_frame_for(rdram, list, get_video_settings().aspect);
}

}  // namespace qv
