// The user configuration's document: reading keeps defaults for missing keys,
// converts enumerations by their exact text and gives all defaults with the
// parse message for a damaged document; writing produces the sorted,
// indented form that reads back to the same values.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "lumo/app/user_configuration.h"

namespace {

using Lumo::UserConfiguration;

constexpr const char* kDefaultDocument = R"({
    "configuration": {
        "antialiasing": "None",
        "aspectRatio": "Original",
        "aspectTarget": 1.7777777910232544,
        "developerMode": false,
        "displayBuffering": 0,
        "downsampleMultiplier": 1,
        "extAspectRatio": "Original",
        "extAspectTarget": 1.7777777910232544,
        "filtering": "AntiAliasedPixelScaling",
        "graphicsAPI": "Automatic",
        "hardwareResolve": "Automatic",
        "idleWorkActive": true,
        "internalColorFormat": "Automatic",
        "refreshRate": "Original",
        "refreshRateTarget": 60,
        "resolution": "WindowIntegerScale",
        "resolutionMultiplier": 2.0,
        "threePointFiltering": true,
        "upscale2D": "ScaledOnly"
    }
}
)";

std::string written(const UserConfiguration& config) {
    std::ostringstream out;
    EXPECT_TRUE(config.write(out));
    return out.str();
}

struct ReadResult {
    bool ok = false;
    UserConfiguration config;
    std::string errors;
};

// Reads `text` into a configuration whose fields were all changed first, so
// that "defaults" means the read put them back.
ReadResult readDocument(const std::string& text) {
    ReadResult result;
    result.config.graphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
    result.config.resolutionMultiplier = 7.0;
    result.config.developerMode = true;
    result.config.refreshRateTarget = 144;
    std::istringstream in(text);
    testing::internal::CaptureStderr();
    result.ok = result.config.read(in);
    result.errors = testing::internal::GetCapturedStderr();
    return result;
}

TEST(UserConfigurationDocumentTest, DefaultsWriteTheDocumentedFormAndReadBack) {
    EXPECT_EQ(written(UserConfiguration()), kDefaultDocument);
    const ReadResult back = readDocument(kDefaultDocument);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(written(back.config), kDefaultDocument);
}

TEST(UserConfigurationDocumentTest, EveryFieldSurvivesARoundTrip) {
    UserConfiguration config;
    config.graphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
    config.resolution = UserConfiguration::Resolution::Manual;
    config.displayBuffering = 1;
    config.antialiasing = UserConfiguration::Antialiasing::MSAA4X;
    config.resolutionMultiplier = 3.5;
    config.downsampleMultiplier = 4;
    config.filtering = UserConfiguration::Filtering::Linear;
    config.aspectRatio = UserConfiguration::AspectRatio::Manual;
    config.aspectTarget = 1.25;
    config.extAspectRatio = UserConfiguration::AspectRatio::Expand;
    config.extAspectTarget = 2.5;
    config.upscale2D = UserConfiguration::Upscale2D::All;
    config.threePointFiltering = false;
    config.refreshRate = UserConfiguration::RefreshRate::Manual;
    config.refreshRateTarget = 144;
    config.internalColorFormat = UserConfiguration::InternalColorFormat::High;
    config.hardwareResolve = UserConfiguration::HardwareResolve::Disabled;
    config.idleWorkActive = false;
    config.developerMode = true;
    const std::string text = written(config);
    const ReadResult back = readDocument(text);
    ASSERT_TRUE(back.ok) << back.errors;
    EXPECT_EQ(written(back.config), text);
    EXPECT_EQ(back.config.resolutionMultiplier, 3.5);
    EXPECT_EQ(back.config.filtering, UserConfiguration::Filtering::Linear);
}

