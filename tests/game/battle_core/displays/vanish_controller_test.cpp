// The vanish process: the flicker and the pieces it clones, the sparks, the
// flares and the end of the effect.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "../results/results_fixture.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace {

using results_test::ResultsTest;

float as_float(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

constexpr uint32_t kFighter = 0x80600800;
constexpr uint32_t kFighterModel = 0x80600A00;
constexpr uint32_t kPartWords = 0x80600B00;
constexpr uint32_t kModels = 0x80630000;    // the fighter's part model records, 0x100 apart
constexpr uint32_t kChildren = 0x80640000;  // created pieces, 0x100 apart
constexpr uint32_t kClones = 0x80650000;    // their objects, 0x100 apart; models at +0x80
constexpr uint32_t kEffectState = sym::game_state + 0xB9A;

class VanishControllerTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* ctx) {
            uint32_t v = 0;
            if (!drawn_.empty()) {
                v = drawn_.front();
                drawn_.pop_front();
            }
            ctx->r2 = v;
        });
        rgb_ = &fake(sym::object_set_rgb);
        sound_ = &fake(sym::sound_play);
        spawn_ = &fake(sym::spawn_positioned_process).records_stack(14);
        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* ctx) {
            const bool ok = child_answers_.empty() || child_answers_[children_made_++ % child_answers_.size()];
            ctx->r2 = ok ? static_cast<int64_t>(kChildren + 0x100 * clones_++) : 0;
        });
        object_ = &fake(sym::object_create).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t child = static_cast<uint32_t>(ctx->r4);
            const uint32_t n = (child - kChildren) / 0x100;
            if (!object_answers_.empty() && !object_answers_[objects_made_++ % object_answers_.size()]) {
                ctx->r2 = 0;
                return;
            }
            // The clone parameter block as it stood when this object was made.
            params_.push_back({get32(sym::battle_core::vanish_clone_params + 0x14),
                               get16(sym::battle_core::vanish_clone_params + 0x18),
                               get32(sym::battle_core::vanish_clone_params + 0x1C)});
            const uint32_t obj = kClones + 0x100 * n;
            put32(obj + 0x2C, obj + 0x80);
            ctx->r2 = obj;
        });
        // A part's position: (10 i, 20 i, 30 i).
        point_ = &fake(sym::model_point_get).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t out = static_cast<uint32_t>(ctx->r4), i = static_cast<uint32_t>(ctx->r6) & 0xFFFF;
            putf(out, 10.0f * i);
            putf(out + 4, 20.0f * i);
            putf(out + 8, 30.0f * i);
            ctx->r2 = out;
        });
        put32(sym::battle_core::silhouette_target, kFighter);
        put32(sym::battle_core::silhouette_target_object, object(0));
        put32(kFighter + 0x5C, kFighterModel);
        put32(kFighterModel + 0x04, kPartWords);
        put32(kFighter + 0x24, object(0));
    }
    static uint32_t model(uint32_t i) { return kModels + 0x100 * i; }
    // The fighter's parts: one part word each; object i has model record i
    // with resource id 0x100 + i and model entry 0x1000 + i.
    void parts(const std::vector<int32_t>& words) {
        put8(kProcess + 0x94, static_cast<uint8_t>(words.size()));
        std::vector<uint32_t>& objects = lists_[kFighter];
        objects.clear();
        for (uint32_t i = 0; i < words.size(); i++) {
            put32(kPartWords + 4 * i, static_cast<uint32_t>(words[i]));
            put32(object(i) + 0x2C, model(i));
            put8(object(i) + 0x22, 1);
            put16(model(i) + 0x00, static_cast<uint16_t>(0x100 + i));
            put32(model(i) + 0x28, 0x1000 + i);
            objects.push_back(object(i));
        }
        putf(model(0) + 0x18, 1.5f);
        putf(model(0) + 0x1C, 2.5f);
        putf(model(0) + 0x20, 3.5f);
    }
    struct Params {
        uint32_t kind, resource, entry;
    };
    std::deque<uint32_t> drawn_;
    std::vector<bool> child_answers_, object_answers_;
    std::vector<Params> params_;
    uint32_t clones_ = 0, children_made_ = 0, objects_made_ = 0;
    testkit::Fake *random_ = nullptr, *rgb_ = nullptr, *sound_ = nullptr, *spawn_ = nullptr;
    testkit::Fake *child_ = nullptr, *object_ = nullptr, *point_ = nullptr;
};

