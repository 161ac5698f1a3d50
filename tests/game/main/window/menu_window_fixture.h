// A fixture for the menu windows: a window process whose display objects come
// from a pool kept by the creation fakes (model objects take their parameter
// block into the slot record as the engine's type init does, 2D objects record
// their arguments), the object list the listing fake fills, destruction that
// unlinks objects from the chain, and recording fakes of the services the
// windows call (texts, sounds, resources, item counts, the battle's checks).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace menu_test {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

constexpr uint32_t kItemUseState = gs(0x1035), kLoadStep = gs(0x1036), kModelViewMode = gs(0x168);
constexpr uint32_t kStatusFlags = gs(0xEF0), kGameMode = gs(0x2C), kCombatantA = gs(0x44C), kPad = gs(0x9C);
constexpr uint32_t kLivePtr = gs(0xDC), kOpponent = gs(0xEC), kBattleSide = gs(0x1030);
constexpr uint32_t kSound = sym::func_80020744_21344;

// A 2D object's creation arguments.
struct Sprite {
    uint32_t object, flags;
    int32_t x, y, width, height;
    uint32_t s, alpha, image, frame;
    bool panel;
};

// One composed text.
struct Text {
    uint32_t slot;
    int32_t x, y;
    uint32_t format, arg0, arg1;
};

class WindowTest : public testkit::GameTest {
protected:
    using Guest = game::Guest;

