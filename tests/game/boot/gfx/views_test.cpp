// View display objects: their init and the display-list words they emit, and
// the projection and view matrices they build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gfx_fixture.h"

namespace {

using namespace game::boot;
using game::call;
using game::f32_bits;
using game::GuestCall;
using gfx_test::Cmd;
using gfx_test::GfxTest;

constexpr uint32_t kData = 0x80330000;
constexpr uint32_t kMatrices = 0x80340000;
constexpr uint32_t kSlots = 0x80350000;

class ViewsTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        put32(game::boot::frame::kMatrixCursor, kMatrices);
        put32(game::boot::frame::kMatrixLimit, kMatrices + 64 * 8);
        put32(game::boot::frame::kViewportCursor, kSlots);
        put32(game::boot::frame::kViewportLimit, kSlots + 64);
        lowres_ = &fake(sym::is_expanded_lowres_mode).returns(0);
        hires_ = &fake(sym::is_hires_mode).returns(0);
        for (uint32_t i = 0; i < 16; i++) put8(sym::view_viewports + i, 0xA0 + i);  // viewport A
        for (uint32_t i = 0; i < 16; i++) put8(sym::view_viewports + 0x10 + i, 0xB0 + i);
        for (uint32_t i = 0; i < 16; i++) put8(sym::view_viewports + 0x20 + i, 0xC0 + i);
        for (uint32_t i = 0; i < 16; i++) put8(sym::view_viewports + 0x30 + i, 0xD0 + i);
    }
    void floats(uint32_t at, std::initializer_list<float> values) {
        for (float v : values) {
            putf(at, v);
            at += 4;
        }
    }
    // Element (row, col) of a fixed-point matrix.
    double fixed(uint32_t m, int row, int col) const {
        const int e = row * 4 + col;
        const uint32_t hi = get16(m + 2 * e), lo = get16(m + 0x20 + 2 * e);
        return static_cast<int32_t>((hi << 16) | lo) / 65536.0;
    }
    testkit::Fake* lowres_;
    testkit::Fake* hires_;
};

TEST_F(ViewsTest, InitChoosesRectangleAndViewportByScreenMode) {
    struct Case {
        uint16_t type;
        uint32_t lowres, hires;
        uint16_t expanded;
        int16_t rect[4];
        uint8_t viewport_first_byte;
    } cases[] = {
        {1, 1, 0, 0, {32, 16, 608, 464}, 0xB0}, {2, 0, 1, 0, {32, 90, 608, 390}, 0xC0},
        {1, 0, 0, 0, {16, 8, 304, 232}, 0xA0},  {3, 0, 0, 1, {32, 16, 608, 464}, 0xD0},
        {4, 0, 0, 0, {16, 8, 304, 232}, 0xA0},
    };
    for (const auto& c : cases) {
        lowres_->returns(c.lowres);
        hires_->returns(c.hires);
        put16(sym::memory_is_expanded_flag, c.expanded);
        const uint32_t o = object(0, c.type, 0xFFFFFFFF, 1, 0);
        args({o, kData});
        run_at(kDisplayObjectTypes[c.type].init);
        const uint32_t rec = get32(o + 0x2C);
        EXPECT_EQ(get8(o + 0x22), 1u);
        for (int i = 0; i < 4; i++) EXPECT_EQ(static_cast<int16_t>(get16(rec + 2 * i)), c.rect[i]) << c.type;
        EXPECT_EQ(get8(rec + 8), c.viewport_first_byte) << c.type;
    }
}

