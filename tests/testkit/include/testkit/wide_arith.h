// Models of the console library's 64-bit multiply, divide and conversion to
// double for tests that fake them (a0:a1 and a2:a3 in, v0:v1 or f0 out, high
// word first), and the register pairs they use.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace testkit {

// The 64-bit value in the register pair starting at hi (hi, hi + 1).
inline uint64_t reg_pair(const MipsContext* c, int hi) {
    return (uint64_t{static_cast<uint32_t>(c->gprs()[hi])} << 32) | static_cast<uint32_t>(c->gprs()[hi + 1]);
}

// Answers a 64-bit value in v0:v1.
inline void ret64(MipsContext* c, uint64_t v) {
    c->r2 = sext32(static_cast<uint32_t>(v >> 32));
    c->r3 = sext32(static_cast<uint32_t>(v));
}

// multiply_64: the low 64 bits of the product.
inline void multiply_64_model(uint8_t*, MipsContext* c) { ret64(c, reg_pair(c, 4) * reg_pair(c, 6)); }

// divide_u64: the unsigned quotient.
inline void divide_u64_model(uint8_t*, MipsContext* c) { ret64(c, reg_pair(c, 4) / reg_pair(c, 6)); }

// u64_to_double: the unsigned value as a double in f0.
inline void u64_to_double_model(uint8_t*, MipsContext* c) { c->f0.d = static_cast<double>(reg_pair(c, 4)); }

}  // namespace testkit
