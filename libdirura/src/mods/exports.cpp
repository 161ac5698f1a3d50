// Functions exported to mods, by name.
#include <mutex>
#include <unordered_map>

#include "dirura/mods.h"

namespace dirura::mods {

namespace {
struct ExportRegistry {
    std::mutex mutex;
    std::unordered_map<std::string, dirura::GuestFn*> plain;
    std::unordered_map<std::string, ModExportFn> with_mod;
};
ExportRegistry& export_registry() {
    static ExportRegistry registry;
    return registry;
}
}  // namespace

void register_export(const std::string& name, dirura::GuestFn* fn) {
    auto& r = export_registry();
    std::lock_guard lock(r.mutex);
    r.plain[name] = fn;
}

void register_export_with_mod(const std::string& name, ModExportFn fn) {
    auto& r = export_registry();
    std::lock_guard lock(r.mutex);
    r.with_mod[name] = fn;
}

dirura::GuestFn* find_export(const std::string& name) {
    auto& r = export_registry();
    std::lock_guard lock(r.mutex);
    auto it = r.plain.find(name);
    return it == r.plain.end() ? nullptr : it->second;
}

ModExportFn find_export_with_mod(const std::string& name) {
    auto& r = export_registry();
    std::lock_guard lock(r.mutex);
    auto it = r.with_mod.find(name);
    return it == r.with_mod.end() ? nullptr : it->second;
}

// The configuration, file and hook-return exports serve loaded mods; they join
// the registry together with mod loading.
void register_mod_exports() {}

void reset_live_dirurailer() {}

}  // namespace dirura::mods
