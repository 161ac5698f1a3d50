// The screen rectangle (type 8): set up by its init, drawn through the type
// dispatcher.
#include <gtest/gtest.h>

#include "objects_fixture.h"

namespace {

using namespace game::boot;
using objects_test::Cmd;
using objects_test::Cmds;
using objects_test::ObjectsTest;

const Cmds kModes = {
    {0xE7000000, 0}, {0xE3000A01, 0}, {0xD9D0F9FA, 0}, {0xFCFFFFFF, 0xFFFDF6FB}, {0xE200001C, 0x00504240}};

class RectObjectTest : public ObjectsTest {
protected:
    // A type-8 object set up from its 18-byte type data.
    uint32_t rect(int16_t x, int16_t y, uint16_t w, uint16_t h, uint16_t b, uint8_t fill_alpha, uint8_t border_alpha) {
        const uint32_t o = object(0, 8);
        put16(kData + 0x00, static_cast<uint16_t>(x));
        put16(kData + 0x02, static_cast<uint16_t>(y));
        put_bytes(kData + 0x04, {0x11, 0x22, 0x33, fill_alpha, 0x44, 0x55, 0x66, border_alpha});
        put16(kData + 0x0C, w);
        put16(kData + 0x0E, h);
        put16(kData + 0x10, b);
        args({o, kData});
        run_at(kDisplayObjectTypes[8].init);
        return o;
    }
    Cmds draw_object(uint32_t o) { return draw(sym::func_800069A8_75A8, {o}); }
};

TEST_F(RectObjectTest, DoubledFillAndBorderStrips) {
    expanded_ = true;
    const uint32_t o = rect(10, 20, 30, 40, 2, 0x80, 0x40);
    Cmds want = kModes;
    want.insert(want.end(), {
                                {0xE7000000, 0},
                                {0xFA000000, 0x11223380},
                                {0xF61401E0, 0x000500A0},  // fill (20, 40)-(80, 120)
                                {0xE7000000, 0},
                                {0xFA000000, 0x44556640},
                                {0xF60501F0, 0x00040090},  // left (16, 36)-(20, 124)
                                {0xF61501F0, 0x00140090},  // right (80, 36)-(84, 124)
                                {0xF61400A0, 0x00050090},  // top (20, 36)-(80, 40)
                                {0xF61401F0, 0x000501E0},  // bottom (20, 120)-(80, 124)
                            });
    EXPECT_EQ(draw_object(o), want);
}

TEST_F(RectObjectTest, TransparentPartsAppendOnlyTheModes) {
    struct Case {
        uint16_t thickness;
        uint8_t fill_alpha, border_alpha;
        size_t commands;
    };
    for (const Case& c : {Case{2, 0, 0, 5}, Case{0, 0, 255, 5}, Case{3, 0, 255, 5 + 6}, Case{0, 1, 255, 5 + 3}}) {
        put32(sym::gfx_dl_cursor, kDl);
        const Cmds got = draw_object(rect(5, 5, 10, 10, c.thickness, c.fill_alpha, c.border_alpha));
        ASSERT_EQ(got.size(), c.commands) << c.thickness << " " << int{c.fill_alpha} << " " << int{c.border_alpha};
        EXPECT_EQ(Cmds(got.begin(), got.begin() + 5), kModes);
    }
}

TEST_F(RectObjectTest, CoordinatesPackModulo1024) {
    // x = -3 packs as 1021; at k = 2 a left edge of 600 packs as 1200 & 0x3FF = 176.
    Cmds got = draw_object(rect(-3, 0, 4, 4, 0, 255, 0));
    EXPECT_EQ(got.back().second, 1021u << 14);
    expanded_ = true;
    put32(sym::gfx_dl_cursor, kDl);
    got = draw_object(rect(600, 1, 1, 1, 0, 255, 0));
    EXPECT_EQ(got.back(), (Cmd{0xF6000000 | (178u << 14) | (4u << 2), (176u << 14) | (2u << 2)}));
}

}  // namespace
