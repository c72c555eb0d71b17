/*
 * Checks the store of answers to permission questions, and its text file. Answers are kept by
 * origin and kind, written as one line each, and read back into an equal store. The microphone and
 * camera can be asked about together but are stored apart, so the combined answer is worked out
 * from the two. Reading is all or nothing: a file with a bad line yields no answers and a
 * description of the problem.
 */
#include <gtest/gtest.h>

#include "client/webkit/permission_answers.h"

namespace {

const char site[] = "https://korvane.com";
const char other[] = "http://127.0.0.1:47614";

}  // namespace

TEST(PermissionAnswers, WrittenThenReadBack) {
    PermissionAnswers answers;
    rememberAnswer(answers, site, SitePermission::Notifications, PermissionAnswer::Allow);
    rememberAnswer(answers, other, SitePermission::Geolocation, PermissionAnswer::Block);
    // The combined kind has no entry of its own; it becomes the microphone and camera lines
    // expected below.
    rememberAnswer(answers, site, SitePermission::MicrophoneAndCamera, PermissionAnswer::Allow);
    rememberAnswer(answers, site, SitePermission::Notifications, PermissionAnswer::Block);  // the last answer counts

    const std::string text = answersFileText(answers);
    // Skips the file's first line, which is not an answer. The rest is sorted by origin, and
    // "http:" comes before "https" because ':' is less than 's'.
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "http://127.0.0.1:47614 geolocation block\n"
              "https://korvane.com notifications block\n"
              "https://korvane.com microphone allow\n"
              "https://korvane.com camera allow\n");
    const AnswersReading reading = readAnswersFile(text);
    EXPECT_FALSE(reading.damaged) << reading.problem;
    EXPECT_EQ(reading.answers.byOriginAndKind, answers.byOriginAndKind);
    EXPECT_EQ(originsAnswered(reading.answers, SitePermission::Notifications, PermissionAnswer::Block),
              std::vector<std::string>{site});
    // The later Block replaced the Allow, so the site must not be listed under both.
    EXPECT_TRUE(originsAnswered(reading.answers, SitePermission::Notifications, PermissionAnswer::Allow).empty());
}

TEST(PermissionAnswers, KeptPerOriginAndKind) {
    PermissionAnswers answers;
    rememberAnswer(answers, site, SitePermission::Microphone, PermissionAnswer::Allow);
    EXPECT_EQ(rememberedAnswer(answers, site, SitePermission::Microphone), PermissionAnswer::Allow);
    EXPECT_EQ(rememberedAnswer(answers, site, SitePermission::Camera), std::nullopt);
    EXPECT_EQ(rememberedAnswer(answers, other, SitePermission::Microphone), std::nullopt);
    // The port is part of the origin, so an answer for the default port does not carry over to
    // 8443.
    EXPECT_EQ(rememberedAnswer(answers, "https://korvane.com:8443", SitePermission::Microphone), std::nullopt);
}

TEST(PermissionAnswers, MicrophoneAndCameraTogether) {
    const struct {
        std::optional<PermissionAnswer> microphone, camera, together;
    } cases[] = {
        {PermissionAnswer::Allow, PermissionAnswer::Allow, PermissionAnswer::Allow},
        {PermissionAnswer::Allow, std::nullopt, std::nullopt},  // the camera was never asked about
        {PermissionAnswer::Allow, PermissionAnswer::Block, PermissionAnswer::Block},
        {std::nullopt, PermissionAnswer::Block, PermissionAnswer::Block},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    // One Block is enough to block the pair, but Allow needs both. With one allowed and the other
    // never asked about there is no answer, so the user has to be asked.
    for (const auto& c : cases) {
        PermissionAnswers answers;
        // An unset value stores nothing, which is different from storing a Block.
        if (c.microphone) rememberAnswer(answers, site, SitePermission::Microphone, *c.microphone);
        if (c.camera) rememberAnswer(answers, site, SitePermission::Camera, *c.camera);
        EXPECT_EQ(rememberedAnswer(answers, site, SitePermission::MicrophoneAndCamera), c.together);
    }
}

TEST(PermissionAnswers, GoodFilesRead) {
    // An empty file is a valid store without answers, not a damaged one.
    EXPECT_FALSE(readAnswersFile("").damaged);
    const AnswersReading reading =
        readAnswersFile("# a comment\n\nhttps://korvane.com notifications allow\n# another\n");
    EXPECT_FALSE(reading.damaged) << reading.problem;
    EXPECT_EQ(rememberedAnswer(reading.answers, site, SitePermission::Notifications), PermissionAnswer::Allow);
}

TEST(PermissionAnswers, DamagedFilesCountAsEmpty) {
    // A last line without its newline counts as cut short even if it looks complete, since a
    // partly written word could otherwise pass for a whole one. Words are case-sensitive and
    // separated by exactly one space, an origin has no trailing slash, and the combined kind is
    // not accepted because it is never written.
    const struct {
        std::string text;
        const char* problem;
    } cases[] = {
        {"https://korvane.com notifications allow\nhttps://korvane.com microph", "line 2: cut short"},
        {"https://korvane.com notifications allow", "line 1: cut short"},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "line 1: a byte that is not printable text"},
        {"https://korvane.com notifications allow\r\n", "line 1: a byte"},
        {"https://korvane.com notifications\n", "line 1: not three words"},
        {"https://korvane.com  notifications allow\n", "line 1: not three words"},
        {"https://korvane.com notifications allow extra\n", "line 1: not three words"},
        {"https://korvane.com/ notifications allow\n", "line 1: not an origin"},
        {"HTTPS://korvane.com notifications allow\n", "line 1: not an origin"},
        {"about:blank notifications allow\n", "line 1: not an origin"},
        {"https://korvane.com microphone-and-camera allow\n", "line 1: unknown kind"},
        {"https://korvane.com popups allow\n", "line 1: unknown kind"},
        {"https://korvane.com notifications yes\n", "line 1: unknown answer"},
        {"# ok\nhttps://korvane.com geolocation allow\nhttps://korvane.com camera Allow\n", "line 3: unknown answer"},
    };
    for (const auto& c : cases) {
        const AnswersReading reading = readAnswersFile(c.text);
        EXPECT_TRUE(reading.damaged) << c.text;
        EXPECT_TRUE(reading.answers.byOriginAndKind.empty()) << c.text;
        // rfind from position 0 tests for a prefix, so a case may give just the start of the
        // message.
        EXPECT_EQ(reading.problem.rfind(c.problem, 0), 0u) << c.text << " -> " << reading.problem;
    }
}
