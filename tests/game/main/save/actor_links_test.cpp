// Linked actors: the id allocator, spawning with its refusals, release, the
// saved states entered directly, captured from the links and respawned from
// them, and the accessors by id.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kLinks = sym::actor_link_table;
constexpr uint32_t kRecords = sym::actor_state_records;
constexpr uint32_t kProcesses = 0x80320000;
constexpr uint32_t kLocation = 42;

uint32_t link(uint32_t i) { return kLinks + 12 * i; }
uint32_t record(uint32_t i) { return kRecords + 16 * i; }

class ActorLinksTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::location_number_get).returns(kLocation);
        spawn_a = &fake(sym::field::field_openable_spawn).records_stack(3);
        spawn_b = &fake(sym::field::field_openable_spawn_b).records_stack(3);
        for (testkit::Fake* f : {spawn_a, spawn_b}) {
            f->does([this](uint8_t*, MipsContext* c) { c->r2 = static_cast<int32_t>(next_process()); });
        }
        release = &fake(sym::field::field_openable_replace);
        call(sym::actor_links_reset);
    }
    uint32_t next_process() { return spawner_fails ? 0 : kProcesses + 0x100 * spawned++; }

    // Spawns through actor_spawn_linked (or its twin) at a point.
    uint32_t spawn(uint32_t id, uint32_t shape_a = 1, uint32_t shape_b = 0, bool kind_b = false, float x = 1.0f,
                   float y = 2.0f, float z = 3.0f, int16_t angle = 0x123) {
        ctx()->f12.fl = x;
        ctx()->f14.fl = y;
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29) - 32;
        put32(sp + 16, id);
        put32(sp + 20, shape_a);
        put32(sp + 24, shape_b);
        const auto saved = ctx()->r29;
        ctx()->r29 = static_cast<int32_t>(sp);
        args({0, 0, dirura::f32_bits(z), static_cast<uint32_t>(angle)});
        run_at(kind_b ? sym::actor_spawn_linked_b : sym::actor_spawn_linked);
        ctx()->r29 = saved;
        return v0();
    }
    void link_entry(uint32_t i, uint8_t flags, uint16_t id, uint32_t process, uint8_t a = 0, uint8_t b = 0) {
        put_bytes(link(i), {flags, 0});
        put16(link(i) + 2, id);
        put32(link(i) + 4, process);
        put_bytes(link(i) + 8, {a, b});
    }
    void record_entry(uint32_t i, uint8_t flags, uint16_t id, uint16_t location, int16_t x = 0, uint8_t byte1 = 0) {
        put_bytes(record(i), {flags, byte1});
        put16(record(i) + 2, static_cast<uint16_t>(x));
        put16(record(i) + 10, id);
        put16(record(i) + 14, location);
    }

    testkit::Fake* spawn_a;
    testkit::Fake* spawn_b;
    testkit::Fake* release;
    uint32_t spawned = 0;
    bool spawner_fails = false;
};

TEST_F(ActorLinksTest, NewIdsCountUpThenWrapAndSkipIdsInUse) {
    EXPECT_EQ(call(sym::actor_link_new_id), 1u);
    EXPECT_EQ(call(sym::actor_link_new_id), 2u);

    // The first pass does not look at the table.
    link_entry(0, 0x01, 33014, 0);
    put16(sym::actor_link_next_id, 33014);
    EXPECT_EQ(call(sym::actor_link_new_id), 33014u);
    EXPECT_EQ(get16(sym::actor_link_ids_wrapped), 0u);
    EXPECT_EQ(call(sym::actor_link_new_id), 1u);
    EXPECT_EQ(get16(sym::actor_link_ids_wrapped), 1u);

    link_entry(1, 0x01, 2, 0);
    link_entry(2, 0x03, 3, 0);
    link_entry(3, 0x00, 4, 0);  // not in use: its id is free again
    EXPECT_EQ(call(sym::actor_link_new_id), 4u);
    EXPECT_EQ(get16(sym::actor_link_next_id), 5u);

    // Once wrapped the counter passes 33014 and wraps as a u16.
    put16(sym::actor_link_next_id, 33014);
    EXPECT_EQ(call(sym::actor_link_new_id), 33015u);
    put16(sym::actor_link_next_id, 0xFFFF);
    EXPECT_EQ(call(sym::actor_link_new_id), 0xFFFFu);
    EXPECT_EQ(get16(sym::actor_link_next_id), 0u);
}

