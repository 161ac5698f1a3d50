// Texts stay UTF-8 inside the renderer; paths and dialog texts handed to the
// platform's wide-character interfaces are converted to UTF-16 here, with
// strict checking. A failure carries the platform's error code.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

// Thrown when a UTF-8 text cannot be converted.
class Utf8ConversionException : public std::exception {
public:
    // The error code of an input that is not valid UTF-8.
    static constexpr uint32_t errorNoUnicodeTranslation = 1113;
    // conversionKind of a UTF-8 to UTF-16 conversion.
    static constexpr uint32_t utf8ToUtf16 = 0;

    Utf8ConversionException(std::string message, uint32_t errorCode, uint32_t conversionKind)
        : message(std::move(message)), errorCode(errorCode), conversionKind(conversionKind) {}
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
    uint32_t errorCode = 0;
    uint32_t conversionKind = 0;
};

// UTF-8 to UTF-16. Malformed input (stray or missing continuation bytes,
// overlong forms, surrogates, values past U+10FFFF) throws
// Utf8ConversionException with errorNoUnicodeTranslation; an input longer
// than a signed 32-bit count throws std::overflow_error.
std::u16string utf8ToWide(const std::string& text);

namespace Lumo {

// One filter of a file dialog, such as "RTZ Files" and "rtz".
struct FileFilter {
    // Both converted with utf8ToWide.
    FileFilter(const std::string& name, const std::string& pattern);
    std::u16string name;
    std::u16string pattern;
};

// A file-dialog filter whose pattern stays UTF-8.
struct FileFilterUtf8Pattern {
    FileFilterUtf8Pattern(std::u16string name, std::string pattern)
        : name(std::move(name)), pattern(std::move(pattern)) {}
    std::u16string name;
    std::string pattern;
};

}  // namespace Lumo
