// The boot logo screen: the port's PNG logos drawn over the game's own logo
// screen, following the game's fade values, and the ten-press button
// sequence that unlocks EXTRAS while the publisher logo is up. While a
// sequence is being entered the game's first logo is held on screen.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "dirura/log.h"
#include "game/kit.h"
#include "hostos/vi.h"
#include "qv/data_folder.h"
#include "qv/hook_set.h"
#include "qv/menu.h"
#include "qv/overlay.h"
#include "qv/screens.h"
#include "qv/settings.h"
#include "screens_detail.h"
#include "sym/logo.h"
#include "sym/title.h"

namespace qv {

namespace screens_detail {

namespace {

constexpr int kImageFadeOutMs = 350;
constexpr int kFlashMs = 400;
constexpr uint16_t kNewBits = 0xC000;   // A and B from the buttons
constexpr uint16_t kDirBits = 0x0F00;   // the four directions from the stick word
constexpr uint16_t kStartBit = 0x1000;  // START
constexpr uint32_t kSecondFadeOut = 3;  // the second logo's state that fades it out
constexpr uint32_t kFirstHold = 1;      // the first logo's hold phase

// One per run: the port's logo phase.
struct LogoState {
    bool active = false;
    std::string current;
    int step = 0;
    int timer = 0;
    uint16_t prev_stick = 0;
    uint16_t prev_buttons = 0;
    bool studio_shown = false;
    bool faded_in = false;
    bool out = false;
    bool paused = false;
    int prev_second_alpha = 0;
    // Traces: the sequence switch, read at the first frame that reads input,
    // and the call count of the frame line.
    bool trace_read = false;
    bool trace_on = false;
    unsigned frame_calls = 0;
};

LogoState& logo() {
    static LogoState s;
    return s;
}

bool menu_trace_present() { return env_switch_present("QV_MENU_TRACE"); }

bool sequence_trace() {
    LogoState& s = logo();
    if (!s.trace_read) {
        s.trace_read = true;
        s.trace_on = menu_trace_present();
    }
    return s.trace_on;
}

// True when the title overlay is the code that answers at the address (another
// file may be loaded over the same range while the logos run).
bool title_overlay_answers(uint32_t address) {
    const auto& loaded = dirura::loaded_sections();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        if (it->section >= game::kNumSections) continue;
        const game::SectionInfo& info = game::kAllSections[it->section];
        if (address >= it->ram && address - it->ram < info.size) return it->section == game::sections::file_24.number;
    }
    return false;
}

// A title-overlay getter run on a copy of the context; while the title overlay
// is not loaded, the word it would answer is read from controller 0's record.
uint16_t read_title_word(uint8_t* rdram, MipsContext* ctx, uint32_t getter, uint32_t record_offset) {
    if (title_overlay_answers(getter)) {
        MipsContext copy = *ctx;
        if (call_game_body(getter, rdram, &copy)) return static_cast<uint16_t>(copy.r2);
    }
    return dirura::mem_u16(rdram, sym::pad_record + record_offset);
}

uint16_t read_title_pad(uint8_t* rdram, MipsContext* ctx) {
    return read_title_word(rdram, ctx, sym::title::title_pad_pressed, 0x04);
}
uint16_t read_title_stick(uint8_t* rdram, MipsContext* ctx) {
    return read_title_word(rdram, ctx, sym::title::title_stick_pressed, 0x0C);
}

// One press of the publisher-logo phase (New is not 0).
void sequence_press(uint16_t pressed) {
    LogoState& s = logo();
    const bool trace = sequence_trace();
    if (s.step == 0) {
        if (pressed != kExtrasButtonSequence[0]) return;
        s.step = 1;
        s.timer = kSequenceTimeoutFrames;
        play_cue(3);
        if (trace) log_printf("[torvex] inicio (1/10)\n");
        return;
    }
    if (pressed == kExtrasButtonSequence[static_cast<size_t>(s.step)]) {
        s.timer = kSequenceTimeoutFrames;
        s.step++;
        if (s.step < static_cast<int>(kExtrasButtonSequence.size())) {
            play_cue(3);
            if (trace) log_printf("[torvex] acierto (%d/10)\n", s.step);
            return;
        }
        s.step = 0;
        unlock_extras();
        play_cue(5);
        overlay_flash(kFlashMs);
        if (trace) log_printf("[torvex] COMPLETADO: EXTRAS desbloqueado\n");
        return;
    }
    play_cue(4);
    if (pressed == kExtrasButtonSequence[0]) {
        s.step = 1;
        s.timer = kSequenceTimeoutFrames;
    } else {
        s.step = 0;
        s.timer = 0;
    }
    if (trace) log_printf("[torvex] fallo: reinicio (idx=%d)\n", s.step);
}

}  // namespace

}  // namespace screens_detail

std::string logo_image_path(const std::string& name) {
    const std::filesystem::path path = get_data_folder() / L"assets" / L"logos" / std::filesystem::path(name);
    return path.string();
}

bool newer_logos_wanted() { return extras_unlocked() || get_extras_settings().original_logos != "si"; }

std::string publisher_logo_name() { return newer_logos_wanted() ? kPublisherLogoNew : kPublisherLogoClassic; }
std::string studio_logo_name() { return newer_logos_wanted() ? kStudioLogoNew : kStudioLogoClassic; }

bool logo_has_dark_background(const std::string& name) { return name == kPublisherLogoNew || name == kStudioLogoNew; }

