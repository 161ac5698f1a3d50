// The doors' sound and flag callbacks: every entry's calls for side 1, side 2
// and a door never used (side 0), and the entries that also read the door
// slot, the location number or event flags.
#include "door_callback_fixture.h"

namespace door_callback_test {
namespace {

class DoorSoundsTest : public DoorCallbackTest {};

enum When { kOn1, kOn2, kNot1 };

// One call when the side matches.
struct SideCall {
    uint32_t vram;
    When when;
    const char* effect;
};
const SideCall kSideCalls[] = {
    {sym::common::door_side_sound_01, kOn1, "cmd 1692 1 0"}, {sym::common::door_side_sound_05, kOn1, "play 32"},
    {sym::common::door_side_sound_07, kOn2, "cmd 505 3 0"},  {sym::common::door_side_sound_09, kOn1, "chan 32"},
    {sym::common::door_side_sound_10, kOn2, "play 1722"},    {sym::common::door_side_sound_11, kOn1, "play 1722"},
    {sym::common::door_side_sound_15, kOn2, "play 1722"},    {sym::common::door_side_sound_21, kNot1, "chan 46"},
    {sym::common::door_side_sound_30, kOn1, "play 380"},     {sym::common::door_side_sound_37, kOn1, "chan 67"},
    {sym::common::door_side_sound_42, kNot1, "play 1721"},   {sym::common::door_side_sound_43, kOn1, "play 1721"},
    {sym::common::door_side_sound_47, kOn1, "chan 89"},      {sym::common::door_side_sound_48, kOn2, "cmd 1693 1 0"},
    {sym::common::door_side_sound_49, kOn1, "cmd 1715 1 0"}, {sym::common::door_side_sound_50, kOn2, "cmd 1693 1 0"},
    {sym::common::door_side_sound_51, kOn1, "cmd 1716 1 0"}, {sym::common::door_side_sound_52, kOn1, "play 1707"},
    {sym::common::door_side_sound_53, kOn2, "play 1707"},    {sym::common::door_side_sound_54, kOn1, "play 1707"},
    {sym::common::door_side_sound_55, kOn1, "play 1707"},    {sym::common::door_side_sound_56, kOn1, "play 1627"},
    {sym::common::door_side_sound_57, kOn2, "play 1627"},    {sym::common::door_side_sound_58, kOn2, "play 1614"},
    {sym::common::door_side_sound_59, kOn1, "play 1614"},    {sym::common::door_side_sound_60, kOn2, "play 1614"},
    {sym::common::door_flag_05, kNot1, "clear 647"},
};

// One call whose id is chosen by the side.
struct ChosenCall {
    uint32_t vram;
    const char* label;
    uint32_t side1, other;
};
const ChosenCall kChosenCalls[] = {
    {sym::common::door_side_sound_04, "chan", 27, 26}, {sym::common::door_side_sound_06, "chan", 33, 34},
    {sym::common::door_side_sound_13, "chan", 30, 28}, {sym::common::door_side_sound_14, "chan", 33, 34},
    {sym::common::door_side_sound_16, "chan", 42, 40}, {sym::common::door_side_sound_17, "chan", 40, 41},
    {sym::common::door_side_sound_18, "chan", 41, 43}, {sym::common::door_side_sound_19, "chan", 44, 42},
    {sym::common::door_side_sound_23, "chan", 47, 48}, {sym::common::door_side_sound_26, "once", 56, 55},
    {sym::common::door_side_sound_28, "once", 57, 58}, {sym::common::door_side_sound_29, "once", 59, 57},
    {sym::common::door_side_sound_31, "once", 60, 57}, {sym::common::door_side_sound_32, "once", 57, 60},
    {sym::common::door_side_sound_33, "once", 61, 57}, {sym::common::door_side_sound_34, "once", 57, 61},
    {sym::common::door_side_sound_35, "once", 63, 57}, {sym::common::door_side_sound_36, "once", 64, 63},
    {sym::common::door_side_sound_38, "chan", 78, 77}, {sym::common::door_side_sound_39, "chan", 78, 79},
    {sym::common::door_side_sound_40, "chan", 80, 79}, {sym::common::door_side_sound_44, "chan", 82, 77},
    {sym::common::door_side_sound_45, "chan", 80, 79}, {sym::common::door_side_sound_46, "chan", 88, 86},
};

// Sequences by side, and the entries that ignore the side (the flags of
// `door_flag_06` and `door_flag_08` all clear; location 0; door slot 0).
struct Sequence {
    uint32_t vram;
    Calls side1, side2, side0;
};
const Sequence kSequences[] = {
    {sym::common::door_side_sound_02, {}, {"play 503", "cmd 1693 2 1"}, {}},
    {sym::common::door_side_sound_03, {"chan 27", "play 1692"}, {"chan 26"}, {"chan 26"}},
    {sym::common::door_side_sound_08, {}, {"cmd 505 3 0", "chan 35"}, {}},
    {sym::common::door_side_sound_12, {}, {"play 1722", "cmd 1706 2 1"}, {}},
    {sym::common::door_side_sound_20, {"chan 39", "chan 44"}, {"chan 45"}, {"chan 45"}},
    {sym::common::door_side_sound_22, {"chan 48"}, {"chan 39", "chan 40"}, {"chan 39", "chan 40"}},
    {sym::common::door_side_sound_24, {"chan 39", "chan 40", "chan 41"}, {"chan 51"}, {"chan 51"}},
    {sym::common::door_side_sound_25, {"chan 39", "chan 40", "chan 41"}, {"chan 52"}, {"chan 52"}},
    {sym::common::door_side_sound_27, {"once 57"}, {"once 56", "play 379"}, {"once 56", "play 379"}},
    {sym::common::door_side_sound_41, {"play 1721", "chan 83"}, {"chan 82"}, {"chan 82"}},
    {sym::common::door_sound_01, {"play 8"}, {"play 8"}, {"play 8"}},
    {sym::common::door_sound_02, {"play 416"}, {"play 416"}, {"play 416"}},
    {sym::common::door_flag_01, {"set 7"}, {"set 7"}, {"set 7"}},
    {sym::common::door_flag_02, {"set 112"}, {"set 112"}, {"set 112"}},
    {sym::common::door_flag_03, {"set 121", "chan 48"}, {"set 121", "chan 53"}, {"set 121", "chan 53"}},
    {sym::common::door_flag_04, {"set 124"}, {"set 124"}, {"set 124"}},
    {sym::common::door_flag_06, {"test 5", "set 5"}, {"test 5", "set 5"}, {"test 5", "set 5"}},
    {sym::common::door_flag_07, {"set 70"}, {"set 70"}, {"set 70"}},
    {sym::common::door_flag_08, {"test 114", "set 113"}, {"test 114", "set 113"}, {"test 114", "set 113"}},
    {sym::common::door_flag_09, {"set 122"}, {"set 122"}, {"set 122"}},
    {sym::common::door_flag_10, {"set 125"}, {"set 125"}, {"set 125"}},
    {sym::common::door_flag_11, {"set 301"}, {"set 301"}, {"set 301"}},
    {sym::common::door_flag_12, {"set 302"}, {"set 302"}, {"set 302"}},
    {sym::common::door_flag_13, {"set 303"}, {"set 303"}, {"set 303"}},
    {sym::common::door_flag_14, {"set 304"}, {"set 304"}, {"set 304"}},
    {sym::common::door_flag_15, {"set 647", "play 1609", "play 1728"}, {}, {}},
};

TEST_F(DoorSoundsTest, EveryEntryActsByItsSide) {
    size_t entries = 0;
    for (const auto& e : kSideCalls) {
        const Calls one{e.effect}, none{};
        SCOPED_TRACE(e.effect);
        EXPECT_EQ(run_side(e.vram, 1), e.when == kOn1 ? one : none);
        EXPECT_EQ(run_side(e.vram, 2), e.when == kOn1 ? none : one);
        EXPECT_EQ(run_side(e.vram, 0), e.when == kNot1 ? one : none);
        EXPECT_EQ(run_side(e.vram, 3), e.when == kNot1 ? one : none);
        entries++;
    }
    for (const auto& e : kChosenCalls) {
        const std::string first = std::string(e.label) + " " + std::to_string(e.side1);
        const std::string other = std::string(e.label) + " " + std::to_string(e.other);
        SCOPED_TRACE(first);
        EXPECT_EQ(run_side(e.vram, 1), Calls{first});
        EXPECT_EQ(run_side(e.vram, 2), Calls{other});
        EXPECT_EQ(run_side(e.vram, 0), Calls{other});
        entries++;
    }
    for (const auto& e : kSequences) {
        SCOPED_TRACE(e.vram);
        flags.clear();
        EXPECT_EQ(run_side(e.vram, 1), e.side1);
        flags.clear();
        EXPECT_EQ(run_side(e.vram, 2), e.side2);
        flags.clear();
        EXPECT_EQ(run_side(e.vram, 0), e.side0);
        entries++;
    }
    EXPECT_EQ(entries, 77u);
}

TEST_F(DoorSoundsTest, SlotChoosesTheOpeningSoundOfEntry27) {
    put8(kDoor + 0x9C, 7);
    EXPECT_EQ(run_side(sym::common::door_side_sound_27, 1), Calls{"once 57"});
    put8(kDoor + 0x9C, 3);
    EXPECT_EQ(run_side(sym::common::door_side_sound_27, 1), Calls{});
    EXPECT_EQ(run_side(sym::common::door_side_sound_27, 2), Calls{"play 379"});
}

TEST_F(DoorSoundsTest, LocationNumberIsComparedSigned) {
    const struct {
        uint32_t location;
        const char* sound;
    } cases[] = {{69, "chan 45"}, {70, "chan 52"}, {0xFFFFFFFF, "chan 45"}, {0x80000000, "chan 45"}};
    for (const auto& c : cases) {
        location = c.location;
        EXPECT_EQ(run_side(sym::common::door_side_sound_20, 2), Calls{c.sound}) << c.location;
    }
}

TEST_F(DoorSoundsTest, FlagEntriesFollowTheFlagsAlreadySet) {
    EXPECT_EQ(run_side(sym::common::door_flag_06, 1), (Calls{"test 5", "set 5"}));
    EXPECT_EQ(run_side(sym::common::door_flag_06, 1), (Calls{"test 5", "test 6", "set 6"}));
    EXPECT_EQ(run_side(sym::common::door_flag_06, 1), (Calls{"test 5", "test 6"}));

    flags = {114};
    EXPECT_EQ(run_side(sym::common::door_flag_08, 1), Calls{"test 114"});
    flags = {113};
    EXPECT_EQ(run_side(sym::common::door_flag_08, 1), (Calls{"test 114", "set 113"}));
}

}  // namespace
}  // namespace door_callback_test
