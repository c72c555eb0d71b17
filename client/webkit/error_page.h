#pragma once
// The client's own page for a page that cannot be shown: the built-in
// template filled with the words for the failure and the page's address.

#include <string>
#include <string_view>

#include "client/webkit/load_failure.h"

struct ErrorWords {
    std::string_view title;
    std::string_view message;
};

// The plain words for a kind of failure, in the language of the intro.
ErrorWords errorWords(FailureKind kind);

// Text made safe to stand in HTML text and in a quoted attribute.
std::string escapeHtml(std::string_view text);

// Fills `pageTemplate`: __TITLE__ and __MESSAGE__ with the kind's words,
// __ADDRESS__ with `uri`, __RETRY_URL__ with `uri` when it is http or https
// (any other address is not loaded again from the page, so the button stays
// on the page itself). Every value is escaped; inserted text is not searched again.
std::string fillErrorPage(std::string_view pageTemplate, FailureKind kind, std::string_view uri);

// The page for `uri`, from the compiled-in template.
std::string errorPageHTML(FailureKind kind, std::string_view uri);