TEST_F(ViewsTest, InitCopiesTheTypeData) {
    const uint32_t o2 = object(0, 2, 0xFFFFFFFF, 1);
    floats(kData, {45.0f, 1.5f, 10.0f, 1000.0f, 1.0f, 1.0f, 2.0f, 3.0f});
    put16(kData + 32, 0x100);
    put16(kData + 34, 0x200);
    put16(kData + 36, 0xFFFF);
    args({o2, kData});
    run_at(kDisplayObjectTypes[2].init);
    const uint32_t rec = get32(o2 + 0x2C);
    EXPECT_EQ(getf(rec + 0x1C), 45.0f);
    EXPECT_EQ(getf(rec + 0x38), 3.0f);
    EXPECT_EQ(get16(rec + 0x3C), 0x100u);
    EXPECT_EQ(get16(rec + 0x40), 0xFFFFu);

    const uint32_t o5 = object(1, 5, 0xFFFFFFFF, 1, 0);
    put32(kData, 3);
    args({o5, kData});
    run_at(kDisplayObjectTypes[5].init);
    EXPECT_EQ(get32(get32(o5 + 0x2C) + 8), 3u);
    EXPECT_EQ(get8(o5 + 0x22), 1u);
}

TEST_F(ViewsTest, PerspectiveLookAtDrawEmitsItsCommandsAndMatrices) {
    const uint32_t o = object(0, 1, 0xFFFFFFFF, 1);
    // fovy 90, aspect 4/3, near 1, far 127, scale 1, eye (0,0,10), target 0, up y.
    floats(kData, {90.0f, 4.0f / 3.0f, 1.0f, 127.0f, 1.0f, 0, 0, 10, 0, 0, 0, 0, 1, 0});
    args({o, kData});
    run_at(kDisplayObjectTypes[1].init);
    args({o});
    run_at(kDisplayObjectTypes[1].draw);
    const uint32_t p = kMatrices, v = kMatrices + 64;
    EXPECT_EQ(commands(), (std::vector<Cmd>{{0xE7000000, 0},
                                            {0xDC080008, kSlots},
                                            {0xD9C0F9FA, 0},
                                            {0xD7000000, 0},
                                            {0xDB0E0000, 1024},  // near 1 + far 127
                                            {0xDA380007, p - 0x80000000},
                                            {0xDA380005, v - 0x80000000},
                                            {0xED040020, 0x004C03A0},
                                            {0xDE000000, sym::view_state_dl}}));
    EXPECT_EQ(get32(o + 0x1C), p);
    EXPECT_EQ(get32(sym::current_view_object), o);
    EXPECT_EQ(get16(sym::current_scissor), 16u);
    EXPECT_EQ(get16(sym::current_scissor + 6), 232u);
    EXPECT_EQ(get_bytes(kSlots, 16), get_bytes(get32(o + 0x2C) + 8, 16));  // a per-frame copy
    // Projection: cot(45) = 1.
    EXPECT_NEAR(fixed(p, 0, 0), 0.75, 1e-4);
    EXPECT_NEAR(fixed(p, 1, 1), 1.0, 1e-4);
    EXPECT_NEAR(fixed(p, 2, 2), 128.0 / -126.0, 1e-4);
    EXPECT_NEAR(fixed(p, 2, 3), -1.0, 1e-9);
    EXPECT_NEAR(fixed(p, 3, 2), 254.0 / -126.0, 1e-4);
    EXPECT_EQ(fixed(p, 3, 3), 0.0);
    // View from (0,0,10) towards the origin: identity rotation, translation -10 in z.
    EXPECT_NEAR(fixed(v, 0, 0), 1.0, 1e-4);
    EXPECT_NEAR(fixed(v, 1, 1), 1.0, 1e-4);
    EXPECT_NEAR(fixed(v, 2, 2), 1.0, 1e-4);
    EXPECT_NEAR(fixed(v, 3, 2), -10.0, 1e-4);
    EXPECT_NEAR(fixed(v, 3, 3), 1.0, 1e-9);
}

TEST_F(ViewsTest, PerspectiveNormalisationEdges) {
    struct Case {
        float near, far;
        uint32_t norm;
    } cases[] = {{1.0f, 1.0f, 0xFFFF}, {1.0f, 127.0f, 1024}, {10.0f, 1000.0f, 130}, {0.5f, 1.0f, 0xFFFF}};
    for (const auto& c : cases) {
        const uint32_t m = 0x80360000;
        GuestCall(rdram(), ctx())
            .a(0, m)
            .a(1, 0x80360100)
            .a(2, f32_bits(60.0f))
            .a(3, f32_bits(1.0f))
            .stack(4, f32_bits(c.near))
            .stack(5, f32_bits(c.far))
            .stack(6, f32_bits(1.0f))
            .call(sym::mtx_perspective);
        EXPECT_EQ(get16(0x80360100), c.norm) << c.near << " " << c.far;
    }
}

