// The MIPS interpreter for mod code: decoding, one instruction at a time, and
// the run loop with delay slots, likely branches and calls out of the code.
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/mods/mips.h"

namespace dirura::mods {

namespace {

constexpr unsigned op_of(uint32_t w) { return w >> 26; }
constexpr unsigned rs_of(uint32_t w) { return (w >> 21) & 31; }
constexpr unsigned rt_of(uint32_t w) { return (w >> 16) & 31; }
constexpr unsigned rd_of(uint32_t w) { return (w >> 11) & 31; }
constexpr unsigned sa_of(uint32_t w) { return (w >> 6) & 31; }
constexpr unsigned funct_of(uint32_t w) { return w & 63; }
constexpr int32_t simm_of(uint32_t w) { return static_cast<int16_t>(w & 0xFFFF); }
constexpr uint32_t uimm_of(uint32_t w) { return w & 0xFFFF; }

MipsOp decode_special(uint32_t w) {
    static constexpr MipsOp kTable[64] = {
        MipsOp::Sll,     MipsOp::Unknown, MipsOp::Srl,     MipsOp::Sra,     MipsOp::Sllv,    MipsOp::Unknown,
        MipsOp::Srlv,    MipsOp::Srav,    MipsOp::Jr,      MipsOp::Jalr,    MipsOp::Unknown, MipsOp::Unknown,
        MipsOp::Syscall, MipsOp::Break,   MipsOp::Unknown, MipsOp::Sync,    MipsOp::Mfhi,    MipsOp::Mthi,
        MipsOp::Mflo,    MipsOp::Mtlo,    MipsOp::Dsllv,   MipsOp::Unknown, MipsOp::Dsrlv,   MipsOp::Dsrav,
        MipsOp::Mult,    MipsOp::Multu,   MipsOp::Div,     MipsOp::Divu,    MipsOp::Dmult,   MipsOp::Dmultu,
        MipsOp::Ddiv,    MipsOp::Ddivu,   MipsOp::Add,     MipsOp::Addu,    MipsOp::Sub,     MipsOp::Subu,
        MipsOp::And,     MipsOp::Or,      MipsOp::Xor,     MipsOp::Nor,     MipsOp::Unknown, MipsOp::Unknown,
        MipsOp::Slt,     MipsOp::Sltu,    MipsOp::Dadd,    MipsOp::Daddu,   MipsOp::Dsub,    MipsOp::Dsubu,
        MipsOp::Tge,     MipsOp::Tgeu,    MipsOp::Tlt,     MipsOp::Tltu,    MipsOp::Teq,     MipsOp::Unknown,
        MipsOp::Tne,     MipsOp::Unknown, MipsOp::Dsll,    MipsOp::Unknown, MipsOp::Dsrl,    MipsOp::Dsra,
        MipsOp::Dsll32,  MipsOp::Unknown, MipsOp::Dsrl32,  MipsOp::Dsra32,
    };
    return kTable[funct_of(w)];
}

MipsOp decode_regimm(uint32_t w) {
    switch (rt_of(w)) {
        case 0: return MipsOp::Bltz;
        case 1: return MipsOp::Bgez;
        case 2: return MipsOp::Bltzl;
        case 3: return MipsOp::Bgezl;
        case 16: return MipsOp::Bltzal;
        case 17: return MipsOp::Bgezal;
        case 18: return MipsOp::Bltzall;
        case 19: return MipsOp::Bgezall;
        default: return MipsOp::Unknown;
    }
}

MipsOp decode_cop1(uint32_t w) {
    const unsigned fmt = rs_of(w);
    switch (fmt) {
        case 0: return MipsOp::Mfc1;
        case 1: return MipsOp::Dmfc1;
        case 2: return MipsOp::Cfc1;
        case 4: return MipsOp::Mtc1;
        case 5: return MipsOp::Dmtc1;
        case 6: return MipsOp::Ctc1;
        case 8:
            switch (rt_of(w) & 3) {
                case 0: return MipsOp::Bc1f;
                case 1: return MipsOp::Bc1t;
                case 2: return MipsOp::Bc1fl;
                default: return MipsOp::Bc1tl;
            }
        case 16:  // S
        case 17:  // D
        {
            const unsigned f = funct_of(w);
            if (f >= 48) return MipsOp::FCmp;
            switch (f) {
                case 0: return MipsOp::FAdd;
                case 1: return MipsOp::FSub;
                case 2: return MipsOp::FMul;
                case 3: return MipsOp::FDiv;
                case 4: return MipsOp::FSqrt;
                case 5: return MipsOp::FAbs;
                case 6: return MipsOp::FMov;
                case 7: return MipsOp::FNeg;
                case 8: return MipsOp::FRoundL;
                case 9: return MipsOp::FTruncL;
                case 10: return MipsOp::FCeilL;
                case 11: return MipsOp::FFloorL;
                case 12: return MipsOp::FRoundW;
                case 13: return MipsOp::FTruncW;
                case 14: return MipsOp::FCeilW;
                case 15: return MipsOp::FFloorW;
                case 32: return fmt == 17 ? MipsOp::FCvtS : MipsOp::Unknown;
                case 33: return fmt == 16 ? MipsOp::FCvtD : MipsOp::Unknown;
                case 36: return MipsOp::FCvtW;
                case 37: return MipsOp::FCvtL;
                default: return MipsOp::Unknown;
            }
        }
        case 20:  // W
        case 21:  // L
            switch (funct_of(w)) {
                case 32: return MipsOp::FCvtS;
                case 33: return MipsOp::FCvtD;
                default: return MipsOp::Unknown;
            }
        default: return MipsOp::Unknown;
    }
}

}  // namespace

MipsOp decode_mips(uint32_t w) {
    switch (op_of(w)) {
        case 0: return decode_special(w);
        case 1: return decode_regimm(w);
        case 2: return MipsOp::J;
        case 3: return MipsOp::Jal;
        case 4: return MipsOp::Beq;
        case 5: return MipsOp::Bne;
        case 6: return MipsOp::Blez;
        case 7: return MipsOp::Bgtz;
        case 8: return MipsOp::Addi;
        case 9: return MipsOp::Addiu;
        case 10: return MipsOp::Slti;
        case 11: return MipsOp::Sltiu;
        case 12: return MipsOp::Andi;
        case 13: return MipsOp::Ori;
        case 14: return MipsOp::Xori;
        case 15: return MipsOp::Lui;
        case 16:
            if (rs_of(w) == 0) return MipsOp::Mfc0;
            if (rs_of(w) == 4) return MipsOp::Mtc0;
            return MipsOp::Unknown;
        case 17: return decode_cop1(w);
        case 20: return MipsOp::Beql;
        case 21: return MipsOp::Bnel;
        case 22: return MipsOp::Blezl;
        case 23: return MipsOp::Bgtzl;
        case 24: return MipsOp::Daddi;
        case 25: return MipsOp::Daddiu;
        case 26: return MipsOp::Ldl;
        case 27: return MipsOp::Ldr;
        case 32: return MipsOp::Lb;
        case 33: return MipsOp::Lh;
        case 34: return MipsOp::Lwl;
        case 35: return MipsOp::Lw;
        case 36: return MipsOp::Lbu;
        case 37: return MipsOp::Lhu;
        case 38: return MipsOp::Lwr;
        case 39: return MipsOp::Lwu;
        case 40: return MipsOp::Sb;
        case 41: return MipsOp::Sh;
        case 42: return MipsOp::Swl;
        case 43: return MipsOp::Sw;
        case 44: return MipsOp::Sdl;
        case 45: return MipsOp::Sdr;
        case 46: return MipsOp::Swr;
        case 47: return MipsOp::Cache;
        case 48: return MipsOp::Ll;
        case 49: return MipsOp::Lwc1;
        case 52: return MipsOp::Lld;
        case 53: return MipsOp::Ldc1;
        case 55: return MipsOp::Ld;
        case 56: return MipsOp::Sc;
        case 57: return MipsOp::Swc1;
        case 60: return MipsOp::Scd;
        case 61: return MipsOp::Sdc1;
        case 63: return MipsOp::Sd;
        default: return MipsOp::Unknown;
    }
}

const char* mips_op_name(MipsOp op) {
    static constexpr const char* kNames[] = {
        "unknown", "sll",     "srl",     "sra",     "sllv",    "srlv",     "srav",    "jr",      "jalr",    "syscall",
        "break",   "sync",    "mfhi",    "mthi",    "mflo",    "mtlo",     "dsllv",   "dsrlv",   "dsrav",   "mult",
        "multu",   "div",     "divu",    "dmult",   "dmultu",  "ddiv",     "ddivu",   "add",     "addu",    "sub",
        "subu",    "and",     "or",      "xor",     "nor",     "slt",      "sltu",    "dadd",    "daddu",   "dsub",
        "dsubu",   "tge",     "tgeu",    "tlt",     "tltu",    "teq",      "tne",     "dsll",    "dsrl",    "dsra",
        "dsll32",  "dsrl32",  "dsra32",  "bltz",    "bgez",    "bltzl",    "bgezl",   "bltzal",  "bgezal",  "bltzall",
        "bgezall", "j",       "jal",     "beq",     "bne",     "blez",     "bgtz",    "beql",    "bnel",    "blezl",
        "bgtzl",   "addi",    "addiu",   "slti",    "sltiu",   "andi",     "ori",     "xori",    "lui",     "daddi",
        "daddiu",  "lb",      "lh",      "lwl",     "lw",      "lbu",      "lhu",     "lwr",     "lwu",     "ld",
        "ldl",     "ldr",     "ll",      "lld",     "sb",      "sh",       "swl",     "sw",      "swr",     "sd",
        "sdl",     "sdr",     "sc",      "scd",     "cache",   "lwc1",     "ldc1",    "swc1",    "sdc1",    "mfc0",
        "mtc0",    "mfc1",    "dmfc1",   "cfc1",    "mtc1",    "dmtc1",    "ctc1",    "bc1f",    "bc1t",    "bc1fl",
        "bc1tl",   "add.fmt", "sub.fmt", "mul.fmt", "div.fmt", "sqrt.fmt", "abs.fmt", "mov.fmt", "neg.fmt", "round.l",
        "trunc.l", "ceil.l",  "floor.l", "round.w", "trunc.w", "ceil.w",   "floor.w", "cvt.s",   "cvt.d",   "cvt.w",
        "cvt.l",   "c.cond",
    };
    static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(MipsOp::FCmp) + 1);
    return kNames[static_cast<size_t>(op)];
}

