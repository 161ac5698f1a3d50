// Scene actor modules 03, 04 and 05 through their registered members: the
// init and the handler chain to the main handler, the timed image schedules
// (03 has two on one image word, 05 one), the extra display object under
// part 12 (04 and 05), the option words of 05, the tracked points of 04 and
// the parts fade of 03 and 04.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"
#include "testkit/wide_arith.h"

namespace {

namespace ss = sym::scene_script;

// The actor: its process, model_animation record, the object list the run
// loop hands the handlers, display objects and their model records.
constexpr uint32_t kProcess = 0x80200000, kAnim = 0x80201000, kObjects = 0x80202000;
constexpr uint32_t kObjectBase = 0x80210000, kModelBase = 0x80220000;
constexpr uint32_t kParts = 20;
constexpr uint32_t kMessageB = 0x80205010;
// Model-table records: a header of two resource ids and an entry array.
constexpr uint32_t kRecordBase = 0x80230000;
// The extra object object_create_under hands out.
constexpr uint32_t kExtraObject = 0x80240000, kExtraModel = 0x80241000;
constexpr uint32_t kLowMemory = 0x80000000;

constexpr uint32_t object_of(uint32_t part) { return kObjectBase + 0x40 * part; }
constexpr uint32_t model_of(uint32_t part) { return kModelBase + 0x80 * part; }

class ActorModules0305Test : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        install(true);
    }
    // The actor's records and the fakes; with `fake_gate` false the release
    // gate of holder C answers for itself.
    void install(bool fake_gate) {
        load_registered_functions();
        put32(kProcess + 0x24, object_of(0));
        put32(kProcess + 0x5C, kAnim);
        for (uint32_t part = 0; part < kParts; part++) {
            put32(kObjects + 4 * part, object_of(part));
            put32(sym::process_object_list + 4 * part, object_of(part));
            put32(object_of(part) + 0x2C, model_of(part));
            put8(object_of(part) + 0x22, 1);
        }
        if (fake_gate) held_ = &fake(ss::scene_actors_held).returns(0);
        goto_ = &fake(sym::process_goto);
        list_ = &fake(sym::process_list_objects);
        fake(sym::model_set_parts_vec3_18);
        animate_ex_ = &fake(sym::model_animate_ex).returns(0);
        animate_ = &fake(sym::model_animate).returns(0);
        point_ = &fake(sym::model_get_point_position);
        bind_ = &fake(sym::model_bind_word40);
        kind_ = &fake(sym::actor_start_by_kind).records_stack(1);
        fake(ss::scene_clock_elapsed_us).does([this](uint8_t*, MipsContext* c) { testkit::ret64(c, clock_us_); });
        fake(sym::u64_to_double).does(testkit::u64_to_double_model);
        create_ = &fake(sym::object_create_under).returns(kExtraObject);
        put32(kExtraObject + 0x2C, kExtraModel);
        fade_start_ = &fake(ss::scene_actor_fade_start).records_stack(4);
        fade_step_ = &fake(ss::scene_actor_fade_step).returns(0);
    }

    // A model-table id whose header holds resource ids (first, second) and
    // whose entry n is 0x0D000000 + 0x100 * n + id.
    void table(uint32_t id, uint16_t first, uint16_t second) {
        const uint32_t record = kRecordBase + 0x100 * (id % 64);
        put32(sym::model_table + 4 * (id - 1), record);
        put32(record, record + 0x10);
        put32(record + 4, record + 0x20);
        put16(record + 0x10, first);
        put16(record + 0x12, second);
        for (uint32_t n = 0; n < 8; n++) put32(record + 0x20 + 4 * n, entry(id, n));
    }
    static uint32_t entry(uint32_t id, uint32_t n) { return 0x0D000000 + 0x100 * n + id; }

    void frame(uint32_t handler) { call(handler, {kProcess, kObjects}); }

    // The entries of a schedule table: {due seconds, mode}.
    void schedule(uint32_t table, uint32_t unit, const std::vector<std::pair<float, int32_t>>& entries) {
        for (size_t i = 0; i < entries.size(); i++) {
            putf(table + 8 * i, entries[i].first);
            put32(table + 8 * i + 4, static_cast<uint32_t>(entries[i].second));
        }
        putd(unit, 1000000.0);
    }
    uint64_t start_of(uint32_t word) const { return (uint64_t{get32(word)} << 32) | get32(word + 4); }
    // The entries model_bind_word40 bound on the process, in order.
    std::vector<uint32_t> bound() const {
        std::vector<uint32_t> out;
        for (const auto& c : bind_->calls()) {
            EXPECT_EQ(c.a[0], kProcess);
            out.push_back(c.a[1] * 1000 + c.a[2]);
        }
        return out;
    }

    uint64_t clock_us_ = 0;
    testkit::Fake *held_ = nullptr, *goto_, *list_, *animate_ex_, *animate_, *point_, *bind_, *kind_, *create_;
    testkit::Fake *fade_start_, *fade_step_;
};

