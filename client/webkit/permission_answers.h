#pragma once
// The user's remembered answers to sites' permission requests, per origin and
// kind, and the text of the file they are kept in.
//
// The file has one answer a line, "<origin> <kind> allow|block", e.g.
// "https://korvane.com notifications allow", after a comment line saying so.
// Every line ends with a line break; blank lines and lines starting with "#"
// are skipped. Deleting a line makes the client ask again.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/webkit/site_permission.h"

enum class PermissionAnswer { Allow, Block };

struct PermissionAnswers {
    std::map<std::pair<std::string, SitePermission>, PermissionAnswer> byOriginAndKind;
};

// The remembered answer, if any. Microphone and camera together are allowed
// when both are allowed and blocked when either is blocked; otherwise the user is asked.
std::optional<PermissionAnswer> rememberedAnswer(const PermissionAnswers& answers, std::string_view origin,
                                                 SitePermission kind);

// Keeps the answer; microphone and camera together keep one answer for each.
void rememberAnswer(PermissionAnswers& answers, std::string_view origin, SitePermission kind, PermissionAnswer answer);

// The origins with this answer for this kind, in order.
std::vector<std::string> originsAnswered(const PermissionAnswers& answers, SitePermission kind,
                                         PermissionAnswer answer);

// The file's text: the comment line, then the answers sorted by origin and kind.
std::string answersFileText(const PermissionAnswers& answers);

struct AnswersReading {
    PermissionAnswers answers;  // empty when damaged
    bool damaged = false;
    std::string problem;  // "line 3: unknown kind \"x\"" when damaged
};

// Reads the file's text. Anything that is not a line of the form above (a
// truncated last line without its line break, an unknown kind or answer, an
// origin not written as the client writes it, a byte outside printable ASCII)
// makes the whole file count as damaged.
AnswersReading readAnswersFile(std::string_view text);
