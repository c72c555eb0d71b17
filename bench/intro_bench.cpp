// introHTML(logoPNG) against a plain memcpy of a buffer of the page's size.

#include "client/assets.h"
#include "client/intro.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void introPage(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Building the page and freeing it at the end of the pass are both timed; the pointer
        // handed to DoNotOptimize keeps the unused string from being dropped.
        std::string page = introHTML(logoPNG);
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}

void introPageCopyBaseline(benchmark::State& state) {
    // One page is built ahead only for its length; allocating and filling both buffers stays
    // outside the timed loop.
    const std::size_t size = introHTML(logoPNG).size();
    std::vector<char> from(size, 'A'), to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * size));
}

}  // namespace

BENCHMARK(introPage);
BENCHMARK(introPageCopyBaseline);
