// The handle-tracked effects: loop handles given out in order, refused past
// the table or without a process, stopped one by one or all at once; the
// looping flipbook's forty images and its byte counter; the sign's command
// sequences (show, hide, end, restart, pause) and its run word.
#include "effect_life_fixture.h"

namespace effect_life_test {
namespace {

constexpr uint32_t kHandleWord = 0x80650000;

class LoopingFlipbook : public EffectLifeTest {
protected:
    void SetUp() override {
        EffectLifeTest::SetUp();
        fill_images(ss::scene_fx_loop_images, 40);
        put32(ss::scene_fx_loop_count, 9);
        for (uint32_t i = 0; i < 32; i++) put32(ss::scene_fx_loop_runs + 4 * i, 0xAA);
        call(ss::scene_fx_loop_reset);
    }
    // One start: position (1, 2, 3), rotations (10, 20, 30) degrees, scale (0.5, 1.5).
    uint32_t start() {
        return spawn(ss::scene_fx_loop_start, {kHandleWord, bits(1.0f), bits(2.0f), bits(3.0f), bits(10.0f),
                                               bits(20.0f), bits(30.0f), bits(0.5f), bits(1.5f)});
    }
    uint32_t stop(uint32_t handle) { return call(ss::scene_fx_loop_stop, {handle}); }
    // A started flipbook through its set-up state.
    void place(uint32_t p) {
        put32(p + kHandler, ss::fx_sprite_733_setup);
        frame(p);
        ASSERT_EQ(handler(p), ss::fx_sprite_733_update);
    }
};

// Three starts after a reset give handles 0, 1 and 2, each with its work
// area and camera path 2 pushed unscaled; stopping handle 1 ends only the
// second; handle 3 (not given out) and handles outside 0 to 31 are refused.
TEST_F(LoopingFlipbook, StartsGiveHandlesInOrderAndStopEndsOne) {
    for (uint32_t h = 0; h < 3; h++) {
        put32(kHandleWord, 0xDEAD);
        ASSERT_EQ(start(), 1u);
        EXPECT_EQ(get32(kHandleWord), h);
        const uint32_t p = child(h);
        EXPECT_EQ(child_->call(h).a[0], kOwner);
        EXPECT_EQ(child_->call(h).a[1], ss::scene_fx_loop_descriptor);
        const float expected[] = {1.0f, 2.0f, 3.0f, 10.0f, 20.0f, 30.0f, 0.5f, 1.5f};
        for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(getf(p + 0x90 + 4 * i), expected[i]) << i;
        EXPECT_EQ(get8(p + 0xB0), h);
        EXPECT_EQ(get8(p + 0xB3), 0u);
        EXPECT_EQ(get32(ss::scene_fx_loop_runs + 4 * h), 1u);
        ASSERT_EQ(path_->count(), h + 1);
        EXPECT_EQ(path_->call(h).a[0], 2u);
        EXPECT_EQ(path_->call(h).a[1], 0u);
    }
    EXPECT_EQ(get32(ss::scene_fx_loop_count), 3u);
    EXPECT_EQ(get32(ss::scene_fx_loop_runs + 4 * 3), 0u);  // the reset cleared the rest

    for (uint32_t h = 0; h < 3; h++) place(child(h));
    EXPECT_EQ(stop(1), 1u);
    for (uint32_t h = 0; h < 3; h++) frame(child(h));
    EXPECT_EQ(destroyed, (std::vector<uint32_t>{child(1)}));

    const auto before = snapshot();
    for (uint32_t h : {3u, 31u, 32u, 0xFFFFFFFFu, 0x80000000u}) EXPECT_EQ(stop(h), 0u) << h;
    expect_only_changed(before, {});
}

// Without a process the start answers 0 and takes no handle; the 33rd start
// since the reset is refused before a process is asked for, and nothing is
// written past the table.
TEST_F(LoopingFlipbook, StartsAreRefusedWithoutAProcessOrAFreeHandle) {
    put32(kHandleWord, 0xDEAD);
    pool_empty = true;
    auto before = snapshot();
    EXPECT_EQ(start(), 0u);
    expect_only_changed(before, {});
    EXPECT_EQ(path_->count(), 0u);
    pool_empty = false;

    for (uint32_t h = 0; h < 32; h++) ASSERT_EQ(start(), 1u) << h;
    EXPECT_EQ(get32(kHandleWord), 31u);
    const size_t asked = child_->count();
    before = snapshot();
    EXPECT_EQ(start(), 0u);
    expect_only_changed(before, {});
    EXPECT_EQ(child_->count(), asked);
    EXPECT_EQ(get32(ss::scene_fx_loop_count), 32u);

    call(ss::scene_fx_loop_reset);
    EXPECT_EQ(start(), 1u);
    EXPECT_EQ(get32(kHandleWord), 0u);
}

// The table clear ends every flipbook at its next update but keeps the count,
// so the next start gets the next handle; the reset makes it 0 again.
TEST_F(LoopingFlipbook, TableClearEndsAllAndKeepsTheCount) {
    for (uint32_t h = 0; h < 2; h++) {
        ASSERT_EQ(start(), 1u);
        place(child(h));
    }
    call(ss::scene_fx_loop_table_clear);
    for (uint32_t h = 0; h < 2; h++) frame(child(h));
    EXPECT_EQ(destroyed, (std::vector<uint32_t>{child(0), child(1)}));
    ASSERT_EQ(start(), 1u);
    EXPECT_EQ(get32(kHandleWord), 2u);
    EXPECT_EQ(get32(ss::scene_fx_loop_runs + 4 * 2), 1u);
    EXPECT_EQ(get32(ss::scene_fx_loop_runs + 4 * 0), 0u);
    call(ss::scene_fx_loop_reset);
    EXPECT_EQ(get32(ss::scene_fx_loop_runs + 4 * 2), 0u);
    ASSERT_EQ(start(), 1u);
    EXPECT_EQ(get32(kHandleWord), 0u);
}

// Images 0 to 39 again and again without turning; the byte counter wraps
// after 256 updates, so image 15 (255 mod 40) is followed by image 0.
TEST_F(LoopingFlipbook, CyclesFortyImagesOnAByteCounter) {
    ASSERT_EQ(start(), 1u);
    const uint32_t p = child(0);
    place(p);
    const size_t set_up = texture_->count();
    for (uint32_t n = 0; n < 258; n++) frame(p);
    EXPECT_FALSE(gone(p));
    std::vector<uint32_t> expected;
    for (uint32_t n = 0; n < 258; n++) expected.push_back((n & 0xFF) % 40);
    EXPECT_EQ(frames_shown(733, set_up), expected);
    EXPECT_EQ(expected[255], 15u);
    EXPECT_EQ(expected[256], 0u);
    EXPECT_EQ(get8(p + 0xB3), 2u);
    EXPECT_EQ(atan_->count(), 0u);
}

class Sign : public EffectLifeTest {
protected:
    static constexpr uint32_t kSequences = 0x80660000;  // sequence n at kSequences + 0x100 n

