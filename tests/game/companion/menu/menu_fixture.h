// A fixture for the field menu's screens: a window process with a pad record,
// display objects made by the sprite fake into a small pool (chained by next
// and previous words, each with a 2D record holding its y and alpha), the
// window routines faked by their documented effect on that chain, and the
// text slot composer recording each line with the text it was given.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace menu_test {

struct SpriteArgs {
    uint32_t flags, x, y, width, height, s, t, alpha, image, frame;
};

struct TextLine {
    uint32_t slot, x, y, format;
    std::vector<uint32_t> words;  // stack words 4 to 7
    std::string text;             // the text at word 6, when it is a pointer
};

class MenuTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kWindow = 0x80300000, kPad = 0x80300200;
    static constexpr uint32_t kObjects = 0x80310000, kRecords = 0x80320000, kStride = 0x40;
    static constexpr uint32_t kList = sym::process_object_list;
    static constexpr uint16_t kA = 0x8000, kB = 0x4000, kStart = 0x1000;
    static constexpr uint16_t kUp = 0x0800, kDown = 0x0400;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kWindow + 0xA4, kPad);
        sprite_ = &fake(sym::ui_sprite_create).records_stack(8).does([this](uint8_t*, MipsContext* c) {
            const uint32_t sp = static_cast<uint32_t>(c->r29);
            const uint32_t process = static_cast<uint32_t>(c->r4), counter = static_cast<uint32_t>(c->r5);
            SpriteArgs a{static_cast<uint32_t>(c->r6),
                         static_cast<uint32_t>(c->r7),
                         get32(sp + 16),
                         get32(sp + 20),
                         get32(sp + 24),
                         get32(sp + 28),
                         get32(sp + 32),
                         get32(sp + 36),
                         get32(sp + 40),
                         get32(sp + 44)};
            const uint32_t object = make(process, static_cast<int16_t>(a.y), a.alpha);
            if (object == 0) {
                c->r2 = 1;
                return;
            }
            sprites_[object] = a;
            put8(counter, get8(counter) + 1);
            relist(process);
            c->r2 = 0;
        });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            c->r2 = relist(static_cast<uint32_t>(c->r4));
        });
        fake(sym::process_set_palette_colors).does([this](uint8_t*, MipsContext* c) {
            const std::vector<uint32_t> objects = chain(static_cast<uint32_t>(c->r4));
            palette_[objects.back()] = {static_cast<uint32_t>(c->r5), static_cast<uint32_t>(c->r6)};
        });
        fake(sym::object_set_palette_colors).does([this](uint8_t*, MipsContext* c) {
            palette_[static_cast<uint32_t>(c->r4)] = {static_cast<uint32_t>(c->r5), static_cast<uint32_t>(c->r6)};
        });
        fake(sym::object_destroy).does([this](uint8_t*, MipsContext* c) { unlink(static_cast<uint32_t>(c->r4)); });
        fake(sym::object_destroy_chain).does([this](uint8_t*, MipsContext* c) {
            for (uint32_t o = static_cast<uint32_t>(c->r4); o != 0; o = get32(o + 0x10)) unlink(o);
        });
        fake(sym::object_fade_out_step).does([this](uint8_t*, MipsContext* c) {
            for (uint32_t o = static_cast<uint32_t>(c->r4); o != 0;) {
                const uint32_t next = get32(o + 0x10);
                const uint8_t alpha = static_cast<uint8_t>(alpha_of(o) - 20);
                put8(get32(o + 0x30) + 0x0B, alpha);
                if (alpha < 20) unlink(o);
                o = next;
            }
        });
        pulse_ = &fake(sym::object_pulse_palette_colors).records_stack(3);
        sound_ = &fake(sym::sound_play);
        text_ = &fake(sym::text_slot_compose).records_stack(4).does([this](uint8_t*, MipsContext* c) {
            const uint32_t sp = static_cast<uint32_t>(c->r29);
            TextLine line{static_cast<uint32_t>(c->r4),
                          static_cast<uint32_t>(c->r5),
                          static_cast<uint32_t>(c->r6),
                          static_cast<uint32_t>(c->r7),
                          {},
                          {}};
            for (uint32_t i = 4; i < 8; i++) line.words.push_back(get32(sp + 4 * i));
            const uint32_t p = line.words[2];
            if (p >= 0x80000000u && p < 0x81000000u) {
                for (uint32_t a = p; get8(a) != 0 && a < p + 200; a++) line.text.push_back(static_cast<char>(get8(a)));
            }
            lines_.push_back(line);
        });
        clear_from_ = &fake(sym::text_slots_clear_from);
        window_close_ = &fake(sym::text_window_close);
        leave_ = &fake(sym::window_close_then);
        goto_ = &fake(sym::process_goto);
        // The window's own objects made before the screens: a dark panel.
        panel_ = make(kWindow, 0, 102);
    }

    // Makes an object for the process at the end of its chain, visible, with
    // a 2D record; 0 when the pool is empty.
    uint32_t make(uint32_t process, int32_t y, uint32_t alpha) {
        if (free_objects_ == 0) return 0;
        free_objects_--;
        const uint32_t n = made_++;
        const uint32_t object = kObjects + kStride * n, record = kRecords + kStride * n;
        const std::vector<uint32_t> objects = chain(process);
        put32(object + 0x10, 0);
        put32(object + 0x14, objects.empty() ? 0 : objects.back());
        put8(object + 0x22, 1);
        put32(object + 0x30, record);
        put16(record + 0x02, static_cast<uint16_t>(y));
        put8(record + 0x0B, static_cast<uint8_t>(alpha));
        owner_[object] = process;
        if (objects.empty()) {
            put32(process + 0x24, object);
        } else {
            put32(objects.back() + 0x10, object);
        }
        return object;
    }
    std::vector<uint32_t> chain(uint32_t process) const {
        std::vector<uint32_t> r;
        for (uint32_t o = get32(process + 0x24); o != 0; o = get32(o + 0x10)) r.push_back(o);
        return r;
    }
    uint32_t relist(uint32_t process) {
        const std::vector<uint32_t> objects = chain(process);
        for (size_t i = 0; i < objects.size(); i++) put32(kList + 4 * static_cast<uint32_t>(i), objects[i]);
        return static_cast<uint32_t>(objects.size());
    }
    // Unlinks the object, rejoining its neighbours; its own words stay.
    void unlink(uint32_t object) {
        ASSERT_EQ(destroyed_.count(object), 0u) << "destroyed twice: " << std::hex << object;
        destroyed_[object] = true;
        const uint32_t process = owner_.at(object), next = get32(object + 0x10), previous = get32(object + 0x14);
        if (previous == 0) {
            put32(process + 0x24, next);
        } else {
            put32(previous + 0x10, next);
        }
        if (next != 0) put32(next + 0x14, previous);
    }
    bool alive(uint32_t object) const { return object != 0 && destroyed_.count(object) == 0; }
    int32_t y_of(uint32_t object) const { return static_cast<int16_t>(get16(get32(object + 0x30) + 0x02)); }
    uint8_t alpha_of(uint32_t object) const { return get8(get32(object + 0x30) + 0x0B); }
    bool visible(uint32_t object) const { return get8(object + 0x22) != 0; }
    std::pair<uint32_t, uint32_t> palette(uint32_t object) const {
        const auto it = palette_.find(object);
        return it == palette_.end() ? std::pair<uint32_t, uint32_t>{0xFFu, 0xFFu} : it->second;
    }
    const SpriteArgs& sprite(uint32_t object) const { return sprites_.at(object); }

    // The pad of this frame.
    void pad(uint16_t directions, uint16_t pressed) {
        put16(kPad + 0x0C, directions);
        put16(kPad + 0x04, pressed);
    }
    // Runs a handler on the window for one frame.
    void frame(uint32_t handler) {
        args({kWindow, kList});
        run_at(handler);
    }
    // The handler the window was last sent to (0 for none).
    uint32_t last_goto() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }
    size_t sounds(uint32_t id) const {
        size_t n = 0;
        for (const auto& c : sound_->calls()) n += c.a[0] == id;
        return n;
    }

    uint32_t free_objects_ = 200;
    uint32_t made_ = 0;
    uint32_t panel_ = 0;
    std::map<uint32_t, SpriteArgs> sprites_;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> palette_;
    std::map<uint32_t, bool> destroyed_;
    std::map<uint32_t, uint32_t> owner_;
    std::vector<TextLine> lines_;
    testkit::Fake* sprite_ = nullptr;
    testkit::Fake* pulse_ = nullptr;
    testkit::Fake* sound_ = nullptr;
    testkit::Fake* text_ = nullptr;
    testkit::Fake* clear_from_ = nullptr;
    testkit::Fake* window_close_ = nullptr;
    testkit::Fake* leave_ = nullptr;
    testkit::Fake* goto_ = nullptr;
};

}  // namespace menu_test