    static constexpr uint32_t kWindow = 0x80300000, kParent = 0x80300200, kPreview = 0x80300400;
    static constexpr uint32_t kObjects = 0x80400000, kObjectStride = 0x40;
    static constexpr uint32_t kSlots = 0x80500000, kSlotStride = 0x80;
    static constexpr uint32_t kModels = 0x80600000, kNames = 0x80680000;
    static constexpr uint32_t kList = sym::process_object_list;
    static constexpr uint32_t kOwnerB = 0x80380000;
    static constexpr float kIconScale = 0.5f, kPreviewScale = 2.0f;
    static constexpr double kFlyScale = 0.25;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        world_fakes();
        service_fakes();
        data();
        put32(kWindow + 0xA4, kPad);
        put32(kWindow + 0x98, kCombatantA);
        put32(kWindow + 0x0C, kParent);
        put8(kWindow + 0x93, 3);
        put8(kWindow + 0x92, 1);
    }

    // --- the object world ---------------------------------------------------

    uint32_t make(uint32_t process, uint32_t type, uint32_t block) {
        if (free_objects_ == 0) return 0;
        free_objects_--;
        const uint32_t n = made_++;
        const uint32_t object = kObjects + kObjectStride * n, slot = kSlots + kSlotStride * n;
        put32(object + 0x10, 0);
        put8(object + 0x22, 1);
        put16(object + 0x28, 0);
        put16(object + 0x2A, static_cast<uint16_t>(type));
        put32(object + 0x30, slot);
        if (type == 12 && block != 0) {
            for (uint32_t i = 0; i < 3; i++) put32(slot + 4 + 4 * i, get32(block + 4 * i));
            for (uint32_t i = 0; i < 3; i++) put16(slot + 16 + 2 * i, get16(block + 12 + 2 * i));
            put32(slot + 36, get32(block + 20));
            put16(slot + 0, get16(block + 24));
            put32(slot + 40, get32(block + 28));
            put16(slot + 44, get16(block + 32));
            put32(slot + 48, 0x12345678);  // the type's own render word
            for (uint32_t i = 0; i < 3; i++) put32(slot + 24 + 4 * i, get32(block + 48 + 4 * i));
        }
        owner_[object] = process;
        const uint32_t first = get32(process + 0x24);
        if (first == 0) {
            put32(process + 0x24, object);
        } else {
            uint32_t last = first;
            while (get32(last + 0x10) != 0) last = get32(last + 0x10);
            put32(last + 0x10, object);
        }
        return object;
    }

    std::vector<uint32_t> chain(uint32_t process) const {
        std::vector<uint32_t> out;
        for (uint32_t o = get32(process + 0x24); o != 0; o = get32(o + 0x10)) out.push_back(o);
        return out;
    }

    void unlink(uint32_t object) {
        auto it = owner_.find(object);
        ASSERT_NE(it, owner_.end()) << std::hex << object << " destroyed twice or never made";
        const uint32_t process = it->second;
        const uint32_t next = get32(object + 0x10);
        if (get32(process + 0x24) == object) {
            put32(process + 0x24, next);
        } else {
            uint32_t o = get32(process + 0x24);
            while (get32(o + 0x10) != object) o = get32(o + 0x10);
            put32(o + 0x10, next);
        }
        owner_.erase(it);
        destroyed_.insert(object);
        free_objects_++;
    }

    uint32_t list_objects(uint32_t process) {
        const std::vector<uint32_t> objects = chain(process);
        for (size_t i = 0; i < objects.size(); i++) put32(kList + 4 * static_cast<uint32_t>(i), objects[i]);
        return static_cast<uint32_t>(objects.size());
    }

    uint32_t sprite_create(MipsContext* c, bool panel) {
        Guest g(rdram(), c);
        const uint32_t process = g.a0(), counter = g.a1();
        const uint32_t object = make(process, 13, 0);
        list_objects(process);
        if (object == 0) return 1;
        put8(counter, get8(counter) + 1);
        if (panel) {
            sprites_.push_back({object, g.arg(6), static_cast<int16_t>(g.a2()), static_cast<int16_t>(g.a3()),
                                static_cast<int16_t>(g.arg(4)), static_cast<int16_t>(g.arg(5)), 0, g.arg(10), 0, 0,
                                true});
        } else {
            sprites_.push_back({object, g.a2() & 0xFFFF, static_cast<int16_t>(g.a3()), static_cast<int16_t>(g.arg(4)),
                                static_cast<int16_t>(g.arg(5)), static_cast<int16_t>(g.arg(6)), g.arg(7), g.arg(9),
                                g.arg(10), g.arg(11), false});
        }
        return 0;
    }

    const Sprite* sprite_of(uint32_t object) const {
        for (const Sprite& s : sprites_) {
            if (s.object == object) return &s;
        }
        return nullptr;
    }

    void world_fakes() {
        fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            Guest g(rdram(), c);
            const uint32_t d = g.a1();
            c->r2 = sext32(make(g.a0(), get16(d + 10), get32(d + 12)));
            created_descriptors_.push_back({get32(d + 4), get16(d + 8), get16(d + 10)});
        });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            c->r2 = sext32(list_objects(static_cast<uint32_t>(c->r4)));
        });
        fake(sym::object_destroy).does([this](uint8_t*, MipsContext* c) { unlink(static_cast<uint32_t>(c->r4)); });
        fake(sym::object_destroy_chain).does([this](uint8_t*, MipsContext* c) {
            for (uint32_t o = static_cast<uint32_t>(c->r4); o != 0;) {
                unlink(o);
                o = get32(o + 0x10);
            }
        });
        fake(sym::process_destroy_objects).does([this](uint8_t*, MipsContext* c) {
            const uint32_t process = static_cast<uint32_t>(c->r4);
            const bool any = get32(process + 0x24) != 0;
            for (uint32_t o : chain(process)) unlink(o);
            c->r2 = any ? 1 : 0;
        });
        fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        process_destroy_ = &fake(sym::process_destroy).does([this](uint8_t*, MipsContext* c) {
            const uint32_t process = static_cast<uint32_t>(c->r4);
            for (uint32_t o : chain(process)) unlink(o);
            put32(process + 0x1C, 0);
        });
        fake(sym::ui_sprite_create).does([this](uint8_t*, MipsContext* c) { c->r2 = sprite_create(c, false); });
        fake(sym::ui_panel_create).does([this](uint8_t*, MipsContext* c) { c->r2 = sprite_create(c, true); });
        palette_ = &fake(sym::object_set_palette_color).does([this](uint8_t*, MipsContext* c) {
            const uint32_t object = static_cast<uint32_t>(c->r4);
            put8(get32(object + 0x30) + 72, static_cast<uint8_t>(c->r5));
        });
        palettes_ = &fake(sym::object_set_palette_colors);
        process_palettes_ = &fake(sym::process_set_palette_colors);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            const uint32_t a = static_cast<uint32_t>(c->r4) & 0x1FFF;
            c->f0.fl = a % 0x800 == 0 ? (a == 0x800 ? 1.0f : (a == 0x1800 ? -1.0f : 0.0f))
                                      : static_cast<float>(std::sin(a * 6.283185307179586 / 8192.0));
        });
    }

    void service_fakes() {
        fake(sym::text_slot_compose).does([this](uint8_t*, MipsContext* c) {
            Guest g(rdram(), c);
            texts_.push_back({g.a0() & 0xFF, static_cast<int16_t>(g.a1()), static_cast<int16_t>(g.a2()), g.a3(),
                              g.arg(4), g.arg(5)});
        });
        clear_ = &fake(sym::text_slots_clear);
        clear_from_ = &fake(sym::text_slots_clear_from);
        sound_ = &fake(kSound);
        fake(sym::item_get_count).does([this](uint8_t*, MipsContext* c) {
            c->r2 = counts_[{static_cast<uint32_t>(c->r5), static_cast<uint32_t>(c->r4) & 0xFF}];
        });
        add_count_ = &fake(sym::item_add_count);
        fake(sym::item_get_name).does([](uint8_t*, MipsContext* c) { c->r2 = sext32(kNames + (c->r4 & 0xFF)); });
        fake(sym::battle_flag_get).does([this](uint8_t*, MipsContext* c) { c->r2 = battle_; });
        fake(sym::resource_load_gated).does([this](uint8_t*, MipsContext* c) {
            const uint32_t id = static_cast<uint32_t>(c->r5) & 0xFFFF;
            if (refuse_loads_) {
                c->r2 = 0;
                return;
            }
            loads_.push_back(id);
            held_.insert(id);
            c->r2 = 1;
        });
        fake(sym::resource_release).does([this](uint8_t*, MipsContext* c) {
            const uint32_t id = static_cast<uint32_t>(c->r4) & 0xFFFF;
            releases_.push_back(id);
            c->r2 = held_.erase(id) ? 1 : 0;
        });
        kind_spawn_ = &fake(sym::kind_slot_spawn);
        kind_remove_ = &fake(sym::kind_slot_remove);
        auto_repeat_ = &fake(sym::pad_set_auto_repeat);
        reset_repeat_ = &fake(sym::pad_reset_auto_repeat);
        pause_off_ = &fake(sym::pause_disable);
        clear_pausable_ = &fake(sym::process_clear_pausable);
        gauge_on_ = &fake(sym::field::field_status_gauge_enable);
        gauge_off_ = &fake(sym::field::field_status_gauge_disable);
        menu_resume_ = &fake(sym::battle::menu_dim_close);
        target_check_ = &fake(sym::battle::combatant_check_move19_target);
        fake(sym::battle::battle_actor_faces_axis_strict).does([this](uint8_t*, MipsContext* c) { c->r2 = facing_; });
        fake(sym::battle::battle_flag_1a_get).does([this](uint8_t*, MipsContext* c) { c->r2 = flag_1a_; });
        apply_ = &fake(sym::companion::func_80387A20_1311030);
        spawn_ = &fake(sym::process_spawn).does([this](uint8_t*, MipsContext* c) { c->r2 = sext32(spawn_result_); });
        spawn_->records_stack(3);
        fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
            const uint32_t out = static_cast<uint32_t>(c->r4);
            for (uint32_t i = 0; i < 3; i++) putf(out + 4 * i, point_[i]);
            point_process_ = static_cast<uint32_t>(c->r6);
        });
        project_ = &fake(sym::camera_project_to_screen).does([this](uint8_t*, MipsContext* c) {
            Guest g(rdram(), c);
            putf(g.arg(4), screen_x_);
            putf(g.arg(5), screen_y_);
        });
    }

    // Cartridge data the windows read, written as the tests need it.
    void data() {
        const uint32_t releases[] = {0,
                                     sym::field_menu_release,
                                     sym::item_window_release,
                                     sym::window_release_290,
                                     sym::window_release_291,
                                     sym::window_release_292,
                                     sym::battle_window_release};
        for (uint32_t i = 0; i < 7; i++) put32(sym::window_release_table + 4 * i, releases[i]);
        const uint16_t ids[] = {276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 289, 286, 287, 288};
        for (uint32_t i = 0; i < 14; i++) put16(sym::item_window_resource_ids + 2 * i, ids[i]);
        for (uint32_t code = 0; code < 46; code++) put16(sym::item_resource_ids + 2 * code, 300 + code);
        putf(sym::item_icon_scale, kIconScale);
        putf(sym::item_preview_scale, kPreviewScale);
        putd(sym::item_fly_scale_target, kFlyScale);
        put8(sym::item_preview_light + 16, 0x30);
        put8(sym::item_preview_light + 17, 0x41);
        put8(sym::item_preview_light + 18, 0x52);
    }

    // A model of the model table: id's header ids and entry words.
    void model(uint32_t id) {
        const uint32_t record = kModels + 0x100 * id, header = record + 0x10, entries = record + 0x20;
        put32(sym::model_table + 4 * (id - 1), record);
        put32(record, header);
        put32(record + 4, entries);
        put16(header, static_cast<uint16_t>(1000 + id));
        put16(header + 2, static_cast<uint16_t>(2000 + id));
        for (uint32_t e = 0; e < 8; e++) put32(entries + 4 * e, 0x06000000 + 0x100 * id + e);
    }

    // An entry of the item page table (its model is added to the model table).
    void entry(uint32_t page, uint32_t cell, uint8_t mask, uint8_t code, uint16_t model_id, uint8_t part1 = 1,
               uint8_t part2 = 2) {
        const uint32_t e = sym::item_page_table + 120 * page + 6 * cell;
        put8(e + 0, mask);
        put8(e + 1, code);
        put16(e + 2, model_id);
        put8(e + 4, part1);
        put8(e + 5, part2);
        if (model_id != 0) model(model_id);
    }

    // Every cell of every page gets a model so that icons can be made.
    void plain_table() {
        for (uint32_t page = 0; page < 3; page++) {
            for (uint32_t cell = 0; cell < 20; cell++) entry(page, cell, 3, 0, 1);
        }
    }

    void select(uint8_t page, uint8_t cell) {
        put8(kWindow + 0x91, page);
        put8(kWindow + 0x90, cell);
    }

    // Runs the window's current handler once, as the process loop does.
    void frame(uint32_t process = kWindow) {
        const uint32_t handler = get32(process + 0x1C);
        ASSERT_NE(handler, 0u);
        args({process, kList});
        run_at(handler);
    }

    void press(uint16_t pressed, uint16_t repeated = 0) {
        put16(kPad + 4, pressed);
        put16(kPad + 12, repeated);
    }

    std::vector<uint32_t> sounds() const {
        std::vector<uint32_t> out;
        for (const auto& c : sound_->calls()) out.push_back(c.a[0]);
        return out;
    }

    std::vector<Text> texts_in(uint32_t slot) const {
        std::vector<Text> out;
        for (const Text& t : texts_) {
            if (t.slot == slot) out.push_back(t);
        }
        return out;
    }

    bool visible(uint32_t object) const { return get8(object + 0x22) != 0; }

    struct Descriptor {
        uint32_t priority;
        uint16_t u8_field, type;
    };

    uint32_t free_objects_ = 400, made_ = 0;
    std::map<uint32_t, uint32_t> owner_;
    std::set<uint32_t> destroyed_;
    std::vector<Sprite> sprites_;
    std::vector<Text> texts_;
    std::vector<Descriptor> created_descriptors_;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> counts_;  // (side, code) -> count
    std::vector<uint32_t> loads_, releases_;
    std::set<uint32_t> held_;
    uint32_t battle_ = 0, facing_ = 1, flag_1a_ = 0, spawn_result_ = kPreview;
    bool refuse_loads_ = false;
    float point_[3] = {1.0f, 2.0f, 3.0f};
    uint32_t point_process_ = 0;  // the model record asked for
    float screen_x_ = 160.0f, screen_y_ = 120.0f;

    testkit::Fake *process_destroy_ = nullptr, *palette_ = nullptr, *palettes_ = nullptr, *process_palettes_ = nullptr;
    testkit::Fake *clear_ = nullptr, *clear_from_ = nullptr, *sound_ = nullptr, *add_count_ = nullptr;
    testkit::Fake *kind_spawn_ = nullptr, *kind_remove_ = nullptr, *auto_repeat_ = nullptr, *reset_repeat_ = nullptr;
    testkit::Fake *pause_off_ = nullptr, *clear_pausable_ = nullptr, *gauge_on_ = nullptr, *gauge_off_ = nullptr;
    testkit::Fake *menu_resume_ = nullptr, *target_check_ = nullptr, *apply_ = nullptr, *spawn_ = nullptr;
    testkit::Fake* project_ = nullptr;
};

}  // namespace menu_test