TEST_F(VanishControllerTest, FlickersElevenFramesTintingOnlyPresentPartsButTheRoot) {
    parts({0, 0, -1, 0});
    for (uint32_t frame = 0; frame < 11; frame++) {
        drawn_ = {10 + frame, 20, 30, 40};
        handle(sym::battle_core::fragment_spawner);
    }
    EXPECT_EQ(random_->count(), 44u);
    ASSERT_EQ(rgb_->count(), 22u);  // parts 1 and 3, eleven frames
    EXPECT_EQ(rgb_->call(0).a[0], object(1));
    EXPECT_EQ(rgb_->call(1).a[0], object(3));
    const testkit::FakeCall& last = rgb_->calls().back();
    EXPECT_EQ(last.a[1], 20u);
    EXPECT_EQ(last.a[2], 20u);
    EXPECT_EQ(last.a[3], 30u);
    EXPECT_EQ(last.stack.at(0) & 0xFF, 40u);
    EXPECT_EQ(get16(kProcess + 0x90), 11u);
    EXPECT_EQ(get8(object(0) + 0x22), 1u);
    EXPECT_EQ(child_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(VanishControllerTest, TwelfthFrameHidesTheFighterAndClonesEachPresentPart) {
    parts({0, 0, -1, 0});
    put16(kProcess + 0x90, 11);
    handle(sym::battle_core::fragment_spawner);

    EXPECT_EQ(get8(object(0) + 0x22), 0u);
    ASSERT_EQ(child_->count(), 2u);
    EXPECT_EQ(child_->call().a[0], kProcess);
    EXPECT_EQ(child_->call().a[1], sym::battle_core::vanish_piece_descriptor);
    ASSERT_EQ(params_.size(), 2u);
    EXPECT_EQ(params_[0].kind, 0x301u);
    EXPECT_EQ(params_[0].resource, 0x101u);
    EXPECT_EQ(params_[0].entry, 0x1001u);
    EXPECT_EQ(params_[1].resource, 0x103u);
    EXPECT_EQ(params_[1].entry, 0x1003u);
    EXPECT_EQ(object_->call().a[1], sym::battle_core::vanish_piece_object);
    const uint32_t clone = kClones + 0x100;  // the second clone, of part 3
    EXPECT_EQ(get32(clone + 0x24), 0x80000900u);
    EXPECT_EQ(getf(clone + 0x80 + 0x18), 1.5f);
    EXPECT_EQ(getf(clone + 0x80 + 0x20), 3.5f);
    EXPECT_EQ(get32(clone + 0x80 + 0x30), sym::battle_core::fragment_display_list | 0x40000000u);
    EXPECT_EQ(getf(clone + 0x80 + 0x04), 30.0f);
    EXPECT_EQ(getf(clone + 0x80 + 0x08), 60.0f);
    EXPECT_EQ(getf(clone + 0x80 + 0x0C), 90.0f);
    EXPECT_EQ(point_->call(1).a[1], kFighter);
    EXPECT_EQ(point_->call(1).a[2] & 0xFFFF, 3u);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 0x139u);
    EXPECT_EQ(next_handler(), sym::battle_core::vanish_sparks);
}

TEST_F(VanishControllerTest, APieceWhoseProcessOrObjectCannotBeHadIsLeftOut) {
    parts({0, 0, 0, 0});
    put16(kProcess + 0x90, 11);
    child_answers_ = {false, true, true};  // part 1 gets no process
    object_answers_ = {false, true};       // part 2 gets no object
    handle(sym::battle_core::fragment_spawner);

    EXPECT_EQ(child_->count(), 3u);
    ASSERT_EQ(params_.size(), 1u);
    EXPECT_EQ(params_[0].resource, 0x103u);
    ASSERT_EQ(destroy_->count(), 1u);  // the objectless piece of part 2
    EXPECT_EQ(destroy_->call().a[0], kChildren);
    EXPECT_EQ(point_->count(), 1u);
    EXPECT_EQ(next_handler(), sym::battle_core::vanish_sparks);
}

TEST_F(VanishControllerTest, ASinglePartFighterIsHiddenWithoutClones) {
    parts({0});
    put16(kProcess + 0x90, 11);
    handle(sym::battle_core::fragment_spawner);
    EXPECT_EQ(get8(object(0) + 0x22), 0u);
    EXPECT_EQ(child_->count(), 0u);
    EXPECT_EQ(next_handler(), sym::battle_core::vanish_sparks);
}

TEST_F(VanishControllerTest, FiveSparksAtRandomPartsFadingByTheirRandomNumber) {
    parts({0, 0, 0});
    putf(sym::battle_core::vanish_spark_speed, 0.75f);
    putd(sym::battle_core::vanish_spark_scale, 0.5);
    drawn_ = {2, 6, 0, 0, 1, 9, 0, 3, 2, 1};
    handle(sym::battle_core::vanish_sparks);

    EXPECT_EQ(random_->call(0).a[0], 3u);
    EXPECT_EQ(random_->call(1).a[0], 10u);
    ASSERT_EQ(spawn_->count(), 5u);
    const testkit::FakeCall& first = spawn_->call(0);  // part 2, r = 6
    EXPECT_EQ(first.f12, 20.0f);
    EXPECT_EQ(first.f14, 40.0f);
    EXPECT_EQ(as_float(first.a[2]), 60.0f);
    EXPECT_EQ(as_float(first.stack[0]), 0.75f);
    EXPECT_EQ(first.stack[9], 128u + 24u);
    EXPECT_EQ(static_cast<int32_t>(first.stack[10]), -6);
    EXPECT_EQ(as_float(first.stack[11]), 3.0f);
    EXPECT_EQ(first.stack[12], 1u);
    EXPECT_EQ(first.stack[3], 255u);
    EXPECT_EQ(first.stack[4], 255u);
    EXPECT_EQ(first.stack[5], 0u);
    const testkit::FakeCall& still = spawn_->call(1);  // r = 0: no fade, no size
    EXPECT_EQ(static_cast<int32_t>(still.stack[10]), 0);
    EXPECT_EQ(as_float(still.stack[11]), 0.0f);
    EXPECT_EQ(next_handler(), sym::battle_core::vanish_flares);
}

TEST_F(VanishControllerTest, FlaresRunFifteenFramesAboutTheRootThenWait) {
    parts({0, 0});
    putf(model(0) + 0x04, 100.0f);
    putf(model(0) + 0x08, 200.0f);
    putf(model(0) + 0x0C, 300.0f);
    putd(sym::battle_core::vanish_flare_spread, 0.5);
    putd(sym::battle_core::vanish_flare_scale, 0.25);
    put16(kProcess + 0x90, 12);
    for (uint32_t frame = 0; frame < 15; frame++) {
        EXPECT_EQ(goto_->count(), 0u) << frame;
        drawn_ = {4, 70, 10, 30};
        handle(sym::battle_core::vanish_flares);
    }
    EXPECT_EQ(next_handler(), sym::battle_core::vanish_wait_end);
    ASSERT_EQ(spawn_->count(), 15u);
    const testkit::FakeCall& flare = spawn_->call(0);
    EXPECT_EQ(flare.f12, 110.0f);
    EXPECT_EQ(flare.f14, 205.0f);
    EXPECT_EQ(as_float(flare.a[2]), 290.0f);
    EXPECT_EQ(flare.stack[9], 96u);
    EXPECT_EQ(static_cast<int32_t>(flare.stack[10]), -2);
    EXPECT_EQ(as_float(flare.stack[11]), 1.0f);
    EXPECT_EQ(flare.stack[12], 0u);
}

TEST_F(VanishControllerTest, EndsOnlyWhenNoPieceIsLeft) {
    put16(kEffectState, 1);
    put32(kProcess + 0x08, kChildren);
    handle(sym::battle_core::vanish_wait_end);
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(get16(kEffectState), 1u);

    put32(kProcess + 0x08, 0);
    handle(sym::battle_core::vanish_wait_end);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    EXPECT_EQ(get16(kEffectState), 2u);
}

}  // namespace
