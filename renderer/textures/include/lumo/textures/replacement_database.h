// The database of a replacement pack, "lumo.json" at the pack's root: the
// replacement textures keyed by the hash of the game's own texture, how each
// is loaded and whether its coordinates take a half-texel shift.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Lumo {

class FileSystem;

enum class ReplacementAutoPath : uint32_t { Lumo = 0, Rice = 1 };
enum class ReplacementOperation : uint32_t { Preload = 0, Stream = 1, Stall = 2, Auto = 3 };
enum class ReplacementShift : uint32_t { None = 0, Half = 1, Auto = 2 };

struct ReplacementConfiguration {
    ReplacementAutoPath autoPath = ReplacementAutoPath::Lumo;
    ReplacementOperation defaultOperation = ReplacementOperation::Stream;
    ReplacementShift defaultShift = ReplacementShift::Half;
    uint32_t configurationVersion = 3;
    uint32_t hashVersion = 5;
};

struct ReplacementTexture {
    std::string path;  // relative to the pack root, with or without extension; empty: found by name
    struct {
        std::string lumo;  // 16 hexadecimal digits
        std::string rice;
    } hashes;
    ReplacementOperation operation = ReplacementOperation::Auto;
    ReplacementShift shift = ReplacementShift::Auto;
};

struct ReplacementOperationFilter {
    std::string wildcard;
    ReplacementOperation operation = ReplacementOperation::Stream;
};

struct ReplacementShiftFilter {
    std::string wildcard;
    ReplacementShift shift = ReplacementShift::Half;
};

// One database entry resolved to a file of one pack; also the replacement
// check that the texture upload thread carries out.
struct ReplacementResolvedPath {
    uint32_t fileSystemIndex = 0;
    uint64_t hash = 0;
    std::string relativePath;                                               // "/" separators, with extension
    ReplacementOperation resolvedOperation = ReplacementOperation::Stream;  // never Auto
    ReplacementOperation operation = ReplacementOperation::Auto;
    ReplacementShift resolvedShift = ReplacementShift::None;  // never Auto
    ReplacementShift shift = ReplacementShift::Auto;
};

// The supported replacement file extensions, in order of preference.
inline constexpr const char* ReplacementExtensions[] = {".dds", ".png"};

struct ReplacementDatabase {
    ReplacementConfiguration configuration;
    std::vector<ReplacementTexture> textures;
    std::vector<ReplacementOperationFilter> operationFilters;
    std::vector<ReplacementShiftFilter> shiftFilters;
    std::vector<std::string> extraFiles;
    std::unordered_map<uint64_t, uint32_t> hashToTextureIndex;

    // Parses a document strictly. Parse and type errors are thrown as
    // std::exception with the JSON library's message.
    static ReplacementDatabase read(const uint8_t* bytes, size_t size);
    // Writes the document; false when the stream went bad or the document
    // could not be built ("JSON writing error: %s\n" on standard error).
    bool saveDatabase(std::ostream& stream) const;

    // The entry with this lumo hash, or an empty Auto entry.
    ReplacementTexture getTexture(uint64_t hash) const;
    // Adds the entry, or replaces the one with the same lumo hash; its index.
    uint32_t addTexture(const ReplacementTexture& texture);
    void rebuildHashIndex();
    ReplacementOperation resolveOperation(const std::string& path, ReplacementOperation operation) const;
    ReplacementShift resolveShift(const std::string& path, ReplacementShift shift) const;

    // Fills `resolvedMap` with the entries found in `fileSystem` (pack
    // `fileSystemIndex`) and adds the paths of Preload files to
    // `preloadPaths`. File-system errors are thrown.
    void resolvePaths(FileSystem& fileSystem, uint32_t fileSystemIndex,
                      std::unordered_map<uint64_t, ReplacementResolvedPath>& resolvedMap,
                      std::unordered_set<std::string>& preloadPaths) const;
};

// Writes the database into a folder pack as "lumo.json", through
// "lumo.json.new"; the previous database is kept as "lumo.json.old".
bool saveDatabaseToFolder(const ReplacementDatabase& database, const std::filesystem::path& folder);

std::string hashToString(uint64_t hash);
uint64_t hashFromString(const std::string& text);
// The path without a final ".dds" or ".png" (any letter case).
std::string stripKnownExtension(const std::string& path);
// Byte-wise match with "*" and "?".
bool wildcardMatch(const std::string& pattern, const std::string& text);

}  // namespace Lumo
