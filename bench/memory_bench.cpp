// What decoding a large page message costs in memory and time. Every byte the
// decoder holds is counted (tests/support/allocation_counter, linked into this
// program only, so the other benchmarks keep the standard operator new).
//
//   ones     {"id":1,"method":"m","params":[1,1,1,...]}: millions of elements
//   method   {"method":"aaa..."}: the one field the decoder copies
//
// each at 4 MiB and 32 MiB: linear time means the larger takes eight times as long.

#include "client/bridge/bridge.h"
#include "tests/support/allocation_counter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t MiB = 1024 * 1024;

std::string message(int shape, std::size_t size) {
    const bool ones = shape == 0;
    std::string text = ones ? R"({"id":1,"method":"m","params":[1)" : R"({"method":")";
    const std::string_view part = ones ? ",1" : "a";
    const std::string_view tail = ones ? "]}" : R"("})";
    text.reserve(size);
    while (text.size() + part.size() + tail.size() <= size) text += part;
    return text += tail;
}

void decodeLarge(benchmark::State& state) {
    const std::string text = message(int(state.range(0)), std::size_t(state.range(1)) * MiB);
    // One decoding apart, for the memory it holds beyond the text.
    const std::size_t before = bytesHeld();
    resetPeakBytesHeld();
    if (!decodeCallMessage(text).valid) state.SkipWithError("the bridge refuses the message");
    const std::size_t extra = peakBytesHeld() - before;

    for (auto _ : state) {
        CallDecoding decoded = decodeCallMessage(text);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["message_bytes"] = double(text.size());
    state.counters["extra_bytes"] = double(extra);
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

}  // namespace

// shape 0 ones, 1 method; size in MiB.
BENCHMARK(decodeLarge)->ArgNames({"shape", "MiB"})->Args({0, 4})->Args({0, 32})->Args({1, 4})->Args({1, 32})
    ->Unit(benchmark::kMillisecond);
