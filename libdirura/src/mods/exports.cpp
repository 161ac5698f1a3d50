// Functions exported to mods, by name, and the ten functions of the mod
// interface: configuration values, version, paths, save file, dependencies.
#include "dirura/mods/exports.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <variant>

#include "dirura/game.h"
#include "dirura/heap.h"
#include "dirura/memory.h"
#include "dirura/mods.h"
#include "dirura/pi.h"
#include "dirura/runtime_services.h"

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

constexpr uint64_t kGuestMemorySize = 0x40000000ull;

// The offset of a KSEG0/KSEG1 guest address inside the readable and writable
// guest memory, or UINT64_MAX.
uint64_t guest_ram_offset(uint32_t address) {
    const uint64_t offset = static_cast<uint64_t>(sext32(address)) + 0x80000000ull;
    return offset < kGuestMemorySize ? offset : UINT64_MAX;
}

void set_v0(MipsContext* ctx, uint32_t value) { ctx->r2 = sext32(value); }

std::string utf8_absolute(const std::filesystem::path& path) {
    // Throws filesystem_error named "absolute" when the path cannot be made so.
    const std::u8string text = std::filesystem::absolute(path).u8string();
    return std::string(text.begin(), text.end());
}

int32_t double_to_i32(double value) {
    if (std::isnan(value)) return INT32_MIN;
    const double t = std::trunc(value);
    if (t < -2147483648.0 || t > 2147483647.0) return INT32_MIN;
    return static_cast<int32_t>(t);
}

dirura::config::ModConfigValue config_value(uint8_t* rdram, MipsContext* ctx, size_t mod_index) {
    const std::string option_id = read_guest_string(rdram, static_cast<uint32_t>(ctx->r4));
    return get_mod_config_value(mod_index, option_id);
}
}  // namespace

void register_export(const std::string& name, dirura::GuestFn* fn) {
    auto& r = export_registry();
    std::lock_guard lock(r.mutex);
    r.plain.try_emplace(name, fn);
}