TEST_F(ActorLinksTest, SpawnFillsAnEntryAndHandsItToTheFieldCore) {
    const uint32_t id = spawn(0x0005, 45, 3, false, 10.5f, -2.0f, 7.25f, -5);
    EXPECT_EQ(id, 1u);  // a dynamic id replaces the argument
    ASSERT_EQ(spawn_a->count(), 1u);
    const auto& c = spawn_a->call();
    EXPECT_EQ(c.f12, 10.5f);
    EXPECT_EQ(c.f14, -2.0f);
    EXPECT_EQ(dirura::bits_f32(c.a[2]), 7.25f);
    EXPECT_EQ(c.a[3], static_cast<uint32_t>(-5));
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{link(0), 45, 3}));
    EXPECT_EQ(get_bytes(link(0), 10), (std::vector<uint8_t>{0x01, 0, 0, 1, 0x80, 0x32, 0, 0, 45, 3}));

    EXPECT_EQ(spawn(0x8005, 0, 2, true), 0x8005u);
    ASSERT_EQ(spawn_b->count(), 1u);
    EXPECT_EQ(get8(link(1)), 0x03u);
    EXPECT_EQ(get16(link(1) + 2), 0x8005u);
    EXPECT_EQ(spawn(0, 0, 0), 2u);  // id 0 too takes a fresh id
}

TEST_F(ActorLinksTest, SpawnRefusesWithoutChangingAnything) {
    record_entry(0, 0x01, 0x8009, 1);
    link_entry(0, 0x01, 0x8007, kProcesses + 0x1000);
    struct Case {
        const char* what;
        uint32_t id, shape_a, shape_b;
        bool kind_b;
    } cases[] = {
        {"first shape 46", 0x10, 46, 0, false},
        {"second shape 4", 0x10, 0, 4, false},
        {"kind B second shape 3", 0x10, 0, 3, true},
        {"linked already", 0x8007, 0, 0, false},
        {"recorded", 0x8009, 0, 0, true},
    };
    for (const Case& c : cases) {
        const auto before = snapshot();
        EXPECT_EQ(spawn(c.id, c.shape_a, c.shape_b, c.kind_b), 0u) << c.what;
        expect_only_changed(before, {});
    }
    for (uint32_t i = 1; i < 48; i++) link_entry(i, 0x01, static_cast<uint16_t>(0x100 + i), kProcesses);
    const auto before = snapshot();
    EXPECT_EQ(spawn(0x8100), 0u);  // the table is full
    expect_only_changed(before, {});
    EXPECT_EQ(spawn_a->count() + spawn_b->count(), 0u);
}

TEST_F(ActorLinksTest, ASpawnWithoutProcessKeepsItsEntryWhichCanBeReleased) {
    spawner_fails = true;
    EXPECT_EQ(spawn(0x8003), 0u);
    EXPECT_EQ(get8(link(0)), 0x01u);
    EXPECT_EQ(get32(link(0) + 4), 0u);
    EXPECT_EQ(call(sym::actor_link_get_flags, {0x8003}), 0x01u);
    EXPECT_EQ(call(sym::actor_link_b_get_shape, {0x8003}), 0xFF00u);
    EXPECT_EQ(call(sym::actor_set_position, {0x8003, 0, 0, 0}), 0u);
    call(sym::actor_states_capture);  // no process, no state to record
    EXPECT_EQ(get8(record(0)), 0u);
    EXPECT_EQ(call(sym::actor_link_release, {0x8003, 9}), 1u);
    EXPECT_EQ(get8(link(0)), 0u);
    EXPECT_EQ(release->count(), 0u);
}

