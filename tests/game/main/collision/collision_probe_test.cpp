// The collision probe over every carrier: each mesh asked in its own frame,
// the nearest hit kept (the earlier carrier on a tie), E slid along its face,
// the way to the slid position checked again, and the result block filled.
// The mesh walk and its corrected points are stood in for per mesh.
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "collision_fixture.h"

namespace collision_test {
namespace {

struct MeshHit {
    float distance;
    uint8_t attribute;
    V3 normal, slide, stop;
};
using MeshAnswer = std::function<std::optional<MeshHit>(V3 s, V3 e)>;

struct Asked {
    uint32_t mesh;
    V3 s, e;
};

class CollisionProbeTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        load_registered_functions();
        fake(sym::collision_mesh_hit).does([this](uint8_t*, MipsContext* c) {
            const uint32_t q = static_cast<uint32_t>(c->r4);
            const Asked a{get32(q), getv(q + 4), getv(q + 0x10)};
            asked_.push_back(a);
            c->r2 = 0;
            auto it = meshes_.find(a.mesh);
            if (it == meshes_.end()) return;
            const std::optional<MeshHit> h = it->second(a.s, a.e);
            if (!h) return;
            putf(q + 0x20, h->distance);
            put8(q + 0x1C, h->attribute);
            putf(q + 0x24, h->normal.x);
            putf(q + 0x28, h->normal.y);
            putf(q + 0x2C, h->normal.z);
            last_ = *h;
            c->r2 = 1;
        });
        fake(sym::collision_hit_slide_point).does([this](uint8_t*, MipsContext* c) { put_point(c, last_.slide); });
        fake(sym::collision_hit_stop_point).does([this](uint8_t*, MipsContext* c) { put_point(c, last_.stop); });
    }

    void put_point(MipsContext* c, V3 p) {
        putf(static_cast<uint32_t>(c->r5), p.x);
        putf(static_cast<uint32_t>(c->r6), p.y);
        putf(static_cast<uint32_t>(c->r7), p.z);
    }

    // Mesh i answers h in the nearest-hit pass and leaves the way to the slid
    // point clear.
    void mesh_hits(int i, MeshHit h) {
        meshes_[mesh(i)] = [h, this](V3, V3) -> std::optional<MeshHit> {
            if (asked_.size() <= first_pass_calls_) return h;
            return std::nullopt;
        };
    }

    uint32_t probe(V3 s, V3 e) {
        game::Guest g(rdram(), ctx());
        first_pass_calls_ = asked_.size();
        for (uint32_t c = game::main::collision::first_carrier(g); c != 0;
             c = game::main::collision::next_carrier(g, c)) {
            first_pass_calls_++;
        }
        ctx()->f12.fl = s.x;
        ctx()->f14.fl = s.y;
        GameTest::args({0, 0, game::f32_bits(s.z), game::f32_bits(e.x)});
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
        putf(sp + 0x10, e.y);
        putf(sp + 0x14, e.z);
        run_at(sym::collision_probe);
        return v0();
    }

    void expect_block_clear() {
        for (uint32_t a = gs(0x35A); a < gs(0x390); a++) EXPECT_EQ(get8(a), 0u) << std::hex << a;
    }

    std::map<uint32_t, MeshAnswer> meshes_;
    std::vector<Asked> asked_;
    MeshHit last_{};
    size_t first_pass_calls_ = 0;
};

TEST_F(CollisionProbeTest, WithoutCarriersOrHitsTheBlockIsClearedAndTheAnswerIsZero) {
    for (uint32_t a = gs(0x35A); a < gs(0x390); a++) put8(a, 0xAB);
    EXPECT_EQ(probe({0, 0, 0}, {1, 1, 1}), 0u);
    expect_block_clear();

    add_carrier(0);
    add_carrier(1);
    for (uint32_t a = gs(0x35A); a < gs(0x390); a++) put8(a, 0xAB);
    EXPECT_EQ(probe({0, 0, 0}, {1, 1, 1}), 0u);
    expect_block_clear();
    EXPECT_EQ(asked_.size(), 2u);
    EXPECT_EQ(get8(gs(0x390)), 0u);
    EXPECT_EQ(get8(gs(0x359)), 0u);
}

TEST_F(CollisionProbeTest, HitOnAnUnrotatedMeshFillsTheBlockInWorldUnits) {
    const uint32_t c = add_carrier(0, {100.0f, 10.0f, -20.0f});
    mesh_hits(0, {25.0f, 0xC5, {0, -10000.0f, 0}, {10, -0.25f, 10}, {10, -0.5f, 10}});
    // The way to the slid point is clear.
    ASSERT_EQ(probe({110, 5, -10}, {110, 15, -10}), 1u);

    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[0].mesh, mesh(0));
    EXPECT_EQ(asked_[0].s.x, 10.0f);
    EXPECT_EQ(asked_[0].s.y, -5.0f);
    EXPECT_EQ(asked_[0].e.y, 5.0f);
    EXPECT_EQ(asked_[0].e.z, 10.0f);
    // Pass 2: from S to the resolved position, in the mesh's frame.
    EXPECT_EQ(asked_[1].s.y, -5.0f);
    EXPECT_EQ(asked_[1].e.y, -0.25f);

    EXPECT_EQ(get8(gs(0x35A)), 5u);
    EXPECT_EQ(get8(gs(0x35B)), 3u);
    EXPECT_EQ(getf(gs(0x360)), -10000.0f);
    const V3 resolved = getv(gs(0x374));
    EXPECT_EQ(resolved.x, 110.0f);
    EXPECT_EQ(resolved.y, 9.75f);
    EXPECT_EQ(resolved.z, -10.0f);
    EXPECT_EQ(getf(gs(0x36C)), 9.75f - 15.0f);
    EXPECT_EQ(getf(gs(0x368)), 0.0f);
    EXPECT_EQ(getf(gs(0x384)), 9.5f);
    EXPECT_EQ(get32(gs(0x38C)), c);
    EXPECT_EQ(sin_->count() + cos_->count(), 0u);
}

