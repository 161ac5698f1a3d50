// The controller pak's image file and its in-memory file list: loading,
// saving through a temporary file, damaged images, and the pak log.
//
// Image, little-endian: "QVPK", a u32 entry count, then per entry a 19-byte
// header (u8 in use, u16 company code, u32 game code, u32 name word, u32
// extension word, u32 size) followed, for an entry in use, by its data.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "dirura/memory.h"
#include "dirura/mods.h"
#include "dirura/pi.h"
#include "hostos/platform/platform.h"
#include "pak_state.h"

namespace dirura::pak {

namespace detail {

namespace image {

constexpr char kMagic[4] = {'Q', 'V', 'P', 'K'};
constexpr size_t kHeaderBytes = 8;
constexpr size_t kRecordBytes = 19;

uint32_t get_le(const std::vector<uint8_t>& b, size_t at, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes && at + i < b.size(); i++) v |= uint32_t{b[at + i]} << (8 * i);
    return v;
}
void put_le(std::vector<uint8_t>& b, uint32_t v, size_t bytes) {
    for (size_t i = 0; i < bytes; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Why the image cannot be read as it was written: empty when it is whole.
// The walk covers every record the count announces, so an image cut short or
// with bytes past its last record is caught before anything replaces it.
std::string damage_of(const std::vector<uint8_t>& b) {
    if (b.size() < sizeof kMagic || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) return "magic invalido";
    if (b.size() < kHeaderBytes) return "corto";
    const uint32_t count = get_le(b, 4, 4);
    size_t at = kHeaderBytes;
    for (uint32_t i = 0; i < count; i++) {
        if (b.size() - at < kRecordBytes) return "corto";
        const bool in_use = b[at] != 0;
        const uint32_t size = get_le(b, at + 15, 4);
        at += kRecordBytes;
        if (in_use) {
            if (b.size() - at < size) return "corto";
            at += size;
        }
    }
    return at == b.size() ? std::string() : "tamano incorrecto";
}

std::vector<uint8_t> serialize(const std::vector<PakFileEntry>& files) {
    std::vector<uint8_t> b(std::begin(kMagic), std::end(kMagic));
    put_le(b, static_cast<uint32_t>(files.size()), 4);
    for (const auto& f : files) {
        b.push_back(f.in_use ? 1 : 0);
        put_le(b, f.company_code, 2);
        put_le(b, f.game_code, 4);
        put_le(b, f.name_word, 4);
        put_le(b, f.ext_word, 4);
        put_le(b, f.size, 4);
        if (f.in_use) b.insert(b.end(), f.data.begin(), f.data.end());
    }
    return b;
}

// The first free name of path + ".damaged", ".damaged.1", ...: an earlier copy
// is never overwritten (the copy itself refuses an existing name, too).
std::filesystem::path aside_path(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path aside = mods::with_suffix(path, ".damaged");
    for (int n = 1; std::filesystem::exists(aside, ec) && !ec; n++) {
        aside = mods::with_suffix(path, (".damaged." + std::to_string(n)).c_str());
    }
    return aside;
}

// A message for the user: on the error output and in the main log.
void report(const char* format, ...) QV_PRINTF_LIKE(1, 2);
void report(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, stderr);
    log_printf("%s", text);
}

// Keeps a copy of a damaged image before it is replaced. False when the copy
// could not be made: the image must then stay as it is.
bool set_damaged_image_aside(const std::filesystem::path& path) {
    auto& s = state();
    if (s.damage.empty()) return true;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec) {
        s.damage.clear();  // gone meanwhile: nothing left to keep
        return true;
    }
    const std::filesystem::path aside = aside_path(path);
    if (!std::filesystem::copy_file(path, aside, std::filesystem::copy_options::none, ec) || ec) {
        report("[PAK] no se pudo guardar una copia de %s (%s): no se escribe encima\n", path.string().c_str(),
               ec.message().c_str());
        return false;
    }
    report("[PAK] %s estaba danado (%s); copia guardada en %s\n", path.string().c_str(), s.damage.c_str(),
           aside.string().c_str());
    s.damage.clear();
    return true;
}

// Writes the bytes to path + ".temp" and renames it over the path.
bool replace_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path temp = mods::with_suffix(path, ".temp");
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (!ec) return true;
    std::filesystem::remove(temp, ec);
    return false;
}

}  // namespace image

PakState& state() {
    static PakState s;
    return s;
}

std::filesystem::path pak_path() {
    if (state().self_test_running) return "qv_paktest.tmp";
    std::filesystem::path save = get_save_file_path();
    if (save.empty()) return std::filesystem::path("saves") / "mempak.bin";
    return mods::with_suffix(save, ".pak");
}

