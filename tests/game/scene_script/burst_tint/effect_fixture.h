// A small process system for the engine's effect objects: the channel-3 owner
// process, a process pool that can run dry, display objects with slot records
// that can run out, and a run loop that calls a process's current handler
// with its listed objects, as the game's process system does.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "../effect_process_fixture.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"
#include "testkit/guest.h"

namespace effect_test {

namespace ss = sym::scene_script;
namespace lib = sym::script_library;

inline constexpr uint32_t kOwner = effect_process_test::kProcess;  // the channel-3 owner process
inline constexpr uint32_t kChildren = 0x80610000;                  // new processes, 0x200 apart
inline constexpr uint32_t kObjects = 0x80620000;                   // display objects, 0x40 apart
inline constexpr uint32_t kSlots = 0x80630000;                     // their slot records, 0x80 apart
using effect_process_test::kHandler;
using effect_process_test::kList;
inline constexpr uint32_t kSlotFlagsPreset = effect_process_test::kTypeFlags;  // draw flags the object type sets

class EffectTest : public effect_process_test::EffectProcessTest {
protected:
    void SetUp() override {
        EffectProcessTest::SetUp();
        children = 0;
        objects.clear();
        destroyed.clear();
        pool_empty = false;
        objects_free = true;
        put32(lib::scene_channel3_owner_process, kOwner);
        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            if (pool_empty) {
                c->r2 = 0;
                return;
            }
            const uint32_t p = kChildren + 0x200 * children++;
            c->r2 = static_cast<int32_t>(p);
        });
        object_ = &fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            if (!objects_free) {
                c->r2 = 0;
                return;
            }
            const uint32_t n = static_cast<uint32_t>(objects.size());
            const uint32_t o = kObjects + 0x40 * n, slot = kSlots + 0x80 * n;
            put32(o + 0x30, slot);
            put32(slot + 0x24, kSlotFlagsPreset);
            objects[static_cast<uint32_t>(c->r4)] = o;
            c->r2 = static_cast<int32_t>(o);
        });
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            c->r2 = list_for(static_cast<uint32_t>(c->r4));
        });
        goto_ = &fake_goto_into_record();
        destroy_ = &fake(sym::process_destroy).does([this](uint8_t*, MipsContext* c) {
            destroyed.push_back(static_cast<uint32_t>(c->r4));
        });
        model_ = &fake(sym::object_set_model_entry);
        texture_ = &fake(sym::model_table_resolve_entry);
    }

    void pool_dry(bool dry) override { objects_free = !dry; }

    // Lists the process's object at entry 0; the number listed.
    uint32_t list_for(uint32_t process) {
        const auto it = objects.find(process);
        if (it == objects.end()) return 0;
        put32(kList, it->second);
        return 1;
    }
    // One frame of the process: its current handler with its listed objects.
    void frame(uint32_t process) {
        list_for(process);
        call(get32(process + kHandler), {process, kList});
    }
    bool gone(uint32_t process) const {
        for (uint32_t p : destroyed)
            if (p == process) return true;
        return false;
    }
    uint32_t handler(uint32_t process) const { return get32(process + kHandler); }
    uint32_t slot_of(uint32_t process) const { return get32(objects.at(process) + 0x30); }
    static constexpr uint32_t child(uint32_t i) { return kChildren + 0x200 * i; }

    // The texture entries bound so far, in order (model table, entry).
    std::vector<std::pair<uint32_t, uint32_t>> textures() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : texture_->calls()) out.push_back({c.a[2], c.a[3]});
        return out;
    }

    uint32_t children = 0;
    std::map<uint32_t, uint32_t> objects;  // process -> its display object
    std::vector<uint32_t> destroyed;
    bool pool_empty = false, objects_free = true;
    testkit::Fake *child_ = nullptr, *object_ = nullptr, *list_ = nullptr;
    testkit::Fake *model_ = nullptr, *texture_ = nullptr;
};

}  // namespace effect_test