std::string describe_mips_stop(const MipsRunResult& r) {
    char line[160];
    switch (r.stop) {
        case MipsStop::Returned: return "Returned";
        case MipsStop::UnknownInstruction:
            std::snprintf(line, sizeof line, "Unknown MIPS instruction 0x%08X at 0x%08X", r.word, r.address);
            break;
        case MipsStop::BadDelaySlot:
            std::snprintf(line, sizeof line, "Branch in a delay slot (0x%08X) at 0x%08X", r.word, r.address);
            break;
        case MipsStop::NoCallee:
            std::snprintf(line, sizeof line, "No function answers the call of 0x%08X at 0x%08X", r.word, r.address);
            break;
        case MipsStop::Trap: std::snprintf(line, sizeof line, "MIPS trap (0x%08X) at 0x%08X", r.word, r.address); break;
        case MipsStop::RanOffEnd:
            std::snprintf(line, sizeof line, "Mod function ran past its last instruction at 0x%08X", r.address);
            break;
    }
    return line;
}

bool MipsEnvironment::call(uint8_t* rdram, MipsContext* ctx, size_t, uint32_t target) {
    dirura::GuestFn* fn = get_function(target);
    if (fn == nullptr) return false;
    fn(rdram, ctx);
    return true;
}
gpr MipsEnvironment::cop0_read(MipsContext* ctx, unsigned reg) { return cop0_register_read(ctx, reg); }
void MipsEnvironment::cop0_write(MipsContext* ctx, unsigned reg, gpr value) { cop0_register_write(ctx, reg, value); }
void MipsEnvironment::on_break(uint32_t address) { do_break(address); }

