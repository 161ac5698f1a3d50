#include "qv/diag/rcp_registers.h"

#include <cstring>

namespace qv {

namespace {
// Guest register words are host-order words at their uncached address minus
// the start of KSEG0.
void put_word(uint8_t* rdram, uint32_t address, uint32_t value) {
    std::memcpy(rdram + (address - 0x80000000u), &value, sizeof value);
}
}  // namespace

void preset_rcp_registers(uint8_t* rdram) {
    put_word(rdram, 0xA4000010, 1);  // RSP status: halted
    put_word(rdram, 0xA4400000, 0);  // video interface: status, origin
    put_word(rdram, 0xA4400004, 0);
    put_word(rdram, 0xA4400008, 0);  // width
    put_word(rdram, 0xA4400010, 0);  // current line
    put_word(rdram, 0xA4400018, 0);  // vertical sync
    put_word(rdram, 0xA4500000, 0);  // audio interface: DRAM address, length
    put_word(rdram, 0xA4500004, 0);
    put_word(rdram, 0xA4600010, 0);   // peripheral interface status
    put_word(rdram, 0xA4800018, 0);   // serial interface status
    put_word(rdram, 0xA4700000, 20);  // RDRAM interface mode
}

}  // namespace qv