TEST_F(ViewsTest, OrthographicLookAtDrawHasNoNormalisation) {
    const uint32_t o = object(0, 3, 0xFFFFFFFF, 1);
    floats(kData, {-160, 160, -120, 120, 1, 100, 2.0f, 0, 0, 10, 0, 0, 0, 0, 1, 0});
    args({o, kData});
    run_at(kDisplayObjectTypes[3].init);
    put32(sym::gfx_dl_cursor, kDl);
    args({o});
    run_at(kDisplayObjectTypes[3].draw);
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 8u);
    EXPECT_EQ(cmds[1], (Cmd{0xDC080008, get32(o + 0x2C) + 8}));  // the record's own viewport
    EXPECT_EQ(cmds[4], (Cmd{0xDA380007, kMatrices - 0x80000000}));
    const uint32_t p = kMatrices;
    EXPECT_NEAR(fixed(p, 0, 0), 2.0 * 2.0 / 320.0, 1e-4);
    EXPECT_NEAR(fixed(p, 1, 1), 2.0 * 2.0 / 240.0, 1e-4);
    EXPECT_NEAR(fixed(p, 2, 2), 2.0 * -2.0 / 99.0, 1e-4);
    EXPECT_NEAR(fixed(p, 3, 2), 2.0 * -101.0 / 99.0, 1e-4);
    EXPECT_NEAR(fixed(p, 3, 3), 2.0, 1e-9);
}

TEST_F(ViewsTest, AngleViewsPassThePositionAndAnglesNegated) {
    auto& trz = fake(sym::mtx_translate_rotate_zyx).records_stack(3);
    const uint32_t o = object(0, 2, 0xFFFFFFFF, 1);
    floats(kData, {45.0f, 1.0f, 1.0f, 100.0f, 1.0f, 1.0f, 2.0f, 3.0f});
    put16(kData + 32, 0x100);
    put16(kData + 34, 0);
    put16(kData + 36, 0xFFFF);
    args({o, kData});
    run_at(kDisplayObjectTypes[2].init);
    args({o});
    run_at(kDisplayObjectTypes[2].draw);
    const auto& c = trz.call();
    EXPECT_EQ(c.a[0], kMatrices + 64);
    EXPECT_EQ(c.a[1], f32_bits(-1.0f));
    EXPECT_EQ(c.a[2], f32_bits(-2.0f));
    EXPECT_EQ(c.a[3], f32_bits(-3.0f));
    EXPECT_EQ(c.stack[0], static_cast<uint32_t>(-0x100));
    EXPECT_EQ(c.stack[1], 0u);
    EXPECT_EQ(c.stack[2], 1u);  // -(-1)
    // A type-2 view sends the viewport in its record, not a per-frame copy.
    EXPECT_EQ(commands()[1], (Cmd{0xDC080008, get32(o + 0x2C) + 8}));
}

