// The doors' sound and flag callbacks: entries of the door tables that play a
// door's sounds, switch its sound channels or set story flags, most of them
// by the side from which the player used the door (+0x92: 1 or 2, 0 for a
// door never used). Every entry takes the door process in a0 and the
// handler's object list in a1, which it does not use.
#include "../../main/doors/door.h"

namespace game::common {

namespace door_sounds {

using namespace game::main::door;

constexpr uint32_t kSide1 = 1, kSide2 = 2;
// Locations from this number on take the second closing sound.
constexpr int32_t kLocationLimit = 70;

// The side byte of the door in a0.
uint32_t door_side(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    return g.u8(g.a0() + kSide);
}

// The first id for side 1, the second for any other side byte.
uint32_t by_side(uint8_t* rdram, MipsContext* ctx, uint32_t side1, uint32_t other) {
    return door_side(rdram, ctx) == kSide1 ? side1 : other;
}

// A field sound command with parameter word param.
void sound_command(uint8_t* rdram, MipsContext* ctx, uint32_t id, uint32_t command, uint32_t param = 0) {
    call(rdram, ctx, sym::field::field_sound_command, id, command, param);
}

// The three rising channel sounds of the side-1 opening.
void channel_rise(uint8_t* rdram, MipsContext* ctx) {
    for (uint32_t id : {39u, 40u, 41u}) call(rdram, ctx, sym::sound_play_channel, id);
}

}  // namespace door_sounds

void door_side_sound_01(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) sound_command(rdram, ctx, 1692, 1);
}

void door_side_sound_02(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide2) {
        call(rdram, ctx, sym::sound_play, 503);
        sound_command(rdram, ctx, 1693, 2, 1);
    }
}

void door_side_sound_03(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) {
        call(rdram, ctx, sym::sound_play_channel, 27);
        call(rdram, ctx, sym::sound_play, 1692);
    } else {
        call(rdram, ctx, sym::sound_play_channel, 26);
    }
}

void door_side_sound_04(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 27, 26));
}

void door_flag_01(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::event_flag_set, 7);
}

void door_side_sound_05(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) call(rdram, ctx, sym::sound_play, 32);
}

void door_side_sound_06(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 33, 34));
}

void door_side_sound_07(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide2) sound_command(rdram, ctx, 505, 3);
}

void door_side_sound_08(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide2) {
        sound_command(rdram, ctx, 505, 3, 0);
        call(rdram, ctx, sym::sound_play_channel, 35);
    }
}

void door_side_sound_09(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) call(rdram, ctx, sym::sound_play_channel, 32);
}

void door_sound_01(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play, 8);
}

void door_side_sound_10(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide2) call(rdram, ctx, sym::sound_play, 1722);
}

void door_side_sound_11(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) call(rdram, ctx, sym::sound_play, 1722);
}

void door_side_sound_12(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide2) {
        call(rdram, ctx, sym::sound_play, 1722);
        sound_command(rdram, ctx, 1706, 2, 1);
    }
}

void door_side_sound_13(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 30, 28));
}

void door_side_sound_14(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 33, 34));
}

void door_side_sound_15(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide2) call(rdram, ctx, sym::sound_play, 1722);
}

void door_side_sound_16(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 42, 40));
}

void door_side_sound_17(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 40, 41));
}

void door_side_sound_18(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 41, 43));
}

void door_side_sound_19(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 44, 42));
}

void door_side_sound_20(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) {
        call(rdram, ctx, sym::sound_play_channel, 39);
        call(rdram, ctx, sym::sound_play_channel, 44);
    } else if (static_cast<int32_t>(call(rdram, ctx, sym::location_number_get)) < kLocationLimit) {
        call(rdram, ctx, sym::sound_play_channel, 45);
    } else {
        call(rdram, ctx, sym::sound_play_channel, 52);
    }
}

void door_side_sound_21(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) != kSide1) call(rdram, ctx, sym::sound_play_channel, 46);
}

void door_side_sound_22(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) {
        call(rdram, ctx, sym::sound_play_channel, 48);
    } else {
        call(rdram, ctx, sym::sound_play_channel, 39);
        call(rdram, ctx, sym::sound_play_channel, 40);
    }
}

void door_side_sound_23(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 47, 48));
}

void door_side_sound_24(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) {
        channel_rise(rdram, ctx);
    } else {
        call(rdram, ctx, sym::sound_play_channel, 51);
    }
}

void door_flag_02(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::event_flag_set, 112);
}

void door_side_sound_25(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) {
        channel_rise(rdram, ctx);
    } else {
        call(rdram, ctx, sym::sound_play_channel, 52);
    }
}

void door_flag_03(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    const uint32_t door = Guest(rdram, ctx).a0();
    call(rdram, ctx, sym::event_flag_set, 121);
    call(rdram, ctx, sym::sound_play_channel, Guest(rdram, ctx).u8(door + kSide) == kSide1 ? 48 : 53);
}

