// Fixture for the process, display-object, message, matrix and picture tests:
// guest memory with the boot segment's registered functions in the function
// map, a bump-allocating fake of the game heap, and builders of records.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "boot/process/system_work.h"
#include "game/kit.h"
#include "testkit/guest.h"
#include "testkit/registered.h"

namespace boot_process_test {

namespace sw = game::boot::system_work;
namespace pr = game::boot::process_record;
namespace dob = game::boot::display_object;

class BootFixture : public testkit::GameTest {
protected:
    static constexpr uint32_t kHeapBase = 0x80400000;
    static constexpr uint32_t kHeapAlloc = sym::heap_alloc;
    static constexpr uint32_t kHeapFree = sym::heap_free;
    static constexpr uint32_t kDescriptors = 0x80300000;  // descriptors built by the tests
    static constexpr uint32_t kHandlers = 0x80310000;     // fake handler addresses

    void SetUp() override {
        GameTest::SetUp();
        testkit::install_registered_functions(game::sections::boot);
        heap_next_ = kHeapBase;
        fake(kHeapAlloc).does([this](uint8_t*, MipsContext* c) {
            const uint32_t size = static_cast<uint32_t>(c->r4);
            uint32_t block = 0;
            if (static_cast<int32_t>(size) > 0 && heap_next_ + size <= heap_limit_) {
                block = heap_next_;
                heap_next_ = (heap_next_ + size + 7) & ~7u;
            }
            c->r2 = sext32(block);
        });
        fake(kHeapFree);
        // Every display-object type's init routine, recorded.
        for (uint32_t t = 1; t <= 13; t++) type_init_fakes_[t] = &fake(game::boot::kDisplayObjectTypes[t].init);
    }


    void init_pools(uint32_t processes, uint32_t objects, uint32_t matrices, uint32_t models, uint32_t slots) {
        call(sym::process_system_init, {processes, objects, matrices, models, slots});
        // The root sentinels' priorities, as the frame set-up writes them once at start.
        put32(sym::root_process_sentinel + pr::priority, 0xFFFFFFFF);
        put32(sym::root_object_sentinel + dob::priority, 0xFFFFFFFF);
    }

    // A process descriptor in guest memory; returns its address.
    uint32_t process_desc(uint32_t id, uint32_t priority, uint32_t first = 0, uint32_t main = 0, uint32_t last = 0) {
        const uint32_t d = kDescriptors + 0x20 * desc_count_++;
        put32(d + 0, id);
        put32(d + 4, priority);
        put32(d + 8, first);
        put32(d + 12, main);
        put32(d + 16, last);
        return d;
    }

    // A display-object descriptor; returns its address.
    uint32_t object_desc(uint32_t id, uint32_t priority, uint16_t type, uint16_t mask = 1, uint32_t data = 0) {
        const uint32_t d = kDescriptors + 0x20 * desc_count_++;
        put32(d + 0, id);
        put32(d + 4, priority);
        put16(d + 8, mask);
        put16(d + 10, type);
        put32(d + 12, data);
        return d;
    }

    uint32_t create_root(uint32_t desc) { return call(sym::process_create_root, {desc}); }
    uint32_t create_child(uint32_t parent, uint32_t desc) { return call(sym::process_create_child, {parent, desc}); }
    uint32_t create_object(uint32_t process, uint32_t desc) { return call(sym::object_create, {process, desc}); }

    // A sibling list from its first node.
    std::vector<uint32_t> siblings(uint32_t first) const {
        std::vector<uint32_t> out;
        for (uint32_t n = first; n != 0 && out.size() < 10000; n = get32(n)) out.push_back(n);
        return out;
    }
    std::vector<uint32_t> root_processes() const { return siblings(get32(sym::root_process_sentinel)); }
    std::vector<uint32_t> root_objects() const { return siblings(get32(sym::root_object_sentinel)); }
    std::vector<uint32_t> children(uint32_t node) const { return siblings(get32(node + 8)); }
    std::vector<uint32_t> process_objects(uint32_t p) const {
        std::vector<uint32_t> out;
        for (uint32_t o = get32(p + pr::first_object); o != 0 && out.size() < 10000; o = get32(o + dob::process_next)) {
            out.push_back(o);
        }
        return out;
    }
    size_t free_count(uint32_t head_word) const { return siblings(get32(head_word)).size(); }

    // A fake handler that records (handler, process) in events() and then
    // runs the body, if any.
    uint32_t handler(std::function<void(uint32_t process)> body = {}) {
        const uint32_t h = kHandlers + 0x10 * handler_count_++;
        fake(h).does([this, h, body](uint8_t*, MipsContext* c) {
            const uint32_t p = static_cast<uint32_t>(c->r4);
            events_.push_back({h, p});
            EXPECT_EQ(static_cast<uint32_t>(c->r5), sym::process_object_list);
            if (body) body(p);
        });
        return h;
    }
    struct Event {
        uint32_t handler;
        uint32_t process;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events_;

    // The processes whose handlers ran, in order, each once per handler call.
    std::vector<uint32_t> ran_processes() const {
        std::vector<uint32_t> out;
        for (const auto& e : events_) out.push_back(e.process);
        return out;
    }

    uint32_t heap_next_ = kHeapBase;
    uint32_t heap_limit_ = 0x80600000;
    testkit::Fake* type_init_fakes_[14] = {};
    unsigned desc_count_ = 0;
    unsigned handler_count_ = 0;
};

}  // namespace boot_process_test
