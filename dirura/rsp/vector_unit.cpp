// The vector unit's arithmetic and its data-memory transfers.
#include "dirura/rsp/vector_unit.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace dirura::rsp {

namespace {

// Lane sources of the sixteen element selectors.
constexpr uint8_t kSelect[16][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 2, 2, 4, 4, 6, 6}, {1, 1, 3, 3, 5, 5, 7, 7},
    {0, 0, 0, 0, 4, 4, 4, 4}, {1, 1, 1, 1, 5, 5, 5, 5}, {2, 2, 2, 2, 6, 6, 6, 6}, {3, 3, 3, 3, 7, 7, 7, 7},
    {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3, 3, 3},
    {4, 4, 4, 4, 4, 4, 4, 4}, {5, 5, 5, 5, 5, 5, 5, 5}, {6, 6, 6, 6, 6, 6, 6, 6}, {7, 7, 7, 7, 7, 7, 7, 7},
};

// Sign-extends a lane to 48 bits, as the accumulator wraps.
int64_t wrap48(int64_t v) { return static_cast<int64_t>(static_cast<uint64_t>(v) << 16) >> 16; }

uint16_t u(int16_t v) { return static_cast<uint16_t>(v); }

uint8_t get_byte(const Vec& v, unsigned b) {
    const uint16_t x = u(v.e[(b >> 1) & 7]);
    return static_cast<uint8_t>((b & 1) ? x : x >> 8);
}
void set_byte(Vec& v, unsigned b, uint8_t value) {
    uint16_t x = u(v.e[(b >> 1) & 7]);
    x = (b & 1) ? static_cast<uint16_t>((x & 0xFF00) | value) : static_cast<uint16_t>((x & 0x00FF) | value << 8);
    v.e[(b >> 1) & 7] = static_cast<int16_t>(x);
}

}  // namespace

namespace {

// The selections as byte-shuffle masks: byte 2i + k of the result is byte
// 2 x source + k of the operand. Built once, on first use.
struct ShuffleMasks {
    alignas(16) uint8_t mask[16][16];
};

const ShuffleMasks& shuffle_masks() {
    static const ShuffleMasks masks = [] {
        ShuffleMasks m{};
        for (unsigned e = 0; e < 16; e++) {
            for (unsigned i = 0; i < 8; i++) {
                m.mask[e][2 * i] = static_cast<uint8_t>(2 * kSelect[e][i]);
                m.mask[e][2 * i + 1] = static_cast<uint8_t>(2 * kSelect[e][i] + 1);
            }
        }
        return m;
    }();
    return masks;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) void shuffle_ssse3(const void* from, const uint8_t* mask, void* to) {
    const __m128i bytes = _mm_loadu_si128(static_cast<const __m128i*>(from));
    _mm_storeu_si128(static_cast<__m128i*>(to),
                     _mm_shuffle_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(mask))));
}
const bool g_have_ssse3 = __builtin_cpu_supports("ssse3");
#else
constexpr bool g_have_ssse3 = false;
#endif

}  // namespace

Vec select_bytes(const Vec& vt, unsigned e) {
    const uint8_t* mask = shuffle_masks().mask[e & 15];
    uint8_t from[16], to[16];
    std::memcpy(from, vt.e.data(), 16);
    for (int b = 0; b < 16; b++) to[b] = from[mask[b]];
    Vec r;
    std::memcpy(r.e.data(), to, 16);
    return r;
}

Vec select(const Vec& vt, unsigned e) {
    if (e < 2) return vt;
#if defined(__x86_64__) || defined(__i386__)
    if (g_have_ssse3) {
        Vec r;
        shuffle_ssse3(vt.e.data(), shuffle_masks().mask[e & 15], r.e.data());
        return r;
    }
#endif
    return select_bytes(vt, e);
}

int16_t VectorUnit::clamp_low(int i) const {
    const int64_t high_mid = acc[i] >> 16;
    if (high_mid < -32768) return 0;
    if (high_mid > 32767) return static_cast<int16_t>(0xFFFF);
    return static_cast<int16_t>(acc_low(i));
}