void door_flag_04(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::event_flag_set, 124);
}

void door_side_sound_26(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::field::field_sound_play_if_idle, by_side(rdram, ctx, 56, 55));
}

void door_side_sound_27(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    const uint32_t slot = g.u8(door + kSlot);
    const bool marked = slot == 0 || slot == 7;
    if (g.u8(door + kSide) == kSide1) {
        if (marked) call(rdram, ctx, sym::field::field_sound_play_if_idle, 57);
    } else {
        if (marked) call(rdram, ctx, sym::field::field_sound_play_if_idle, 56);
        call(rdram, ctx, sym::sound_play, 379);
    }
}

void door_side_sound_28(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::field::field_sound_play_if_idle, by_side(rdram, ctx, 57, 58));
}

void door_side_sound_29(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::field::field_sound_play_if_idle, by_side(rdram, ctx, 59, 57));
}

void door_side_sound_30(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) call(rdram, ctx, sym::sound_play, 380);
}

void door_side_sound_31(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::field::field_sound_play_if_idle, by_side(rdram, ctx, 60, 57));
}

void door_side_sound_32(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::field::field_sound_play_if_idle, by_side(rdram, ctx, 57, 60));
}

void door_side_sound_33(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::field::field_sound_play_if_idle, by_side(rdram, ctx, 61, 57));
}

void door_side_sound_34(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::field::field_sound_play_if_idle, by_side(rdram, ctx, 57, 61));
}

void door_side_sound_35(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::field::field_sound_play_if_idle, by_side(rdram, ctx, 63, 57));
}

void door_side_sound_36(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::field::field_sound_play_if_idle, by_side(rdram, ctx, 64, 63));
}

void door_side_sound_37(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) call(rdram, ctx, sym::sound_play_channel, 67);
}

void door_side_sound_38(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 78, 77));
}

void door_side_sound_39(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 78, 79));
}

void door_side_sound_40(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 80, 79));
}

void door_side_sound_41(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) {
        call(rdram, ctx, sym::sound_play, 1721);
        call(rdram, ctx, sym::sound_play_channel, 83);
    } else {
        call(rdram, ctx, sym::sound_play_channel, 82);
    }
}

void door_side_sound_42(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) != kSide1) call(rdram, ctx, sym::sound_play, 1721);
}

void door_side_sound_43(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) call(rdram, ctx, sym::sound_play, 1721);
}

void door_side_sound_44(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 82, 77));
}

void door_side_sound_45(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 80, 79));
}

void door_flag_05(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) != kSide1) call(rdram, ctx, sym::event_flag_clear, 647);
}

void door_side_sound_46(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play_channel, by_side(rdram, ctx, 88, 86));
}

void door_side_sound_47(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) call(rdram, ctx, sym::sound_play_channel, 89);
}

void door_side_sound_48(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide2) sound_command(rdram, ctx, 1693, 1);
}

void door_side_sound_49(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) sound_command(rdram, ctx, 1715, 1);
}

void door_side_sound_50(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide2) sound_command(rdram, ctx, 1693, 1);
}

void door_flag_06(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (call(rdram, ctx, sym::event_flag_test, 5) == 0) {
        call(rdram, ctx, sym::event_flag_set, 5);
    } else if (call(rdram, ctx, sym::event_flag_test, 6) == 0) {
        call(rdram, ctx, sym::event_flag_set, 6);
    }
}

void door_side_sound_51(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) sound_command(rdram, ctx, 1716, 1);
}

void door_side_sound_52(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) call(rdram, ctx, sym::sound_play, 1707);
}

void door_side_sound_53(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide2) call(rdram, ctx, sym::sound_play, 1707);
}

void door_side_sound_54(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) call(rdram, ctx, sym::sound_play, 1707);
}

void door_flag_07(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::event_flag_set, 70);
}

void door_side_sound_55(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) call(rdram, ctx, sym::sound_play, 1707);
}

void door_flag_08(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (call(rdram, ctx, sym::event_flag_test, 114) == 0) call(rdram, ctx, sym::event_flag_set, 113);
}

void door_flag_09(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::event_flag_set, 122);
}

void door_flag_10(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::event_flag_set, 125);
}

void door_side_sound_56(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) call(rdram, ctx, sym::sound_play, 1627);
}

void door_side_sound_57(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide2) call(rdram, ctx, sym::sound_play, 1627);
}

void door_flag_11(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::event_flag_set, 301);
}

void door_flag_12(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::event_flag_set, 302);
}

void door_flag_13(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::event_flag_set, 303);
}

void door_flag_14(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::event_flag_set, 304);
}

void door_side_sound_58(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide2) call(rdram, ctx, sym::sound_play, 1614);
}

