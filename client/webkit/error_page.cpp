#include "client/webkit/error_page.h"

#include "client/assets.h"

namespace {

bool isWebAddress(std::string_view uri) { return uri.starts_with("http://") || uri.starts_with("https://"); }

}  // namespace

ErrorWords errorWords(FailureKind kind) {
    switch (kind) {
    case FailureKind::NoNetwork:
        return {"İnternet bağlantısı yok",
                "Bilgisayarınız bir ağa bağlı görünmüyor. Bağlantı geri geldiğinde sayfa kendiliğinden açılacak."};
    case FailureKind::NameNotFound:
        return {"Site bulunamadı",
                "Sitenin adı bulunamadı. Adresi ve internet bağlantınızı denetleyip yeniden deneyin."};
    case FailureKind::NoAnswer:
        return {"Site yanıt vermedi", "Site şu anda yanıt vermiyor. Biraz sonra yeniden deneyin."};
    case FailureKind::UntrustedCertificate:
        return {"Bağlantı güvenli değil",
                "Sitenin sertifikasına güvenilemiyor. Bilgileriniz korunsun diye sayfa açılmadı ve açılamaz."};
    case FailureKind::StoppedWorking:
        return {"Sayfa çalışmayı durdurdu", "Bu sayfayı gösteren süreç üst üste kapandı."};
    case FailureKind::None:
    case FailureKind::Other:
    default:
        return {"Sayfa açılamadı", "Sayfa yüklenirken bir sorun çıktı."};
    }
}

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
    std::string page;
    std::size_t at = 0;
    while (at < pageTemplate.size()) {
        bool replaced = false;
        for (const auto& [placeholder, value] : values) {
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