    void SetUp() override {
        EffectLifeTest::SetUp();
        for (uint32_t i = 0; i < 3; i++) {
            put32(ss::scene_fx_sign_images_0 + 4 * i, 0x400 + i);
            put32(ss::scene_fx_sign_images_1 + 4 * i, 0x500 + i);
        }
        for (uint32_t n = 0; n < 4; n++) put32(ss::scene_fx_sign_sequences + 4 * n, kSequences + 0x100 * n);
        put32(ss::scene_fx_sign_count, 6);
    }
    // A placed sign of handle 5 running sequence `n` with the variant.
    uint32_t sign(uint32_t n, std::initializer_list<uint32_t> commands, uint8_t variant = 0) {
        uint32_t at = kSequences + 0x100 * n;
        for (uint32_t c : commands) {
            put32(at, c);
            at += 4;
        }
        const uint32_t p = child(children++);
        put8(p + 0xB0, 5);
        put8(p + 0xB1, static_cast<uint8_t>(n));
        put8(p + 0xB2, variant);
        put8(p + 0xB3, 0);
        put32(ss::scene_fx_sign_runs + 4 * 5, 1);
        put32(p + kHandler, ss::fx_sprite_1084_setup);
        frame(p);
        EXPECT_EQ(handler(p), ss::func_801C9E80_11D44A0);
        return p;
    }
    // Per update: the shown byte and the image entry bound in it (0 for none).
    struct Frame {
        uint8_t shown;
        uint32_t image;
        bool operator==(const Frame&) const = default;
    };
    std::vector<Frame> run(uint32_t p, unsigned updates) {
        std::vector<Frame> out;
        for (unsigned i = 0; i < updates && !gone(p); i++) {
            const size_t bound = texture_->count();
            frame(p);
            uint32_t image = 0;
            if (texture_->count() > bound) {
                EXPECT_EQ(texture_->call(bound).a[1], slot_of(p) + 0x40);
                EXPECT_EQ(texture_->call(bound).a[2], 1084u);
                image = texture_->call(bound).a[3];
            }
            out.push_back({get8(objects.at(p) + 0x22), image});
        }
        return out;
    }
};

// {0, 6, 6, 3, 6, 6, 5}: image 0 for three frames, hidden for three, again.
TEST_F(Sign, SequenceShowsHidesAndRestarts) {
    const uint32_t p = sign(2, {0, 6, 6, 3, 6, 6, 5});
    const Frame shown{1, 0x400}, still{1, 0}, hidden{0, 0};
    EXPECT_EQ(run(p, 14), (std::vector<Frame>{shown, still, still, hidden, hidden, hidden, hidden, shown, still, still,
                                              hidden, hidden, hidden, hidden}));
    EXPECT_FALSE(gone(p));
}

// {1, 6, 4}: image 1 for two frames, then the sign ends in its third update
// and its run word is 0. The variant picks the second image table.
TEST_F(Sign, CommandFourEndsTheSignInTheSameUpdate) {
    for (uint8_t variant : {0, 1, 9}) {
        SCOPED_TRACE(int{variant});
        TearDown();
        SetUp();
        const uint32_t p = sign(1, {1, 6, 4, 2}, variant);
        const uint32_t image = variant != 0 ? 0x501 : 0x401;
        EXPECT_EQ(run(p, 10), (std::vector<Frame>{{1, image}, {1, 0}, {1, 0}}));
        EXPECT_EQ(destroyed, (std::vector<uint32_t>{p}));
        EXPECT_EQ(get32(ss::scene_fx_sign_runs + 4 * 5), 0u);
        EXPECT_EQ(get32(ss::scene_fx_sign_count), 6u);
    }
}

// The sign table clear ends every sign at its next update and keeps the count.
TEST_F(Sign, TableClearEndsEverySign) {
    const uint32_t a = sign(0, {2, 6, 5});
    put32(ss::scene_fx_sign_runs + 4 * 7, 1);
    run(a, 2);
    EXPECT_FALSE(gone(a));
    call(ss::scene_fx_sign_table_clear);
    for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(get32(ss::scene_fx_sign_runs + 4 * i), 0u) << i;
    EXPECT_EQ(get32(ss::scene_fx_sign_count), 6u);
    run(a, 1);
    EXPECT_EQ(destroyed, (std::vector<uint32_t>{a}));
}

}  // namespace
}  // namespace effect_life_test