TEST_F(CollisionProbeTest, NearestCarrierWinsAndAnEqualDistanceKeepsTheEarlierOne) {
    struct Case {
        float first, second;
        int winner;
    };
    for (const Case& k : {Case{30.0f, 20.0f, 1}, Case{20.0f, 30.0f, 0}, Case{25.0f, 25.0f, 0}}) {
        SCOPED_TRACE(k.first);
        meshes_.clear();
        put32(kParent + 0x08, 0);
        put32(carrier(0), 0);
        add_carrier(0);
        add_carrier(1);
        mesh_hits(0, {k.first, 0x01, {1, 0, 0}, {1, 1, 1}, {2, 2, 2}});
        mesh_hits(1, {k.second, 0x02, {0, 1, 0}, {3, 3, 3}, {4, 4, 4}});
        ASSERT_EQ(probe({0, 0, 0}, {50, 0, 0}), 1u);
        EXPECT_EQ(get32(gs(0x38C)), carrier(k.winner));
        EXPECT_EQ(get8(gs(0x35A)), static_cast<uint32_t>(k.winner + 1));
        EXPECT_EQ(getf(gs(0x374)), k.winner == 0 ? 1.0f : 3.0f);
        EXPECT_EQ(getf(gs(0x380)), k.winner == 0 ? 2.0f : 4.0f);
        EXPECT_EQ(getf(gs(0x35C)), k.winner == 0 ? 1.0f : 0.0f);
    }
}

TEST_F(CollisionProbeTest, FaceInTheWayOfTheSlidPointStopsTheMoverAtTheContactPoint) {
    add_carrier(0);
    add_carrier(1);
    add_carrier(2);
    mesh_hits(0, {25.0f, 0x01, {0, 0, 1}, {40, 0, 7}, {30, 0, 0}});
    // Mesh 1 lies across the way to the slid point; mesh 2 only records what
    // it is asked.
    meshes_[mesh(1)] = [](V3, V3 e) -> std::optional<MeshHit> {
        if (e.x == 40.0f && e.z == 7.0f) return MeshHit{1.0f, 0, {0, 0, 0}, {}, {}};
        return std::nullopt;
    };
    ASSERT_EQ(probe({0, 0, 0}, {50, 0, 0}), 1u);
    ASSERT_EQ(asked_.size(), 6u);
    // Later carriers test the segment to the updated position.
    EXPECT_EQ(asked_[5].e.x, 30.0f);
    EXPECT_EQ(asked_[5].e.z, 0.0f);
    EXPECT_EQ(getf(gs(0x374)), 30.0f);
    EXPECT_EQ(getf(gs(0x37C)), 0.0f);
    EXPECT_EQ(getf(gs(0x368)), 30.0f - 50.0f);
    EXPECT_EQ(get32(gs(0x38C)), carrier(0));
}

TEST_F(CollisionProbeTest, RotatedCarrierGetsTheSegmentInItsFrameAndGivesWorldResults) {
    // A quarter turn about y: world (x, z) = pos + (local z, -local x).
    add_carrier(0, {100.0f, 0.0f, 50.0f}, 0, 0x800, 0);
    mesh_hits(0, {4.0f, 0x02, {0, 0, 3.0f}, {1, 2, 3}, {4, 5, 6}});
    meshes_[mesh(0)] = [this](V3, V3 e) -> std::optional<MeshHit> {
        if (e.x == 1.0f && e.y == 2.0f && e.z == 0.0f) {
            return MeshHit{4.0f, 0x02, {0, 0, 3.0f}, {1, 2, 3}, {4, 5, 6}};
        }
        return std::nullopt;
    };
    ASSERT_EQ(probe({100, 2, 50}, {100, 2, 49}), 1u);
    EXPECT_EQ(asked_[0].s.x, 0.0f);
    EXPECT_EQ(asked_[0].e.x, 1.0f);
    EXPECT_EQ(asked_[0].e.z, 0.0f);
    // The normal turns with the mesh and keeps its length.
    EXPECT_EQ(getf(gs(0x35C)), 3.0f);
    EXPECT_EQ(getf(gs(0x364)), 0.0f);
    const V3 resolved = getv(gs(0x374));
    EXPECT_EQ(resolved.x, 103.0f);
    EXPECT_EQ(resolved.y, 2.0f);
    EXPECT_EQ(resolved.z, 49.0f);
    const V3 contact = getv(gs(0x380));
    EXPECT_EQ(contact.x, 106.0f);
    EXPECT_EQ(contact.y, 5.0f);
    EXPECT_EQ(contact.z, 46.0f);
}

}  // namespace
}  // namespace collision_test
