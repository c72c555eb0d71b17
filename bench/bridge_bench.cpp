// The page bridge's decodeCallMessage against a validating RapidJSON pass
// (SAX, no document built) over the same text: a small call, one with 1 MB of
// params and one nested as deep as the reader allows.

#include "client/bridge/bridge.h"
#include "client/bridge/json_reader.h"

#include <benchmark/benchmark.h>
#include <rapidjson/reader.h>

#include <cstdlib>
#include <string>

namespace {

std::string smallCall() { return R"({"id":42,"method":"getProfile","params":["user-17",{"fields":["name","avatar"]},true]})"; }

// About 1 MB of params in the shapes pages send: objects, numbers of every
// form, escapes and non-ASCII text.
std::string bigCall() {
    std::string call = R"({"id":9007199254740991,"method":"upload","params":[)";
    const std::string element =
        R"({"name":"dosya-çizim \"ön\" \\ yüz","values":[0,-1,2.5,-3.25e-2,1E+300,true,false,null],)"
        R"("text":"Lorem ipsum dolor sit amet, \u00e7\u011f\u0131\u015f \ud83d\ude00 consectetur adipiscing elit\n\t",)"
        R"("nested":{"a":[[1,2],[3,4]],"b":{"c":"d"}},"blob":")" +
        std::string(640, 'x') + R"("})";
    for (std::size_t i = 0; call.size() < 1024 * 1024; ++i) {
        if (i) call += ',';
        call += element;
    }
    return call + "]}";
}

// Params nested to the reader's limit: the object is one level, the params
// array a second, so the inner arrays fill the rest.
std::string deepCall() {
    const int inner = jsonMaxDepth - 2;
    return R"({"id":3,"method":"deep","params":[)" + std::string(std::size_t(inner), '[') + "1" +
           std::string(std::size_t(inner), ']') + "]}";
}

const std::string& callText(int which) {
    static const std::string texts[] = {smallCall(), bigCall(), deepCall()};
    return texts[which];
}

void checkValid(const std::string& text, benchmark::State& state) {
    CallDecoding decoded = decodeCallMessage(text);
    if (!decoded.valid) state.SkipWithError(("the bridge refuses the message: " + decoded.error).c_str());
}

void decodeCall(benchmark::State& state) {
    const std::string& text = callText(int(state.range(0)));
    checkValid(text, state);
    for (auto _ : state) {
        CallDecoding decoded = decodeCallMessage(text);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

void rapidjsonBaseline(benchmark::State& state) {
    const std::string& text = callText(int(state.range(0)));
    {
        rapidjson::Reader reader;
        rapidjson::BaseReaderHandler<> handler;
        rapidjson::StringStream stream(text.c_str());
        if (!reader.Parse<rapidjson::kParseValidateEncodingFlag>(stream, handler))
            state.SkipWithError("RapidJSON refuses the message");
    }
    for (auto _ : state) {
        rapidjson::Reader reader;
        rapidjson::BaseReaderHandler<> handler;
        rapidjson::StringStream stream(text.c_str());
        bool ok = bool(reader.Parse<rapidjson::kParseValidateEncodingFlag>(stream, handler));
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

}  // namespace

// 0 small, 1 with 1 MB of params, 2 nested to the limit.
BENCHMARK(decodeCall)->ArgName("message")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(rapidjsonBaseline)->ArgName("message")->Arg(0)->Arg(1)->Arg(2);
