#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "dirura/log.h"
#include "hostos/platform/platform.h"
#include "qv/runtime_callbacks.h"
#include "qv/startup.h"

namespace qv {

namespace rom_candidates_detail {

void add_folder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& out) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    // A folder that is missing or no directory contributes nothing.
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return;
    for (const std::filesystem::directory_iterator end; it != end;) {
        std::error_code type_ec;
        if (it->is_regular_file(type_ec) && is_z64_file(it->path())) found.push_back(it->path());
        it.increment(ec);
        if (ec) {
            // The listing of this folder ends here; what was found so far stays.
            log_printf("rom: error al recorrer %s: %s\n", folder.string().c_str(), ec.message().c_str());
            break;
        }
    }
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
}

}  // namespace rom_candidates_detail

bool is_z64_file(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    if (name == "." || name == ".." || dot == std::string::npos) return false;
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".z64";
}

std::vector<std::filesystem::path> find_rom_candidates(const std::filesystem::path& program_folder) {
    std::vector<std::filesystem::path> out;
    rom_candidates_detail::add_folder(program_folder / "rom", out);
    rom_candidates_detail::add_folder(program_folder, out);
    return out;
}

std::vector<std::filesystem::path> list_rom_candidates() {
    return find_rom_candidates(hostos::platform::executable_path().parent_path());
}

std::vector<std::filesystem::path> find_rom_candidates() { return list_rom_candidates(); }

std::filesystem::path first_rom_candidate() {
    const auto candidates = list_rom_candidates();
    return candidates.empty() ? std::filesystem::path() : candidates.front();
}

std::string rom_failure_message(const std::vector<std::filesystem::path>& candidates, const std::vector<int>& results,
                                uint64_t expected_digest, const std::string& expected_sha1,
                                const std::filesystem::path& data_folder) {
    constexpr int kStoreFailed = 7;
    for (size_t i = 0; i < candidates.size() && i < results.size(); i++) {
        if (results[i] != kStoreFailed) continue;
        std::string m = "La ROM de Quorvale (USA) es valida, pero no se pudo guardar su copia en la carpeta:\n";
        m += "  " + data_folder.string() + "\n\n";
        m += "Comprueba que la carpeta exista, que se pueda escribir en ella y que quede espacio libre.\n";
        m += "ROM: " + candidates[i].filename().string();
        return m;
    }
    std::string m = "No se encontro una ROM valida de Quorvale (USA).\n\n";
    m += "Coloca el archivo .z64 (version USA retail, 16 MB) en la carpeta del juego\n";
    m += "o en la subcarpeta rom\\. El nombre da igual.\n\n";
    m += "SHA-1 esperado: " + expected_sha1 + "\n";
    char digest[64];
    std::snprintf(digest, sizeof digest, "0x%016llX", static_cast<unsigned long long>(expected_digest));
    m += std::string("Hash interno (XXH3-64): ") + digest + "\n";
    if (expected_digest == 0) {
        m += "\nEsta compilacion no tiene hash esperado y no puede aceptar ninguna ROM.\n";
        m += "Configura la compilacion con -DQV_ROM_XXH3=0x... (el XXH3-64 de la imagen big-endian)\n";
        m += "y, para mostrarlo, -DQV_ROM_SHA1=... (su SHA-1).\n";
    }
    if (candidates.empty()) {
        m += "\nNo se encontro ningun archivo .z64.";
    } else {
        m += "\nArchivos .z64 encontrados (ninguno valido):";
        for (const auto& c : candidates) m += "\n  - " + c.filename().string();
    }
    return m;
}

}  // namespace qv