void register_export_with_mod(const std::string& name, ModExportFn fn) {
    auto& r = export_registry();
    std::lock_guard lock(r.mutex);
    r.with_mod.try_emplace(name, fn);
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

std::string read_guest_string(const uint8_t* rdram, uint32_t address, size_t max_length) {
    std::string out;
    for (size_t i = 0; i < max_length; ++i) {
        const uint32_t a = address + static_cast<uint32_t>(i);
        if (guest_ram_offset(a) == UINT64_MAX) break;
        const uint8_t c = mem_u8(rdram, a);
        if (c == 0) break;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

uint32_t copy_string_to_guest_heap(uint8_t* rdram, const std::string& text) {
    const uint32_t size = static_cast<uint32_t>((text.size() + 16) & ~size_t{15});
    auto* block = static_cast<uint8_t*>(heap_alloc(rdram, size));
    if (!block) return 0;
    const uint32_t address = 0x80000000u + static_cast<uint32_t>(block - rdram);
    for (size_t i = 0; i < text.size(); ++i) {
        mem_w8(rdram, address + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
    }
    mem_w8(rdram, address + static_cast<uint32_t>(text.size()), 0);
    return address;
}

void dirura_get_config_u32(uint8_t* rdram, MipsContext* ctx, size_t mod_index) {
    const auto value = config_value(rdram, ctx, mod_index);
    uint32_t result = 0;
    if (const auto* u = std::get_if<uint32_t>(&value)) {
        result = *u;
    } else if (const auto* d = std::get_if<double>(&value)) {
        result = static_cast<uint32_t>(double_to_i32(*d));
    } else if (const auto* b = std::get_if<bool>(&value)) {
        result = *b ? 1 : 0;
    }
    set_v0(ctx, result);
}

void dirura_get_config_double(uint8_t* rdram, MipsContext* ctx, size_t mod_index) {
    const auto value = config_value(rdram, ctx, mod_index);
    double result = 0.0;
    if (const auto* u = std::get_if<uint32_t>(&value)) {
        result = static_cast<double>(*u);
    } else if (const auto* d = std::get_if<double>(&value)) {
        result = *d;
    } else if (const auto* b = std::get_if<bool>(&value)) {
        result = *b ? 1.0 : 0.0;
    }
    ctx->f0.d = result;
}

void dirura_get_config_string(uint8_t* rdram, MipsContext* ctx, size_t mod_index) {
    const auto value = config_value(rdram, ctx, mod_index);
    const auto* s = std::get_if<std::string>(&value);
    set_v0(ctx, s ? copy_string_to_guest_heap(rdram, *s) : 0);
}

void dirura_free_config_string(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t address = static_cast<uint32_t>(ctx->r4);
    if (address == 0) return;
    const uint64_t offset = guest_ram_offset(address);
    if (offset == UINT64_MAX) {
        report_error("dirura_free_config_string: not a heap block");
        return;
    }
    // heap_free refuses (and reports) anything that is not a live block.
    heap_free(rdram, rdram + offset);
}

void dirura_get_mod_version(uint8_t* rdram, MipsContext* ctx, size_t mod_index) {
    const VersionRecord version = get_mod_version(mod_index);
    mem_w32(rdram, static_cast<uint32_t>(ctx->r4), version.major);
    mem_w32(rdram, static_cast<uint32_t>(ctx->r5), version.minor);
    mem_w32(rdram, static_cast<uint32_t>(ctx->r6), version.patch);
}

void dirura_change_save_file(uint8_t* rdram, MipsContext* ctx, size_t mod_index) {
    const std::string name = read_guest_string(rdram, static_cast<uint32_t>(ctx->r4));
    // The save layer refuses names that would leave the saves folder.
    if (!change_save_file(get_mod_id(mod_index), name)) {
        report_error("dirura_change_save_file: refused save file name \"" + name + "\"");
    }
}

void dirura_get_save_file_path(uint8_t* rdram, MipsContext* ctx) {
    set_v0(ctx, copy_string_to_guest_heap(rdram, utf8_absolute(get_save_file_path())));
}

void dirura_get_mod_folder_path(uint8_t* rdram, MipsContext* ctx) {
    set_v0(ctx, copy_string_to_guest_heap(rdram, utf8_absolute(get_mods_folder())));
}

void dirura_get_mod_file_path(uint8_t* rdram, MipsContext* ctx, size_t mod_index) {
    set_v0(ctx, copy_string_to_guest_heap(rdram, utf8_absolute(get_mod_root_path(mod_index))));
}

void dirura_is_dependency_met(uint8_t* rdram, MipsContext* ctx, size_t mod_index) {
    const std::string id = read_guest_string(rdram, static_cast<uint32_t>(ctx->r4));
    set_v0(ctx, static_cast<uint32_t>(get_dependency_status(mod_index, id)));
}

void register_mod_api_exports() {
    register_export_with_mod("dirura_get_config_u32", dirura_get_config_u32);
    register_export_with_mod("dirura_get_config_double", dirura_get_config_double);
    register_export_with_mod("dirura_get_config_string", dirura_get_config_string);
    register_export("dirura_free_config_string", dirura_free_config_string);
    register_export_with_mod("dirura_get_mod_version", dirura_get_mod_version);
    register_export_with_mod("dirura_change_save_file", dirura_change_save_file);
    register_export("dirura_get_save_file_path", dirura_get_save_file_path);
    register_export("dirura_get_mod_folder_path", dirura_get_mod_folder_path);
    register_export_with_mod("dirura_get_mod_file_path", dirura_get_mod_file_path);
    register_export_with_mod("dirura_is_dependency_met", dirura_is_dependency_met);
}

void register_mod_exports() { register_mod_api_exports(); }

void reset_live_dirurailer() {}

}  // namespace dirura::mods