// The three modules' init and wait handler: the init stores the process,
// clears the request and module words, sets the result word to 1 and starts
// the kind actor towards the wait handler; the wait handler stays until the
// first display object exists, then binds entry 0 of the image table and goes
// on. Option words set by the area before the process exists are kept.
TEST_F(ActorModules0305Test, InitStartsTheKindActorAndTheWaitBindsTheImage) {
    struct Case {
        const char* name;
        uint32_t init, wait, next, kind, image_table;
        std::vector<uint32_t> cleared, kept;
        uint32_t process_word, result_word;
    };
    const std::vector<Case> cases = {
        {"03",
         ss::scene_actor03_init,
         ss::scene_actor03_wait_handler,
         ss::scene_actor03_main_handler,
         48,
         48,
         {ss::scene_actor03_a_word, ss::scene_actor03_b_word, ss::scene_actor03_timed_word,
          ss::scene_actor03_timed_word_b, ss::scene_actor03_busy_word},
         {},
         ss::scene_actor03_process_word,
         ss::scene_actor03_result_word},
        {"04",
         ss::scene_actor04_init,
         ss::scene_actor04_wait_handler,
         ss::scene_actor04_extra_handler,
         284,
         280,
         {ss::scene_actor04_a_word, ss::scene_actor04_b_word, ss::scene_actor04_busy_word},
         {ss::scene_actor04_option_a, ss::scene_actor04_option_b},
         ss::scene_actor04_process_word,
         ss::scene_actor04_result_word},
        {"05",
         ss::scene_actor05_init,
         ss::scene_actor05_wait_handler,
         ss::scene_actor05_extra_handler,
         87,
         87,
         {ss::scene_actor05_a_word, ss::scene_actor05_b_word, ss::scene_actor05_timed_word},
         {ss::scene_actor05_option_a, ss::scene_actor05_option_b, ss::scene_actor05_option_c},
         ss::scene_actor05_process_word,
         ss::scene_actor05_result_word},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        for (uint32_t w : k.cleared) put32(w, 0x5A5A);
        for (uint32_t w : k.kept) put32(w, 0x77);
        call(k.init, {kProcess});
        EXPECT_EQ(get32(k.process_word), kProcess);
        EXPECT_EQ(get32(k.result_word), 1u);
        for (uint32_t w : k.cleared) EXPECT_EQ(get32(w), 0u);
        for (uint32_t w : k.kept) EXPECT_EQ(get32(w), 0x77u);
        ASSERT_EQ(kind_->count(), 1u);
        const auto& start = kind_->call();
        EXPECT_EQ(start.a[0], kProcess);
        EXPECT_EQ(start.a[1], k.kind);
        EXPECT_EQ(start.a[2], 0u);
        EXPECT_EQ(start.a[3], 4u);
        EXPECT_EQ(start.stack[0], k.wait);

        put32(kProcess + 0x24, 0);
        call(k.wait, {kProcess});
        EXPECT_EQ(bind_->count(), 0u);
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call(0).a[1], k.wait);
        put32(kProcess + 0x24, object_of(0));
        call(k.wait, {kProcess});
        EXPECT_EQ(bound(), std::vector<uint32_t>{k.image_table * 1000});
        ASSERT_EQ(goto_->count(), 2u);
        EXPECT_EQ(goto_->call(1).a[1], k.next);
    }
}