TEST_F(ActorLinksTest, FindSkipsHiddenActorsAndAccessorsAnswerByEntry) {
    const uint32_t hidden = kProcesses + 0x1000, shown = kProcesses + 0x1100;
    put16(hidden + 0xA8, 0x0004);
    put16(shown + 0xA8, 0x0001);
    link_entry(0, 0x01, 0x8001, hidden, 7, 1);
    link_entry(1, 0x0F, 0x8001, shown, 9, 2);
    EXPECT_EQ(call(sym::actor_link_find, {0x18001}), link(1));  // the id is a u16
    EXPECT_EQ(call(sym::actor_link_get_shape, {0x8001}), 9u);
    EXPECT_EQ(call(sym::actor_link_b_get_shape, {0x8001}), 2u);

    struct Case {
        uint32_t fn;
        uint32_t arg1;
        uint32_t expected;
        uint32_t field;
        uint32_t value;
    } setters[] = {
        {sym::actor_link_set_byte1, 0x1AB, 1, 1, 0xAB},
        {sym::actor_link_set_shape, 0x44, 1, 8, 0x44},
        {sym::actor_link_set_flags, 0x07, 1, 0, 0x07},
        {sym::actor_link_mark_release, 0, 1, 0, 0x17},
    };
    for (const auto& s : setters) {
        EXPECT_EQ(call(s.fn, {0x8001, s.arg1}), s.expected) << std::hex << s.fn;
        EXPECT_EQ(get8(link(1) + s.field), s.value) << std::hex << s.fn;
        EXPECT_EQ(call(s.fn, {0x8002, s.arg1}), 0u) << std::hex << s.fn;  // not found
    }
    for (uint32_t getter :
         {sym::actor_link_get_byte1, sym::actor_link_get_flags, sym::actor_link_get_shape, sym::actor_link_b_get_shape})
        EXPECT_EQ(call(getter, {0x8002}), 0xFF00u) << std::hex << getter;

    // Kind-B tests by flags: 0x17 has kind B and 0x04 but not 0x08.
    EXPECT_EQ(call(sym::actor_link_is_b, {0x8001}), 1u);
    EXPECT_EQ(call(sym::actor_link_b_flag4, {0x8001}), 1u);
    EXPECT_EQ(call(sym::actor_link_b_flag8, {0x8001}), 0u);
    call(sym::actor_link_set_flags, {0x8001, 0x0D});
    EXPECT_EQ(call(sym::actor_link_b_flag4, {0x8001}), 0u);
    EXPECT_EQ(call(sym::actor_link_b_flag8, {0x8001}), 0u);
    EXPECT_EQ(call(sym::actor_link_is_b, {0x8001}), 0u);
    EXPECT_EQ(call(sym::actor_link_b_set_process_flag8, {0x8001}), 0u);
    EXPECT_EQ(get16(shown + 0xA8), 0x0001u);  // not kind B: untouched
    call(sym::actor_link_set_flags, {0x8001, 0x0B});
    EXPECT_EQ(call(sym::actor_link_b_flag8, {0x8001}), 1u);
    EXPECT_EQ(call(sym::actor_link_b_set_process_flag8, {0x8001}), 0u);
    EXPECT_EQ(get16(shown + 0xA8), 0x0009u);
}

TEST_F(ActorLinksTest, KindBStepsGoToTheFieldCoreOnlyForKindBWithAProcess) {
    auto& activate = fake(sym::field::field_openable_start_open).returns(1);
    auto& advance = fake(sym::field::field_openable_start_close).returns(1);
    link_entry(0, 0x03, 0x20, kProcesses);
    link_entry(1, 0x01, 0x21, kProcesses + 0x100);
    link_entry(2, 0x03, 0x22, 0);
    EXPECT_EQ(call(sym::actor_link_b_activate, {0x20}), 1u);
    EXPECT_EQ(call(sym::actor_link_b_advance, {0x20}), 1u);
    for (uint32_t id : {0x21u, 0x22u, 0x23u}) {
        EXPECT_EQ(call(sym::actor_link_b_activate, {id}), 0u) << id;
        EXPECT_EQ(call(sym::actor_link_b_advance, {id}), 0u) << id;
    }
    ASSERT_EQ(activate.count(), 1u);
    EXPECT_EQ(activate.call().a[0], kProcesses);
    EXPECT_EQ(advance.count(), 1u);
}

TEST_F(ActorLinksTest, PositionIsSetAndReadThroughTheProcess) {
    const uint32_t p = kProcesses + 0x200;
    link_entry(3, 0x01, 0x30, p);
    ctx()->r29 -= 32;
    put32(static_cast<uint32_t>(ctx()->r29) + 16, 0x11234);
    args({0x30, dirura::f32_bits(1.5f), dirura::f32_bits(-2.5f), dirura::f32_bits(8.0f)});
    run_at(sym::actor_set_position);
    ctx()->r29 += 32;
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(getf(p + 0x90), 1.5f);
    EXPECT_EQ(getf(p + 0x94), -2.5f);
    EXPECT_EQ(getf(p + 0x98), 8.0f);
    EXPECT_EQ(get16(p + 0x9C), 0x1234u);

    const uint32_t block = 0x80330000;
    EXPECT_EQ(call(sym::actor_get_position, {0x30, block}), 1u);
    EXPECT_EQ(getf(block + 0), 1.5f);
    EXPECT_EQ(getf(block + 8), 8.0f);
    EXPECT_EQ(get16(block + 12), 0x1234u);
    EXPECT_EQ(call(sym::actor_get_position, {0x31, block}), 0u);
}