void preselect_logo_image() {
    const std::string name = publisher_logo_name();
    overlay_preload_image(logo_image_path(name), logo_has_dark_background(name));
}

void show_logo_image(const std::string& name) {
    screens_detail::LogoState& s = screens_detail::logo();
    if (name == s.current) return;
    s.current = name;
    s.prev_stick = 0;
    s.prev_buttons = 0;
    overlay_show_image(logo_image_path(name), logo_has_dark_background(name));
}

void logo_screen_begin() {
    screens_detail::LogoState& s = screens_detail::logo();
    s.active = true;
    s.prev_second_alpha = 0;
    s.step = 0;
    s.timer = 0;
    s.prev_stick = 0;
    s.prev_buttons = 0;
    s.studio_shown = false;
    s.out = false;
    s.faded_in = false;
    s.paused = false;
    overlay_set_blackout(false);
    overlay_set_image_alpha(255, 0);
    show_logo_image(publisher_logo_name());
}

void logo_screen_goto(uint32_t target) {
    if (target == sym::logo::logo_screen_frame) {
        logo_screen_begin();
        return;
    }
    screens_detail::LogoState& s = screens_detail::logo();
    if (!s.active) return;
    s.active = false;
    s.current.clear();
    s.paused = false;
    s.step = 0;
    s.prev_stick = 0;
    s.prev_buttons = 0;
    overlay_set_blackout(false);
    if (!s.out) overlay_fade_out_image(screens_detail::kImageFadeOutMs);
}

void hook_logo_screen(uint8_t* rdram, MipsContext* ctx) {
    using namespace screens_detail;
    namespace lg = sym::logo;
    game::Guest g(rdram, ctx);
    LogoState& s = logo();

    const uint32_t second_visible = g.u32(lg::logo_b_shown);
    const int first_alpha = g.u8(lg::logo_a_alpha);
    const int second_alpha = g.u8(lg::logo_b_alpha);

    if (!s.active) logo_screen_begin();

    if (second_visible == 0) {
        show_logo_image(publisher_logo_name());
    } else if (!s.studio_shown) {
        show_logo_image(studio_logo_name());
        s.studio_shown = true;
    }

    if (!s.out && second_alpha != 0 && second_alpha < s.prev_second_alpha) {
        overlay_fade_out_image(kImageFadeOutMs);
        s.out = true;
    }
    s.prev_second_alpha = second_alpha;

    int alpha = 255;
    int brightness = 255;
    if (!s.out) {
        if (second_visible != 0) {
            const uint16_t stick = read_title_stick(rdram, ctx);
            const uint16_t buttons = read_title_pad(rdram, ctx);
            if ((buttons & kStartBit) != 0 && (s.prev_buttons & kStartBit) == 0) {
                g.w32(lg::logo_b_phase, kSecondFadeOut);
            }
            s.prev_stick = stick;
            s.prev_buttons = buttons;
            alpha = second_alpha;
            brightness = 255;
        } else {
            bool read_input = true;
            if (!s.faded_in) {
                if (first_alpha < 255) {
                    alpha = 255;
                    brightness = first_alpha;
                    read_input = false;
                } else {
                    s.faded_in = true;
                }
            }
            if (read_input) {
                alpha = first_alpha;
                brightness = 255;
                const uint16_t stick = read_title_stick(rdram, ctx);
                const uint16_t buttons = read_title_pad(rdram, ctx);
                const uint16_t pressed = static_cast<uint16_t>(((buttons & ~s.prev_buttons) & kNewBits) |
                                                               ((stick & ~s.prev_stick) & kDirBits));
                if (pressed != 0) {
                    sequence_press(pressed);
                } else if (s.step > 0) {
                    s.timer--;
                    if (s.timer <= 0) {
                        s.step = 0;
                        if (sequence_trace()) log_printf("[torvex] timeout: secuencia cancelada\n");
                    }
                }
                s.prev_stick = stick;
                s.prev_buttons = buttons;
            }
        }
        s.paused = s.step > 0;
        if (s.paused) {
            alpha = 255;
            brightness = 255;
        }
        overlay_set_image_alpha(alpha, brightness);
    }

    if (menu_trace_present() && s.frame_calls++ % 20 == 0) {
        log_printf("[intro] boot logo pelk=%d ak=%d ae=%d la=%d fade=%d pause=%d out=%d vi=%llu\n",
                   second_visible != 0 ? 1 : 0, first_alpha, second_alpha, alpha, brightness, s.paused ? 1 : 0,
                   s.out ? 1 : 0, static_cast<unsigned long long>(hostos::get_vi_count()));
    }

    call_game_body(lg::logo_screen_frame, rdram, ctx);

    if (s.paused) {
        g.w32(lg::logo_a_phase, kFirstHold);
        g.w32(lg::logo_a_counter, 0);
        g.w8(lg::logo_a_alpha, 255);
        g.w8(lg::logo_b_alpha, 0);
    }
}

LogoSequenceView logo_sequence_state() {
    const screens_detail::LogoState& s = screens_detail::logo();
    LogoSequenceView v;
    v.active = s.active;
    v.current = s.current;
    v.step = s.step;
    v.timer = s.timer;
    v.studio_shown = s.studio_shown;
    v.faded_in = s.faded_in;
    v.out = s.out;
    v.paused = s.paused;
    return v;
}

namespace screens_detail {
void reset_logo_state() { logo() = LogoState{}; }
}  // namespace screens_detail

}  // namespace qv
