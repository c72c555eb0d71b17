#include "client/text/utf.h"

namespace {

constexpr char16_t replacement = 0xfffd;

bool isHighSurrogate(char16_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

}  // namespace

Utf8Lead utf8Lead(unsigned char lead) {
    if (lead < 0x80) return {1};
    if (lead >= 0xc2 && lead <= 0xdf) return {2};
    if (lead == 0xe0) return {3, 0xa0, 0xbf};
    if (lead == 0xed) return {3, 0x80, 0x9f};
    if (lead >= 0xe1 && lead <= 0xef) return {3};
    if (lead == 0xf0) return {4, 0x90, 0xbf};
    if (lead >= 0xf1 && lead <= 0xf3) return {4};
    if (lead == 0xf4) return {4, 0x80, 0x8f};
    return {0};
}

char* writeUtf8(char* to, char32_t c) {
    if (c < 0x80) {
        *to++ = char(c);
    } else if (c < 0x800) {
        *to++ = char(0xc0 | (c >> 6));
        *to++ = char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        *to++ = char(0xe0 | (c >> 12));
        *to++ = char(0x80 | ((c >> 6) & 0x3f));
        *to++ = char(0x80 | (c & 0x3f));
    } else {
        *to++ = char(0xf0 | (c >> 18));
        *to++ = char(0x80 | ((c >> 12) & 0x3f));
        *to++ = char(0x80 | ((c >> 6) & 0x3f));
        *to++ = char(0x80 | (c & 0x3f));
    }
    return to;
}

std::string utf16ToUtf8(std::u16string_view text) {
    // The exact length first, so the text is written into one allocation.
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80) {
            length += 1;
        } else if (unit < 0x800) {
            length += 2;
        } else if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            length += 4;
            ++i;
        } else {
            length += 3;  // the rest of the plane, and U+FFFD for a surrogate alone
        }
    }

    std::string out(length, '\0');
    char* to = out.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < 0x80) {  // most of any page
            *to++ = char(c);
            continue;
        }
        if (isHighSurrogate(char16_t(c)) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xd800) << 10) + (char32_t(text[++i]) - 0xdc00);
        } else if (isHighSurrogate(char16_t(c)) || isLowSurrogate(char16_t(c))) {
            c = replacement;
        }
        to = writeUtf8(to, c);
    }
    return out;
}

// Each maximal part of an ill-formed sequence becomes one U+FFFD (the
// practice Unicode recommends and browsers follow): the bytes of a sequence
// are taken while they can still continue it, and the next byte starts afresh.
std::u16string utf8ToUtf16(std::string_view text) {
    // No sequence yields more UTF-16 units than it has bytes.
    std::u16string out(text.size(), u'\0');
    char16_t* to = out.data();
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            *to++ = lead;
            ++i;
            continue;
        }
        const Utf8Lead sequence = utf8Lead(lead);
        const std::size_t length = sequence.length;
        unsigned char low = sequence.low, high = sequence.high;  // bounds of the next byte
        if (length == 0) {
            *to++ = replacement;
            ++i;
            continue;
        }

        char32_t c = lead & (0xff >> (length + 1));
        std::size_t taken = 1;
        for (; taken < length && i + taken < text.size(); ++taken) {
            const auto byte = static_cast<unsigned char>(text[i + taken]);
            if (byte < low || byte > high) break;
            c = (c << 6) | (byte & 0x3f);
            low = 0x80, high = 0xbf;
        }
        i += taken;
        if (taken < length) {
            *to++ = replacement;
        } else if (c < 0x10000) {
            *to++ = char16_t(c);
        } else {
            c -= 0x10000;
            *to++ = char16_t(0xd800 + (c >> 10));
            *to++ = char16_t(0xdc00 + (c & 0x3ff));
        }
    }
    out.resize(std::size_t(to - out.data()));
    return out;
}
