// Display objects built by hand in guest memory, and a reader of the frame's
// display list, for the frame-graphics tests.
#pragma once

#include <utility>
#include <vector>

#include "boot/gfx/gfx.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace gfx_test {

using Cmd = std::pair<uint32_t, uint32_t>;

class GfxTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kDl = 0x80300000;
    static constexpr uint32_t kObjects = 0x80310000;
    static constexpr uint32_t kRecords = 0x80320000;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::gfx_dl_cursor, kDl);
    }
    // A display object with its own 184-byte type record.
    uint32_t object(uint32_t index, uint16_t type, uint32_t priority, uint16_t groups, uint8_t shown = 1) {
        const uint32_t o = kObjects + 0x40 * index;
        put16(o + 0x2A, type);
        put32(o + 0x24, priority);
        put16(o + 0x28, groups);
        put8(o + 0x22, shown);
        put32(o + 0x2C, kRecords + 0xC0 * index);
        return o;
    }
    void link_siblings(std::initializer_list<uint32_t> objects) {
        uint32_t prev = 0;
        for (uint32_t o : objects) {
            if (prev) put32(prev + 0x00, o);
            prev = o;
        }
    }
    void add_child(uint32_t parent, uint32_t child) {
        put32(child + 0x0C, parent);
        if (get32(parent + 0x08) == 0) {
            put32(parent + 0x08, child);
            return;
        }
        uint32_t c = get32(parent + 0x08);
        while (get32(c) != 0) c = get32(c);
        put32(c, child);
    }
    // The commands appended since the cursor was at `from`.
    std::vector<Cmd> commands(uint32_t from = kDl) const {
        std::vector<Cmd> out;
        for (uint32_t a = from; a < get32(sym::gfx_dl_cursor); a += 8) out.push_back({get32(a), get32(a + 4)});
        return out;
    }
};

}  // namespace gfx_test
