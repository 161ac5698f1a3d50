// The texts of mod support's result codes, as the user reads them.
#include "dirura/mods/errors.h"

namespace dirura::mods {

std::string mod_opening_error_text(ModOpeningError error) {
    switch (error) {
        case ModOpeningError::Good: return "Good";
        case ModOpeningError::ModDoesNotExist: return "Mod does not exist";
        case ModOpeningError::NotAFileOrFolder: return "Mod is not a file or folder";
        case ModOpeningError::ErrorReadingModFiles: return "Error reading mod file(s)";
        case ModOpeningError::InvalidZipFile: return "Mod is an invalid zip file";
        case ModOpeningError::MissingModJson: return "Mod is missing a mod.json";
        case ModOpeningError::ModJsonParseFailed: return "Failed to parse mod's mod.json";
        case ModOpeningError::InvalidModJsonSchema: return "Mod's mod.json has an invalid schema";
        case ModOpeningError::IncorrectFieldType: return "Incorrect type for field in mod.json";
        case ModOpeningError::MissingConfigSchemaField: return "Missing required field in config schema in mod.json";
        case ModOpeningError::IncorrectConfigSchemaFieldType:
            return "Incorrect type for field in config schema in mod.json";
        case ModOpeningError::InvalidOptionDefault: return "Invalid default for option in config schema in mod.json";
        case ModOpeningError::InvalidVersionString: return "Invalid version string in mod.json";
        case ModOpeningError::InvalidMinimumDiruraVersionString:
            return "Invalid minimum dirura version string in mod.json";
        case ModOpeningError::InvalidDependencyString: return "Invalid dependency string in mod.json";
        case ModOpeningError::MissingRequiredField: return "Missing required field in mod.json";
        case ModOpeningError::DuplicateMod: return "Duplicate mod found";
        case ModOpeningError::DifferentGame: return "Mod is for a different game";
        case ModOpeningError::InvalidDisableOptionDependency: return "Invalid disable option dependency in mod.json";
        case ModOpeningError::InvalidHiddenOptionDependency: return "Invalid hidden option dependency in mod.json";
        case ModOpeningError::DuplicateEnumStrings:
            return "Duplicate enum strings found in mod.json (enum strings are case insensitive)";
    }
    return "Unknown mod opening error: " + std::to_string(static_cast<int32_t>(error));
}

std::string mod_loading_error_text(ModLoadingError error) {
    switch (error) {
        case ModLoadingError::Good: return "Good";
        case ModLoadingError::InvalidGame: return "Invalid game";
        case ModLoadingError::NewerProjectVersionRequired: return "Mod requires a newer version of this project";
        case ModLoadingError::MissingDependency: return "Missing dependency";
        case ModLoadingError::WrongDependencyVersion: return "Wrong dependency version";
        case ModLoadingError::CodeLoadFailed: return "Failed to load mod code";
        case ModLoadingError::RomPatchConflict: return "ROM patch mod conflict";
        case ModLoadingError::InvalidRomPatch: return "Invalid ROM patch";
    }
    return "Unknown mod loading error " + std::to_string(static_cast<int32_t>(error));
}

std::string code_mod_loading_error_text(CodeModLoadingError error) {
    switch (error) {
        case CodeModLoadingError::Good: return "Good";
        case CodeModLoadingError::InternalError: return "Code mod loading internal error";
        case CodeModLoadingError::SymbolFileWithoutBinary: return "Mod has a symbol file but no binary file";
        case CodeModLoadingError::BinaryWithoutSymbolFile: return "Mod has a binary file but no symbol file";
        case CodeModLoadingError::SymbolFileParseFailed: return "Failed to parse mod symbol file";
        case CodeModLoadingError::DependencyNotInManifest:
            return "Dependency is present in mod symbols but not in the manifest";
        case CodeModLoadingError::OfflineLibraryLoadFailed: return "Failed to load offline mod library";
        case CodeModLoadingError::LibraryLoadFailed: return "Failed to load mod library";
        case CodeModLoadingError::NativeExportNotFound: return "Failed to find native export";
        case CodeModLoadingError::DiruraileFailed: return "Failed to diruraile mod";
        case CodeModLoadingError::ReferenceSymbolMissing: return "Reference symbol does not exist";
        case CodeModLoadingError::ImportedFunctionNotFound: return "Imported function not found";
        case CodeModLoadingError::CallbackEventNotFound: return "Event for callback not found";
        case CodeModLoadingError::ReplacedFunctionMissing: return "Function to be replaced does not exist";
        case CodeModLoadingError::HooksUnavailable: return "Function hooks are currently unavailable in this project";
        case CodeModLoadingError::HookedFunctionMissing: return "Function to be hooked does not exist";
        case CodeModLoadingError::FunctionNotHookable: return "Function is not hookable";
        case CodeModLoadingError::ReplacementFunctionNotFound: return "Failed to find replacement function";
        case CodeModLoadingError::ReplacesBasePatchedFunction:
            return "Attempted to replace a function that's been patched by the base dirura";
        case CodeModLoadingError::ConflictsWithOtherMod: return "Conflicts with other mod";
        case CodeModLoadingError::DuplicateExports: return "Duplicate exports in mod";
        case CodeModLoadingError::OfflineModHookedByOtherMod:
            return "Offline dirurailed mod has a function hooked by another mod";
        case CodeModLoadingError::LibraryMissingApiVersion: return "Mod DLL does not specify an API version";
        case CodeModLoadingError::LibraryUnsupportedApiVersion: return "Mod DLL has an unsupported API version";
    }
    // The producers pass only values of the table; anything else is named by its number.
    return "Unknown code mod loading error " + std::to_string(static_cast<int32_t>(error));
}

}  // namespace dirura::mods
