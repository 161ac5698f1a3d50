// Text windows and text slots: the key-letter parameter call, the two pool
// processes, slot placement; glyph advance, loading and drawing into a slot's
// plane; and the composition of lines with escapes over synthetic tables.
#include <gtest/gtest.h>

#include <string>

#include "boot/text/text.h"
#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"
#include "testkit/registered.h"
#include "text_rig.h"

namespace {

namespace tw = game::boot::text_window;
namespace ts = game::boot::text_slot;
namespace sd = game::boot::slot_data;
namespace bd = game::boot::box_data;

constexpr uint32_t kText = 0x80400000;
constexpr uint32_t kString = 0x80400100;
constexpr uint32_t kProcess = 0x80410000;
constexpr uint32_t kList = 0x80410100;
constexpr uint32_t kObjects = 0x80411000;
constexpr uint32_t kTypes = 0x80420000;

class TextTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        testkit::install_registered_functions(game::sections::boot);
        goto_ = &fake(sym::process_goto);
    }
    void put_text(uint32_t addr, const std::string& s) { put_bytes(addr, text_rig::c_string(s)); }
    // A call with the text at a1 (set_params) or a3 (compose) and the values
    // after it as variadic words.
    uint32_t call_with(uint32_t routine, std::vector<uint32_t> fixed, const std::string& text,
                       std::vector<uint32_t> values) {
        put_text(kText, text);
        fixed.push_back(kText);
        for (uint32_t v : values) fixed.push_back(v);
        game::GuestCall c(rdram(), ctx());
        for (size_t i = 0; i < fixed.size(); i++) c.a(static_cast<unsigned>(i), fixed[i]);
        return c.call(routine).v0();
    }
    void set_params(uint32_t window, const std::string& keys, std::vector<uint32_t> values = {}) {
        call_with(sym::text_window_set_params, {window}, keys, values);
    }
    // Objects made by object_create, each with its own type record, listed in
    // creation order at kList.
    testkit::Fake& objects() {
        return fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            const uint32_t o = kObjects + 0x40 * created_;
            put32(o + 0x2C, kTypes + 0x20 * created_);
            put32(kList + 4 * created_++, o);
            c->r2 = sext32(o);
        });
    }
    uint32_t object(uint32_t n) const { return kObjects + 0x40 * n; }
    uint32_t type(uint32_t n) const { return kTypes + 0x20 * n; }

    testkit::Fake* goto_ = nullptr;
    uint32_t created_ = 0;
};

