// The RSP's scalar and vector access to its data memory and the vector
// unit's arithmetic (48-bit accumulator, element selection, clamping), as the
// audio microcode uses them.
#pragma once

#include <array>
#include <cstdint>

namespace dirura::rsp {

// Data memory: 4096 bytes in guest byte order (byte a at index a ^ 3); every
// byte address wraps at 4096.
class Dmem {
public:
    explicit Dmem(uint8_t* bytes) : m_(bytes) {}
    uint8_t* data() const { return m_; }

    uint8_t u8(uint32_t a) const { return m_[(a & 0xFFF) ^ 3]; }
    void w8(uint32_t a, uint8_t v) { m_[(a & 0xFFF) ^ 3] = v; }
    uint16_t u16(uint32_t a) const { return static_cast<uint16_t>(u8(a) << 8 | u8(a + 1)); }
    int16_t s16(uint32_t a) const { return static_cast<int16_t>(u16(a)); }
    uint32_t u32(uint32_t a) const { return uint32_t{u16(a)} << 16 | u16(a + 2); }
    void w16(uint32_t a, uint16_t v) {
        w8(a, static_cast<uint8_t>(v >> 8));
        w8(a + 1, static_cast<uint8_t>(v));
    }
    void w32(uint32_t a, uint32_t v) {
        w16(a, static_cast<uint16_t>(v >> 16));
        w16(a + 2, static_cast<uint16_t>(v));
    }

private:
    uint8_t* m_;
};

// A vector register: eight 16-bit elements, element 0 at the lowest address.
struct Vec {
    std::array<int16_t, 8> e{};
    static Vec splat(int16_t v) {
        Vec r;
        r.e.fill(v);
        return r;
    }
    bool operator==(const Vec&) const = default;
};

// Element selection of the second operand (selectors 0 to 15), as one byte
// shuffle (SSSE3 where the processor has it); select_bytes is the same
// shuffle done byte by byte.
Vec select(const Vec& vt, unsigned e);
Vec select_bytes(const Vec& vt, unsigned e);

inline int16_t clamp16(int64_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

// The vector unit: accumulator and flags. Results are returned; the
// accumulator and flags are updated as the hardware does.
class VectorUnit {
public:
    // Accumulator lanes as signed 48-bit values.
    std::array<int64_t, 8> acc{};
    // VCO: carry (bits 0-7) and not-equal (bits 8-15); VCC: compare (0-7)
    // and clip (8-15); VCE: one bit per lane.
    uint16_t vco = 0, vcc = 0;
    uint8_t vce = 0;

    uint16_t acc_high(int i) const { return static_cast<uint16_t>(acc[i] >> 32); }
    uint16_t acc_mid(int i) const { return static_cast<uint16_t>(acc[i] >> 16); }
    uint16_t acc_low(int i) const { return static_cast<uint16_t>(acc[i]); }

    Vec vmulf(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vmacf(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vmudl(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vmudm(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vmudn(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vmudh(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vmadm(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vmadn(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vmadh(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vadd(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vsub(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vsubc(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vand(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vxor(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vge(const Vec& vs, const Vec& vt, unsigned e = 0);
    Vec vcl(const Vec& vs, const Vec& vt, unsigned e = 0);

private:
    // Bits 16-47 saturated to 16 bits.
    int16_t clamp_mid(int i) const { return clamp16(acc[i] >> 16); }
    // The low slice when bits 16-47 fit in 16 signed bits, else 0 / 0xFFFF.
    int16_t clamp_low(int i) const;
    void add(int i, int64_t v);
};

// Vector loads and stores (base is a DMEM byte address; offsets are already
// scaled). Element 0 is the first byte pair in memory.
void ldv(const Dmem& d, Vec& v, unsigned e, uint32_t addr);  // 8 bytes into e/2..e/2+3
void sdv(Dmem& d, const Vec& v, unsigned e, uint32_t addr);
void lqv(const Dmem& d, Vec& v, unsigned e, uint32_t addr);  // up to the next 16-byte boundary
void sqv(Dmem& d, const Vec& v, unsigned e, uint32_t addr);
void lrv(const Dmem& d, Vec& v, unsigned e, uint32_t addr);  // the bytes below addr within its line
void lsv(const Dmem& d, Vec& v, unsigned e, uint32_t addr);
void ssv(Dmem& d, const Vec& v, unsigned e, uint32_t addr);

}  // namespace dirura::rsp
