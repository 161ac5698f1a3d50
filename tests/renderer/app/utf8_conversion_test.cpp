// UTF-8 to UTF-16 conversion and the file-dialog filters built with it.
#include <gtest/gtest.h>

#include "lumo/app/utf8_conversion.h"

namespace {

TEST(Utf8ToWide, ConvertsEveryEncodingLength) {
    const struct {
        const char* name;
        std::string in;
        std::u16string out;
    } cases[] = {
        {"empty", "", u""},
        {"ASCII with an inner NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two bytes", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"three bytes", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
        {"last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToWide(c.in), c.out) << c.name;
}

TEST(Utf8ToWide, MalformedInputThrowsWithTheNoTranslationCode) {
    const struct {
        const char* name;
        std::string in;
    } cases[] = {
        {"lone continuation byte", "\x80"},
        {"continuation after text", "ab\xBF"},
        {"truncated two-byte form", "\xC3"},
        {"truncated four-byte form", "x\xF0\x9F\x98"},
        {"lead without its continuation", "\xE6\x41\x42"},
        {"overlong slash", "\xC0\xAF"},
        {"overlong three-byte NUL", "\xE0\x80\x80"},
        {"overlong four-byte form", "\xF0\x8F\xBF\xBF"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"invalid lead", "\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            utf8ToWide(c.in);
            ADD_FAILURE() << "no exception";
        } catch (const Utf8ConversionException& e) {
            EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence found in input string.");
            EXPECT_EQ(e.errorCode, 1113u);
            EXPECT_EQ(e.conversionKind, 0u);
        }
    }
}

TEST(FileFilter, ConvertsBothTextsOrThrows) {
    const Lumo::FileFilter filter("RTZ Files", "rtz");
    EXPECT_EQ(filter.name, u"RTZ Files");
    EXPECT_EQ(filter.pattern, u"rtz");
    const Lumo::FileFilter accented("Fichiers \xC3\xA9t\xC3\xA9", "rtz");
    EXPECT_EQ(accented.name, u"Fichiers \u00E9t\u00E9");
    EXPECT_THROW(Lumo::FileFilter("RTZ Files", "\x80"), Utf8ConversionException);

    const Lumo::FileFilterUtf8Pattern kept(u"RTZ Files", "r\xC3\xA9z");
    EXPECT_EQ(kept.pattern, "r\xC3\xA9z");
}

}  // namespace
