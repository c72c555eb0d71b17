/*
 * Builds the HTML shown in place of a page that could not be opened. errorPageHTML passes the
 * built-in template to fillErrorPage, which takes the words from errorWords, escapes each value
 * with escapeHtml and puts it where its placeholder stands.
 */
#include "client/webkit/error_page.h"

#include "client/assets.h"

namespace {

bool isWebAddress(std::string_view uri) { return uri.starts_with("http://") || uri.starts_with("https://"); }

}  // namespace

// The returned views point at string literals, so they stay valid after the call. Kinds without
// words of their own share the general text at the end.
ErrorWords errorWords(FailureKind kind) {
    switch (kind) {
    case FailureKind::NoNetwork:
        return {"No internet connection",
                "This computer does not seem to be connected to a network. The page opens by itself when the "
                "connection is back."};
    case FailureKind::NameNotFound:
        return {"Site not found",
                "The site's name could not be found. Check the address and your connection, then try again."};
    case FailureKind::NoAnswer:
        return {"The site did not answer", "The site is not answering right now. Try again in a moment."};
    case FailureKind::UntrustedCertificate:
        return {"The connection is not secure",
                "The site's certificate cannot be trusted, so the page was not opened, to keep your data safe."};
    case FailureKind::StoppedWorking:
        return {"The page stopped working", "The process showing this page ended twice in a short time."};
    case FailureKind::None:
    case FailureKind::Other:
    default:
        return {"The page could not be opened", "Something went wrong while loading the page."};
    }
}

// Each character of the input is looked at once and the output is not read again, so the
// ampersands it adds are not escaped twice: "a<b&c" becomes "a&lt;b&amp;c".
std::string escapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string fillErrorPage(std::string_view pageTemplate, FailureKind kind, std::string_view uri) {
    const ErrorWords words = errorWords(kind);
    // Filled in one pass over the template, so a value that holds a
    // placeholder's name is never replaced in its turn.
    const std::pair<std::string_view, std::string> values[] = {
        {"__TITLE__", escapeHtml(words.title)},
        {"__MESSAGE__", escapeHtml(words.message)},
        {"__ADDRESS__", escapeHtml(uri)},
        {"__RETRY_URL__", isWebAddress(uri) ? escapeHtml(uri) : std::string("#")},
    };
    // In "<h1>__TITLE__</h1>" the first four characters are copied one by one. At position 4 the
    // placeholder matches, the title is added and `at` moves on by 9 to 13, where copying resumes.
    std::string page;
    std::size_t at = 0;
    while (at < pageTemplate.size()) {
        bool replaced = false;
        for (const auto& [placeholder, value] : values) {
            // `at` is below the size here, as substr requires. Near the end the rest is simply too
            // short to match, so a cut-off placeholder is copied as plain text.
            if (pageTemplate.substr(at).starts_with(placeholder)) {
                page += value;
                at += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) page += pageTemplate[at++];
    }
    return page;
}

std::string errorPageHTML(FailureKind kind, std::string_view uri) {
    return fillErrorPage(errorPageTemplate, kind, uri);
}
