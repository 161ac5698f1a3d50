// The table of every enemy module: its file, section, six entries and which
// of the template's shared bodies its spawn and kind action are.
#pragma once

#include <cstdint>

#include "dirura/lookup.h"
#include "enemy_modules/template/module_template.h"
#include "game/registration.h"
#include "sym/enemy_modules.h"

namespace enemy_module_test {

// How a module's spawn and kind action entries are bodied.
enum class Spawn { Plain, Aimed, Own };
enum class Kind { A, B, C, D, Own };

struct Module {
    uint32_t file;
    const game::SectionInfo* section;
    uint32_t spawn, main_state, react, spawn_alt, alt_state, kind_action;
    Spawn spawn_body;
    Kind kind_body;
};

#define QV_MODULE(n, spawn, kind)                                                                                    \
    Module {                                                                                                         \
        n, &game::sections::file_##n, sym::enemy##n::enemy_module_spawn, sym::enemy##n::enemy_module_main_state,     \
            sym::enemy##n::enemy_module_react, sym::enemy##n::enemy_module_spawn_alt,                                \
            sym::enemy##n::enemy_module_alt_state, sym::enemy##n::enemy_module_kind_action, Spawn::spawn, Kind::kind \
    }

inline const Module kModules[] = {
    QV_MODULE(58, Plain, D),   QV_MODULE(59, Plain, A),   QV_MODULE(60, Plain, B), QV_MODULE(61, Plain, Own),
    QV_MODULE(62, Own, C),     QV_MODULE(63, Plain, C),   QV_MODULE(64, Aimed, A), QV_MODULE(65, Plain, A),
    QV_MODULE(66, Plain, C),   QV_MODULE(67, Plain, D),   QV_MODULE(68, Own, C),   QV_MODULE(69, Plain, Own),
    QV_MODULE(70, Plain, Own), QV_MODULE(71, Plain, B),   QV_MODULE(72, Plain, B), QV_MODULE(73, Plain, A),
    QV_MODULE(74, Own, A),     QV_MODULE(75, Plain, Own), QV_MODULE(76, Plain, A), QV_MODULE(77, Plain, A),
    QV_MODULE(78, Aimed, A),   QV_MODULE(79, Plain, Own), QV_MODULE(80, Plain, A), QV_MODULE(81, Plain, Own),
    QV_MODULE(82, Plain, A),   QV_MODULE(83, Plain, A),   QV_MODULE(84, Plain, C), QV_MODULE(85, Plain, C),
    QV_MODULE(86, Own, A),     QV_MODULE(87, Plain, Own), QV_MODULE(88, Plain, C), QV_MODULE(89, Plain, C),
    QV_MODULE(90, Plain, C),   QV_MODULE(91, Plain, B),   QV_MODULE(92, Own, A),   QV_MODULE(93, Plain, C),
    QV_MODULE(94, Plain, Own), QV_MODULE(95, Plain, A),   QV_MODULE(96, Plain, A), QV_MODULE(97, Plain, Own),
    QV_MODULE(98, Plain, Own),
};

#undef QV_MODULE

inline dirura::GuestFn* shared_spawn(const Module& m) {
    namespace em = game::enemy_modules;
    // Every plain spawn goes to the main state at the module's second entry,
    // the aimed one to a main state four words further on.
    switch (m.spawn_body) {
        case Spawn::Plain: return &em::spawn_body<sym::enemy58::enemy_module_main_state>;
        case Spawn::Aimed: return &em::spawn_body_aimed<sym::enemy58::enemy_module_main_state + 0xC>;
        case Spawn::Own: return nullptr;
    }
    return nullptr;
}

inline dirura::GuestFn* shared_kind_action(const Module& m) {
    namespace em = game::enemy_modules;
    switch (m.kind_body) {
        case Kind::A: return &em::kind_action_a;
        case Kind::B: return &em::kind_action_b;
        case Kind::C: return &em::kind_action_c;
        case Kind::D: return &em::kind_action_d;
        case Kind::Own: return nullptr;
    }
    return nullptr;
}

}  // namespace enemy_module_test
