// The HUD rewrite: a copy of each graphics task's display list in which the
// HUD pieces that belong at the left edge of the screen, and the map panel on
// the right, are wrapped in the renderer's extended commands that anchor
// rectangles, scissors and viewports to the edges of the wide output.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dirura/log.h"
#include "hud_detail.h"
#include "qv/hud.h"

namespace qv {

namespace hud_detail {

namespace {

// Edge origins of the extended commands.
constexpr uint32_t kLeft = 0;
constexpr uint32_t kRight = 0x400;
constexpr uint32_t kNone = 0x800;

constexpr int kMaxCommands = 40000;
constexpr int kMaxDepth = 10;
constexpr uint32_t kSafety = 512;

// What the rewrite keeps from one task to the next.
struct RunState {
    bool secondArea = false;
    bool backgroundLogged = false;
    bool failureLogged = false;
    bool panelLogged = false;
    int maxElements = 0;
    int switchNoRewrite = -1;  // -1 until read
};
RunState runState;
std::atomic<int> mapCrop{-1};

uint32_t pack(int hi, int lo) {
    return static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16 | static_cast<uint16_t>(lo);
}

Box shrink(const Box& b, int m) { return {b.ulx + m, b.uly + m, b.lrx - m, b.lry - m}; }

class HudRewriter {
public:
    HudRewriter(uint8_t* rdram, uint32_t area, int crop) : rdram(rdram), area(area), crop(crop) {}

    // The copy of the list at the raw address word, 0 on failure.
    uint32_t rewriteList(uint32_t raw, int depth, int inherited);

    bool overflow = false;
    uint32_t position = 0;
    int elements = 0;

private:
    bool emit(std::initializer_list<uint32_t> words) {
        const uint32_t size = 4u * static_cast<uint32_t>(words.size());
        if (overflow || position + size > kHudAreaCapacity - kSafety) {
            overflow = true;
            return false;
        }
        for (uint32_t w : words) {
            write_word(rdram, area + position, w);
            position += 4;
        }
        return true;
    }
    void copy(uint32_t w0, uint32_t w1) { emit({w0, w1}); }
    void emitMarker() { emit({0xE0525464, 0x10000064}); }
    uint32_t here() const { return 0x80000000u | (area + position); }
    int w4() const { return 4 * width; }

    Box lastScissorBox() const { return scissor_box(scissor[0], scissor[1]); }
    Box panelBox() const { return scissor_box(panel[0], panel[1]); }
    bool lastScissorIsPanelShaped() const { return scissorSeen && right_panel_shape(lastScissorBox(), width); }

    void emitEdgeScissor(int kind, uint32_t w0, uint32_t w1, int margin);
    void emitRectAlignment(uint32_t left, uint32_t right) { emit({0x64000006, right << 12 | left, 0, 0}); }
    void emitViewportAlignment(uint32_t origin, int xOffset) { emit({0x64000007, origin, pack(xOffset, 0), 0}); }
    void emitLastScissor() {
        if (scissorSeen) copy(scissor[0], scissor[1]);
    }

    void openListElement(int cls);
    void closeListElement(int cls);
    void openRectElement(int cls);
    void closeRectElement(int cls);

    void texRect(uint32_t w0, uint32_t w1, uint32_t& pc, int inForce);
    void setScissor(uint32_t w0, uint32_t w1, int inForce);
    void fillRect(uint32_t w0, uint32_t w1, int inForce);
    void panelBackground();

    void traceElement(const char* kind, const std::string& name, int cls, const Box& box320);
    void traceClassified(const std::string& name, int cls);
    void traceDraw(const char* kind, const std::string& name);
    Box lastScissor320() const { return scissorSeen ? units320(lastScissorBox(), width) : Box{-1, -1, -1, -1}; }