void door_side_sound_59(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) call(rdram, ctx, sym::sound_play, 1614);
}

void door_side_sound_60(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide2) call(rdram, ctx, sym::sound_play, 1614);
}

void door_sound_02(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    call(rdram, ctx, sym::sound_play, 416);
}

void door_flag_15(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_sounds;
    if (door_side(rdram, ctx) == kSide1) {
        call(rdram, ctx, sym::event_flag_set, 647);
        call(rdram, ctx, sym::sound_play, 1609);
        call(rdram, ctx, sym::sound_play, 1728);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(door_side_sound_01, 0x38),
    QV_FN(door_side_sound_02, 0x44),
    QV_FN(door_side_sound_03, 0x4C),
    QV_FN(door_side_sound_04, 0x44),
    QV_FN(door_flag_01, 0x28),
    QV_FN(door_side_sound_05, 0x34),
    QV_FN(door_side_sound_06, 0x44),
    QV_FN(door_side_sound_07, 0x38),
    QV_FN(door_side_sound_08, 0x40),
    QV_FN(door_side_sound_09, 0x34),
    QV_FN(door_sound_01, 0x28),
    QV_FN(door_side_sound_10, 0x34),
    QV_FN(door_side_sound_11, 0x34),
    QV_FN(door_side_sound_12, 0x44),
    QV_FN(door_side_sound_13, 0x44),
    QV_FN(door_side_sound_14, 0x44),
    QV_FN(door_side_sound_15, 0x34),
    QV_FN(door_side_sound_16, 0x44),
    QV_FN(door_side_sound_17, 0x44),
    QV_FN(door_side_sound_18, 0x44),
    QV_FN(door_side_sound_19, 0x44),
    QV_FN(door_side_sound_20, 0x70),
    QV_FN(door_side_sound_21, 0x34),
    QV_FN(door_side_sound_22, 0x4C),
    QV_FN(door_side_sound_23, 0x44),
    QV_FN(door_side_sound_24, 0x54),
    QV_FN(door_flag_02, 0x28),
    QV_FN(door_side_sound_25, 0x54),
    QV_FN(door_flag_03, 0x54),
    QV_FN(door_flag_04, 0x28),
    QV_FN(door_side_sound_26, 0x44),
    QV_FN(door_side_sound_27, 0x7C),
    QV_FN(door_side_sound_28, 0x44),
    QV_FN(door_side_sound_29, 0x44),
    QV_FN(door_side_sound_30, 0x34),
    QV_FN(door_side_sound_31, 0x44),
    QV_FN(door_side_sound_32, 0x44),
    QV_FN(door_side_sound_33, 0x44),
    QV_FN(door_side_sound_34, 0x44),
    QV_FN(door_side_sound_35, 0x44),
    QV_FN(door_side_sound_36, 0x44),
    QV_FN(door_side_sound_37, 0x34),
    QV_FN(door_side_sound_38, 0x44),
    QV_FN(door_side_sound_39, 0x44),
    QV_FN(door_side_sound_40, 0x44),
    QV_FN(door_side_sound_41, 0x4C),
    QV_FN(door_side_sound_42, 0x34),
    QV_FN(door_side_sound_43, 0x34),
    QV_FN(door_side_sound_44, 0x44),
    QV_FN(door_side_sound_45, 0x44),
    QV_FN(door_flag_05, 0x34),
    QV_FN(door_side_sound_46, 0x44),
    QV_FN(door_side_sound_47, 0x34),
    QV_FN(door_side_sound_48, 0x38),
    QV_FN(door_side_sound_49, 0x38),
    QV_FN(door_side_sound_50, 0x38),
    QV_FN(door_flag_06, 0x58),
    QV_FN(door_side_sound_51, 0x38),
    QV_FN(door_side_sound_52, 0x34),
    QV_FN(door_side_sound_53, 0x34),
    QV_FN(door_side_sound_54, 0x34),
    QV_FN(door_flag_07, 0x28),
    QV_FN(door_side_sound_55, 0x34),
    QV_FN(door_flag_08, 0x38),
    QV_FN(door_flag_09, 0x28),
    QV_FN(door_flag_10, 0x28),
    QV_FN(door_side_sound_56, 0x34),
    QV_FN(door_side_sound_57, 0x34),
    QV_FN(door_flag_11, 0x28),
    QV_FN(door_flag_12, 0x28),
    QV_FN(door_flag_13, 0x28),
    QV_FN(door_flag_14, 0x28),
    QV_FN(door_side_sound_58, 0x34),
    QV_FN(door_side_sound_59, 0x34),
    QV_FN(door_side_sound_60, 0x34),
    QV_FN(door_sound_02, 0x28),
    QV_FN(door_flag_15, 0x44))
// clang-format on

}  // namespace game::common
