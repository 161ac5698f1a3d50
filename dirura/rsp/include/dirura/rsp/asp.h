// The game's audio microcode, run natively over guest memory and the RSP data
// memory on the SP Task Thread.
#pragma once

#include <cstdint>

namespace dirura::rsp {

// Runs one audio task staged in data memory (task record at 0xFC0). Returns 1
// when the command list was consumed, 3 on a handler-table entry that names
// an unknown jump target. The second argument is not used.
int qv_aspMain(uint8_t* rdram, uint32_t ucode_addr);

// DMA between guest memory and data memory. `length_minus_1` is the RSP's
// length register; the guest address is masked to 8-byte alignment and 24
// bits. Both clamp at the end of data memory; writes also at 8 MiB.
void rsp_dma_read(uint8_t* rdram, uint32_t dmem_addr, uint32_t dram_addr, uint32_t length_minus_1);
void rsp_dma_write(uint8_t* rdram, uint32_t dmem_addr, uint32_t dram_addr, uint32_t length_minus_1);

}  // namespace dirura::rsp
