// utf16ToUtf8 of the intro page held as UTF-16, against a copy of its bytes.

#include "client/assets.h"
#include "client/intro.h"
#include "client/text/utf.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The page is ASCII but for a few characters, so widening each byte of it is
// not enough: the text goes through the reverse conversion once.
const std::u16string& pageUtf16() {
    static const std::u16string page = utf8ToUtf16(introHTML(logoPNG));
    return page;
}

void pageToUtf8(benchmark::State& state) {
    const std::u16string& page = pageUtf16();
    for (auto _ : state) {
        std::string text = utf16ToUtf8(page);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * page.size() * sizeof(char16_t)));
}

void pageCopyBaseline(benchmark::State& state) {
    const std::u16string& page = pageUtf16();
    const std::size_t size = page.size() * sizeof(char16_t);
    std::vector<char> to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), page.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * size));
}

}  // namespace

BENCHMARK(pageToUtf8);
BENCHMARK(pageCopyBaseline);