void VectorUnit::add(int i, int64_t v) { acc[i] = wrap48(acc[i] + v); }

namespace {
void set_low(std::array<int64_t, 8>& acc, int i, uint16_t low) {
    acc[i] = wrap48(static_cast<int64_t>((static_cast<uint64_t>(acc[i]) & ~uint64_t{0xFFFF}) | low));
}

// Runs one lane operation over the eight lanes, the second operand taken
// through the selector.
template <class Lane>
Vec each_lane(const Vec& vs, const Vec& v, unsigned e, Lane lane) {
    const Vec vt = select(v, e);
    Vec r;
    for (int i = 0; i < 8; i++) r.e[i] = lane(i, vs.e[i], vt.e[i]);
    return r;
}
}  // namespace

// Multiplies: the accumulator is set (or added to) and the result read back
// under the operation's clamp.
Vec VectorUnit::vmulf(const Vec& vs, const Vec& v, unsigned e) {
    return each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        acc[i] = wrap48(int64_t{s} * t * 2 + 0x8000);
        return clamp_mid(i);
    });
}
Vec VectorUnit::vmacf(const Vec& vs, const Vec& v, unsigned e) {
    return each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        add(i, int64_t{s} * t * 2);
        return clamp_mid(i);
    });
}
Vec VectorUnit::vmudl(const Vec& vs, const Vec& v, unsigned e) {
    return each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        acc[i] = (uint32_t{u(s)} * u(t)) >> 16;
        return static_cast<int16_t>(acc_low(i));
    });
}
Vec VectorUnit::vmudm(const Vec& vs, const Vec& v, unsigned e) {
    return each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        acc[i] = int64_t{s} * u(t);
        return clamp_mid(i);
    });
}
Vec VectorUnit::vmudn(const Vec& vs, const Vec& v, unsigned e) {
    return each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        acc[i] = int64_t{u(s)} * t;
        return clamp_low(i);
    });
}
Vec VectorUnit::vmudh(const Vec& vs, const Vec& v, unsigned e) {
    return each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        acc[i] = wrap48(int64_t{s} * t * 65536);
        return clamp_mid(i);
    });
}
Vec VectorUnit::vmadm(const Vec& vs, const Vec& v, unsigned e) {
    return each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        add(i, int64_t{s} * u(t));
        return clamp_mid(i);
    });
}
Vec VectorUnit::vmadn(const Vec& vs, const Vec& v, unsigned e) {
    return each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        add(i, int64_t{u(s)} * t);
        return clamp_low(i);
    });
}
Vec VectorUnit::vmadh(const Vec& vs, const Vec& v, unsigned e) {
    return each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        add(i, int64_t{s} * t * 65536);
        return clamp_mid(i);
    });
}

// Add and subtract with the carry in, saturated; the carries are used up.
Vec VectorUnit::vadd(const Vec& vs, const Vec& v, unsigned e) {
    const Vec r = each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        const int32_t sum = s + t + ((vco >> i) & 1);
        set_low(acc, i, static_cast<uint16_t>(sum));
        return clamp16(sum);
    });
    vco = 0;
    return r;
}
Vec VectorUnit::vsub(const Vec& vs, const Vec& v, unsigned e) {
    const Vec r = each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        const int32_t diff = s - t - ((vco >> i) & 1);
        set_low(acc, i, static_cast<uint16_t>(diff));
        return clamp16(diff);
    });
    vco = 0;
    return r;
}
Vec VectorUnit::vsubc(const Vec& vs, const Vec& v, unsigned e) {
    uint16_t flags = 0;
    const Vec r = each_lane(vs, v, e, [&](int i, int16_t s, int16_t t) {
        if (u(s) < u(t)) flags |= 1 << i;
        if (s != t) flags |= 1 << (i + 8);
        set_low(acc, i, static_cast<uint16_t>(u(s) - u(t)));
        return static_cast<int16_t>(acc_low(i));
    });
    vco = flags;
    return r;
}
Vec VectorUnit::vand(const Vec& vs, const Vec& v, unsigned e) {
    return each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        set_low(acc, i, u(static_cast<int16_t>(s & t)));
        return static_cast<int16_t>(s & t);
    });
}
Vec VectorUnit::vxor(const Vec& vs, const Vec& v, unsigned e) {
    return each_lane(vs, v, e, [this](int i, int16_t s, int16_t t) {
        set_low(acc, i, u(static_cast<int16_t>(s ^ t)));
        return static_cast<int16_t>(s ^ t);
    });
}