size_t first_unknown_word(const MipsCode& code) {
    for (size_t i = 0; i < code.count; ++i) {
        if (decode_mips(code.words[i]) == MipsOp::Unknown) return i;
    }
    return code.count;
}

namespace {

// What one instruction asks of the run loop.
enum class Flow : uint8_t {
    Next,     // fall through
    Branch,   // conditional branch or j: taken decides, target is a guest address
    Call,     // jal/jalr/bal (taken decides for the conditional and-link forms)
    JumpReg,  // jr: return when rs is ra, else jump or tail call
    Stop,     // the run ends with the result already set
};

struct Step {
    Flow flow = Flow::Next;
    bool taken = false;
    bool likely = false;
    bool is_return = false;
    uint32_t target = 0;
};

// Floating-point helpers: results as the console's FPU gives them in the
// current rounding mode; an out-of-range conversion gives the host's
// "integer indefinite" (the lowest value), never undefined behaviour.
template <typename Int, typename F>
Int to_int(F value) {
    if (std::isnan(value)) return std::numeric_limits<Int>::min();
    const F lo = static_cast<F>(std::numeric_limits<Int>::min());
    const F hi = -lo;  // 2^(bits-1), exactly representable
    if (value < lo || value >= hi) return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

template <typename F>
F round_half_even(F v) {
    const F f = std::floor(v);
    const F diff = v - f;
    if (diff > F(0.5)) return f + 1;
    if (diff < F(0.5)) return f;
    return std::fmod(f, F(2)) == 0 ? f : f + 1;
}

template <typename F>
F round_by(MipsOp op, F v) {
    switch (op) {
        case MipsOp::FRoundL:
        case MipsOp::FRoundW: return round_half_even(v);
        case MipsOp::FTruncL:
        case MipsOp::FTruncW: return std::trunc(v);
        case MipsOp::FCeilL:
        case MipsOp::FCeilW: return std::ceil(v);
        case MipsOp::FFloorL:
        case MipsOp::FFloorW: return std::floor(v);
        default: return std::nearbyint(v);  // cvt: current rounding mode
    }
}

template <typename F>
bool compare(unsigned cond, F a, F b) {
    const bool unordered = std::isnan(a) || std::isnan(b);
    if (unordered) return (cond & 1) != 0;
    return ((cond & 2) && a == b) || ((cond & 4) && a < b);
}

class Machine {
public:
    Machine(uint8_t* rdram, MipsContext* ctx, MipsEnvironment& env) : rdram_(rdram), ctx_(ctx), env_(env) {}

    bool fp_cond = false;

    gpr& r(unsigned n) { return ctx_->reg(n); }
    void set(unsigned n, gpr v) {
        if (n != 0) ctx_->reg(n) = v;
    }
    uint32_t fw(unsigned n) { return ctx_->fpr_word(n); }
    void set_fw(unsigned n, uint32_t v) { ctx_->fpr_word(n) = v; }
    float fs(unsigned n) { return dirura::bits_f32(fw(n)); }
    void set_fs(unsigned n, float v) { set_fw(n, dirura::f32_bits(v)); }
    double fd(unsigned n) { return ctx_->freg(n).d; }
    void set_fd(unsigned n, double v) { ctx_->freg(n).d = v; }

    uint32_t addr(uint32_t w) { return static_cast<uint32_t>(r(rs_of(w)) + simm_of(w)); }

    uint64_t load64(uint32_t a) { return dirura::mem_u64(rdram_, a); }

    // ldl/ldr/sdl/sdr over big-endian bytes.
    uint64_t byte_at(uint32_t a) { return dirura::mem_u8(rdram_, a); }
    gpr do_ldl(uint32_t a, gpr reg) {
        uint64_t v = static_cast<uint64_t>(reg);
        const unsigned n = 8 - (a & 7);  // bytes from a to the end of its doubleword
        for (unsigned i = 0; i < n; ++i) {
            const unsigned shift = 56 - 8 * i;
            v = (v & ~(uint64_t{0xFF} << shift)) | (byte_at(a + i) << shift);
        }
        return static_cast<gpr>(v);
    }
    gpr do_ldr(uint32_t a, gpr reg) {
        uint64_t v = static_cast<uint64_t>(reg);
        const unsigned n = (a & 7) + 1;  // bytes from the doubleword's start to a
        for (unsigned i = 0; i < n; ++i) {
            const unsigned shift = 8 * i;
            v = (v & ~(uint64_t{0xFF} << shift)) | (byte_at(a - i) << shift);
        }
        return static_cast<gpr>(v);
    }
    void do_sdl(uint32_t a, uint64_t v) {
        const unsigned n = 8 - (a & 7);
        for (unsigned i = 0; i < n; ++i) dirura::mem_w8(rdram_, a + i, static_cast<uint8_t>(v >> (56 - 8 * i)));
    }
    void do_sdr(uint32_t a, uint64_t v) {
        const unsigned n = (a & 7) + 1;
        for (unsigned i = 0; i < n; ++i) dirura::mem_w8(rdram_, a - i, static_cast<uint8_t>(v >> (8 * i)));
    }

    // Executes one instruction at guest address pc. Anything but Next is
    // described by the returned step; Stop sets the result.
    Step exec(uint32_t pc, uint32_t w, MipsOp op, MipsRunResult& result);

private:
    uint8_t* rdram_;
    MipsContext* ctx_;
    MipsEnvironment& env_;
};

Step branch(bool taken, uint32_t pc, uint32_t w, bool likely = false) {
    Step s;
    s.flow = Flow::Branch;
    s.taken = taken;
    s.likely = likely;
    s.target = pc + 4 + (static_cast<uint32_t>(simm_of(w)) << 2);
    return s;
}

Step link_branch(bool taken, uint32_t pc, uint32_t w, bool likely = false) {
    Step s = branch(taken, pc, w, likely);
    s.flow = Flow::Call;
    return s;
}

Step Machine::exec(uint32_t pc, uint32_t w, MipsOp op, MipsRunResult& result) {
    const unsigned rs = rs_of(w), rt = rt_of(w), rd = rd_of(w), sa = sa_of(w);
    const gpr a = r(rs), b = r(rt);
    const uint32_t a32 = static_cast<uint32_t>(a), b32 = static_cast<uint32_t>(b);
    const uint64_t au = static_cast<uint64_t>(a), bu = static_cast<uint64_t>(b);
    const unsigned ft = rt, fs_ = rd, fd_ = sa;
    const bool dbl = rs == 17;
    auto stop = [&](MipsStop why) {
        result = {why, pc, w};
        Step s;
        s.flow = Flow::Stop;
        return s;
    };
    switch (op) {
        case MipsOp::Unknown: return stop(MipsStop::UnknownInstruction);
        // Shifts
        case MipsOp::Sll: set(rd, sext32(b32 << sa)); break;
        case MipsOp::Srl: set(rd, sext32(b32 >> sa)); break;
        case MipsOp::Sra: set(rd, sext32(static_cast<uint32_t>(static_cast<int32_t>(b32) >> sa))); break;
        case MipsOp::Sllv: set(rd, sext32(b32 << (a & 31))); break;
        case MipsOp::Srlv: set(rd, sext32(b32 >> (a & 31))); break;
        case MipsOp::Srav: set(rd, sext32(static_cast<uint32_t>(static_cast<int32_t>(b32) >> (a & 31)))); break;
        case MipsOp::Dsllv: set(rd, static_cast<gpr>(bu << (a & 63))); break;
        case MipsOp::Dsrlv: set(rd, static_cast<gpr>(bu >> (a & 63))); break;
        case MipsOp::Dsrav: set(rd, b >> (a & 63)); break;
        case MipsOp::Dsll: set(rd, static_cast<gpr>(bu << sa)); break;
        case MipsOp::Dsrl: set(rd, static_cast<gpr>(bu >> sa)); break;
        case MipsOp::Dsra: set(rd, b >> sa); break;
        case MipsOp::Dsll32: set(rd, static_cast<gpr>(bu << (sa + 32))); break;
        case MipsOp::Dsrl32: set(rd, static_cast<gpr>(bu >> (sa + 32))); break;
        case MipsOp::Dsra32: set(rd, b >> (sa + 32)); break;
        // Jumps through registers
        case MipsOp::Jr: {
            Step s;
            s.flow = Flow::JumpReg;
            s.taken = true;
            s.is_return = rs == 31;
            s.target = a32;
            return s;
        }
        case MipsOp::Jalr: {
            Step s;
            s.flow = Flow::Call;
            s.taken = true;
            s.target = a32;
            set(rd, sext32(pc + 8));
            return s;
        }
        case MipsOp::Syscall: return stop(MipsStop::Trap);
        case MipsOp::Break: env_.on_break(pc); break;
        case MipsOp::Sync: break;
        // HI/LO
        case MipsOp::Mfhi: set(rd, ctx_->hi); break;
        case MipsOp::Mthi: ctx_->hi = a; break;
        case MipsOp::Mflo: set(rd, ctx_->lo); break;
        case MipsOp::Mtlo: ctx_->lo = a; break;
        case MipsOp::Mult: {
            const int64_t p = int64_t{static_cast<int32_t>(a32)} * int64_t{static_cast<int32_t>(b32)};
            ctx_->lo = sext32(static_cast<uint32_t>(p));
            ctx_->hi = sext32(static_cast<uint32_t>(static_cast<uint64_t>(p) >> 32));
            break;
        }
        case MipsOp::Multu: {
            const uint64_t p = uint64_t{a32} * uint64_t{b32};
            ctx_->lo = sext32(static_cast<uint32_t>(p));
            ctx_->hi = sext32(static_cast<uint32_t>(p >> 32));
            break;
        }
        case MipsOp::Div: {
            const int32_t n = static_cast<int32_t>(a32), d = static_cast<int32_t>(b32);
            if (d == 0) {
                ctx_->lo = n < 0 ? 1 : -1;
                ctx_->hi = n;
            } else if (n == std::numeric_limits<int32_t>::min() && d == -1) {
                ctx_->lo = n;
                ctx_->hi = 0;
            } else {
                ctx_->lo = n / d;
                ctx_->hi = n % d;
            }
            break;
        }
        case MipsOp::Divu: {
            if (b32 == 0) {
                ctx_->lo = -1;
                ctx_->hi = sext32(a32);
            } else {
                ctx_->lo = sext32(a32 / b32);
                ctx_->hi = sext32(a32 % b32);
            }
            break;
        }
        case MipsOp::Dmult: {
            const __int128 p = static_cast<__int128>(a) * static_cast<__int128>(b);
            ctx_->lo = static_cast<gpr>(static_cast<uint64_t>(p));
            ctx_->hi = static_cast<gpr>(static_cast<uint64_t>(static_cast<unsigned __int128>(p) >> 64));
            break;
        }
        case MipsOp::Dmultu: {
            const unsigned __int128 p = static_cast<unsigned __int128>(au) * bu;
            ctx_->lo = static_cast<gpr>(static_cast<uint64_t>(p));
            ctx_->hi = static_cast<gpr>(static_cast<uint64_t>(p >> 64));
            break;
        }
        case MipsOp::Ddiv:
            if (b == 0) {
                ctx_->lo = a < 0 ? 1 : -1;
                ctx_->hi = a;
            } else if (a == std::numeric_limits<int64_t>::min() && b == -1) {
                ctx_->lo = a;
                ctx_->hi = 0;
            } else {
                ctx_->lo = a / b;
                ctx_->hi = a % b;
            }
            break;
        case MipsOp::Ddivu:
            if (bu == 0) {
                ctx_->lo = -1;
                ctx_->hi = a;
            } else {
                ctx_->lo = static_cast<gpr>(au / bu);
                ctx_->hi = static_cast<gpr>(au % bu);
            }
            break;
        // ALU
        case MipsOp::Add:
        case MipsOp::Addu: set(rd, sext32(a32 + b32)); break;
        case MipsOp::Sub:
        case MipsOp::Subu: set(rd, sext32(a32 - b32)); break;
        case MipsOp::And: set(rd, a & b); break;
        case MipsOp::Or: set(rd, a | b); break;
        case MipsOp::Xor: set(rd, a ^ b); break;
        case MipsOp::Nor: set(rd, ~(a | b)); break;
        case MipsOp::Slt: set(rd, a < b ? 1 : 0); break;
        case MipsOp::Sltu: set(rd, au < bu ? 1 : 0); break;
        case MipsOp::Dadd:
        case MipsOp::Daddu: set(rd, static_cast<gpr>(au + bu)); break;
        case MipsOp::Dsub:
        case MipsOp::Dsubu: set(rd, static_cast<gpr>(au - bu)); break;
        // Traps
        case MipsOp::Tge:
            if (a >= b) return stop(MipsStop::Trap);
            break;
        case MipsOp::Tgeu:
            if (au >= bu) return stop(MipsStop::Trap);
            break;
        case MipsOp::Tlt:
            if (a < b) return stop(MipsStop::Trap);
            break;
        case MipsOp::Tltu:
            if (au < bu) return stop(MipsStop::Trap);
            break;
        case MipsOp::Teq:
            if (a == b) return stop(MipsStop::Trap);
            break;
        case MipsOp::Tne:
            if (a != b) return stop(MipsStop::Trap);
            break;
        // REGIMM
        case MipsOp::Bltz: return branch(a < 0, pc, w);
        case MipsOp::Bgez: return branch(a >= 0, pc, w);
        case MipsOp::Bltzl: return branch(a < 0, pc, w, true);
        case MipsOp::Bgezl: return branch(a >= 0, pc, w, true);
        case MipsOp::Bltzal: set(31, sext32(pc + 8)); return link_branch(a < 0, pc, w);
        case MipsOp::Bgezal: set(31, sext32(pc + 8)); return link_branch(a >= 0, pc, w);
        case MipsOp::Bltzall: set(31, sext32(pc + 8)); return link_branch(a < 0, pc, w, true);
        case MipsOp::Bgezall: set(31, sext32(pc + 8)); return link_branch(a >= 0, pc, w, true);
        // Jumps
        case MipsOp::J:
        case MipsOp::Jal: {
            Step s;
            s.flow = op == MipsOp::J ? Flow::Branch : Flow::Call;
            s.taken = true;
            s.target = ((pc + 4) & 0xF0000000u) | ((w & 0x3FFFFFFu) << 2);
            if (op == MipsOp::Jal) set(31, sext32(pc + 8));
            return s;
        }
        case MipsOp::Beq: return branch(a == b, pc, w);
        case MipsOp::Bne: return branch(a != b, pc, w);
        case MipsOp::Blez: return branch(a <= 0, pc, w);
        case MipsOp::Bgtz: return branch(a > 0, pc, w);
        case MipsOp::Beql: return branch(a == b, pc, w, true);
        case MipsOp::Bnel: return branch(a != b, pc, w, true);
        case MipsOp::Blezl: return branch(a <= 0, pc, w, true);
        case MipsOp::Bgtzl: return branch(a > 0, pc, w, true);
        // Immediates
        case MipsOp::Addi:
        case MipsOp::Addiu: set(rt, sext32(a32 + static_cast<uint32_t>(simm_of(w)))); break;
        case MipsOp::Slti: set(rt, a < simm_of(w) ? 1 : 0); break;
        case MipsOp::Sltiu: set(rt, au < static_cast<uint64_t>(static_cast<int64_t>(simm_of(w))) ? 1 : 0); break;
        case MipsOp::Andi: set(rt, a & uimm_of(w)); break;
        case MipsOp::Ori: set(rt, a | uimm_of(w)); break;
        case MipsOp::Xori: set(rt, a ^ uimm_of(w)); break;
        case MipsOp::Lui: set(rt, sext32(uimm_of(w) << 16)); break;
        case MipsOp::Daddi:
        case MipsOp::Daddiu: set(rt, static_cast<gpr>(au + static_cast<uint64_t>(int64_t{simm_of(w)}))); break;
        // Loads
        case MipsOp::Lb: set(rt, static_cast<int8_t>(dirura::mem_u8(rdram_, addr(w)))); break;
        case MipsOp::Lbu: set(rt, dirura::mem_u8(rdram_, addr(w))); break;
        case MipsOp::Lh: set(rt, static_cast<int16_t>(dirura::mem_u16(rdram_, addr(w)))); break;
        case MipsOp::Lhu: set(rt, dirura::mem_u16(rdram_, addr(w))); break;
        case MipsOp::Lw:
        case MipsOp::Ll: set(rt, sext32(dirura::mem_u32(rdram_, addr(w)))); break;
        case MipsOp::Lwu: set(rt, dirura::mem_u32(rdram_, addr(w))); break;
        case MipsOp::Ld:
        case MipsOp::Lld: set(rt, static_cast<gpr>(load64(addr(w)))); break;
        case MipsOp::Lwl: set(rt, do_lwl(rdram_, b, a, simm_of(w))); break;
        case MipsOp::Lwr: set(rt, do_lwr(rdram_, b, a, simm_of(w))); break;
        case MipsOp::Ldl: set(rt, do_ldl(addr(w), b)); break;
        case MipsOp::Ldr: set(rt, do_ldr(addr(w), b)); break;
        // Stores
        case MipsOp::Sb: dirura::mem_w8(rdram_, addr(w), static_cast<uint8_t>(b)); break;
        case MipsOp::Sh: dirura::mem_w16(rdram_, addr(w), static_cast<uint16_t>(b)); break;
        case MipsOp::Sw: dirura::mem_w32(rdram_, addr(w), b32); break;
        case MipsOp::Sc:
            dirura::mem_w32(rdram_, addr(w), b32);
            set(rt, 1);
            break;
        case MipsOp::Sd: dirura::mem_w64(rdram_, addr(w), bu); break;
        case MipsOp::Scd:
            dirura::mem_w64(rdram_, addr(w), bu);
            set(rt, 1);
            break;
        case MipsOp::Swl: do_swl(rdram_, a, simm_of(w), b32); break;
        case MipsOp::Swr: do_swr(rdram_, a, simm_of(w), b32); break;
        case MipsOp::Sdl: do_sdl(addr(w), bu); break;
        case MipsOp::Sdr: do_sdr(addr(w), bu); break;
        case MipsOp::Cache: break;
        case MipsOp::Lwc1: set_fw(ft, dirura::mem_u32(rdram_, addr(w))); break;
        case MipsOp::Swc1: dirura::mem_w32(rdram_, addr(w), fw(ft)); break;
        case MipsOp::Ldc1: ctx_->freg(ft).u64 = load64(addr(w)); break;
        case MipsOp::Sdc1: dirura::mem_w64(rdram_, addr(w), ctx_->freg(ft).u64); break;
        // COP0
        case MipsOp::Mfc0: set(rt, env_.cop0_read(ctx_, rd)); break;
        case MipsOp::Mtc0: env_.cop0_write(ctx_, rd, b); break;
        // COP1 moves
        case MipsOp::Mfc1: set(rt, sext32(fw(fs_))); break;
        case MipsOp::Mtc1: set_fw(fs_, b32); break;
        case MipsOp::Dmfc1: set(rt, static_cast<gpr>(ctx_->freg(fs_).u64)); break;
        case MipsOp::Dmtc1: ctx_->freg(fs_).u64 = bu; break;
        case MipsOp::Cfc1:
            // FCR31: the rounding mode and the condition bit; FCR0 (revision) reads 0.
            set(rt,
                fs_ == 31 ? sext32(static_cast<uint32_t>(get_fpu_rounding_mode()) | (fp_cond ? 0x800000u : 0u)) : 0);
            break;
        case MipsOp::Ctc1:
            if (fs_ == 31) {
                set_fpu_rounding_mode(static_cast<int>(b32 & 3));
                fp_cond = (b32 & 0x800000u) != 0;
            }
            break;
        case MipsOp::Bc1f: return branch(!fp_cond, pc, w);
        case MipsOp::Bc1t: return branch(fp_cond, pc, w);
        case MipsOp::Bc1fl: return branch(!fp_cond, pc, w, true);
        case MipsOp::Bc1tl: return branch(fp_cond, pc, w, true);
        // COP1 arithmetic
        case MipsOp::FAdd: dbl ? set_fd(fd_, fd(fs_) + fd(ft)) : set_fs(fd_, fs(fs_) + fs(ft)); break;
        case MipsOp::FSub: dbl ? set_fd(fd_, fd(fs_) - fd(ft)) : set_fs(fd_, fs(fs_) - fs(ft)); break;
        case MipsOp::FMul: dbl ? set_fd(fd_, fd(fs_) * fd(ft)) : set_fs(fd_, fs(fs_) * fs(ft)); break;
        case MipsOp::FDiv: dbl ? set_fd(fd_, fd(fs_) / fd(ft)) : set_fs(fd_, fs(fs_) / fs(ft)); break;
        case MipsOp::FSqrt: dbl ? set_fd(fd_, std::sqrt(fd(fs_))) : set_fs(fd_, std::sqrt(fs(fs_))); break;
        case MipsOp::FAbs: dbl ? set_fd(fd_, std::fabs(fd(fs_))) : set_fs(fd_, std::fabs(fs(fs_))); break;
        case MipsOp::FMov:
            if (dbl) {
                ctx_->freg(fd_).u64 = ctx_->freg(fs_).u64;
            } else {
                set_fw(fd_, fw(fs_));
            }
            break;
        case MipsOp::FNeg: dbl ? set_fd(fd_, -fd(fs_)) : set_fs(fd_, -fs(fs_)); break;
        case MipsOp::FRoundL:
        case MipsOp::FTruncL:
        case MipsOp::FCeilL:
        case MipsOp::FFloorL:
        case MipsOp::FCvtL: {
            const int64_t v = dbl ? to_int<int64_t>(round_by(op, fd(fs_))) : to_int<int64_t>(round_by(op, fs(fs_)));
            ctx_->freg(fd_).u64 = static_cast<uint64_t>(v);
            break;
        }
        case MipsOp::FRoundW:
        case MipsOp::FTruncW:
        case MipsOp::FCeilW:
        case MipsOp::FFloorW:
        case MipsOp::FCvtW: {
            const int32_t v = dbl ? to_int<int32_t>(round_by(op, fd(fs_))) : to_int<int32_t>(round_by(op, fs(fs_)));
            set_fw(fd_, static_cast<uint32_t>(v));
            break;
        }
        case MipsOp::FCvtS:
            switch (rs) {
                case 17: set_fs(fd_, static_cast<float>(fd(fs_))); break;
                case 20: set_fs(fd_, static_cast<float>(static_cast<int32_t>(fw(fs_)))); break;
                default: set_fs(fd_, static_cast<float>(static_cast<int64_t>(ctx_->freg(fs_).u64))); break;
            }
            break;
        case MipsOp::FCvtD:
            switch (rs) {
                case 16: set_fd(fd_, static_cast<double>(fs(fs_))); break;
                case 20: set_fd(fd_, static_cast<double>(static_cast<int32_t>(fw(fs_)))); break;
                default: set_fd(fd_, static_cast<double>(static_cast<int64_t>(ctx_->freg(fs_).u64))); break;
            }
            break;
        case MipsOp::FCmp: fp_cond = dbl ? compare(w & 15, fd(fs_), fd(ft)) : compare(w & 15, fs(fs_), fs(ft)); break;
    }
    return {};
}

bool is_control(MipsOp op) {
    switch (op) {
        case MipsOp::Jr:
        case MipsOp::Jalr:
        case MipsOp::J:
        case MipsOp::Jal:
        case MipsOp::Beq:
        case MipsOp::Bne:
        case MipsOp::Blez:
        case MipsOp::Bgtz:
        case MipsOp::Beql:
        case MipsOp::Bnel:
        case MipsOp::Blezl:
        case MipsOp::Bgtzl:
        case MipsOp::Bltz:
        case MipsOp::Bgez:
        case MipsOp::Bltzl:
        case MipsOp::Bgezl:
        case MipsOp::Bltzal:
        case MipsOp::Bgezal:
        case MipsOp::Bltzall:
        case MipsOp::Bgezall:
        case MipsOp::Bc1f:
        case MipsOp::Bc1t:
        case MipsOp::Bc1fl:
        case MipsOp::Bc1tl: return true;
        default: return false;
    }
}

}  // namespace

MipsRunResult run_mips(uint8_t* rdram, MipsContext* ctx, const MipsCode& code, MipsEnvironment& env) {
    Machine m(rdram, ctx, env);
    MipsRunResult result;
    const uint64_t end = uint64_t{code.address} + 4 * uint64_t{code.count};
    auto index_of = [&](uint32_t address, size_t& index) {
        if (address < code.address || address >= end || (address & 3) != 0) return false;
        index = (address - code.address) / 4;
        return true;
    };
    auto word_at = [&](size_t i) { return env.fixup(i, code.words[i]); };
    size_t i = 0;
    while (true) {
        const uint32_t pc = code.address + static_cast<uint32_t>(4 * i);
        if (i >= code.count) {
            result = {MipsStop::RanOffEnd, pc, 0};
            return result;
        }
        const uint32_t w = word_at(i);
        const MipsOp op = decode_mips(w);
        const Step s = m.exec(pc, w, op, result);
        if (s.flow == Flow::Next) {
            ++i;
            continue;
        }
        if (s.flow == Flow::Stop) return result;
        // A control transfer: its delay slot runs unless a likely branch is not taken.
        if (!s.taken && s.likely) {
            i += 2;
            continue;
        }
        if (i + 1 >= code.count) {
            result = {MipsStop::RanOffEnd, pc + 4, 0};
            return result;
        }
        const uint32_t slot_word = word_at(i + 1);
        const MipsOp slot_op = decode_mips(slot_word);
        if (is_control(slot_op)) {
            result = {MipsStop::BadDelaySlot, pc + 4, slot_word};
            return result;
        }
        const Step slot = m.exec(pc + 4, slot_word, slot_op, result);
        if (slot.flow == Flow::Stop) return result;
        if (!s.taken) {
            i += 2;
            continue;
        }
        switch (s.flow) {
            case Flow::Call:
                if (!env.call(rdram, ctx, i, s.target)) {
                    result = {MipsStop::NoCallee, pc, s.target};
                    return result;
                }
                i += 2;
                break;
            case Flow::JumpReg:
                if (s.is_return) return result;
                [[fallthrough]];
            case Flow::Branch: {
                size_t target_index = 0;
                if (index_of(s.target, target_index)) {
                    i = target_index;
                    break;
                }
                // A jump out of the function is a tail call.
                if (!env.call(rdram, ctx, i, s.target)) {
                    result = {MipsStop::NoCallee, pc, s.target};
                }
                return result;
            }
            default: return result;
        }
    }
}

}  // namespace dirura::mods
