/*
 * Reads the header of a message sent in parts and joins those parts into one malloc buffer. The
 * header's count tells PartJoiner when it is complete, and its units set the first allocation.
 * Running out of memory is final: the buffer is freed, and add refuses whatever follows.
 */
#include "client/webkit/message_parts.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

// Takes the digits off the front of text; on no digits or overflow text stays as it was.
bool readNumber(std::string_view& text, std::size_t& number) {
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (fault != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

}  // namespace

std::optional<PartsHeader> readPartsHeader(std::string_view posted) {
    constexpr std::string_view prefix = "parts ";
    if (posted.substr(0, prefix.size()) != prefix) return std::nullopt;
    posted.remove_prefix(prefix.size());
    PartsHeader header;
    if (!readNumber(posted, header.count) || posted.substr(0, 1) != " ") return std::nullopt;
    posted.remove_prefix(1);
    // "parts 3 2500000" passes; a count of 1 or anything after the last number does not.
    if (!readNumber(posted, header.units) || !posted.empty() || header.count < 2) return std::nullopt;
    return header;
}

PartJoiner::PartJoiner(const PartsHeader& header) : count_(header.count) {
    // Most texts are ASCII, whose UTF-8 is as long as its code units.
    grow(header.units);
}

PartJoiner::~PartJoiner() { std::free(data_); }

bool PartJoiner::grow(std::size_t needed) {
    if (failed_) return false;
    // Strictly less, to keep a byte for the terminator. From capacity 101, needing 120 grows to
    // 151, needing 200 to 201.
    if (needed < capacity_) return true;
    std::size_t capacity = capacity_ + capacity_ / 2;
    if (capacity <= needed) capacity = needed + 1;  // room for the terminator
    char* grown = static_cast<char*>(std::realloc(data_, capacity));
    if (grown == nullptr) {
        // A failed realloc leaves the old block allocated.
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
        failed_ = true;
        return false;
    }
    data_ = grown;
    capacity_ = capacity;
    return true;
}

bool PartJoiner::add(std::string_view part) {
    // complete() is also true after a failure.
    if (complete() || !grow(size_ + part.size())) return false;
    std::memcpy(data_ + size_, part.data(), part.size());
    size_ += part.size();
    data_[size_] = '\0';
    ++received_;
    return true;
}

JoinedText PartJoiner::release() {
    if (failed_ || data_ == nullptr) return {};
    // Shrunk to the text: a block this size is given back in place.
    char* exact = static_cast<char*>(std::realloc(data_, size_ + 1));
    // If shrinking fails, the old block is still valid and is handed over instead.
    JoinedText text{exact != nullptr ? exact : data_, size_};
    data_ = nullptr;
    size_ = capacity_ = 0;
    return text;
}
