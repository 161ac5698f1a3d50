// The field objects' serials: each object that announces an action takes the
// shared counter's value, so objects taking serials one after another pick
// different sound variants.
#include "kinds.h"

namespace game::field {

void field_object_assign_serial(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t serial = g.u8(sym::field::field_object_serial_counter);
    g.w8(process + kinds::kWorkSerial, serial);
    g.w8(sym::field::field_object_serial_counter, serial + 1);
}

void field_object_get_serial(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(g.a0() + kinds::kWorkSerial));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_object_assign_serial, 0x20),
    QV_FN(field_object_get_serial, 0x8))
// clang-format on

}  // namespace game::field