// The whole command list of each view type in both screen modes, and the
// matrices of a general look-at view against the library's formulas.
TEST_F(ViewsTest, EveryViewTypeInBothScreenModes) {
    struct Reference {
        double m[4][4];
    };
    auto perspective = [](double fovy, double aspect, double n, double f, double scale) {
        Reference r{};
        const double h = fovy * 3.14159265358979323846 / 360.0, c = std::cos(h) / std::sin(h);
        r.m[0][0] = c / aspect;
        r.m[1][1] = c;
        r.m[2][2] = (n + f) / (n - f);
        r.m[2][3] = -1.0;
        r.m[3][2] = 2.0 * n * f / (n - f);
        for (auto& row : r.m) {
            for (double& e : row) e *= scale;
        }
        return r;
    };
    auto ortho = [](double l, double rt, double b, double t, double n, double f, double scale) {
        Reference r{};
        r.m[0][0] = 2.0 / (rt - l);
        r.m[1][1] = 2.0 / (t - b);
        r.m[2][2] = -2.0 / (f - n);
        r.m[3][0] = -(rt + l) / (rt - l);
        r.m[3][1] = -(t + b) / (t - b);
        r.m[3][2] = -(f + n) / (f - n);
        r.m[3][3] = 1.0;
        for (auto& row : r.m) {
            for (double& e : row) e *= scale;
        }
        return r;
    };
    auto lookat = [](const double e[3], const double t[3], const double up[3]) {
        auto norm = [](double v[3]) {
            const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (int i = 0; i < 3; i++) v[i] /= len;
        };
        auto cross = [](const double a[3], const double b[3], double out[3]) {
            out[0] = a[1] * b[2] - a[2] * b[1];
            out[1] = a[2] * b[0] - a[0] * b[2];
            out[2] = a[0] * b[1] - a[1] * b[0];
        };
        double l[3] = {e[0] - t[0], e[1] - t[1], e[2] - t[2]}, r[3], u[3];
        norm(l);
        cross(up, l, r);
        norm(r);
        cross(l, r, u);
        norm(u);
        Reference m{};
        for (int i = 0; i < 3; i++) {
            m.m[i][0] = r[i];
            m.m[i][1] = u[i];
            m.m[i][2] = l[i];
        }
        m.m[3][0] = -(e[0] * r[0] + e[1] * r[1] + e[2] * r[2]);
        m.m[3][1] = -(e[0] * u[0] + e[1] * u[1] + e[2] * u[2]);
        m.m[3][2] = -(e[0] * l[0] + e[1] * l[1] + e[2] * l[2]);
        m.m[3][3] = 1.0;
        return m;
    };
    auto expect_matrix = [&](uint32_t at, const Reference& want, const char* what, int type, bool expanded) {
        for (int r = 0; r < 4; r++) {
            for (int c = 0; c < 4; c++) {
                EXPECT_NEAR(fixed(at, r, c), want.m[r][c], 1e-3)
                    << what << " [" << r << "][" << c << "] type " << type << " expanded " << expanded;
            }
        }
    };

    fake(sym::mtx_translate_rotate_zyx);  // the angle views' matrix is checked by its own tests
    const double eye[3] = {3, 4, 12}, target[3] = {1, -2, 0}, up[3] = {0, 1, 0};
    const Cmd low_scissor{0xED040020, 0x004C03A0}, wide_scissor{0xED080040, 0x00980740};
    for (int type = 1; type <= 4; type++) {
        for (bool expanded : {false, true}) {
            lowres_->returns(expanded && type <= 2 ? 1 : 0);
            put16(sym::memory_is_expanded_flag, expanded && type >= 3 ? 1 : 0);
            const uint32_t o = object(0, static_cast<uint16_t>(type), 0xFFFFFFFF, 1);
            const uint32_t rec = get32(o + 0x2C);
            switch (type) {
                case 1: floats(kData, {60, 1.25f, 5, 500, 0.5f, 3, 4, 12, 1, -2, 0, 0, 1, 0}); break;
                case 2:
                    floats(kData, {60, 1.25f, 5, 500, 0.5f, 1, 2, 3});
                    put16(kData + 32, 0x100);
                    put16(kData + 34, 0x200);
                    put16(kData + 36, 0x300);
                    break;
                case 3: floats(kData, {-100, 300, -50, 150, 2, 800, 1.5f, 3, 4, 12, 1, -2, 0, 0, 1, 0}); break;
                default:
                    floats(kData, {-100, 300, -50, 150, 2, 800, 1.5f, 1, 2, 3});
                    put16(kData + 40, 0x100);
                    put16(kData + 42, 0x200);
                    put16(kData + 44, 0x300);
                    break;
            }
            args({o, kData});
            run_at(kDisplayObjectTypes[type].init);
            put32(game::boot::frame::kMatrixCursor, kMatrices);
            put32(game::boot::frame::kViewportCursor, kSlots);
            put32(sym::gfx_dl_cursor, kDl);
            args({o});
            run_at(kDisplayObjectTypes[type].draw);

            const uint32_t p = kMatrices, v = kMatrices + 64;
            std::vector<Cmd> want{
                {0xE7000000, 0}, {0xDC080008, type == 1 ? kSlots : rec + 8}, {0xD9C0F9FA, 0}, {0xD7000000, 0}};
            if (type <= 2) want.push_back({0xDB0E0000, 260});  // 65536 / ((5 + 500) / 2), rounded
            want.push_back({0xDA380007, p - 0x80000000});
            want.push_back({0xDA380005, v - 0x80000000});
            want.push_back(expanded ? wide_scissor : low_scissor);
            want.push_back({0xDE000000, sym::view_state_dl});
            EXPECT_EQ(commands(), want) << "type " << type << " expanded " << expanded;

            const uint8_t viewport = !expanded ? 0xA0 : type <= 2 ? 0xB0 : 0xD0;
            EXPECT_EQ(get8(type == 1 ? kSlots : rec + 8), viewport) << type;
            EXPECT_EQ(get16(sym::current_scissor + 4), expanded ? 608u : 304u);
            if (type <= 2) {
                expect_matrix(p, perspective(60, 1.25, 5, 500, 0.5), "projection", type, expanded);
            } else {
                expect_matrix(p, ortho(-100, 300, -50, 150, 2, 800, 1.5), "projection", type, expanded);
            }
            if (type == 1 || type == 3) expect_matrix(v, lookat(eye, target, up), "view", type, expanded);
        }
    }
}