// While the actors are held the main handlers only re-enter themselves:
// neither schedule, the fade, the extra object's visibility nor a pending
// request moves, and the result word keeps its 1.
TEST_F(ActorModules0305Test, HeldModulesRunNoExtras) {
    held_->returns(1);
    put32(ss::scene_actor03_timed_word, 1);
    put32(ss::scene_actor03_timed_word_b, 1);
    put32(ss::scene_actor03_busy_word, 1);
    put32(ss::scene_actor03_result_word, 1);
    put32(ss::scene_actor03_b_word, kMessageB);
    put32(ss::scene_actor04_option_a, 1);
    put32(ss::scene_actor04_extra_object, kExtraObject);
    put32(ss::scene_actor04_busy_word, 1);
    put32(ss::scene_actor05_timed_word, 1);
    clock_us_ = 100000000;
    const auto before = snapshot();
    for (uint32_t handler :
         {ss::scene_actor03_main_handler, ss::scene_actor04_main_handler, ss::scene_actor05_main_handler}) {
        frame(handler);
        EXPECT_EQ(goto_->calls().back().a[1], handler);
    }
    expect_only_changed(before, {});
    const std::vector<uint32_t> log = call_log();
    for (uint32_t f : log) EXPECT_TRUE(f == ss::scene_actors_held || f == sym::process_goto) << std::hex << f;
    EXPECT_EQ(call(ss::scene_actor03_result), 0u);
}

// Module 03's main handler steps schedule A, schedule B and the fade in this
// order after the core, each only while its word is set.
TEST_F(ActorModules0305Test, Module03StepsItsSchedulesThenItsFade) {
    auto& a = fake(ss::scene_actor03_timed_step);
    auto& b = fake(ss::scene_actor03_timed_step_b);
    auto& f = fake(ss::scene_actor03_fade_step);
    frame(ss::scene_actor03_main_handler);
    EXPECT_EQ(a.count() + b.count() + f.count(), 0u);
    put32(ss::scene_actor03_timed_word, 1);
    put32(ss::scene_actor03_timed_word_b, 1);
    put32(ss::scene_actor03_busy_word, 1);
    const size_t from = call_log().size();
    frame(ss::scene_actor03_main_handler);
    const std::vector<uint32_t> tail(call_log().begin() + static_cast<long>(from) + 2, call_log().end());
    const std::vector<uint32_t> order{ss::scene_actor03_timed_step, ss::scene_actor03_timed_step_b,
                                      ss::scene_actor03_fade_step};
    EXPECT_EQ(tail, order);
    EXPECT_EQ(a.call().a[0], kProcess);
    EXPECT_EQ(f.call().a[0], kProcess);
}