TEST_F(TextTest, WindowKeysSetTheirFieldsAndConsumeOneValueEach) {
    const uint32_t w = tw::record(4);
    set_params(0x104, "px py sx sy sf wr wg wb wa fr fg fb fa",
               {0x12345, 0xFFFE, 100, 50, 3, 0x1FF, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(get8(w + tw::changed), 1u);
    EXPECT_EQ(get16(w + tw::x), 0x2345u);
    EXPECT_EQ(static_cast<int16_t>(get16(w + tw::y)), -2);
    EXPECT_EQ(get16(w + tw::width), 100u);
    EXPECT_EQ(get16(w + tw::height), 50u);
    EXPECT_EQ(get16(w + tw::border_width), 3u);
    EXPECT_EQ(get_bytes(w + tw::fill, 8), (std::vector<uint8_t>{0xFF, 2, 3, 4, 5, 6, 7, 8}));

    // "sf" leaves "f" current, which takes the next letter: "px" right after
    // it is lost and consumes nothing. "pxy" sets only x. Unknown letters
    // consume nothing.
    set_params(5, "sfpx qz sy", {9, 10});
    EXPECT_EQ(get16(tw::record(5) + tw::border_width), 9u);
    EXPECT_EQ(get16(tw::record(5) + tw::x), 0u);
    EXPECT_EQ(get16(tw::record(5) + tw::height), 10u);
    set_params(6, "pxy", {11, 12});
    EXPECT_EQ(get16(tw::record(6) + tw::x), 11u);
    EXPECT_EQ(get16(tw::record(6) + tw::y), 0u);

    // An empty string, or a group letter at the end, only marks the window.
    const auto before = snapshot();
    set_params(7, "");
    set_params(8, "p");
    expect_only_changed(before,
                        {{tw::record(7), tw::record(7) + 1}, {tw::record(8), tw::record(8) + 1}, {kText, kText + 2}});
    EXPECT_EQ(get8(tw::record(8)), 1u);
}

TEST_F(TextTest, WindowProcessCopiesChangedWindowsAndShowsTheShadeBoxForOneFrame) {
    auto& create = objects();
    auto& hires = fake(sym::is_hires_mode).returns(0);
    put8(tw::record(0) + 1, 0x5A);
    put16(tw::record(9) + tw::height, 7);
    call(sym::text_window_process_start, {kProcess});
    ASSERT_EQ(create.count(), 11u);
    EXPECT_EQ(create.calls()[9].a[1], get32(sym::text_window_descriptors + 36));
    EXPECT_EQ(create.calls()[10].a[1], get32(sym::text_window_descriptors + 12));
    EXPECT_EQ(get8(tw::record(0) + 1), 0x5Au);
    EXPECT_EQ(get16(tw::record(9) + tw::height), 0u);
    EXPECT_EQ(goto_->call().a[1], sym::text_window_process_update);

    // Two calls in a frame merge; a centred box of width 100 sits at 110,
    // one of width 321 at 0 (-1 / 2 truncates).
    set_params(0, "px sx", {2000, 100});
    set_params(0, "wa fr", {200, 30});
    set_params(1, "px sx", {2000, 321});
    put8(game::boot::kShadeBoxRequest, 1);
    call(sym::text_window_process_update, {kProcess, kList});
    EXPECT_EQ(get16(type(0) + bd::x), 110u);
    EXPECT_EQ(get16(type(0) + bd::width), 100u);
    EXPECT_EQ(get8(type(0) + bd::fill + 3), 200u);
    EXPECT_EQ(get8(type(0) + bd::border), 30u);
    EXPECT_EQ(get16(type(1) + bd::x), 0u);
    EXPECT_EQ(get8(tw::record(0)), 0u);
    EXPECT_EQ(get_bytes(type(10), 18),
              (std::vector<uint8_t>{0, 197, 0, 143, 0, 0, 0, 96, 0, 0, 0, 0, 0, 80, 0, 80, 0, 0}));
    EXPECT_EQ(get8(game::boot::kShadeBoxRequest), 0u);

    // The next frame: nothing changed is copied, and the shade box fades out;
    // in high resolution it is smaller and further right.
    put16(tw::record(0) + tw::y, 99);
    call(sym::text_window_process_update, {kProcess, kList});
    EXPECT_EQ(get16(type(0) + bd::y), 0u);
    EXPECT_EQ(get8(type(10) + bd::fill + 3), 0u);
    hires.returns(1);
    put8(game::boot::kShadeBoxRequest, 1);
    call(sym::text_window_process_update, {kProcess, kList});
    EXPECT_EQ(get16(type(10) + bd::x), 241u);
    EXPECT_EQ(get16(type(10) + bd::width), 60u);
}

TEST_F(TextTest, SlotProcessPointsEachSlotAtItsTexturePlaneAndCopiesChangedSlots) {
    for (bool alt : {false, true}) {
        created_ = 0;
        auto& create = objects();
        auto& spawn = fake(sym::kind_slot_spawn);
        fake(sym::process_list_objects).returns(29);
        fake(sym::memory_is_expanded).returns(alt ? 0 : 1);
        const uint32_t attrs = alt ? sym::text_slot_alt_attributes : sym::text_slot_start_attributes;
        const uint32_t glyph = alt ? sym::text_slot_alt_glyph : sym::text_slot_start_glyph;
        const uint32_t descs = alt ? sym::text_slot_alt_descriptors : sym::text_slot_start_descriptors;
        for (uint32_t i = 0; i < 10; i++) put8(attrs + i, static_cast<uint8_t>(0x10 + i));
        for (uint32_t i = 0; i < 8; i++) put8(glyph + i, static_cast<uint8_t>(0x20 + i));
        for (uint32_t i = 0; i < 7; i++) put32(descs + 4 * i, 0x80430000 + i);
        put_bytes(sym::glyph_buffer, std::vector<uint8_t>(32, 0xEE));
        put8(ts::record(27) + ts::shown, 1);
        call(alt ? sym::text_slot_process_start_alt : sym::text_slot_process_start, {kProcess, kList});

        EXPECT_EQ(spawn.count(), alt ? 1u : 0u);
        ASSERT_EQ(create.count(), alt ? 28u : 29u);
        EXPECT_EQ(create.calls()[27].a[1], 0x80430006u);
        EXPECT_EQ(get8(ts::record(27) + ts::shown), 0u);
        EXPECT_EQ(get8(ts::record(27) + ts::attributes + 9), 0x19u);
        EXPECT_EQ(get8(ts::record(27) + ts::glyphs + 7), 0x27u);
        const struct {
            uint32_t slot, texture, copy;
        } planes[] = {{0, sym::text_slot_textures, sym::text_slot_copy_areas},
                      {1, sym::text_slot_textures, sym::text_slot_copy_areas},
                      {26, 0x800FACC0, sym::text_slot_copy_areas + 13 * 3584},
                      {27, 0x800FACC0, sym::text_slot_copy_areas + 13 * 3584}};
        for (const auto& p : planes) {
            EXPECT_EQ(get8(type(p.slot) + sd::plane), p.slot & 1);
            EXPECT_EQ(get32(type(p.slot) + sd::texture), p.texture);
            EXPECT_EQ(get32(type(p.slot) + sd::copy_area), p.copy);
            EXPECT_EQ(get32(type(p.slot) + sd::glyphs), ts::record(p.slot) + ts::glyphs);
        }
        if (!alt) {
            EXPECT_EQ(create.calls()[28].a[1], sym::text_viewport_descriptor);
            EXPECT_EQ(get8(object(28) + 0x22), 1u);
            EXPECT_EQ(get_bytes(type(28), 8), (std::vector<uint8_t>{0, 32, 0, 16, 2, 0x60, 1, 0xD0}));
        }
        EXPECT_EQ(get_bytes(sym::glyph_buffer, 32), std::vector<uint8_t>(32, 0));
        EXPECT_EQ(goto_->call().a[1], sym::text_slot_process_update);
    }

    // Placement keeps a centred x, sets y, the tag and shows the slot; the
    // update copies it once.
    put16(ts::record(3) + ts::x, 110);
    put8(type(3) + sd::frame, 9);
    call(sym::text_slot_place, {0x103, 2000, 0xFFF0, 0x1AB});
    EXPECT_EQ(get16(ts::record(3) + ts::x), 110u);
    EXPECT_EQ(get16(ts::record(3) + ts::y), 0xFFF0u);
    EXPECT_EQ(get8(ts::record(3) + ts::attributes), 0xABu);
    call(sym::text_slot_process_update, {kProcess, kList});
    EXPECT_EQ(get8(object(3) + 0x22), 1u);
    EXPECT_EQ(get16(type(3) + sd::x), 110u);
    EXPECT_EQ(get8(type(3) + sd::frame), 0u);
    EXPECT_EQ(get8(ts::record(3) + ts::changed), 0u);
    call(sym::text_slot_place, {3, 50, 60, 0});
    EXPECT_EQ(get16(ts::record(3) + ts::x), 50u);

    EXPECT_EQ(call(sym::text_slot_get, {27}), 0x80090D2Eu);
    EXPECT_EQ(call(sym::text_slot_get, {28}), 0u);
    EXPECT_EQ(call(sym::text_slot_get, {0xFFFFFFFF}), 0u);
}

// Glyphs: font 1 has 2 bytes per row, a 26-byte pair record starting right
// after the zero lead-in; the font file lies at cartridge offset 0x100000.
class GlyphTest : public TextTest {
protected:
    static constexpr uint32_t kFile = 0x100000;
    void SetUp() override {
        TextTest::SetUp();
        put8(sym::font_record_size_table + 1, 26);
        put16(sym::font_file_id_table + 2, 0x33);
        put8(sym::font_row_bytes_table + 1, 2);
        put8(sym::font_row_start_table + 1, 32);
        fake(sym::file_rom_offset).does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(static_cast<uint32_t>(c->r4), 0x33u);
            EXPECT_EQ(get8(sym::cart_busy_flag), 1u);
            c->r2 = sext32(kFile);
        });
        read_ = &fake(sym::rom_read).does([this](uint8_t*, MipsContext* c) {
            put_bytes(static_cast<uint32_t>(c->r5), std::vector<uint8_t>(static_cast<uint32_t>(c->r6), record_));
        });
    }
    testkit::Fake* read_ = nullptr;
    uint8_t record_ = 0;
};

