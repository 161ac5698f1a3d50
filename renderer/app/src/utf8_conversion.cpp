#include "lumo/app/utf8_conversion.h"

#include <climits>
#include <optional>

namespace {

// The UTF-16 units of a strict UTF-8 text, or nothing when it is malformed.
std::optional<std::u16string> decodeUtf8(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const uint32_t lead = p[i];
        uint32_t length = 0;
        uint32_t value = 0;
        uint32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(static_cast<char16_t>(lead));
            i++;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
            minimum = 0x10000;
        } else {
            return std::nullopt;  // continuation byte, overlong lead or past U+10FFFF
        }
        if (n - i < length) return std::nullopt;
        for (uint32_t k = 1; k < length; k++) {
            const uint32_t byte = p[i + k];
            if ((byte & 0xC0) != 0x80) return std::nullopt;
            value = value << 6 | (byte & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
        if (value >= 0x10000) {
            value -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 | value >> 10));
            out.push_back(static_cast<char16_t>(0xDC00 | (value & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(value));
        }
        i += length;
    }
    return out;
}

}  // namespace

std::u16string utf8ToWide(const std::string& text) {
    if (text.empty()) return {};
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        throw std::overflow_error("Input string too long: size_t-length doesn't fit into int.");
    }
    std::optional<std::u16string> wide = decodeUtf8(text);
    if (!wide) {
        throw Utf8ConversionException("Invalid UTF-8 sequence found in input string.",
                                      Utf8ConversionException::errorNoUnicodeTranslation,
                                      Utf8ConversionException::utf8ToUtf16);
    }
    return std::move(*wide);
}

namespace Lumo {

FileFilter::FileFilter(const std::string& name, const std::string& pattern)
    : name(utf8ToWide(name)), pattern(utf8ToWide(pattern)) {}

}  // namespace Lumo