// Schedule B of module 03: entries fall due from the start of the pass, one
// per frame; mode 3 binds nothing but advances; after the 5th entry the index
// is 0 again and the pass clock restarts, so entry 0 falls due its own time
// after that frame.
TEST_F(ActorModules0305Test, Module03ScheduleBWrapsAfterFiveEntries) {
    call(ss::scene_actor03_init, {kProcess});
    schedule(ss::scene_actor03_timed_table_b, ss::scene_actor03_time_unit_b,
             {{0.5f, 1}, {1.0f, 2}, {1.0f, 3}, {1.5f, 0}, {2.0f, 1}});
    clock_us_ = 10000000;
    call(ss::scene_actor03_set_timed_b, {1});
    EXPECT_EQ(get32(ss::scene_actor03_timed_word_b), 1u);
    EXPECT_EQ(start_of(ss::scene_actor03_timed_start_b), 10000000u);
    EXPECT_EQ(get32(ss::scene_actor03_timed_index_b), 0u);

    struct Step {
        uint64_t now;
        uint32_t index_after;
        std::vector<uint32_t> binds;
    };
    const std::vector<Step> steps = {
        {10499999, 0, {}},       // not yet due
        {10500000, 1, {48001}},  // exactly due
        {12000000, 2, {48002}},  // two due: one per frame
        {12000000, 3, {}},       // mode 3 binds nothing
        {12000000, 4, {48000}},  //
        {12000000, 0, {48001}},  // the 5th entry: a new pass from now
        {12499999, 0, {}},       // entry 0 again half a second later
        {12500000, 1, {48001}},
    };
    for (size_t i = 0; i < steps.size(); i++) {
        SCOPED_TRACE(i);
        const size_t before = bind_->count();
        clock_us_ = steps[i].now;
        call(ss::scene_actor03_timed_step_b, {kProcess});
        EXPECT_EQ(get32(ss::scene_actor03_timed_index_b), steps[i].index_after);
        const std::vector<uint32_t> all = bound();
        const std::vector<uint32_t> made(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(made, steps[i].binds);
    }
    EXPECT_EQ(start_of(ss::scene_actor03_timed_start_b), 12000000u);
}

// The two schedules of module 03 share one image word and know nothing of
// each other: with entries of both due in one frame, A binds first and B's
// binding stays; stopping one binds entry 0 while the other keeps running and
// rebinds at its next due entry.
TEST_F(ActorModules0305Test, Module03SchedulesShareTheImageWord) {
    call(ss::scene_actor03_init, {kProcess});
    schedule(ss::scene_actor03_timed_table, ss::scene_actor03_time_unit, {{1.0f, 1}, {2.0f, 2}});
    schedule(ss::scene_actor03_timed_table_b, ss::scene_actor03_time_unit_b, {{1.0f, 2}, {3.0f, 1}});
    call(ss::scene_actor03_set_timed, {1});
    call(ss::scene_actor03_set_timed_b, {1});
    clock_us_ = 1000000;
    frame(ss::scene_actor03_main_handler);
    EXPECT_EQ(bound(), (std::vector<uint32_t>{48001, 48002}));

    call(ss::scene_actor03_set_timed, {0});
    EXPECT_EQ(get32(ss::scene_actor03_timed_word), 0u);
    EXPECT_EQ(bound().back(), 48000u);
    clock_us_ = 3000000;
    frame(ss::scene_actor03_main_handler);
    EXPECT_EQ(bound(), (std::vector<uint32_t>{48001, 48002, 48000, 48001}));
    EXPECT_EQ(get32(ss::scene_actor03_timed_index), 1u);
    EXPECT_EQ(get32(ss::scene_actor03_timed_index_b), 2u);
}

// The fade members of modules 03 and 04: a0 non-zero lists the parts and
// starts the parts fade with (process, key, seconds, start & 0xFF, end &
// 0xFF, 0, selector, 0) and sets the start-busy word; the fade step keeps it
// at 1 until the fade reports its end; a0 = 0 only clears it.
TEST_F(ActorModules0305Test, FadeStartStepAndStop) {
    struct Case {
        const char* name;
        uint32_t start, is_idle, step, main, process_word, busy;
    };
    const Case cases[] = {
        {"03", ss::scene_actor03_start, ss::scene_actor03_is_idle, ss::scene_actor03_fade_step,
         ss::scene_actor03_main_handler, ss::scene_actor03_process_word, ss::scene_actor03_busy_word},
        {"04", ss::scene_actor04_start, ss::scene_actor04_is_idle, ss::scene_actor04_fade_step,
         ss::scene_actor04_main_handler, ss::scene_actor04_process_word, ss::scene_actor04_busy_word},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        put32(k.process_word, kProcess);
        EXPECT_EQ(call(k.is_idle), 1u);
        // key, 1.5 seconds, start and end alpha, the selector and a word
        // past it that is not passed on.
        args({1, 8123, 0x3FC00000, 0x1280, 0x1FF, 1, 0xDEAD});
        run_at(k.start);
        ASSERT_EQ(fade_start_->count(), 1u);
        const auto& s = fade_start_->call();
        EXPECT_EQ(list_->call().a[0], kProcess);
        EXPECT_EQ(s.a[0], kProcess);
        EXPECT_EQ(s.a[1], 8123u);
        EXPECT_EQ(s.a[2], 0x3FC00000u);
        EXPECT_EQ(s.a[3], 0x80u);
        EXPECT_EQ(s.stack, (std::vector<uint32_t>{0xFF, 0, 1, 0}));
        EXPECT_EQ(get32(k.busy), 1u);
        EXPECT_EQ(call(k.is_idle), 0u);

        frame(k.main);
        EXPECT_EQ(fade_step_->count(), 1u);
        EXPECT_EQ(fade_step_->call().a[0], kProcess);
        EXPECT_EQ(get32(k.busy), 1u);
        fade_step_->returns(1);
        frame(k.main);
        EXPECT_EQ(get32(k.busy), 0u);
        frame(k.main);
        EXPECT_EQ(fade_step_->count(), 2u);

        put32(k.busy, 1);
        call(k.start, {0, 1, 2, 3});
        EXPECT_EQ(get32(k.busy), 0u);
        EXPECT_EQ(fade_start_->count(), 1u);
    }
}

// The extra handlers of modules 04 and 05: with option word a set, the extra
// object is made under part 12 from the module's descriptor and its model
// record gets the id's entry 0 and resource ids, position 0, y rotation 0,
// scale 5.0 and the kind bits 0x40015 added, the other fields kept; its
// visibility byte takes the low byte of option word b. With option word a
// clear, no object is made and option word b becomes 0. When no display
// object is free, nothing is written through the missing object, in the
// extra handler or later in the main handler.
TEST_F(ActorModules0305Test, ExtraObjectUnderPart12) {
    struct Case {
        const char* name;
        uint32_t handler, main, descriptor, object_word, option_a, option_b, table_id;
    };
    const Case cases[] = {
        {"04", ss::scene_actor04_extra_handler, ss::scene_actor04_main_handler, ss::scene_actor04_extra_descriptor,
         ss::scene_actor04_extra_object, ss::scene_actor04_option_a, ss::scene_actor04_option_b, 609},
        {"05", ss::scene_actor05_extra_handler, ss::scene_actor05_main_handler, ss::scene_actor05_extra_descriptor,
         ss::scene_actor05_extra_object, ss::scene_actor05_option_a, ss::scene_actor05_option_b, 1081},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        table(k.table_id, 0x1234, 0x5678);
        // Until the model exists the handler stays.
        put32(kProcess + 0x24, 0);
        frame(k.handler);
        EXPECT_EQ(create_->count(), 0u);
        EXPECT_EQ(goto_->call().a[1], k.handler);
        put32(kProcess + 0x24, object_of(0));

        put32(k.option_a, 1);
        put32(k.option_b, 0x301);
        put32(kExtraModel + 0x10, 0x0ABC0DEF);  // kept
        put16(kExtraModel + 0x14, 0x0777);      // kept
        put32(kExtraModel + 0x24, 0x100);
        put32(kExtraModel + 0x30, 0x11111111);  // kept
        const auto before = snapshot();
        frame(k.handler);
        ASSERT_EQ(create_->count(), 1u);
        EXPECT_EQ(create_->call().a[0], kProcess);
        EXPECT_EQ(create_->call().a[1], object_of(12));
        EXPECT_EQ(create_->call().a[2], k.descriptor);
        EXPECT_EQ(get32(k.object_word), kExtraObject);
        EXPECT_EQ(get16(kExtraModel + 0x00), 0x1234u);
        EXPECT_EQ(get16(kExtraModel + 0x2C), 0x5678u);
        EXPECT_EQ(get32(kExtraModel + 0x28), entry(k.table_id, 0));
        for (uint32_t off : {0x04u, 0x08u, 0x0Cu}) EXPECT_EQ(getf(kExtraModel + off), 0.0f);
        for (uint32_t off : {0x18u, 0x1Cu, 0x20u}) EXPECT_EQ(getf(kExtraModel + off), 5.0f);
        EXPECT_EQ(get16(kExtraModel + 0x12), 0u);
        EXPECT_EQ(get32(kExtraModel + 0x24), 0x40115u);
        EXPECT_EQ(get32(kExtraModel + 0x10), 0x0ABC0000u);  // the y rotation cleared, x kept
        EXPECT_EQ(get16(kExtraModel + 0x14), 0x0777u);
        EXPECT_EQ(get32(kExtraModel + 0x30), 0x11111111u);
        EXPECT_EQ(get8(kExtraObject + 0x22), 1u);
        EXPECT_EQ(goto_->calls().back().a[1], k.main);
        expect_only_changed(before, {{k.object_word, k.object_word + 4},
                                     {kExtraModel, kExtraModel + 0x30},
                                     {kExtraObject + 0x22, kExtraObject + 0x23}});

        // Option word b reaches the object in each main-handler frame.
        put32(k.option_b, 0x100);
        frame(k.main);
        EXPECT_EQ(get8(kExtraObject + 0x22), 0u);
        put32(k.option_b, 2);
        frame(k.main);
        EXPECT_EQ(get8(kExtraObject + 0x22), 2u);

        // Option word a clear: no object, option word b cleared.
        put32(k.option_a, 0);
        put32(k.object_word, 0x99);
        frame(k.handler);
        EXPECT_EQ(create_->count(), 1u);
        EXPECT_EQ(get32(k.object_word), 0u);
        EXPECT_EQ(get32(k.option_b), 0u);
        EXPECT_EQ(goto_->calls().back().a[1], k.main);

        // No display object free: the module goes on without its object.
        put32(k.option_a, 1);
        put32(k.option_b, 1);
        create_->returns(0);
        // A write through object 0 would land in the first bytes of memory.
        const auto low = snapshot({{kLowMemory, kLowMemory + 0x100}});
        frame(k.handler);
        frame(k.main);
        EXPECT_EQ(get32(k.object_word), 0u);
        EXPECT_EQ(goto_->calls().back().a[1], k.main);
        expect_only_changed(low, {});
    }
}

// Module 04's main handler keeps the object list and the world positions of
// parts 15 and 18 in frames without a blend; during a blend they keep their
// last values. The getters answer the words and addresses.
TEST_F(ActorModules0305Test, Module04TracksPartsFifteenAndEighteen) {
    call(ss::scene_actor04_init, {kProcess});
    put32(kMessageB, 0x00120003);
    putf(kMessageB + 8, 6.0f);
    put32(ss::scene_actor04_b_word, kMessageB);
    frame(ss::scene_actor04_main_handler);
    EXPECT_EQ(point_->count(), 0u);
    EXPECT_EQ(get32(ss::scene_actor04_objects_word), 0u);
    EXPECT_EQ(call(ss::scene_actor04_get_objects), 0u);

    animate_ex_->returns(1);
    frame(ss::scene_actor04_main_handler);
    EXPECT_EQ(call(ss::scene_actor04_is_busy), 0u);
    frame(ss::scene_actor04_main_handler);
    ASSERT_EQ(point_->count(), 2u);
    const uint32_t wanted[2][2] = {{ss::scene_actor04_point_a_vec, 15}, {ss::scene_actor04_point_b_vec, 18}};
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(point_->call(i).a[0], wanted[i][0]);
        EXPECT_EQ(point_->call(i).a[1], kObjects);
        EXPECT_EQ(point_->call(i).a[2], kAnim);
        EXPECT_EQ(point_->call(i).a[3], wanted[i][1]);
    }
    EXPECT_EQ(call(ss::scene_actor04_get_objects), kObjects);
    EXPECT_EQ(call(ss::scene_actor04_get_process), kProcess);
    EXPECT_EQ(call(ss::scene_actor04_point_a), ss::scene_actor04_point_a_vec);
    EXPECT_EQ(call(ss::scene_actor04_point_b), ss::scene_actor04_point_b_vec);
    EXPECT_EQ(call(ss::scene_actor04_position), ss::scene_actor04_position_vec);
    EXPECT_EQ(call(ss::scene_actor03_position), ss::scene_actor03_position_vec);
    EXPECT_EQ(call(ss::scene_actor05_position), ss::scene_actor05_position_vec);
}

