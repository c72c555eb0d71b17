#pragma once
// A page message that crosses to the host in parts. The page's relay posts a
// text of up to messagePartUnits UTF-16 code units as it is; a longer one as a
// header "parts <count> <code units>" followed by <count> parts, none of which
// splits a surrogate pair. The host joins the parts into one buffer, so a big
// message is held once, and WebKit never handles one string of the whole size.

#include <cstddef>
#include <optional>
#include <string_view>

inline constexpr std::size_t messagePartUnits = std::size_t(1) << 20;

struct PartsHeader {
    std::size_t count = 0;  // parts that follow, at least 2
    std::size_t units = 0;  // UTF-16 code units in all: the joined UTF-8 text is at least this long
};

// The header, or nothing for any other text (a JSON string literal starts with '"').
std::optional<PartsHeader> readPartsHeader(std::string_view posted);

// The text from malloc, NUL-terminated, released with free() (and so with
// g_free, which is free() in every GLib this builds with).
struct JoinedText {
    char* data = nullptr;
    std::size_t size = 0;
};

// The parts of one message, joined in one buffer as they arrive. The buffer
// grows by realloc, which the C library does by remapping pages for a block of
// this size, not by copying it.
class PartJoiner {
public:
    explicit PartJoiner(const PartsHeader& header);
    ~PartJoiner();
    PartJoiner(const PartJoiner&) = delete;
    PartJoiner& operator=(const PartJoiner&) = delete;

    // False when memory runs out; the joiner is then empty and stays so.
    bool add(std::string_view part);
    bool complete() const { return failed_ || received_ == count_; }
    bool failed() const { return failed_; }
    // The joined text, handed over; the joiner is empty afterwards.
    JoinedText release();

private:
    bool grow(std::size_t needed);

    std::size_t count_ = 0;
    std::size_t received_ = 0;
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool failed_ = false;
};