TEST_F(GlyphTest, AdvanceNarrowsTheListedCodesOfFontsTwoAndFour) {
    for (uint32_t f = 0; f < 6; f++) put8(sym::font_advance_table + f, static_cast<uint8_t>(20 + f));
    const struct {
        uint32_t font, code, advance;
    } cases[] = {
        {2, 0xA3C9, 18}, {0, 0xA3C9, 20}, {2, 0xA1CB, 18}, {2, 0xA3C8, 22}, {4, 0xA1A1, 22},
        {4, 0xA1A5, 20}, {4, 0xA3F4, 22}, {4, 0xA3F5, 24}, {1, 0xA1B8, 15}, {0, 0xA1B8, 16},
        {2, 0xA1B8, 16}, {4, 0xA1B8, 20}, {3, 0xA1B8, 23}, {5, 0xA1B8, 25}, {0x102, 0x1A3C9, 18},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(sym::func_8001BD20_1C920, {c.font, c.code}), c.advance) << c.font << " " << std::hex << c.code;
    }
}

TEST_F(GlyphTest, LoaderReadsThePairRecordWhileTheCartridgeIsBusy) {
    for (uint32_t glyph : {6u, 7u}) {
        EXPECT_EQ(call(sym::font_load_glyph, {1, glyph}), 0xFFFFFFFFu);
        EXPECT_EQ(read_->call().a[0], kFile + 3 * 26);
        EXPECT_EQ(read_->call().a[1], sym::glyph_buffer + 32);
        EXPECT_EQ(read_->call().a[2], 26u);
        EXPECT_EQ(get8(sym::cart_busy_flag), 0u);
    }
}

