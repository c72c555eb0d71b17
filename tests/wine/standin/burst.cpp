// A burst of page messages read from a file, for the soak test: a few at a
// time, each group on its own pass of the thread's message loop so the
// program's reply tasks run in between, as they would with a busy page. The
// process's memory (private bytes, committed private regions, working set)
// is logged once the first 100 have been handled and again at the end, after
// the last replies have run.
//
// The file holds one message a line: "s TEXT" is a string message (TEXT in the
// log's escapes), "n" a message that is not a string.

#include "tests/wine/standin/fake_runtime.h"
#include "tests/wine/standin/standin_log.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr size_t perPass = 50;
constexpr size_t firstMeasure = 100;

struct Burst {
    std::vector<std::optional<std::wstring>> messages;
    size_t delivered = 0;
    bool measuredFirst = false;
};

// Committed private memory, region by region: Wine reports no private bytes
// in the process counters, and this is what they count on Windows.
size_t committedPrivate() {
    size_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    }
    return total;
}

void logMemory(size_t delivered) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof counters)) {
        logLine("memory", "unavailable");
        return;
    }
    logLine("memory", "delivered=" + std::to_string(delivered) + " private=" +
                          std::to_string(counters.PrivateUsage) + " committedPrivate=" +
                          std::to_string(committedPrivate()) + " workingSet=" +
                          std::to_string(counters.WorkingSetSize));
}

std::wstring widePath(const std::string& path) {
    int size = MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0);
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), wide.data(), size);
    return wide;
}

bool load(const std::string& path, Burst& burst) {
    FILE* file = _wfopen(widePath(path).c_str(), L"rb");
    if (!file) return false;
    std::string text;
    char buffer[65536];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
    fclose(file);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line == "n") burst.messages.emplace_back(std::nullopt);
        else if (line.size() >= 2 && line.substr(0, 2) == "s ") burst.messages.emplace_back(unescaped(line.substr(2)));
        else if (!line.empty()) logLine("script-error", "burst line " + std::to_string(burst.messages.size() + 1));
        start = end + 1;
    }
    return true;
}

void pass(std::shared_ptr<Burst> burst) {
    // The replies of the earlier groups have run by now: posted messages come
    // before timers.
    if (!burst->measuredFirst && burst->delivered >= firstMeasure) {
        logMemory(burst->delivered);
        burst->measuredFirst = true;
    }
    if (burst->delivered == burst->messages.size()) {
        logMemory(burst->delivered);
        logLine("burst", "done " + std::to_string(burst->delivered));
        startAnchor("burst");
        return;
    }
    size_t end = std::min(burst->messages.size(), burst->delivered + perPass);
    for (; burst->delivered < end; ++burst->delivered) {
        const auto& message = burst->messages[burst->delivered];
        deliverMessage(message ? &*message : nullptr);
    }
    later(0, [burst] { pass(burst); });
}

}  // namespace

void startBurst(const std::string& path) {
    auto burst = std::make_shared<Burst>();
    if (!load(path, *burst)) {
        logLine("script-error", "cannot open the burst file");
        startAnchor("burst");  // what follows the burst, such as the close, still comes
        return;
    }
    logLine("burst", "start " + std::to_string(burst->messages.size()));
    pass(burst);
}
