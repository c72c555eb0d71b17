/*
 * Keeps permission answers in a map keyed by origin and kind, and turns that map into the text of
 * a file and back. Microphone and camera together are never stored as a kind of their own:
 * rememberAnswer splits them, rememberedAnswer combines the two answers, and readLine refuses such
 * a line. Reading is all or nothing, so one bad line discards the answers read before it.
 */
#include "client/webkit/permission_answers.h"

#include "client/webkit/site_origin.h"

namespace {

// readLine has to accept this text when the file is read back, so it must start with "#", stay
// printable ASCII and end with a line break.
const char fileComment[] =
    "# Korvane Client: answers to sites' permission requests (origin, kind, allow or block). "
    "Delete a line to be asked again.\n";

std::string_view answerWord(PermissionAnswer answer) { return answer == PermissionAnswer::Allow ? "allow" : "block"; }

// The inverse of answerWord, so the two must change together. The match is exact: "Allow" gives no
// answer.
std::optional<PermissionAnswer> answerFromWord(std::string_view word) {
    if (word == "allow") return PermissionAnswer::Allow;
    if (word == "block") return PermissionAnswer::Block;
    return std::nullopt;
}

std::optional<PermissionAnswer> lookUp(const PermissionAnswers& answers, std::string_view origin, SitePermission kind) {
    const auto found = answers.byOriginAndKind.find({std::string(origin), kind});
    if (found == answers.byOriginAndKind.end()) return std::nullopt;
    return found->second;
}

// An empty problem when the line is a good answer, which is then kept.
std::string readLine(std::string_view line, PermissionAnswers& answers) {
    // Runs before the comment check, so comment lines must be printable too. A tab or the carriage
    // return of a Windows line ending is refused as well. Where char is signed, bytes from 0x80 up
    // are negative and fail the first test; where it is unsigned, they fail the second.
    for (char c : line) {
        if (c < 0x20 || c > 0x7e) return "a byte that is not printable text";
    }
    if (line.empty() || line.front() == '#') return {};
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
        return "not three words";
    }
    const std::string_view origin = line.substr(0, first);
    const std::string_view kindWord = line.substr(first + 1, second - first - 1);
    const std::string_view answerText = line.substr(second + 1);
    // Lookups compare origins as exact strings, so one written in any form but siteOrigin's own
    // would sit in the map and never be found.
    if (origin.empty() || siteOrigin(origin) != origin) return "not an origin: \"" + std::string(origin) + "\"";
    const std::optional<SitePermission> kind = permissionFromKey(kindWord);
    if (!kind || *kind == SitePermission::MicrophoneAndCamera) return "unknown kind \"" + std::string(kindWord) + "\"";
    const std::optional<PermissionAnswer> answer = answerFromWord(answerText);
    if (!answer) return "unknown answer \"" + std::string(answerText) + "\"";
    // When two lines have the same origin and kind, the later one wins.
    answers.byOriginAndKind[{std::string(origin), *kind}] = *answer;
    return {};
}

}  // namespace

std::optional<PermissionAnswer> rememberedAnswer(const PermissionAnswers& answers, std::string_view origin,
                                                 SitePermission kind) {
    if (kind != SitePermission::MicrophoneAndCamera) return lookUp(answers, origin, kind);
    const std::optional<PermissionAnswer> microphone = lookUp(answers, origin, SitePermission::Microphone);
    const std::optional<PermissionAnswer> camera = lookUp(answers, origin, SitePermission::Camera);
    // A missing answer equals neither Block nor Allow. So a blocked microphone with no camera
    // answer gives Block, while an allowed microphone with no camera answer gives nothing and the
    // user is asked.
    if (microphone == PermissionAnswer::Block || camera == PermissionAnswer::Block) return PermissionAnswer::Block;
    if (microphone == PermissionAnswer::Allow && camera == PermissionAnswer::Allow) return PermissionAnswer::Allow;
    return std::nullopt;
}

void rememberAnswer(PermissionAnswers& answers, std::string_view origin, SitePermission kind, PermissionAnswer answer) {
    if (kind == SitePermission::MicrophoneAndCamera) {
        rememberAnswer(answers, origin, SitePermission::Microphone, answer);
        rememberAnswer(answers, origin, SitePermission::Camera, answer);
        return;
    }
    answers.byOriginAndKind[{std::string(origin), kind}] = answer;
}

// Asking for microphone and camera together finds nothing, since answers are kept under the single
// kinds.
std::vector<std::string> originsAnswered(const PermissionAnswers& answers, SitePermission kind,
                                         PermissionAnswer answer) {
    std::vector<std::string> origins;
    for (const auto& [key, given] : answers.byOriginAndKind) {
        if (key.second == kind && given == answer) origins.push_back(key.first);
    }
    return origins;
}

std::string answersFileText(const PermissionAnswers& answers) {
    std::string text = fileComment;
    for (const auto& [key, answer] : answers.byOriginAndKind) {
        text += key.first;
        text += ' ';
        text += permissionKey(key.second);
        text += ' ';
        text += answerWord(answer);
        text += '\n';
    }
    return text;
}

// Lines are counted from 1, comments and blank lines included, so the number in the problem
// matches a text editor's. An empty text is not damaged and holds no answers.
AnswersReading readAnswersFile(std::string_view text) {
    AnswersReading reading;
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string problem = end == std::string_view::npos ? "cut short (no line break at its end)"
                                                            : readLine(text.substr(0, end), reading.answers);
        if (!problem.empty()) {
            return {PermissionAnswers{}, true, "line " + std::to_string(number) + ": " + problem};
        }
        // A missing line break has already returned above; otherwise npos + 1 would wrap to 0 and
        // the loop would never end.
        text.remove_prefix(end + 1);
    }
    return reading;
}
