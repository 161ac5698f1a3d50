// Result codes of mod support: opening a mod, loading the opened mods when a
// game starts, and loading a mod's code. 0 is success in each; every failure
// travels with an error parameter naming the key, value, mod or symbol
// concerned. The texts are what the user sees.
#pragma once

#include <cstdint>
#include <string>

namespace dirura::mods {

enum class ModOpeningError : int32_t {
    Good = 0,
    ModDoesNotExist = 1,
    NotAFileOrFolder = 2,
    ErrorReadingModFiles = 3,
    InvalidZipFile = 4,
    MissingModJson = 5,
    ModJsonParseFailed = 6,
    InvalidModJsonSchema = 7,
    IncorrectFieldType = 8,
    MissingConfigSchemaField = 9,
    IncorrectConfigSchemaFieldType = 10,
    InvalidOptionDefault = 11,
    InvalidVersionString = 12,
    InvalidMinimumDiruraVersionString = 13,
    InvalidDependencyString = 14,
    MissingRequiredField = 15,
    DuplicateMod = 16,
    DifferentGame = 17,
    InvalidDisableOptionDependency = 18,
    InvalidHiddenOptionDependency = 19,
    DuplicateEnumStrings = 20,
};

enum class ModLoadingError : int32_t {
    Good = 0,
    InvalidGame = 1,
    NewerProjectVersionRequired = 2,
    MissingDependency = 3,
    WrongDependencyVersion = 4,
    CodeLoadFailed = 5,
    RomPatchConflict = 6,
    InvalidRomPatch = 7,
};

enum class CodeModLoadingError : int32_t {
    Good = 0,
    InternalError = 1,
    SymbolFileWithoutBinary = 2,
    BinaryWithoutSymbolFile = 3,
    SymbolFileParseFailed = 4,
    DependencyNotInManifest = 5,
    OfflineLibraryLoadFailed = 6,
    LibraryLoadFailed = 7,
    NativeExportNotFound = 8,
    DiruraileFailed = 9,
    ReferenceSymbolMissing = 10,
    ImportedFunctionNotFound = 11,
    CallbackEventNotFound = 12,
    ReplacedFunctionMissing = 13,
    HooksUnavailable = 14,
    HookedFunctionMissing = 15,
    FunctionNotHookable = 16,
    ReplacementFunctionNotFound = 17,
    ReplacesBasePatchedFunction = 18,
    ConflictsWithOtherMod = 19,
    DuplicateExports = 20,
    OfflineModHookedByOtherMod = 21,
    LibraryMissingApiVersion = 22,
    LibraryUnsupportedApiVersion = 23,
};

// The English text of a result; values outside the tables get an "Unknown"
// text with the value in decimal. Pure: any thread may call them.
std::string mod_opening_error_text(ModOpeningError error);
std::string mod_loading_error_text(ModLoadingError error);
std::string code_mod_loading_error_text(CodeModLoadingError error);

}  // namespace dirura::mods