TEST_F(ActorLinksTest, ReleaseFreesTheEntryItsProcessAndItsRecord) {
    record_entry(5, 0x01, 0x8010, 3);
    link_entry(2, 0x01, 0x8010, kProcesses + 0x300);
    EXPECT_EQ(call(sym::actor_link_release, {0x8010, 0x10007}), 1u);
    EXPECT_EQ(get8(link(2)), 0u);
    EXPECT_EQ(get8(record(5)), 0u);
    ASSERT_EQ(release->count(), 1u);
    EXPECT_EQ(release->call().a[0], kProcesses + 0x300);
    EXPECT_EQ(release->call().a[1], 7u);
    EXPECT_EQ(call(sym::actor_link_release, {0x8010, 0}), 0u);

    // Marked entries are released in bulk; dynamic ids are dropped without
    // their processes.
    link_entry(0, 0x11, 0x40, kProcesses);
    link_entry(1, 0x01, 0x41, kProcesses + 0x100);
    link_entry(2, 0x11, 0x8011, kProcesses + 0x200);
    link_entry(3, 0x01, 0x8012, kProcesses + 0x300);
    call(sym::actor_links_release_marked);
    EXPECT_EQ(release->count(), 3u);
    EXPECT_EQ(get8(link(0)), 0u);
    EXPECT_EQ(get8(link(1)), 0x01u);
    EXPECT_EQ(get8(link(2)), 0u);
    call(sym::actor_links_release_dynamic);
    EXPECT_EQ(get8(link(1)), 0u);
    EXPECT_EQ(get8(link(3)), 0x01u);
    EXPECT_EQ(release->count(), 3u);
}

TEST_F(ActorLinksTest, StatesAreAddedOnlyForNewPersistentIds) {
    auto add = [this](uint32_t fn, uint32_t id, uint32_t flags) {
        ctx()->f12.fl = 10.7f;
        ctx()->f14.fl = -20.2f;
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29) - 48;
        const uint32_t words[] = {id, 0x105, 0x1FE, 0x10077, flags, 0x1AA};
        for (uint32_t i = 0; i < 6; i++) put32(sp + 16 + 4 * i, words[i]);
        const auto saved = ctx()->r29;
        ctx()->r29 = static_cast<int32_t>(sp);
        args({0, 0, dirura::f32_bits(30.9f), 0x1ABCD});
        run_at(fn);
        ctx()->r29 = saved;
        return v0();
    };
    EXPECT_EQ(add(sym::actor_state_add, 0x8001, 0x40), 1u);
    EXPECT_EQ(get_bytes(record(0), 16), (std::vector<uint8_t>{0x41, 0xAA, 0x00, 0x0A, 0xFF, 0xEC, 0x00, 0x1E, 0xAB,
                                                              0xCD, 0x80, 0x01, 0x05, 0xFE, 0x00, 0x77}));
    EXPECT_EQ(add(sym::actor_state_add_b, 0x8002, 0x00), 1u);
    EXPECT_EQ(get8(record(1)), 0x03u);
    const auto before = snapshot();
    EXPECT_EQ(add(sym::actor_state_add_b, 0x7FFF, 0), 0u);
    EXPECT_EQ(add(sym::actor_state_add, 0x8002, 0), 0u);
    for (uint32_t i = 2; i < 32; i++) put8(record(i), 0x01);
    EXPECT_EQ(add(sym::actor_state_add, 0x8003, 0), 0u);  // no free record
    expect_only_changed(before, {{record(2), record(32)}});
}

