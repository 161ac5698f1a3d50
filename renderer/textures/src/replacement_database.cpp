#include "lumo/textures/replacement_database.h"

#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "lumo/textures/file_system.h"

namespace Lumo {

using json = nlohmann::json;

namespace {

constexpr const char* AutoPathTexts[] = {"lumo", "rice"};
constexpr const char* OperationTexts[] = {"preload", "stream", "stall", "auto"};
constexpr const char* ShiftTexts[] = {"none", "half", "auto"};

// A text outside the table reads as the first value.
template <typename E, size_t N>
E enumFromText(const std::string& text, const char* const (&texts)[N]) {
    for (size_t i = 0; i < N; i++) {
        if (text == texts[i]) return static_cast<E>(i);
    }
    return static_cast<E>(0);
}

// A value outside the table writes the first text.
template <typename E, size_t N>
const char* enumText(E value, const char* const (&texts)[N]) {
    const auto i = static_cast<size_t>(value);
    return i < N ? texts[i] : texts[0];
}

template <typename E, size_t N>
E readEnum(const json& object, const char* key, const char* fallback, const char* const (&texts)[N]) {
    return enumFromText<E>(object.value(key, std::string(fallback)), texts);
}

// A version number: absent gives the fallback; anything but a whole number
// from 0 to 2^32 - 1 is refused (a float or a huge number has no u32 value).
uint32_t versionAt(const json& object, const char* key, uint32_t fallback) {
    const auto found = object.find(key);
    if (found == object.end()) return fallback;
    if (found->is_number_unsigned() && found->get<uint64_t>() <= UINT32_MAX) {
        return static_cast<uint32_t>(found->get<uint64_t>());
    }
    if (found->is_number_integer() && found->get<int64_t>() >= 0 && found->get<int64_t>() <= INT64_C(0xFFFFFFFF)) {
        return static_cast<uint32_t>(found->get<int64_t>());
    }
    throw std::runtime_error(std::string("\"") + key + "\" is not a version number");
}

const json& arrayAt(const json& object, const char* key) {
    const json& value = object.at(key);
    if (!value.is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not an array");
    return value;
}

std::string slashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

ReplacementDatabase ReplacementDatabase::read(const uint8_t* bytes, size_t size) {
    const json document = json::parse(bytes, bytes + size, nullptr, true, false);
    if (!document.is_object()) throw std::runtime_error("the document is not an object");
    ReplacementDatabase database;
    if (document.contains("configuration")) {
        const json& c = document.at("configuration");
        if (!c.is_object()) throw std::runtime_error("\"configuration\" is not an object");
        ReplacementConfiguration& config = database.configuration;
        config.configurationVersion = versionAt(c, "configurationVersion", 1);
        config.autoPath = readEnum<ReplacementAutoPath>(c, "autoPath", "lumo", AutoPathTexts);
        config.defaultOperation = readEnum<ReplacementOperation>(c, "defaultOperation", "stream", OperationTexts);
        config.defaultShift = readEnum<ReplacementShift>(
            c, "defaultShift", config.configurationVersion >= 3 ? "half" : "none", ShiftTexts);
        config.hashVersion = versionAt(c, "hashVersion", 1);
    }
    if (document.contains("textures")) {
        for (const json& t : arrayAt(document, "textures")) {
            ReplacementTexture texture;
            texture.path = t.value("path", std::string());
            if (t.contains("hashes")) {
                const json& h = t.at("hashes");
                texture.hashes.lumo = h.value("lumov1", std::string());
                texture.hashes.lumo = h.value("lumo", texture.hashes.lumo);
                texture.hashes.rice = h.value("rice", std::string());
            }
            texture.operation = readEnum<ReplacementOperation>(t, "operation", "auto", OperationTexts);
            texture.shift = readEnum<ReplacementShift>(t, "shift", "auto", ShiftTexts);
            database.textures.push_back(std::move(texture));
        }
    }
    if (document.contains("operationFilters")) {
        for (const json& f : arrayAt(document, "operationFilters")) {
            database.operationFilters.push_back(
                {slashes(f.value("wildcard", std::string())),
                 readEnum<ReplacementOperation>(f, "operation", "stream", OperationTexts)});
        }
    }
    if (document.contains("shiftFilters")) {
        for (const json& f : arrayAt(document, "shiftFilters")) {
            database.shiftFilters.push_back({slashes(f.value("wildcard", std::string())),
                                             readEnum<ReplacementShift>(f, "shift", "half", ShiftTexts)});
        }
    }
    if (document.contains("extraFiles")) {
        for (const json& e : arrayAt(document, "extraFiles")) database.extraFiles.push_back(e.get<std::string>());
    }
    database.rebuildHashIndex();
    database.configuration.configurationVersion = 3;
    return database;
}

bool ReplacementDatabase::saveDatabase(std::ostream& stream) const {
    try {
        json document;
        document["configuration"] = {
            {"configurationVersion", 3u},
            {"autoPath", enumText(configuration.autoPath, AutoPathTexts)},
            {"defaultOperation", enumText(configuration.defaultOperation, OperationTexts)},
            {"defaultShift", enumText(configuration.defaultShift, ShiftTexts)},
            {"hashVersion", configuration.hashVersion},
        };
        json textureArray = json::array();
        for (const ReplacementTexture& t : textures) {
            json entry = {{"path", t.path}, {"hashes", {{"lumo", t.hashes.lumo}, {"rice", t.hashes.rice}}}};
            if (t.operation != ReplacementOperation::Auto) entry["operation"] = enumText(t.operation, OperationTexts);
            if (t.shift != ReplacementShift::Auto) entry["shift"] = enumText(t.shift, ShiftTexts);
            textureArray.push_back(std::move(entry));
        }
        document["textures"] = std::move(textureArray);
        json operationArray = json::array();
        for (const ReplacementOperationFilter& f : operationFilters) {
            operationArray.push_back({{"wildcard", f.wildcard}, {"operation", enumText(f.operation, OperationTexts)}});
        }
        document["operationFilters"] = std::move(operationArray);
        json shiftArray = json::array();
        for (const ReplacementShiftFilter& f : shiftFilters) {
            shiftArray.push_back({{"wildcard", f.wildcard}, {"shift", enumText(f.shift, ShiftTexts)}});
        }
        document["shiftFilters"] = std::move(shiftArray);
        document["extraFiles"] = extraFiles;
        stream << document.dump(4) << std::endl;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "JSON writing error: %s\n", e.what());
        return false;
    }
    return !stream.bad();
}

ReplacementTexture ReplacementDatabase::getTexture(uint64_t hash) const {
    const auto it = hashToTextureIndex.find(hash);
    return it == hashToTextureIndex.end() ? ReplacementTexture() : textures[it->second];
}

uint32_t ReplacementDatabase::addTexture(const ReplacementTexture& texture) {
    const uint64_t value = hashFromString(texture.hashes.lumo);
    const auto it = hashToTextureIndex.find(value);
    if (it != hashToTextureIndex.end()) {
        textures[it->second] = texture;
        return it->second;
    }
    const auto index = static_cast<uint32_t>(textures.size());
    hashToTextureIndex[value] = index;
    textures.push_back(texture);
    return index;
}

void ReplacementDatabase::rebuildHashIndex() {
    hashToTextureIndex.clear();
    for (size_t i = 0; i < textures.size(); i++) {
        if (!textures[i].hashes.lumo.empty()) {
            hashToTextureIndex[hashFromString(textures[i].hashes.lumo)] = static_cast<uint32_t>(i);
        }
    }
}

ReplacementOperation ReplacementDatabase::resolveOperation(const std::string& path,
                                                           ReplacementOperation operation) const {
    if (operation != ReplacementOperation::Auto) return operation;
    ReplacementOperation result = configuration.defaultOperation;
    for (const ReplacementOperationFilter& filter : operationFilters) {
        if (wildcardMatch(filter.wildcard, path)) result = filter.operation;
    }
    return result;
}

ReplacementShift ReplacementDatabase::resolveShift(const std::string& path, ReplacementShift shift) const {
    if (shift != ReplacementShift::Auto) return shift;
    ReplacementShift result = configuration.defaultShift;
    for (const ReplacementShiftFilter& filter : shiftFilters) {
        if (wildcardMatch(filter.wildcard, path)) result = filter.shift;
    }
    return result;
}

void ReplacementDatabase::resolvePaths(FileSystem& fileSystem, uint32_t fileSystemIndex,
                                       std::unordered_map<uint64_t, ReplacementResolvedPath>& resolvedMap,
                                       std::unordered_set<std::string>& preloadPaths) const {
    // Automatic names: key -> relative path.
    std::unordered_map<std::string, std::string> autoNames;
    const FileSystemIterator end = fileSystem.end();
    for (FileSystemIterator it = fileSystem.begin(); !it->equals(*end); it->advance()) {
        const std::string path = slashes(it->current());
        const size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const size_t dot = name.rfind('.');
        if (name == "." || name == ".." || dot == std::string::npos) continue;
        const std::string extension = lowerAscii(name.substr(dot));
        if (extension != ReplacementExtensions[0] && extension != ReplacementExtensions[1]) continue;
        std::string key;
        if (configuration.autoPath == ReplacementAutoPath::Rice) {
            const size_t hash = name.find('#');
            const size_t underscore = name.rfind('_');
            if (hash == std::string::npos || underscore == std::string::npos || hash > underscore) continue;
            key = name.substr(hash + 1, underscore - hash - 1);
        } else {
            key = name.substr(0, name.find('.'));
        }
        autoNames[lowerAscii(key)] = path;
    }

    auto insert = [&](uint64_t hash, const std::string& path, const ReplacementTexture& texture) {
        ReplacementResolvedPath record;
        record.fileSystemIndex = fileSystemIndex;
        record.hash = hash;
        record.relativePath = path;
        record.operation = texture.operation;
        record.resolvedOperation = resolveOperation(path, texture.operation);
        record.shift = texture.shift;
        record.resolvedShift = resolveShift(path, texture.shift);
        if (record.resolvedOperation == ReplacementOperation::Preload) preloadPaths.insert(path);
        resolvedMap.emplace(hash, std::move(record));
    };

    for (const ReplacementTexture& texture : textures) {
        const uint64_t hash = hashFromString(texture.hashes.lumo);
        if (!texture.path.empty()) {
            const std::string base = stripKnownExtension(slashes(texture.path));
            for (const char* extension : ReplacementExtensions) {
                const std::string canonical = fileSystem.canonicalPath(base + extension);
                if (canonical.empty() || !fileSystem.fileExists(canonical)) continue;
                if (resolvedMap.count(hash) == 0) insert(hash, slashes(canonical), texture);
                break;
            }
        } else {
            const std::string& key =
                configuration.autoPath == ReplacementAutoPath::Rice ? texture.hashes.rice : texture.hashes.lumo;
            const auto found = autoNames.find(key);
            if (found != autoNames.end() && resolvedMap.count(hash) == 0) insert(hash, found->second, texture);
        }
    }
}

bool saveDatabaseToFolder(const ReplacementDatabase& database, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path databasePath = folder / "lumo.json";
    fs::path newPath = databasePath;
    newPath += ".new";
    fs::path oldPath = databasePath;
    oldPath += ".old";
    {
        std::ofstream stream(newPath, std::ios::out | std::ios::trunc);
        if (!stream.is_open() || !database.saveDatabase(stream)) return false;
    }
    std::error_code error;
    if (fs::exists(databasePath)) {
        if (fs::exists(oldPath) && !fs::remove(oldPath, error)) {
            std::fprintf(stderr, "%s\n", error.message().c_str());
            return false;
        }
        fs::rename(databasePath, oldPath, error);
        if (error) {
            std::fprintf(stderr, "%s\n", error.message().c_str());
            return false;
        }
    }
    fs::rename(newPath, databasePath, error);
    if (error) {
        std::fprintf(stderr, "%s\n", error.message().c_str());
        return false;
    }
    return true;
}

std::string hashToString(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof(text), "%016" PRIx64, hash);
    return text;
}

uint64_t hashFromString(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) i++;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        i += 2;
    }
    uint64_t value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); i++) {
        const char c = text[i];
        const uint64_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (value > (UINT64_MAX >> 4)) return UINT64_MAX;
        value = (value << 4) | digit;
    }
    return value;
}

std::string stripKnownExtension(const std::string& path) {
    for (const char* extension : ReplacementExtensions) {
        const size_t n = std::char_traits<char>::length(extension);
        if (path.size() >= n && lowerAscii(path.substr(path.size() - n)) == extension) {
            return path.substr(0, path.size() - n);
        }
    }
    return path;
}

bool wildcardMatch(const std::string& pattern, const std::string& text) {
    size_t i = 0, p = 0, t = 0;
    size_t star = std::string::npos;
    while (i < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[i])) {
            i++;
            p++;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p;
            t = i;
            p++;
        } else if (star != std::string::npos) {
            p = star + 1;
            t++;
            i = t;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') p++;
    return p == pattern.size();
}

}  // namespace Lumo