TEST_F(GlyphTest, BlitReplacesTheSlotsPlaneOfTheCellAndKeepsThePartners) {
    // Record bytes 0xB4 = upper glyph bits 10 and 01 (0x84), lower 11 and 00 (0x30).
    record_ = 0xB4;
    const struct {
        uint32_t slot, glyph;
        uint8_t out;
    } cases[] = {
        {4, 6, 0x84 | 0x11},         // upper plane, even glyph: its upper bits
        {4, 7, (0x30 << 2) | 0x11},  // upper plane, odd glyph: its lower bits moved up
        {5, 6, (0x84 >> 2) | 0xCC},  // lower plane, even glyph: its upper bits moved down
        {5, 7, 0x30 | 0xCC},         // lower plane, odd glyph: its lower bits
    };
    const uint32_t texture = sym::text_slot_textures + 2 * 1792;
    for (const auto& c : cases) {
        // The partner keeps its 0x11 or 0xCC bits of 0xDD, under a full cell of
        // this slot's earlier glyph.
        put_bytes(texture, std::vector<uint8_t>(1792, 0xDD));
        call(sym::glyph_blit, {c.slot, 21, 1, c.glyph});
        for (uint32_t row = 0; row < 14; row++) {
            for (uint32_t i = 9; i < 13; i++) {
                const bool cell = row < 13 && (i == 10 || i == 11);
                EXPECT_EQ(get8(texture + 128 * row + i), cell ? c.out : 0xDD)
                    << c.slot << " " << c.glyph << " row " << row << " byte " << i;
            }
        }
    }
    // A row start inside the zero lead-in draws the glyph two rows lower.
    put8(sym::font_row_start_table + 1, 28);
    put_bytes(texture, std::vector<uint8_t>(1792, 0));
    call(sym::glyph_blit, {4, 0, 1, 6});
    EXPECT_EQ(get8(texture), 0u);
    EXPECT_EQ(get8(texture + 128), 0u);
    EXPECT_EQ(get8(texture + 256), 0x84u);
    // A font without row bytes draws nothing.
    put8(sym::font_row_bytes_table + 1, 0);
    call(sym::glyph_blit, {4, 0, 1, 6});
    EXPECT_EQ(get8(texture + 256), 0x84u);
}

}  // namespace