TEST_F(ActorLinksTest, CaptureRecordsLinkedActorsAndRespawnBringsThemBack) {
    const uint32_t p = kProcesses + 0x800, q = kProcesses + 0x900;
    putf(p + 0x90, 10.7f);
    putf(p + 0x94, -20.2f);
    putf(p + 0x98, 30.9f);
    put16(p + 0x9C, 0x0F00);
    putf(q + 0x90, -1.0f);
    put16(q + 0x9C, 0x8001);
    link_entry(0, 0x0B, 0x8020, p, 12, 2);
    put8(link(0) + 1, 0x66);
    link_entry(1, 0x01, 0x0020, q);  // dynamic: not recorded
    link_entry(2, 0x11, 0x8021, q, 3);
    link_entry(3, 0x00, 0x8022, q);         // not in use
    record_entry(0, 0x01, 0x8021, 7, 555);  // an earlier record of a linked id is replaced
    record_entry(1, 0x01, 0x8030, 7, 444);  // one of an actor no longer linked stays
    call(sym::actor_states_capture);
    // 0x8020 takes the first free record; 0x8021's old record is emptied first
    // and then taken again.
    EXPECT_EQ(get_bytes(record(2), 16), (std::vector<uint8_t>{0x0B, 0x66, 0x00, 0x0A, 0xFF, 0xEC, 0x00, 0x1E, 0x0F,
                                                              0x00, 0x80, 0x20, 12, 2, 0x00, kLocation}));
    EXPECT_EQ(get8(record(0)), 0x11u);
    EXPECT_EQ(get16(record(0) + 10), 0x8021u);
    EXPECT_EQ(get16(record(0) + 2), 0xFFFFu);  // -1.0
    EXPECT_EQ(get_bytes(record(1), 16),
              (std::vector<uint8_t>{0x01, 0, 0x01, 0xBC, 0, 0, 0, 0, 0, 0, 0x80, 0x30, 0, 0, 0, 7}));
    EXPECT_EQ(get8(record(3)), 0u);

    // A new scene: the links are gone, the records of this location respawn.
    call(sym::actor_links_reset);
    record_entry(5, 0x01, 0x8040, kLocation + 1);  // another location
    record_entry(6, 0x01, 0x0000, kLocation);      // no id
    call(sym::actor_states_respawn);
    ASSERT_EQ(spawn_a->count(), 1u);               // 0x8021
    ASSERT_EQ(spawn_b->count(), 1u);               // 0x8020 was kind B
    EXPECT_EQ(spawn_a->call().a[3], 0xFFFF8001u);  // the angle as s16
    EXPECT_EQ(spawn_a->call().f12, -1.0f);
    const auto& b = spawn_b->call();
    EXPECT_EQ(b.f12, 10.0f);
    EXPECT_EQ(b.f14, -20.0f);
    EXPECT_EQ(dirura::bits_f32(b.a[2]), 30.0f);
    EXPECT_EQ(b.a[3], 0x0F00u);
    EXPECT_EQ(b.stack, (std::vector<uint32_t>{link(1), 12, 2}));
    EXPECT_EQ(get_bytes(link(0), 4), (std::vector<uint8_t>{0x11, 0x00, 0x80, 0x21}));
    EXPECT_EQ(get_bytes(link(1), 4), (std::vector<uint8_t>{0x0B, 0x66, 0x80, 0x20}));
    EXPECT_EQ(get8(record(0)), 0x11u);  // the records keep their flags
    EXPECT_EQ(get8(record(2)), 0x0Bu);
    EXPECT_EQ(get8(link(2)), 0u);

    // A full record table leaves an actor unrecorded.
    for (uint32_t i = 0; i < 32; i++) put8(record(i), 0x01);
    link_entry(4, 0x01, 0x8050, p);
    call(sym::actor_states_capture);
    for (uint32_t i = 0; i < 32; i++) EXPECT_NE(get16(record(i) + 10), 0x8050u) << i;
}

TEST_F(ActorLinksTest, ClearAndResetEmptyTheirTables) {
    for (uint32_t a = kRecords - 8; a < link(48) + 8; a++) put8(a, 0xEE);
    const auto before = snapshot();
    call(sym::actor_links_reset);
    call(sym::actor_records_clear);
    std::vector<std::pair<uint32_t, uint32_t>> cleared = {{sym::actor_link_next_id, sym::actor_link_next_id + 4},
                                                          {kRecords, kRecords + 512}};
    for (uint32_t i = 0; i < 48; i++) cleared.push_back({link(i), link(i) + 10});
    expect_only_changed(before, cleared);
    EXPECT_EQ(get16(sym::actor_link_next_id), 1u);
    EXPECT_EQ(get16(sym::actor_link_ids_wrapped), 0u);
    EXPECT_EQ(get8(link(47) + 9), 0u);
    EXPECT_EQ(get16(link(47) + 10), 0xEEEEu);
    EXPECT_EQ(get8(kRecords + 511), 0u);
    EXPECT_EQ(call(sym::slot_block_address), kRecords);
    EXPECT_EQ(call(sym::slot_block_size), 512u);
}

}  // namespace