void load() {
    auto& s = state();
    s.loaded = true;
    s.formatted = false;
    s.files.clear();
    s.damage.clear();
    const std::filesystem::path path = pak_path();
    const std::string shown = path.string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        pak_log("pak_load path=%s -> no existe (pak vacio)", shown.c_str());
        return;
    }
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    s.damage = image::damage_of(b);
    if (!s.damage.empty()) {
        pak_log("pak_load path=%s -> %s (pak vacio)", shown.c_str(), s.damage.c_str());
        image::report("[PAK] %s esta danado (%s): se usa un pak vacio; se guardara una copia antes de escribirlo\n",
                      shown.c_str(), s.damage.c_str());
        return;
    }
    s.formatted = true;
    const uint32_t count = image::get_le(b, 4, 4);
    size_t at = image::kHeaderBytes;
    for (uint32_t i = 0; i < count && i < kMaxPakFiles; i++) {
        PakFileEntry e;
        e.in_use = image::get_le(b, at, 1) != 0 ? 1 : 0;
        e.company_code = static_cast<uint16_t>(image::get_le(b, at + 1, 2));
        e.game_code = image::get_le(b, at + 3, 4);
        e.name_word = image::get_le(b, at + 7, 4);
        e.ext_word = image::get_le(b, at + 11, 4);
        e.size = std::min(image::get_le(b, at + 15, 4), kPakBytes);
        at += image::kRecordBytes;
        e.data.assign(e.size, 0);
        if (e.in_use && e.size != 0) {
            if (at <= b.size() && b.size() - at >= e.size) std::memcpy(e.data.data(), b.data() + at, e.size);
            at += e.size;
        }
        s.files.push_back(std::move(e));
    }
    pak_log("pak_load path=%s -> %u ficheros", shown.c_str(), static_cast<unsigned>(s.files.size()));
}

bool save() {
    auto& s = state();
    const std::filesystem::path path = pak_path();
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    pak_log("pak_save path=%s files=%u", path.string().c_str(), static_cast<unsigned>(s.files.size()));
    if (!image::set_damaged_image_aside(path) || !image::replace_file(path, image::serialize(s.files))) {
        std::fprintf(stderr, "[PAK] no se pudo escribir %s\n", path.string().c_str());
        return false;
    }
    s.formatted = true;
    return true;
}

int find(const uint8_t* rdram, uint16_t company_code, uint32_t game_code, uint32_t name_ptr, uint32_t ext_ptr) {
    const auto& files = state().files;
    const uint32_t name = host_word(rdram, name_ptr);
    const uint32_t ext = host_word(rdram, ext_ptr);
    for (size_t i = 0; i < files.size(); i++) {
        const auto& f = files[i];
        if (f.in_use && f.company_code == company_code && f.game_code == game_code && f.name_word == name &&
            f.ext_word == ext) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

uint64_t used_bytes() {
    uint64_t used = kPakOverhead;
    for (const auto& f : state().files) {
        if (f.in_use) used += (uint64_t{f.size} + 255) & ~uint64_t{255};
    }
    return used;
}

uint32_t free_bytes() { return kPakBytes - static_cast<uint32_t>(std::min<uint64_t>(used_bytes(), kPakBytes)); }

uint32_t files_in_use() {
    uint32_t n = 0;
    for (const auto& f : state().files) n += f.in_use ? 1 : 0;
    return n;
}

uint32_t pak_offset(uint32_t address) {
    if (address >= 0x80000000u && address < 0xC0000000u) return address - 0x80000000u;
    if (address < 0x800000u) return address;
    return static_cast<uint32_t>(kStrayOffset);
}

uint32_t host_word(const uint8_t* rdram, uint32_t address) {
    uint32_t v;
    std::memcpy(&v, rdram + pak_offset(address), 4);
    return v;
}

}  // namespace detail

std::filesystem::path get_pak_path() {
    std::lock_guard lock(detail::state().mutex);
    return detail::pak_path();
}

void pak_load() {
    std::lock_guard lock(detail::state().mutex);
    detail::load();
}

bool pak_save() {
    std::lock_guard lock(detail::state().mutex);
    return detail::save();
}

void reload_controller_pak() { pak_load(); }

int find_pak_file(const uint8_t* rdram, uint16_t company_code, uint32_t game_code, uint32_t name_ptr,
                  uint32_t ext_ptr) {
    std::lock_guard lock(detail::state().mutex);
    return detail::find(rdram, company_code, game_code, name_ptr, ext_ptr);
}

PakView pak_view() {
    auto& s = detail::state();
    std::lock_guard lock(s.mutex);
    return PakView{s.loaded, s.formatted, s.files};
}

// --- The pak log ---

namespace pak_log_detail {
std::mutex g_mutex;
bool g_opened = false;
FILE* g_file = nullptr;
}  // namespace pak_log_detail

void pak_log(const char* format, ...) {
    using namespace pak_log_detail;
    std::lock_guard lock(g_mutex);
    if (!g_opened) {
        g_opened = true;
        const char* v = hostos::platform::get_env("QV_PAKLOG");
        if (v && *v && std::strcmp(v, "0") != 0) g_file = std::fopen(std::strcmp(v, "1") == 0 ? "qv_pak.log" : v, "w");
    }
    if (!g_file) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(g_file, format, args);
    va_end(args);
    std::fputc('\n', g_file);
    std::fflush(g_file);
}

void reset_pak_for_tests() {
    {
        auto& s = detail::state();
        std::lock_guard lock(s.mutex);
        s.files.clear();
        s.loaded = s.formatted = false;
        s.damage.clear();
        s.self_test_running = s.self_test_done = false;
    }
    using namespace pak_log_detail;
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    g_opened = false;
}

}  // namespace dirura::pak
