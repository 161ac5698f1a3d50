// The pause word and the flag bits of each process: the run loop skips a
// process whose pausable bit is set while the pause bit is set.
#include "boot/text/utility.h"

#include "game/kit.h"

namespace game::boot {

namespace pause_detail {
inline constexpr uint32_t kPaused = 1;
inline constexpr uint32_t kFlags = 0x28;  // u16 flag word of process_record
inline constexpr uint16_t kPausable = 0x0001;
inline constexpr uint16_t kFlag1 = 0x0002;
inline constexpr uint16_t kFlag2 = 0x0004;

inline void set_flag(const Guest& g, uint16_t bit) { g.w16(g.a0() + kFlags, g.u16(g.a0() + kFlags) | bit); }
inline void clear_flag(const Guest& g, uint16_t bit) {
    g.w16(g.a0() + kFlags, g.u16(g.a0() + kFlags) & static_cast<uint16_t>(~bit));
}
inline void test_flag(const Guest& g, uint16_t bit) { g.ret((g.u16(g.a0() + kFlags) & bit) != 0 ? 1 : 0); }
}  // namespace pause_detail

using namespace pause_detail;

void pause_word_touch(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::pause_word, g.u32(sym::pause_word));
}

void pause_enable(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::pause_word, g.u32(sym::pause_word) | kPaused);
}

void pause_disable(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::pause_word, g.u32(sym::pause_word) & ~kPaused);
}

void pause_is_enabled(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::pause_word) & kPaused);
}

void process_flags_touch(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(g.a0() + kFlags, g.u16(g.a0() + kFlags));
}

void process_set_pausable(uint8_t* rdram, MipsContext* ctx) { set_flag(Guest(rdram, ctx), kPausable); }
void process_clear_pausable(uint8_t* rdram, MipsContext* ctx) { clear_flag(Guest(rdram, ctx), kPausable); }
void process_is_pausable(uint8_t* rdram, MipsContext* ctx) { test_flag(Guest(rdram, ctx), kPausable); }
void process_set_flag1(uint8_t* rdram, MipsContext* ctx) { set_flag(Guest(rdram, ctx), kFlag1); }
void process_clear_flag1(uint8_t* rdram, MipsContext* ctx) { clear_flag(Guest(rdram, ctx), kFlag1); }
void process_flag1_test(uint8_t* rdram, MipsContext* ctx) { test_flag(Guest(rdram, ctx), kFlag1); }
void process_set_flag2(uint8_t* rdram, MipsContext* ctx) { set_flag(Guest(rdram, ctx), kFlag2); }
void process_clear_flag2(uint8_t* rdram, MipsContext* ctx) { clear_flag(Guest(rdram, ctx), kFlag2); }
void process_flag2_test(uint8_t* rdram, MipsContext* ctx) { test_flag(Guest(rdram, ctx), kFlag2); }

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(pause_word_touch, 0x14),
    QV_FN(pause_enable, 0x18),
    QV_FN(pause_disable, 0x1C),
    QV_FN(pause_is_enabled, 0x28),
    QV_FN(process_flags_touch, 0x0C),
    QV_FN(process_set_pausable, 0x10),
    QV_FN(process_clear_pausable, 0x10),
    QV_FN(process_is_pausable, 0x24),
    QV_FN(process_set_flag1, 0x10),
    QV_FN(process_clear_flag1, 0x10),
    QV_FN(process_flag1_test, 0x24),
    QV_FN(process_set_flag2, 0x10),
    QV_FN(process_clear_flag2, 0x10),
    QV_FN(process_flag2_test, 0x24))
// clang-format on

}  // namespace game::boot