// Module 05's option word c, read once when the wait handler binds the model:
// set, parts 12 and 9 get entries 6 and 7 of id 87 with its resource ids;
// clear, only entry 0 of id 87 is bound and the parts keep theirs. Setting it
// later changes nothing.
TEST_F(ActorModules0305Test, Module05OptionCGivesPartsTwelveAndNineTheirEntries) {
    table(87, 0x0101, 0x0202);
    call(ss::scene_actor05_set_option_c, {1});
    EXPECT_EQ(get32(ss::scene_actor05_option_c), 1u);
    call(ss::scene_actor05_wait_handler, {kProcess});
    EXPECT_EQ(bound(), std::vector<uint32_t>{87000});
    EXPECT_EQ(list_->call().a[0], kProcess);
    for (auto [part, n] : {std::pair{12u, 6u}, std::pair{9u, 7u}}) {
        EXPECT_EQ(get32(model_of(part) + 0x28), entry(87, n));
        EXPECT_EQ(get16(model_of(part) + 0x00), 0x0101u);
        EXPECT_EQ(get16(model_of(part) + 0x2C), 0x0202u);
    }
    EXPECT_EQ(goto_->call().a[1], ss::scene_actor05_extra_handler);

    TearDown();
    SetUp();
    table(87, 0x0101, 0x0202);
    const auto before = snapshot();
    call(ss::scene_actor05_wait_handler, {kProcess});
    expect_only_changed(before, {});
    EXPECT_EQ(list_->count(), 0u);
    EXPECT_EQ(bound(), std::vector<uint32_t>{87000});
}