    uint8_t* rdram;
    uint32_t area;
    int crop;
    uint32_t segments[16] = {};
    int width = 320;
    bool viewportSeen = false;
    uint32_t viewport[2] = {};
    bool scissorSeen = false;
    uint32_t scissor[2] = {};
    uint32_t fillColor = 0;
    uint32_t primColor = 0;
    uint32_t envColor = 0;
    std::string texture;
    bool panelKnown = false;
    uint32_t panel[2] = {};  // in the scissor's form: ulx, uly; mode, lrx, lry
};

void HudRewriter::emitEdgeScissor(int kind, uint32_t w0, uint32_t w1, int margin) {
    const Box source = scissor_box(w0, w1);
    const uint32_t mode = (w1 >> 24) & 3;
    uint32_t origin = kLeft;
    Box out = shrink(source, margin);
    if (kind == 2) {
        origin = kRight;
        out.ulx -= w4();
        out.lrx -= w4();
    }
    emit({0x64000005, origin << 14 | origin << 2 | mode, pack(out.ulx, out.uly), pack(out.lrx, out.lry)});
    if (scissor_trace_on()) {
        char line[160];
        std::snprintf(line, sizeof(line), "c%d %.2f,%.2f..%.2f,%.2f -> %.2f,%.2f..%.2f,%.2f", kind, source.ulx / 4.0,
                      source.uly / 4.0, source.lrx / 4.0, source.lry / 4.0, out.ulx / 4.0, out.uly / 4.0, out.lrx / 4.0,
                      out.lry / 4.0);
        if (scissor_lines().first(line)) trace_line("[qv-scissor]", "%s\n", line);
    }
}

void HudRewriter::openListElement(int cls) {
    if (cls == kHudLeftEdge) {
        if (scissorSeen) emitEdgeScissor(1, scissor[0], scissor[1], 0);
        emitViewportAlignment(kLeft, 0);
        return;
    }
    if (scissorSeen) {
        const Box last = lastScissorBox();
        if (last.ulx != 0 || last.lrx < w4()) {
            panelKnown = true;
            panel[0] = scissor[0];
            panel[1] = scissor[1];
        }
    }
    if (panelKnown) {
        emitEdgeScissor(2, panel[0], panel[1], crop * 4);
    } else if (scissorSeen) {
        emitEdgeScissor(2, scissor[0], scissor[1], 0);
    }
    emitViewportAlignment(kRight, -w4());
}

void HudRewriter::closeListElement(int cls) {
    if (cls == kHudNoElement) return;
    emitViewportAlignment(kNone, 0);
    if (viewportSeen) copy(viewport[0], viewport[1]);
    emitLastScissor();
}

void HudRewriter::openRectElement(int cls) {
    if (cls == kHudLeftEdge) {
        if (scissorSeen) emitEdgeScissor(1, scissor[0], scissor[1], 0);
        emitRectAlignment(kLeft, kLeft);
    } else if (cls == kHudRightPanel) {
        emitRectAlignment(kNone, kRight);
    }
    if (cls != kHudNoElement && rewrite_trace_on()) {
        const Box sc = lastScissor320();
        trace_line("[qv-hud]", "rect_begin cls=%d have_scissor=%d sc=%d,%d..%d,%d (320x240)\n", cls,
                   scissorSeen ? 1 : 0, sc.ulx, sc.uly, sc.lrx, sc.lry);
    }
}

void HudRewriter::closeRectElement(int cls) {
    if (cls != kHudLeftEdge) return;
    emitRectAlignment(kNone, kNone);
    emitLastScissor();
}

void HudRewriter::traceElement(const char* kind, const std::string& name, int cls, const Box& b) {
    if (!rewrite_trace_on()) return;
    char key[160];
    std::snprintf(key, sizeof(key), "%s %d %d,%d,%d,%d", name.c_str(), cls, b.ulx, b.uly, b.lrx, b.lry);
    if (rewrite_element_lines().first(key)) {
        trace_line("[qv-hud]", "%s %s class %d box %d,%d,%d,%d\n", kind, name.c_str(), cls, b.ulx, b.uly, b.lrx, b.lry);
    }
}

void HudRewriter::traceClassified(const std::string& name, int cls) {
    if (cls == kHudNoElement || !scissor_trace_on() || !panel_element_names().first(name)) return;
    const Box sc = lastScissor320();
    trace_line("[qv-map]", "%s cls=%d have=%d scissor=%d,%d..%d,%d\n", name.c_str(), cls, panelKnown ? 1 : 0, sc.ulx,
               sc.uly, sc.lrx, sc.lry);
}

void HudRewriter::traceDraw(const char* kind, const std::string& name) {
    if (!draws_trace_on() || !drawn_rects().first(name + " " + kind)) return;
    Box vp{-1, -1, -1, -1};
    if (viewportSeen) {
        const uint32_t a = resolve(segments, viewport[1]);
        const int sx = read_half(rdram, a), sy = read_half(rdram, a + 2);
        const int tx = read_half(rdram, a + 8), ty = read_half(rdram, a + 10);
        vp = {(tx - sx) / 4, (ty - sy) / 4, (tx + sx) / 4, (ty + sy) / 4};
    }
    const Box sc = lastScissor320();
    trace_line("[qv-draw]", "%-9s %s vp=%d,%d..%d,%d (%08x %08x) sc=%d,%d..%d,%d\n", kind, name.c_str(), vp.ulx, vp.uly,
               vp.lrx, vp.lry, viewport[0], viewport[1], sc.ulx, sc.uly, sc.lrx, sc.lry);
}

void HudRewriter::texRect(uint32_t w0, uint32_t w1, uint32_t& pc, int inForce) {
    const Box box = units320(rect_box(w0, w1), width);
    int cls = hud_classify(texture, box.ulx, box.uly, box.lrx, box.lry);
    if (cls == kHudNoElement) cls = inForce;
    openRectElement(cls);
    copy(w0, w1);
    if ((read_word(rdram, pc) >> 24) == kRdpHalf1) {
        copy(read_word(rdram, pc), read_word(rdram, pc + 4));
        pc += 8;
        if ((read_word(rdram, pc) >> 24) == kRdpHalf2) {
            copy(read_word(rdram, pc), read_word(rdram, pc + 4));
            pc += 8;
        }
    }
    closeRectElement(cls);
    if (cls != kHudNoElement) elements++;

    traceElement("tex rect", texture, cls, box);
    if (rewrite_trace_on()) {
        char line[256];
        std::snprintf(line, sizeof(line), "%s cls=%d box=%d,%d,%d,%d prim=%d,%d,%d,%d env=%d,%d,%d,%d", texture.c_str(),
                      cls, box.ulx, box.uly, box.lrx, box.lry, primColor >> 24, (primColor >> 16) & 0xFF,
                      (primColor >> 8) & 0xFF, primColor & 0xFF, envColor >> 24, (envColor >> 16) & 0xFF,
                      (envColor >> 8) & 0xFF, envColor & 0xFF);
        if (rewrite_texrect_lines().first(line)) trace_line("[qv-hud]", "%s\n", line);
    }
    traceClassified(texture, cls);
    if (cls != kHudNoElement) traceDraw("texrect", texture);
}

void HudRewriter::setScissor(uint32_t w0, uint32_t w1, int inForce) {
    scissorSeen = true;
    scissor[0] = w0;
    scissor[1] = w1;
    const Box box = scissor_box(w0, w1);
    if (!panelKnown && right_panel_shape(box, width)) {
        panelKnown = true;
        panel[0] = w0;
        panel[1] = w1;
        if (rewrite_trace_on() && !runState.panelLogged) {
            runState.panelLogged = true;
            trace_line("[qv-panel]", "panel derecho estructural @ %d,%d..%d,%d\n", box.ulx / 4, box.uly / 4,
                       box.lrx / 4, box.lry / 4);
        }
    }
    if (inForce == kHudLeftEdge) {
        emitEdgeScissor(1, w0, w1, 0);
    } else if (inForce == kHudRightPanel && panelKnown) {
        emitEdgeScissor(2, panel[0], panel[1], crop * 4);
    } else {
        copy(w0, w1);
    }
}

void HudRewriter::panelBackground() {
    const int m = crop * 4;
    const Box p = panelBox();
    const Box bg = shrink(p, m);
    const uint32_t mode = (panel[1] >> 24) & 3;
    emit({0x64000005, kRight << 14 | kRight << 2 | mode, pack(bg.ulx - w4(), bg.uly), pack(bg.lrx - w4(), bg.lry)});
    emit({0x64000003, kRight << 12 | kRight, pack(bg.ulx - w4(), bg.uly), pack(bg.lrx - w4(), bg.lry)});
    emitEdgeScissor(2, panel[0], panel[1], m);
    if (!runState.backgroundLogged) {
        runState.backgroundLogged = true;
        log_printf("[qv-bg] panel=%d,%d..%d,%d crop=%d -> bg=%d,%d..%d,%d\n", p.ulx / 4, p.uly / 4, p.lrx / 4,
                   p.lry / 4, crop, bg.ulx / 4, bg.uly / 4, bg.lrx / 4, bg.lry / 4);
    }
}

void HudRewriter::fillRect(uint32_t w0, uint32_t w1, int inForce) {
    const Box box = rect_box(w0, w1);
    const Box box320 = units320(box, width);
    const bool named = partial_screen(box320);
    const std::string name = named ? fill_name(fillColor, box320) : std::string();
    int cls = named ? hud_classify(name, box320.ulx, box320.uly, box320.lrx, box320.lry) : kHudNoElement;
    if (cls == kHudNoElement) {
        cls = inForce;
        if (cls == kHudNoElement && fillColor == 0) {
            if (rewrite_trace_on() && right_panel_shape(box, width)) {
                char key[64];
                std::snprintf(key, sizeof(key), "%d,%d..%d,%d", box320.ulx, box320.uly, box320.lrx, box320.lry);
                if (black_panel_fills().first(key)) {
                    const Box sc = lastScissor320();
                    trace_line("[qv-mapbg]", "fill negro box=%s sc=%d,%d..%d,%d have_panel=%d canon=%d\n", key, sc.ulx,
                               sc.uly, sc.lrx, sc.lry, panelKnown ? 1 : 0, canonical_map_box(box320) ? 1 : 0);
                }
            }
            if (panelKnown && box == panelBox()) {
                cls = kHudRightPanel;
            } else if (!panelKnown && canonical_map_box(box320)) {
                panelKnown = true;
                panel[0] = 0xED000000u | static_cast<uint32_t>(box.ulx) << 12 | static_cast<uint32_t>(box.uly);
                panel[1] = static_cast<uint32_t>(box.lrx) << 12 | static_cast<uint32_t>(box.lry);
                cls = kHudRightPanel;
            }
        }
    }
    traceElement("fill rect", name, cls, box320);
    traceClassified(name, cls);
    if (cls != kHudNoElement) traceDraw("fill", name);

    if (cls == kHudRightPanel) {
        if (!panelKnown) {
            if (box.ulx == 0 && box.lrx >= w4()) {
                openRectElement(cls);
                copy(w0, w1);
                closeRectElement(cls);
                elements++;
                return;
            }
            panelKnown = true;
            panel[0] = 0xED000000u | static_cast<uint32_t>(box.ulx) << 12 | static_cast<uint32_t>(box.uly);
            panel[1] = static_cast<uint32_t>(box.lrx) << 12 | static_cast<uint32_t>(box.lry);
        }
        panelBackground();
        elements++;
        return;
    }
    openRectElement(cls);
    copy(w0, w1);
    closeRectElement(cls);
    if (cls != kHudNoElement) elements++;
}

uint32_t HudRewriter::rewriteList(uint32_t raw, int depth, int inherited) {
    const uint32_t start = here();
    emitMarker();
    uint32_t pc = resolve(segments, raw);
    int pending = kHudNoElement;
    for (int n = 0;; n++) {
        if (overflow || pc >= kGuestLimit || n >= kMaxCommands) return 0;
        const int inForce = pending != kHudNoElement ? pending : inherited;
        const uint32_t w0 = read_word(rdram, pc);
        const uint32_t w1 = read_word(rdram, pc + 4);
        const uint32_t byte = w0 >> 24;
        pc += 8;
        if (byte < kMtx) {
            copy(w0, w1);
            continue;
        }
        switch (byte) {
            case kDisplayList: {
                const uint32_t target = resolve(segments, w1);
                const std::string name = list_name(rdram, w1, target);
                const bool branch = ((w0 >> 16) & 0xFF) != 0;
                int cls = kHudNoElement;
                if (branch || depth < kMaxDepth) cls = hud_classify(name, -1, -1, -1, -1);
                if (cls == kHudNoElement && lastScissorIsPanelShaped()) cls = kHudRightPanel;
                traceElement(branch ? "branch" : "call", name, cls, Box{-1, -1, -1, -1});
                traceClassified(name, cls);
                if (branch) {
                    closeListElement(pending);
                    if (cls != kHudNoElement) {
                        openListElement(cls);
                        elements++;
                    }
                    pending = cls;
                    pc = target;
                    break;
                }
                uint32_t call = w1;
                if (depth < kMaxDepth) {
                    const uint32_t reserved = position;
                    emit({0, 0});
                    if (overflow) return 0;
                    call = rewriteList(w1, depth + 1, cls != kHudNoElement ? cls : inherited);
                    if (call == 0) return 0;
                    write_word(rdram, area + reserved, 0xDE010000);
                    write_word(rdram, area + reserved + 4, here());
                }
                if (cls != kHudNoElement) openListElement(cls);
                copy(w0, call);
                emitMarker();
                if (cls != kHudNoElement) {
                    closeListElement(cls);
                    elements++;
                }
                break;
            }
            case kEndList:
                closeListElement(pending);
                copy(w0, w1);
                return overflow ? 0 : start;
            case kTexRect:
            case kTexRectFlip: texRect(w0, w1, pc, inForce); break;
            case kSetScissor: setScissor(w0, w1, inForce); break;
            case kFillRect: fillRect(w0, w1, inForce); break;
            case kMoveWord:
                if (((w0 >> 16) & 0xFF) == 6) segments[(w0 >> 2) & 0xF] = w1 & 0x1FFFFFFF;
                copy(w0, w1);
                break;
            case kMoveMem:
                if ((w0 & 0xFF) == 8) {
                    viewportSeen = true;
                    viewport[0] = w0;
                    viewport[1] = w1;
                }
                copy(w0, w1);
                break;
            case kSetFillColor:
                fillColor = w1;
                copy(w0, w1);
                break;
            case kSetPrimColor:
                primColor = w1;
                copy(w0, w1);
                break;
            case kSetEnvColor:
                envColor = w1;
                copy(w0, w1);
                break;
            case kSetTextureImage:
                texture = texture_name(rdram, w1, resolve(segments, w1));
                copy(w0, w1);
                break;
            case kSetColorImage:
                width = (w1 & 0xFFFFFF) == 0x400000 ? 640 : 320;
                copy(w0, w1);
                break;
            default: copy(w0, w1); break;
        }
    }
}

}  // namespace

void reset_rewrite_for_tests() {
    runState = RunState{};
    mapCrop.store(-1);
}

}  // namespace hud_detail

int hud_map_crop() {
    using hud_detail::mapCrop;
    int crop = mapCrop.load();
    if (crop >= 0) return crop;
    const char* value = std::getenv("QV_MAP_CROP");
    crop = value == nullptr || value[0] == '\0' ? 1 : std::atoi(value);
    if (crop < 0) crop = 0;
    int unset = -1;
    mapCrop.compare_exchange_strong(unset, crop);
    return mapCrop.load();
}

void hud_adjust_map_crop(int delta) {
    int crop = hud_map_crop() + delta;
    if (crop < 0) crop = 0;
    hud_detail::mapCrop.store(crop);
    std::fprintf(stderr, "[qv] recorte del mapa = %d px\n", crop);
}

uint32_t hud_rewrite_display_list(uint8_t* rdram, uint32_t list) {
    using namespace hud_detail;
    if (runState.switchNoRewrite < 0) runState.switchNoRewrite = env_switch_set("QV_NO_HUD_REWRITE") ? 1 : 0;
    if (runState.switchNoRewrite == 1 || rdram == nullptr) return 0;
    const uint32_t area = runState.secondArea ? kHudAreaB : kHudAreaA;
    runState.secondArea = !runState.secondArea;
    HudRewriter rewriter(rdram, area, hud_map_crop());
    const uint32_t copy = rewriter.rewriteList(list, 0, kHudNoElement);
    if (rewrite_trace_on() || scissor_trace_on() || draws_trace_on()) flush_trace();
    if (copy == 0 || rewriter.overflow) {
        if (!runState.failureLogged) {
            runState.failureLogged = true;
            log_printf("[qv] HUD rewrite: una lista no cupo o no termino (%u bytes usados); se envia sin cambios\n",
                       rewriter.position);
        }
        return 0;
    }
    if (rewriter.elements > runState.maxElements) {
        runState.maxElements = rewriter.elements;
        log_printf("[qv] HUD rewrite: max %d elemento(s) clasificado(s) en una copia de %u bytes\n", rewriter.elements,
                   rewriter.position);
    }
    return copy;
}

}  // namespace qv
