// The pak calls of the game's operating system, served from the emulated pak:
// always plugged into controller 1, formatted or empty, 16 files in 0x40000
// bytes, never a Game Boy pak. Each call writes its results into guest
// memory, returns its status in v0 and logs its first line and its status.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dirura/memory.h"
#include "hostos/platform/platform.h"
#include "pak_state.h"

namespace dirura::pak {

namespace detail::calls {

uint32_t a0(const MipsContext* c) { return static_cast<uint32_t>(c->r4); }
uint32_t a1(const MipsContext* c) { return static_cast<uint32_t>(c->r5); }
uint32_t a2(const MipsContext* c) { return static_cast<uint32_t>(c->r6); }
uint32_t a3(const MipsContext* c) { return static_cast<uint32_t>(c->r7); }
uint32_t ra(const MipsContext* c) { return static_cast<uint32_t>(c->r31); }
// The stack argument word at sp + offset.
uint32_t stack_word(const uint8_t* rdram, const MipsContext* c, uint32_t offset) {
    return mem_u32(rdram, static_cast<uint32_t>(c->r29) + offset);
}

// A word at a pointer's offset (plus a field offset), as guest memory holds it.
void put_word(uint8_t* rdram, uint32_t ptr, uint32_t field, uint32_t value) {
    std::memcpy(rdram + pak_offset(ptr) + field, &value, 4);
}

// The identity a call names: a1 company code, a2 game code, a3 name pointer,
// the extension pointer at sp + 16.
struct Identity {
    uint16_t company;
    uint32_t game, name, ext;
};
Identity identity_of(const uint8_t* rdram, const MipsContext* ctx) {
    return {static_cast<uint16_t>(a1(ctx)), a2(ctx), a3(ctx), stack_word(rdram, ctx, 16)};
}

// The identity as the log shows it; the name and extension are their four
// host bytes in memory order.
std::string shown(const uint8_t* rdram, const Identity& id) {
    const uint8_t* n = rdram + pak_offset(id.name);
    const uint8_t* e = rdram + pak_offset(id.ext);
    char text[80];
    std::snprintf(text, sizeof text, "co=%04X game=%08X name=%02X%02X%02X%02X ext=%02X%02X%02X%02X", id.company,
                  id.game, n[0], n[1], n[2], n[3], e[0], e[1], e[2], e[3]);
    return text;
}

int find(const uint8_t* rdram, const Identity& id) { return detail::find(rdram, id.company, id.game, id.name, id.ext); }

void finish(MipsContext* ctx, const char* name, int32_t status) {
    pak_log("  -> %s = %d", name, status);
    ctx->r2 = status;
}

// Saves a change to the list. When the image cannot be written the list goes
// back to what it was, so the game, the list and the disk agree that nothing
// changed.
int32_t commit(std::vector<PakFileEntry> before) {
    if (save()) return PFS_OK;
    state().files = std::move(before);
    return PFS_ERR_CONTRFAIL;
}

void is_plug(uint8_t* rdram, MipsContext* ctx) {
    ensure_loaded();
    rdram[pak_offset(a1(ctx))] = 1;
    pak_log("osPfsIsPlug ra=%08X -> pattern=01", ra(ctx));
    finish(ctx, "osPfsIsPlug", PFS_OK);
}

void init_pak(uint8_t* rdram, MipsContext* ctx) {
    ensure_loaded();
    const uint32_t record = a1(ctx);
    const uint32_t channel = a2(ctx);
    pak_log("osPfsInitPak ra=%08X ch=%d pfs=%08X", ra(ctx), static_cast<int32_t>(channel), record);
    if (channel > 3) {
        finish(ctx, "osPfsInitPak", PFS_ERR_INVALID);
        return;
    }
    std::memset(rdram + pak_offset(record), 0, kPakRecordSize);
    put_word(rdram, record, 0, 1);  // status
    put_word(rdram, record, 8, channel);
    put_word(rdram, record, 12, 0x2034364E);  // the id area: "N64 PFS"
    put_word(rdram, record, 16, 0x00534650);
    put_word(rdram, record, 76, 2);
    put_word(rdram, record, 80, kMaxPakFiles);  // dir_size
    put_word(rdram, record, 96, 2);
    rdram[(pak_offset(record) + 100) ^ 3] = 1;  // banks
    rdram[(pak_offset(record) + 101) ^ 3] = 0;  // activebank
    dump(rdram);
    const char* new_pack = hostos::platform::get_env("QV_PAK_NEWPACK");
    const bool report_new = !state().formatted && new_pack && std::strcmp(new_pack, "1") == 0;
    finish(ctx, "osPfsInitPak", report_new ? PFS_ERR_NEW_PACK : PFS_OK);
}

void num_files(uint8_t* rdram, MipsContext* ctx) {
    ensure_loaded();
    const uint32_t used = files_in_use();
    put_word(rdram, a1(ctx), 0, kMaxPakFiles);
    put_word(rdram, a2(ctx), 0, used);
    pak_log("osPfsNumFiles ra=%08X -> max=%d usados=%d", ra(ctx), static_cast<int>(kMaxPakFiles),
            static_cast<int>(used));
    finish(ctx, "osPfsNumFiles", PFS_OK);
}

void free_blocks(uint8_t* rdram, MipsContext* ctx) {
    ensure_loaded();
    const uint32_t free = free_bytes();
    put_word(rdram, a1(ctx), 0, free);
    pak_log("osPfsFreeBlocks ra=%08X -> libres=%d", ra(ctx), static_cast<int>(free));
    finish(ctx, "osPfsFreeBlocks", PFS_OK);
}

void find_file(uint8_t* rdram, MipsContext* ctx) {
    ensure_loaded();
    const Identity id = identity_of(rdram, ctx);
    pak_log("osPfsFindFile ra=%08X %s", ra(ctx), shown(rdram, id).c_str());
    const int index = find(rdram, id);
    put_word(rdram, stack_word(rdram, ctx, 20), 0, static_cast<uint32_t>(index));
    finish(ctx, "osPfsFindFile", index >= 0 ? PFS_OK : PFS_ERR_INVALID);
}

void allocate_file(uint8_t* rdram, MipsContext* ctx) {
    ensure_loaded();
    auto& files = state().files;
    const Identity id = identity_of(rdram, ctx);
    const auto size = static_cast<int32_t>(stack_word(rdram, ctx, 20));
    pak_log("osPfsAllocateFile ra=%08X %s size=%d libres=%d", ra(ctx), shown(rdram, id).c_str(), size,
            static_cast<int>(free_bytes()));
    if (size < 0) {
        finish(ctx, "osPfsAllocateFile", PFS_ERR_INVALID);
        return;
    }
    const uint64_t needed = (static_cast<uint64_t>(size) + 255) & ~uint64_t{255};
    const auto free_entry = std::find_if(files.begin(), files.end(), [](const auto& f) { return !f.in_use; });
    const size_t index = static_cast<size_t>(free_entry - files.begin());
    if (std::min<uint64_t>(used_bytes(), kPakBytes) + needed > kPakBytes ||
        (free_entry == files.end() && files.size() >= kMaxPakFiles)) {
        finish(ctx, "osPfsAllocateFile", PFS_ERR_NO_ROOM);
        return;
    }
    std::vector<PakFileEntry> before = files;
    if (free_entry == files.end()) files.emplace_back();
    PakFileEntry& e = files[index];
    e.in_use = 1;
    e.company_code = id.company;
    e.game_code = id.game;
    e.name_word = host_word(rdram, id.name);
    e.ext_word = host_word(rdram, id.ext);
    e.size = static_cast<uint32_t>(size);
    e.data.assign(e.size, 0);
    put_word(rdram, stack_word(rdram, ctx, 24), 0, static_cast<uint32_t>(index));
    pak_log("osPfsAllocateFile file_no=%d", static_cast<int>(index));
    const int32_t status = commit(std::move(before));
    dump(rdram);
    finish(ctx, "osPfsAllocateFile", status);
}

void delete_file(uint8_t* rdram, MipsContext* ctx) {
    ensure_loaded();
    const Identity id = identity_of(rdram, ctx);
    pak_log("osPfsDeleteFile ra=%08X %s", ra(ctx), shown(rdram, id).c_str());
    const int index = find(rdram, id);
    if (index < 0) {
        finish(ctx, "osPfsDeleteFile", PFS_ERR_INVALID);
        return;
    }
    auto& files = state().files;
    std::vector<PakFileEntry> before = files;
    PakFileEntry& e = files[static_cast<size_t>(index)];
    e.in_use = 0;
    e.size = 0;
    e.data.clear();
    const int32_t status = commit(std::move(before));
    dump(rdram);
    finish(ctx, "osPfsDeleteFile", status);
}

void file_state(uint8_t* rdram, MipsContext* ctx) {
    ensure_loaded();
    const auto& files = state().files;
    const auto file_no = static_cast<int32_t>(a1(ctx));
    const uint32_t record = a2(ctx);
    pak_log("osPfsFileState ra=%08X file_no=%d state=%08X", ra(ctx), file_no, record);
    if (file_no < 0 || static_cast<size_t>(file_no) >= files.size() || record == 0 ||
        !files[static_cast<size_t>(file_no)].in_use) {
        finish(ctx, "osPfsFileState", PFS_ERR_INVALID);
        return;
    }
    const PakFileEntry& e = files[static_cast<size_t>(file_no)];
    mem_w32(rdram, record + 0, e.size);
    mem_w32(rdram, record + 4, e.game_code);
    mem_w16(rdram, record + 8, e.company_code);
    for (uint32_t i = 0; i < 4; i++) mem_w8(rdram, record + 10 + i, static_cast<uint8_t>(e.ext_word >> (8 * i)));
    pak_log("  osPfsFileState size=%u game=%08X co=%04X", e.size, e.game_code, e.company_code);
    finish(ctx, "osPfsFileState", PFS_OK);
}

void read_write_file(uint8_t* rdram, MipsContext* ctx) {
    ensure_loaded();
    auto& files = state().files;
    const auto file_no = static_cast<int32_t>(a1(ctx));
    const bool write = (a2(ctx) & 0xFF) == 1;
    const auto offset = static_cast<int32_t>(a3(ctx));
    const auto size = static_cast<int32_t>(stack_word(rdram, ctx, 16));
    const uint32_t buffer = stack_word(rdram, ctx, 20);
    pak_log("osPfsReadWriteFile ra=%08X file_no=%d %s off=%d size=%d buf=%08X", ra(ctx), file_no,
            write ? "WRITE" : "READ", offset, size, buffer);
    if (file_no < 0 || static_cast<size_t>(file_no) >= files.size() || offset < 0 || size < 0 ||
        !files[static_cast<size_t>(file_no)].in_use ||
        static_cast<uint32_t>(offset) > files[static_cast<size_t>(file_no)].size) {
        finish(ctx, "osPfsReadWriteFile", PFS_ERR_INVALID);
        return;
    }
    PakFileEntry& e = files[static_cast<size_t>(file_no)];
    const uint32_t n = std::min(static_cast<uint32_t>(size), e.size - static_cast<uint32_t>(offset));
    uint8_t* guest = rdram + pak_offset(buffer);
    if (!write) {
        std::memcpy(guest, e.data.data() + offset, n);
        finish(ctx, "osPfsReadWriteFile", PFS_OK);
        return;
    }
    std::vector<PakFileEntry> before = files;
    std::memcpy(e.data.data() + offset, guest, n);
    finish(ctx, "osPfsReadWriteFile", commit(std::move(before)));
}

}  // namespace detail::calls

namespace pak_entries {

// Runs a call's body under the pak's lock.
template <GuestFn* Body>
void locked(uint8_t* rdram, MipsContext* ctx) {
    std::lock_guard lock(detail::state().mutex);
    Body(rdram, ctx);
}

void fixed(MipsContext* ctx, const char* name, int32_t status) {
    pak_log("%s ra=%08X -> %d", name, detail::calls::ra(ctx), status);
    detail::calls::finish(ctx, name, status);
}

}  // namespace pak_entries

using pak_entries::locked;
namespace calls = detail::calls;

void osPfsIsPlug(uint8_t* rdram, MipsContext* ctx) { locked<calls::is_plug>(rdram, ctx); }
void osPfsInitPak(uint8_t* rdram, MipsContext* ctx) { locked<calls::init_pak>(rdram, ctx); }
void osPfsNumFiles(uint8_t* rdram, MipsContext* ctx) { locked<calls::num_files>(rdram, ctx); }
void osPfsFreeBlocks(uint8_t* rdram, MipsContext* ctx) { locked<calls::free_blocks>(rdram, ctx); }
void osPfsFindFile(uint8_t* rdram, MipsContext* ctx) { locked<calls::find_file>(rdram, ctx); }
void osPfsAllocateFile(uint8_t* rdram, MipsContext* ctx) { locked<calls::allocate_file>(rdram, ctx); }
void osPfsDeleteFile(uint8_t* rdram, MipsContext* ctx) { locked<calls::delete_file>(rdram, ctx); }
void osPfsFileState(uint8_t* rdram, MipsContext* ctx) { locked<calls::file_state>(rdram, ctx); }
void osPfsReadWriteFile(uint8_t* rdram, MipsContext* ctx) { locked<calls::read_write_file>(rdram, ctx); }

// The checker and the identity repair have nothing to do on an emulated pak.
void osPfsChecker(uint8_t*, MipsContext* ctx) { pak_entries::fixed(ctx, "osPfsChecker", PFS_OK); }
void osPfsRepairId(uint8_t*, MipsContext* ctx) { pak_entries::fixed(ctx, "osPfsRepairId", PFS_OK); }

void osGbpakInit(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t record = detail::calls::a1(ctx);
    const uint32_t channel = detail::calls::a2(ctx);
    detail::calls::put_word(rdram, record, 0, PFS_ERR_DEVICE);
    detail::calls::put_word(rdram, record, 8, channel);
    pak_log("osGbpakInit ra=%08X ch=%d -> NOPAK", detail::calls::ra(ctx), static_cast<int32_t>(channel));
    detail::calls::finish(ctx, "osGbpakInit", PFS_ERR_DEVICE);
}

}  // namespace dirura::pak