// scene_actor05_hide_part hides part 19 of the module's process; the option
// setters store a0.
TEST_F(ActorModules0305Test, Module05HidesPartNineteenAndStoresOptions) {
    put32(ss::scene_actor05_process_word, kProcess);
    call(ss::scene_actor05_hide_part);
    EXPECT_EQ(list_->call().a[0], kProcess);
    EXPECT_EQ(get8(object_of(19) + 0x22), 0u);
    EXPECT_EQ(get8(object_of(18) + 0x22), 1u);
    for (auto [setter, word] : {std::pair{ss::scene_actor05_set_option_a, ss::scene_actor05_option_a},
                                std::pair{ss::scene_actor05_set_option_b, ss::scene_actor05_option_b},
                                std::pair{ss::scene_actor04_set_option_a, ss::scene_actor04_option_a},
                                std::pair{ss::scene_actor04_set_option_b, ss::scene_actor04_option_b}}) {
        call(setter, {0x12345678});
        EXPECT_EQ(get32(word), 0x12345678u);
    }
}

// Module 05's schedule: set_timed (0) binds entry 0 of id 87 even when not
// running; a running schedule also advances in frames in which a B request is
// being blended; after its 15th entry a new pass begins.
TEST_F(ActorModules0305Test, Module05ScheduleRunsDuringABlendAndWrapsAtFifteen) {
    call(ss::scene_actor05_init, {kProcess});
    call(ss::scene_actor05_set_timed, {0});
    EXPECT_EQ(bound(), std::vector<uint32_t>{87000});

    std::vector<std::pair<float, int32_t>> entries;
    for (int i = 0; i < 15; i++) entries.push_back({0.1f * static_cast<float>(i), i % 4});
    schedule(ss::scene_actor05_timed_table, ss::scene_actor05_time_unit, entries);
    clock_us_ = 5000000;
    call(ss::scene_actor05_set_timed, {7});
    EXPECT_EQ(get32(ss::scene_actor05_timed_word), 7u);
    put32(kMessageB, 0x00120003);
    putf(kMessageB + 8, 6.0f);
    put32(ss::scene_actor05_b_word, kMessageB);
    clock_us_ = 9000000;
    for (int i = 0; i < 14; i++) frame(ss::scene_actor05_main_handler);
    EXPECT_EQ(get32(ss::scene_actor05_b_word), kMessageB);
    EXPECT_EQ(animate_->count(), 0u);
    EXPECT_EQ(get32(ss::scene_actor05_timed_index), 14u);
    EXPECT_EQ(start_of(ss::scene_actor05_timed_start), 5000000u);
    clock_us_ = 9000001;
    frame(ss::scene_actor05_main_handler);
    EXPECT_EQ(get32(ss::scene_actor05_timed_index), 0u);
    EXPECT_EQ(start_of(ss::scene_actor05_timed_start), 9000001u);
    // Modes 0, 1, 2, 3 repeating: mode 3 binds nothing.
    const std::vector<uint32_t> want{87000, 87000, 87001, 87002, 87000, 87001, 87002,
                                     87000, 87001, 87002, 87000, 87001, 87002};
    EXPECT_EQ(bound(), want);
}

