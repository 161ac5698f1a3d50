// The MIPS interpreter that runs mod code over guest memory.
//
// Mods ship MIPS III code (the integer set the game's compiler emits, the
// 64-bit doubleword operations, and COP1 single and double arithmetic). The
// interpreter runs one function's instruction words with the calling guest
// thread's register context, exactly as a dirurailed function would: memory
// goes through the runtime's accessors, calls leave through the environment
// (by default the function lookup), `jr $ra` returns to the host caller, and
// floating point follows the host's IEEE arithmetic in the guest's rounding
// mode.
//
// Nothing here throws or aborts on bad code: an instruction the interpreter
// does not know, a branch in a delay slot or a jump that no one answers stops
// the run with a MipsRunResult that names the address and the word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dirura/context.h"

namespace dirura::mods {

// Every instruction the interpreter knows, plus Unknown.
enum class MipsOp : uint8_t {
    Unknown,
    // SPECIAL
    Sll,
    Srl,
    Sra,
    Sllv,
    Srlv,
    Srav,
    Jr,
    Jalr,
    Syscall,
    Break,
    Sync,
    Mfhi,
    Mthi,
    Mflo,
    Mtlo,
    Dsllv,
    Dsrlv,
    Dsrav,
    Mult,
    Multu,
    Div,
    Divu,
    Dmult,
    Dmultu,
    Ddiv,
    Ddivu,
    Add,
    Addu,
    Sub,
    Subu,
    And,
    Or,
    Xor,
    Nor,
    Slt,
    Sltu,
    Dadd,
    Daddu,
    Dsub,
    Dsubu,
    Tge,
    Tgeu,
    Tlt,
    Tltu,
    Teq,
    Tne,
    Dsll,
    Dsrl,
    Dsra,
    Dsll32,
    Dsrl32,
    Dsra32,
    // REGIMM
    Bltz,
    Bgez,
    Bltzl,
    Bgezl,
    Bltzal,
    Bgezal,
    Bltzall,
    Bgezall,
    // Jumps and branches
    J,
    Jal,
    Beq,
    Bne,
    Blez,
    Bgtz,
    Beql,
    Bnel,
    Blezl,
    Bgtzl,
    // Immediates
    Addi,
    Addiu,
    Slti,
    Sltiu,
    Andi,
    Ori,
    Xori,
    Lui,
    Daddi,
    Daddiu,
    // Loads and stores
    Lb,
    Lh,
    Lwl,
    Lw,
    Lbu,
    Lhu,
    Lwr,
    Lwu,
    Ld,
    Ldl,
    Ldr,
    Ll,
    Lld,
    Sb,
    Sh,
    Swl,
    Sw,
    Swr,
    Sd,
    Sdl,
    Sdr,
    Sc,
    Scd,
    Cache,
    Lwc1,
    Ldc1,
    Swc1,
    Sdc1,
    // COP0
    Mfc0,
    Mtc0,
    // COP1 moves and branches
    Mfc1,
    Dmfc1,
    Cfc1,
    Mtc1,
    Dmtc1,
    Ctc1,
    Bc1f,
    Bc1t,
    Bc1fl,
    Bc1tl,
    // COP1 arithmetic (fmt S or D)
    FAdd,
    FSub,
    FMul,
    FDiv,
    FSqrt,
    FAbs,
    FMov,
    FNeg,
    FRoundL,
    FTruncL,
    FCeilL,
    FFloorL,
    FRoundW,
    FTruncW,
    FCeilW,
    FFloorW,
    FCvtS,
    FCvtD,
    FCvtW,
    FCvtL,
    FCmp,
};

// The operation of one instruction word; Unknown for anything outside the set.
MipsOp decode_mips(uint32_t word);

// The mnemonic of an operation ("addiu", "c.cond.fmt" forms as "c.cond").
const char* mips_op_name(MipsOp op);

enum class MipsStop : uint8_t {
    Returned,            // jr $ra, or a tail call that came back
    UnknownInstruction,  // a word outside the interpreter's set
    BadDelaySlot,        // a branch or jump in a delay slot
    NoCallee,            // a call or jump that nothing answers
    Trap,                // a trap instruction whose condition held, or syscall
    RanOffEnd,           // execution left the function's words without a jump
};

struct MipsRunResult {
    MipsStop stop = MipsStop::Returned;
    uint32_t address = 0;  // guest address of the instruction that stopped the run
    uint32_t word = 0;     // that instruction's word
    bool ok() const { return stop == MipsStop::Returned; }
};

// One line naming the failure, e.g. "Unknown MIPS instruction 0x7C000000 at 0x81000010".
std::string describe_mips_stop(const MipsRunResult& result);

// What the interpreter asks of its surroundings. The defaults run plain code
// against the runtime: words as stored, calls through get_function, the COP0
// Status accessors and the break handler of the runtime.
class MipsEnvironment {
public:
    virtual ~MipsEnvironment() = default;
    // The word to execute at `index` of the function (relocations applied).
    virtual uint32_t fixup(size_t /*index*/, uint32_t word) { return word; }
    // Calls the function at guest address `target` for the instruction at
    // `index` (a jal, jalr, bal, or a jump that leaves the function). False
    // when nothing answers for it.
    virtual bool call(uint8_t* rdram, MipsContext* ctx, size_t index, uint32_t target);
    virtual gpr cop0_read(MipsContext* ctx, unsigned reg);
    virtual void cop0_write(MipsContext* ctx, unsigned reg, gpr value);
    virtual void on_break(uint32_t address);
};

// One function's code: its words (as host values of the big-endian
// instruction words) and the guest address of the first one while it runs.
struct MipsCode {
    uint32_t address = 0;
    const uint32_t* words = nullptr;
    size_t count = 0;
};

// Runs the function from its first word until it returns or stops.
MipsRunResult run_mips(uint8_t* rdram, MipsContext* ctx, const MipsCode& code, MipsEnvironment& env);

// The first word of the code that decode_mips does not know; count when all are known.
size_t first_unknown_word(const MipsCode& code);

}  // namespace dirura::mods