TEST(UserConfigurationDocumentTest, MissingKeysKeepDefaultsAndUnknownKeysAreDropped) {
    const ReadResult empty = readDocument(R"({"configuration": {}})");
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(written(empty.config), kDefaultDocument);

    const ReadResult noMember = readDocument(R"({"other": 1})");
    ASSERT_TRUE(noMember.ok);
    EXPECT_EQ(written(noMember.config), kDefaultDocument);

    const ReadResult extra =
        readDocument(R"({"configuration": {"refreshRateTarget": 90, "futureKey": [1, 2]}, "more": true} trailing)");
    ASSERT_TRUE(extra.ok) << extra.errors;
    EXPECT_EQ(extra.config.refreshRateTarget, 90);
    EXPECT_EQ(extra.config.graphicsAPI, UserConfiguration::GraphicsAPI::Automatic);
    EXPECT_EQ(written(extra.config).find("futureKey"), std::string::npos);
}

TEST(UserConfigurationDocumentTest, EnumerationsMatchTheirExactText) {
    struct Case {
        const char* value;
        UserConfiguration::GraphicsAPI expected;
    };
    const Case cases[] = {
        {R"("Vulkan")", UserConfiguration::GraphicsAPI::Vulkan},
        {R"("vulkan")", UserConfiguration::GraphicsAPI::D3D12},  // case matters: the first entry
        {R"("Metal")", UserConfiguration::GraphicsAPI::Metal},
        {R"(3)", UserConfiguration::GraphicsAPI::D3D12},  // not a string: the first entry
    };
    for (const Case& c : cases) {
        const ReadResult r = readDocument(std::string(R"({"configuration": {"graphicsAPI": )") + c.value + "}}");
        ASSERT_TRUE(r.ok) << c.value;
        EXPECT_EQ(r.config.graphicsAPI, c.expected) << c.value;
    }
    // An enumeration value out of range writes the first entry's text.
    UserConfiguration odd;
    odd.refreshRate = static_cast<UserConfiguration::RefreshRate>(9);
    EXPECT_NE(written(odd).find(R"("refreshRate": "Original")"), std::string::npos);
}

TEST(UserConfigurationDocumentTest, DamagedDocumentsGiveAllDefaultsAndTheParseMessage) {
    const char* damaged[] = {
        "",                                                                         // empty file
        R"({"configuration": {"developerMode": tru)",                               // cut short
        R"({"configuration": {} // a comment
        })",                                                                        // comments are not allowed
        R"([1, 2])",                                                                // top level not an object
        R"({"configuration": 5})",                                                  // configuration not an object
        R"({"configuration": {"resolutionMultiplier": "2"}})",                      // number as a string
        R"({"configuration": {"refreshRateTarget": true}})",                        // boolean for a number
        R"({"configuration": {"developerMode": 1}})",                               // number for a boolean
        R"({"configuration": {"refreshRateTarget": 90, "idleWorkActive": null}})",  // partly read
    };
    for (const char* text : damaged) {
        const ReadResult r = readDocument(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.errors.rfind("JSON parsing error: ", 0), 0u) << text << " -> " << r.errors;
        EXPECT_EQ(written(r.config), kDefaultDocument) << text;
    }
}

TEST(UserConfigurationDocumentTest, ReadValuesAreClampedOnlyByValidation) {
    const ReadResult r = readDocument(
        R"({"configuration": {"downsampleMultiplier": 0, "refreshRateTarget": 5, "aspectTarget": 0.05,
            "graphicsAPI": "Metal", "resolutionMultiplier": 40.5}})");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.config.downsampleMultiplier, 0);
    UserConfiguration config = r.config;
    config.validate();
    EXPECT_EQ(config.downsampleMultiplier, 1);
    EXPECT_EQ(config.refreshRateTarget, 10);
    EXPECT_EQ(config.aspectTarget, 0.10000000149011612);
    EXPECT_EQ(config.graphicsAPI, UserConfiguration::GraphicsAPI::Automatic);
    EXPECT_EQ(config.resolutionMultiplier, 32.0);
    config.downsampleMultiplier = 99;
    config.validate();
    EXPECT_EQ(config.downsampleMultiplier, 32);
}

TEST(UserConfigurationDocumentTest, WritingToABadStreamFails) {
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    EXPECT_FALSE(UserConfiguration().write(out));
}

}  // namespace