class ActorModules0305GateTest : public ActorModules0305Test {
protected:
    void SetUp() override {
        GameTest::SetUp();
        install(false);
    }
};

// With the real release gate: until scene_actors_release is called the
// modules stay idle, pending requests stay pending, the result word keeps 1
// and the result member answers 0; the first frame after release applies
// both requests.
TEST_F(ActorModules0305GateTest, ModulesStayIdleUntilReleased) {
    constexpr uint32_t kMessageA = 0x80205000;
    call(ss::scene_actor05_init, {kProcess});
    put32(ss::scene_actor05_a_word, kMessageA);
    put32(kMessageB + 8, 0x40C00000);
    put32(ss::scene_actor05_b_word, kMessageB);
    const auto before = snapshot();
    for (int i = 0; i < 3; i++) frame(ss::scene_actor05_main_handler);
    expect_only_changed(before, {});
    EXPECT_EQ(get32(ss::scene_actor05_result_word), 1u);
    EXPECT_EQ(call(ss::scene_actor05_result), 0u);
    EXPECT_EQ(call(ss::scene_actor05_is_busy), 1u);
    EXPECT_EQ(animate_ex_->count() + animate_->count(), 0u);

    call(ss::scene_actors_release);
    frame(ss::scene_actor05_main_handler);
    EXPECT_EQ(get32(ss::scene_actor05_a_word), 0u);
    EXPECT_EQ(animate_ex_->count(), 1u);
    EXPECT_EQ(get32(ss::scene_actor05_b_word), kMessageB);
}

}  // namespace
