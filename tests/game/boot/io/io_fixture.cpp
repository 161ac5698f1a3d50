#include "io_fixture.h"

#include "dirura/lookup.h"
#include "game/kit.h"
#include "game/registration.h"

namespace boot_io_test {

void IoTest::SetUp() {
    GameTest::SetUp();
    use_boot_io();
}

void IoTest::use_boot_io() {
    for (const auto& t : game::registered_tables()) {
        for (const auto& d : t.decls) register_function_override(d.vram, d.func);
    }
}

uint32_t IoTest::run_at(uint32_t vram, std::initializer_list<uint32_t> a) {
    game::GuestCall c(rdram(), ctx());
    unsigned i = 0;
    for (uint32_t v : a) c.a(i++, v);
    const gpr sp = ctx()->r29;
    c.call(vram);
    EXPECT_EQ(ctx()->r29, sp);
    return c.v0();
}

void IoTest::put_note_template() {
    put32(sym::pak_note_template + 0x00, 0);
    put32(sym::pak_note_template + 0x04, kGameCode);
    put16(sym::pak_note_template + 0x08, kCompany);
    put_bytes(sym::pak_note_template + 0x0A, {0, 0, 0, 0});
    put_bytes(sym::pak_note_template + 0x0E, {0x2A, 0x2E, 0x28, 0x2B, 0x2F, 0x1A, 0x25, 0x1E, 0, 0, 0, 0, 0, 0, 0, 0});
}

Note& IoTest::add_game_note(uint32_t k, uint32_t slot, uint32_t index, uint32_t size) {
    Note n;
    n.company = kCompany;
    n.game = kGameCode;
    n.name = {0x2A, 0x2E, 0x28, 0x2B, 0x2F, 0x1A, 0x25, 0x1E, 0, 0, 0, 0, 0, 0, 0, 0};
    n.ext = {static_cast<uint8_t>(0x10 + index), 0, 0, 0};
    n.data.assign(size, 0);
    ports[k].notes[slot] = std::move(n);
    return *ports[k].notes[slot];
}

uint32_t IoTest::port_of(uint32_t record) {
    const uint32_t k = (record - sym::pak_os_records) / 104;
    if (record < sym::pak_os_records || (record - sym::pak_os_records) % 104 != 0 || k >= 4) {
        ADD_FAILURE() << std::hex << "not a pak record: " << record;
        return 0;
    }
    return k;
}

std::optional<uint32_t> IoTest::find(const Port& p, uint32_t company, uint32_t game, uint32_t name, uint32_t ext) {
    for (uint32_t i = 0; i < 16; i++) {
        const auto& n = p.notes[i];
        if (!n || n->company != (company & 0xFFFF) || n->game != game) continue;
        if (get_bytes(name, 16) != std::vector<uint8_t>(n->name.begin(), n->name.end())) continue;
        if (get_bytes(ext, 4) != std::vector<uint8_t>(n->ext.begin(), n->ext.end())) continue;
        return i;
    }
    return std::nullopt;
}

uint32_t IoTest::used_bytes(const Port& p) const {
    uint32_t used = 0;
    for (const auto& n : p.notes) {
        if (n) used += (static_cast<uint32_t>(n->data.size()) + 255) & ~255u;
    }
    return used;
}

uint32_t IoTest::accessory_call(game::Guest& g, Accessory kind, Port*& port) {
    EXPECT_EQ(g.a0(), sym::cont_queue);
    const uint32_t k = port_of(g.a1());
    EXPECT_EQ(g.a2(), k);
    port = &ports[k];
    if (!port->controller) return 4;
    if (port->accessory == Accessory::none) return 1;
    if (port->accessory != kind) return 11;
    return 0;
}

void IoTest::use_os() {
    using game::Guest;
    // A handler returns the OS result; `forced` takes precedence.
    auto os = [this](uint32_t vram, std::function<uint32_t(Guest&)> body) {
        os_fake[vram] = &fake(vram).records_stack(4).does([this, vram, body](uint8_t* rdram, MipsContext* ctx) {
            Guest g(rdram, ctx);
            auto it = forced.find(vram);
            g.ret(it != forced.end() ? it->second : body(g));
        });
    };

    os(sym::osPfsInitPak, [this](Guest& g) -> uint32_t {
        Port* p = nullptr;
        if (const uint32_t r = accessory_call(g, Accessory::memory_pak, p)) return r;
        if (p->init_result == 0) p->record_is_rumble = false;
        return p->init_result;
    });
    os(sym::osPfsRepairId, [this](Guest& g) -> uint32_t {
        Port& p = ports[port_of(g.a0())];
        if (p.repair_result == 0) p.init_result = 0;
        return p.repair_result;
    });
    os(sym::osMotorInit, [this](Guest& g) -> uint32_t {
        Port* p = nullptr;
        if (const uint32_t r = accessory_call(g, Accessory::rumble_pak, p)) return r;
        if (p->motor_init_result == 0) p->record_is_rumble = true;
        return p->motor_init_result;
    });
    os(sym::motor_access, [this](Guest& g) -> uint32_t {
        Port& p = ports[port_of(g.a0())];
        if (!p.record_is_rumble) return 5;
        if (p.motor_access_result != 0) return p.motor_access_result;
        p.motor_on = g.a1() != 0;
        p.motor_commands.push_back(p.motor_on ? 1 : 0);
        return 0;
    });
    os(sym::osGbpakInit, [](Guest&) -> uint32_t { return 11; });

    os(sym::osPfsFindFile, [this](Guest& g) -> uint32_t {
        Port& p = ports[port_of(g.a0())];
        const uint32_t name = g.a3(), ext = g.arg(4), out = g.arg(5);
        if (name == 0 || ext == 0) return 5;
        if (p.inconsistent) return 3;
        const auto f = find(p, g.a1(), g.a2(), name, ext);
        if (!f) return 5;
        g.w32(out, *f);
        return 0;
    });
    os(sym::osPfsAllocateFile, [this](Guest& g) -> uint32_t {
        Port& p = ports[port_of(g.a0())];
        const uint32_t name = g.a3(), ext = g.arg(4), size = g.arg(5), out = g.arg(6);
        if (p.inconsistent) return 3;
        if (find(p, g.a1(), g.a2(), name, ext)) return 9;
        uint32_t slot = 16;
        for (uint32_t i = 0; i < 16 && slot == 16; i++) {
            if (!p.notes[i]) slot = i;
        }
        if (((size + 255) & ~255u) > p.capacity - used_bytes(p)) return 7;
        if (slot == 16) return 8;
        Note n;
        n.company = static_cast<uint16_t>(g.a1());
        n.game = g.a2();
        for (uint32_t i = 0; i < 16; i++) n.name[i] = g.u8(name + i);
        for (uint32_t i = 0; i < 4; i++) n.ext[i] = g.u8(ext + i);
        n.data.assign(size, 0);
        p.notes[slot] = std::move(n);
        g.w32(out, slot);
        return 0;
    });
    os(sym::osPfsDeleteFile, [this](Guest& g) -> uint32_t {
        Port& p = ports[port_of(g.a0())];
        if (p.inconsistent) return 3;
        const auto f = find(p, g.a1(), g.a2(), g.a3(), g.arg(4));
        if (!f) return 5;
        p.notes[*f].reset();
        return 0;
    });
    os(sym::osPfsFileState, [this](Guest& g) -> uint32_t {
        Port& p = ports[port_of(g.a0())];
        const int32_t n = static_cast<int32_t>(g.a1());
        const uint32_t s = g.a2();
        if (n < 0 || n >= 16 || !p.notes[n] || s == 0) return 5;
        const Note& note = *p.notes[n];
        g.w32(s + 0x00, static_cast<uint32_t>(note.data.size()));
        g.w32(s + 0x04, note.game);
        g.w16(s + 0x08, note.company);
        for (uint32_t i = 0; i < 4; i++) g.w8(s + 0x0A + i, note.ext[i]);
        for (uint32_t i = 0; i < 16; i++) g.w8(s + 0x0E + i, note.name[i]);
        return 0;
    });
    os(sym::osPfsFreeBlocks, [this](Guest& g) -> uint32_t {
        Port& p = ports[port_of(g.a0())];
        if (p.inconsistent) return 3;
        g.w32(g.a1(), p.capacity - used_bytes(p));
        return 0;
    });
    os(sym::osPfsReadWriteFile, [this](Guest& g) -> uint32_t {
        Port& p = ports[port_of(g.a0())];
        const uint32_t f = g.a1(), flag = g.a2(), offset = g.a3(), size = g.arg(4), buf = g.arg(5);
        if (p.inconsistent) return 3;
        if (f >= 16 || !p.notes[f]) return 5;
        auto& data = p.notes[f]->data;
        if (uint64_t{offset} + size > data.size()) return 5;
        if (flag == 0) {
            if (p.bad_data) return 6;
            for (uint32_t i = 0; i < size; i++) g.w8(buf + i, data[offset + i]);
        } else {
            for (uint32_t i = 0; i < size; i++) data[offset + i] = g.u8(buf + i);
        }
        return 0;
    });
    os(sym::osPfsNumFiles, [this](Guest& g) -> uint32_t {
        Port& p = ports[port_of(g.a0())];
        uint32_t used = 0;
        for (const auto& n : p.notes) used += n ? 1 : 0;
        g.w32(g.a1(), 16);
        g.w32(g.a2(), used);
        return 0;
    });
    os(sym::osPfsIsPlug, [this](Guest& g) -> uint32_t {
        EXPECT_EQ(g.a0(), sym::cont_queue);
        uint32_t bits = 0;
        for (uint32_t k = 0; k < 4; k++) bits |= (ports[k].accessory != Accessory::none ? 1u : 0u) << k;
        g.w8(g.a1(), bits);
        return 0;
    });

    os(sym::init_controllers, [this](Guest& g) -> uint32_t {
        uint32_t bits = 0;
        for (uint32_t k = 0; k < 4; k++) {
            const Port& p = ports[k];
            bits |= (p.controller ? 1u : 0u) << k;
            g.w16(g.a2() + 4 * k, p.controller ? 0x0005 : 0);
            g.w8(g.a2() + 4 * k + 2, p.accessory != Accessory::none ? 1 : 0);
            g.w8(g.a2() + 4 * k + 3, p.controller ? 0 : 0x08);
        }
        g.w8(g.a1(), bits);
        si_posts++;
        return 0;
    });
    os(sym::start_controller_read, [this](Guest&) -> uint32_t {
        si_posts++;
        return 0;
    });
    os(sym::osRecvMesg, [this](Guest&) -> uint32_t {
        recv_count++;
        return 0;
    });
    os(sym::read_controllers_wrapper, [this](Guest& g) -> uint32_t {
        for (uint32_t k = 0; k < 4; k++) {
            const Port& p = ports[k];
            const uint32_t d = g.a0() + 6 * k;
            g.w16(d, p.controller ? p.buttons : 0);
            g.w8(d + 2, static_cast<uint8_t>(p.controller ? p.stick_x : 0));
            g.w8(d + 3, static_cast<uint8_t>(p.controller ? p.stick_y : 0));
            g.w8(d + 4, p.controller ? 0 : 0x08);
        }
        return 0;
    });
    os_fake[sym::osCreateMesgQueue] = &fake(sym::osCreateMesgQueue);
    os_fake[sym::osSetEventMesg] = &fake(sym::osSetEventMesg);
}

}  // namespace boot_io_test