Vec VectorUnit::vge(const Vec& vs, const Vec& v, unsigned e) {
    uint16_t compare = 0;
    const Vec r = each_lane(vs, v, e, [&](int i, int16_t s, int16_t t) {
        const bool carry = (vco >> i) & 1, ne = (vco >> (i + 8)) & 1;
        const bool ge = s > t || (s == t && !(carry && ne));
        if (ge) compare |= 1 << i;
        set_low(acc, i, u(ge ? s : t));
        return ge ? s : t;
    });
    vcc = compare;
    vco = 0;
    return r;
}

Vec VectorUnit::vcl(const Vec& vs, const Vec& v, unsigned e) {
    uint16_t flags = vcc;
    const Vec r = each_lane(vs, v, e, [&](int i, int16_t sv, int16_t tv) {
        const uint16_t s = u(sv), t = u(tv);
        const bool carry = (vco >> i) & 1, ne = (vco >> (i + 8)) & 1;
        int16_t result;
        if (carry) {
            bool le = (flags >> i) & 1;
            if (!ne) {
                const uint32_t sum = uint32_t{s} + t;
                const bool zero = (sum & 0xFFFF) == 0, overflow = sum > 0xFFFF;
                le = ((vce >> i) & 1) ? (zero || overflow) : (zero && overflow);
                flags = static_cast<uint16_t>((flags & ~(1u << i)) | (uint32_t{le} << i));
            }
            result = le ? static_cast<int16_t>(-t) : sv;
        } else {
            bool ge = (flags >> (i + 8)) & 1;
            if (!ne) {
                ge = s >= t;
                flags = static_cast<uint16_t>((flags & ~(1u << (i + 8))) | (uint32_t{ge} << (i + 8)));
            }
            result = ge ? tv : sv;
        }
        set_low(acc, i, u(result));
        return result;
    });
    vcc = flags;
    vco = 0;
    vce = 0;
    return r;
}

void ldv(const Dmem& d, Vec& v, unsigned e, uint32_t addr) {
    for (unsigned b = 0; b < 8; b++) set_byte(v, (e + b) & 15, d.u8(addr + b));
}
void sdv(Dmem& d, const Vec& v, unsigned e, uint32_t addr) {
    for (unsigned b = 0; b < 8; b++) d.w8(addr + b, get_byte(v, (e + b) & 15));
}
void lqv(const Dmem& d, Vec& v, unsigned e, uint32_t addr) {
    const unsigned n = 16 - (addr & 15);
    for (unsigned b = 0; b < n && e + b < 16; b++) set_byte(v, e + b, d.u8(addr + b));
}
void sqv(Dmem& d, const Vec& v, unsigned e, uint32_t addr) {
    const unsigned n = 16 - (addr & 15);
    for (unsigned b = 0; b < n; b++) d.w8(addr + b, get_byte(v, (e + b) & 15));
}
void lrv(const Dmem& d, Vec& v, unsigned e, uint32_t addr) {
    const unsigned n = addr & 15;
    const uint32_t line = addr & ~15u;
    for (unsigned b = 0; b < n; b++) {
        const unsigned slot = 16 - n + e + b;
        if (slot < 16) set_byte(v, slot, d.u8(line + b));
    }
}
void lsv(const Dmem& d, Vec& v, unsigned e, uint32_t addr) {
    set_byte(v, e & 15, d.u8(addr));
    set_byte(v, (e + 1) & 15, d.u8(addr + 1));
}
void ssv(Dmem& d, const Vec& v, unsigned e, uint32_t addr) {
    d.w8(addr, get_byte(v, e & 15));
    d.w8(addr + 1, get_byte(v, (e + 1) & 15));
}

}  // namespace dirura::rsp