TEST_F(ViewsTest, ScissorOfEachRectangle) {
    struct Case {
        int16_t r[4];
        Cmd scissor;
    } cases[] = {{{16, 8, 304, 232}, {0xED040020, 0x004C03A0}},
                 {{32, 16, 608, 464}, {0xED080040, 0x00980740}},
                 {{32, 90, 608, 390}, {0xED080168, 0x00980618}}};
    for (const auto& c : cases) {
        const uint32_t o = object(0, 5, 0xFFFFFFFF, 1);
        const uint32_t rec = get32(o + 0x2C);
        for (int i = 0; i < 4; i++) put16(rec + 2 * i, static_cast<uint16_t>(c.r[i]));
        put32(rec + 8, 9);  // a mode without a display-list call
        put32(sym::gfx_dl_cursor, kDl);
        args({o});
        run_at(kDisplayObjectTypes[5].draw);
        EXPECT_EQ(commands().back(), c.scissor);
    }
}

TEST_F(ViewsTest, ScreenViewModesPickTheirDisplayLists) {
    const uint32_t want[] = {sym::screen_dl_a, sym::screen_dl_b, sym::screen_dl_c, sym::screen_dl_b, sym::screen_dl_a};
    for (uint32_t mode = 0; mode < 5; mode++) {
        const uint32_t o = object(0, 5, 0xFFFFFFFF, 1);
        put32(get32(o + 0x2C) + 8, mode);
        put32(sym::gfx_dl_cursor, kDl);
        args({o});
        run_at(kDisplayObjectTypes[5].draw);
        const auto cmds = commands();
        ASSERT_EQ(cmds.size(), 6u);
        EXPECT_EQ(cmds[1], (Cmd{0xDC080008, sym::view_viewports}));
        EXPECT_EQ(cmds.back(), (Cmd{0xDE000000, want[mode]}));
        EXPECT_EQ(get32(o + 0x1C), 0u);
    }
    put16(sym::memory_is_expanded_flag, 1);
    const uint32_t o = object(0, 5, 0xFFFFFFFF, 1);
    put32(sym::gfx_dl_cursor, kDl);
    args({o});
    run_at(kDisplayObjectTypes[5].draw);
    EXPECT_EQ(commands()[1], (Cmd{0xDC080008, sym::view_viewports + 0x20}));
}

}  // namespace
