// Thin controller-pak calls: each passes a controller's pak record (and the
// fields of a caller's note state) to one OS call and returns its result as
// the OS gave it.
#include "io.h"
#include "pak_calls.h"

namespace game::boot {

// Bit k of the result is set when the pak of controller k initialised.
void pak_probe_all(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t bits = 0;
    for (uint32_t k = 0; k < kNumControllers; k++) {
        if (pak_calls::init_pak(rdram, ctx, k) == os::kPfsOk) bits |= 1u << k;
    }
    g.ret(bits);
}

// (controller)
void pak_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(pak_calls::init_pak(rdram, ctx, g.a0()));
}

// (controller)
void pak_repair_id(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::osPfsRepairId, pak_os_record(g.a0())));
}

// (controller, note state, size, file-number address)
void pak_allocate_file(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(pak_calls::allocate_file(rdram, ctx, g.a0(), g.a1(), g.a2(), g.a3()));
}

// (controller, note state)
void pak_delete_file(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(pak_calls::delete_file(rdram, ctx, g.a0(), g.a1()));
}

// (controller, note state, file-number address)
void pak_find_file(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(pak_calls::find_file(rdram, ctx, g.a0(), g.a1(), g.a2()));
}

// (controller, file number, note state)
void pak_file_state(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(pak_calls::file_state(rdram, ctx, g.a0(), g.a1(), g.a2()));
}

// (controller, address of the most files, address of the files in use)
void pak_num_files(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::osPfsNumFiles, pak_os_record(g.a0()), g.a1(), g.a2()));
}

// (controller, address of the free byte count)
void pak_free_blocks(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::osPfsFreeBlocks, pak_os_record(g.a0()), g.a1()));
}

// (pattern address)
void pak_is_plug(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::osPfsIsPlug, sym::cont_queue, g.a0()));
}

namespace pak_os_detail {
void read_write(uint8_t* rdram, MipsContext* ctx, uint32_t flag) {
    Guest g(rdram, ctx);
    g.ret(pak_calls::read_write_file(rdram, ctx, g.a0(), g.a1(), flag, g.a2(), g.a3(), g.arg(4)));
}
}  // namespace pak_os_detail

// (controller, file number, offset, size, buffer)
void pak_read_file(uint8_t* rdram, MipsContext* ctx) { pak_os_detail::read_write(rdram, ctx, 0); }
void pak_write_file(uint8_t* rdram, MipsContext* ctx) { pak_os_detail::read_write(rdram, ctx, 1); }

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(pak_probe_all, 0xAC),
    QV_FN(pak_init, 0x4C),
    QV_FN(pak_repair_id, 0x44),
    QV_FN(pak_allocate_file, 0x78),
    QV_FN(pak_delete_file, 0x60),
    QV_FN(pak_find_file, 0x6C),
    QV_FN(pak_file_state, 0x44),
    QV_FN(pak_num_files, 0x44),
    QV_FN(pak_free_blocks, 0x44),
    QV_FN(pak_is_plug, 0x28),
    QV_FN(pak_read_file, 0x64),
    QV_FN(pak_write_file, 0x64))
// clang-format on

}  // namespace game::boot
