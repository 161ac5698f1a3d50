#include "dirura/context.h"

#include <cstring>

void MipsContext::reset() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    f_odd = &f0.u32h;
}

uint32_t& MipsContext::fpr_word(unsigned n) {
    n &= 31;
    if ((n & 1) == 0) return fprs()[n].u32l;
    return *reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(f_odd) + (n - 1) * 8);
}
