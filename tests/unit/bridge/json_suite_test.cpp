// The parsing cases of a public JSON conformance suite, read as raw bytes:
// y_ files must be accepted, n_ files refused, and i_ files (left to the
// reader) must neither crash nor hang, whichever way they go.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/text/utf.h"
#include "client/bridge/bridge.h"
#include "client/bridge/json_reader.h"

namespace {

struct SuiteFile {
    std::string name;
    std::string bytes;
};

std::vector<SuiteFile> suiteFiles(char kind) {
    std::vector<SuiteFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(KORVANE_JSON_SUITE_DIR)) {
        std::string name = entry.path().filename().string();
        if (name.size() < 2 || name[0] != kind || name[1] != '_' || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({name, std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(files.begin(), files.end(), [](const SuiteFile& a, const SuiteFile& b) { return a.name < b.name; });
    return files;
}

// Every file also goes through the page bridge, both as it stands and as it
// would arrive from a page: through UTF-16, so invalid bytes become U+FFFD.
void decodeBothWays(const SuiteFile& file) {
    decodeCallMessage(file.bytes);
    decodeCallMessage(utf16ToUtf8(utf8ToUtf16(file.bytes)));
}

double secondsFor(const SuiteFile& file, bool& valid) {
    const auto start = std::chrono::steady_clock::now();
    valid = validateJson(file.bytes);
    decodeBothWays(file);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(JsonSuite, AcceptsEveryValidText) {
    const std::vector<SuiteFile> files = suiteFiles('y');
    ASSERT_FALSE(files.empty()) << "no y_ files in " << KORVANE_JSON_SUITE_DIR;
    for (const SuiteFile& file : files) {
        std::string error;
        EXPECT_TRUE(validateJson(file.bytes, &error)) << file.name << ": " << error;
        decodeBothWays(file);
    }
}

TEST(JsonSuite, RefusesEveryInvalidText) {
    const std::vector<SuiteFile> files = suiteFiles('n');
    ASSERT_FALSE(files.empty()) << "no n_ files in " << KORVANE_JSON_SUITE_DIR;
    for (const SuiteFile& file : files) {
        bool valid = true;
        EXPECT_LT(secondsFor(file, valid), 1.0) << file.name;
        EXPECT_FALSE(valid) << file.name;
        // The bridge refuses them too: a call message is JSON first of all.
        const CallDecoding decoded = decodeCallMessage(file.bytes);
        EXPECT_FALSE(decoded.valid) << file.name;
        EXPECT_FALSE(decoded.error.empty()) << file.name;
    }
}

// Of these the reader refuses exactly the texts that are not UTF-8: invalid
// bytes, UTF-16 and a byte order mark. Huge numbers, escaped surrogates alone
// and 500 levels of nesting are accepted.
TEST(JsonSuite, DecidesEveryImplementationDefinedTextQuickly) {
    const std::vector<SuiteFile> files = suiteFiles('i');
    ASSERT_FALSE(files.empty()) << "no i_ files in " << KORVANE_JSON_SUITE_DIR;
    for (const SuiteFile& file : files) {
        const bool utf8 = utf16ToUtf8(utf8ToUtf16(file.bytes)) == file.bytes &&
                          file.bytes.find('\0') == std::string::npos && !file.bytes.starts_with("\xef\xbb\xbf");
        bool valid = !utf8;
        EXPECT_LT(secondsFor(file, valid), 1.0) << file.name;
        EXPECT_EQ(valid, utf8) << file.name;
    }
}
