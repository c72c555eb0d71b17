/*
 * Turns the test's instruction file into one Script object and serves it to the other code. The
 * first call of script() loads the file line by line; later calls return the same constant object,
 * so editing the file during a run has no effect. Without a file the defaults stand. Lines with an
 * unknown keyword are logged and skipped. It also counts the calls that can be made to throw.
 */
#include "tests/wine/standin/script.h"

#include "tests/wine/standin/standin_log.h"

#include <cstdlib>
#include <cstdio>
#include <new>
#include <sstream>

namespace {

// Base 0 accepts both 0x80004005 and decimal. The unsigned parse matters, as failure codes exceed
// the range of a 32-bit signed long. Missing text gives 0, which is S_OK.
HRESULT hresultOf(const std::string& text) {
    return HRESULT(std::strtoul(text.c_str(), nullptr, 0));
}

void readLine(Script& script, const std::string& line) {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword.empty() || keyword[0] == '#') return;
    std::string first, second;
    if (keyword == "create") {
        words >> first;
        script.createResult = hresultOf(first);
    } else if (keyword == "environment") {
        words >> first >> second;
        script.environmentResult = hresultOf(first);
        if (!second.empty()) script.environmentDelayMs = std::atoi(second.c_str());
    } else if (keyword == "environment-after-failure") {
        script.environmentAfterFailure = true;
    } else if (keyword == "environment-inside") {
        script.environmentInside = true;
    } else if (keyword == "controller") {
        words >> first >> second;
        script.controllerResult = hresultOf(first);
        if (!second.empty()) script.controllerDelayMs = std::atoi(second.c_str());
    } else if (keyword == "fail") {
        words >> first >> second;
        script.failures[first] = hresultOf(second);
    } else if (keyword == "throw") {
        words >> first >> second;
        script.throwAt[first] = std::atoi(second.c_str());
    } else if (keyword == "at") {
        TimedAction action;
        words >> first >> action.action;
        // "navigate+50" splits into the anchor "navigate" and a delay of 50. Without a plus the
        // whole word is the anchor and the delay is 0.
        size_t plus = first.find('+');
        action.anchor = first.substr(0, plus);
        action.delayMs = plus == std::string::npos ? 0 : std::atoi(first.c_str() + plus + 1);
        std::getline(words >> std::ws, action.argument);
        script.actions.push_back(action);
    } else {
        logLine("script-error", line);
    }
}

Script load() {
    Script script;
    wchar_t path[MAX_PATH * 4] = {};
    if (!GetEnvironmentVariableW(L"KORVANE_STANDIN_SCRIPT", path, DWORD(std::size(path)))) return script;
    FILE* file = _wfopen(path, L"rb");
    if (!file) {
        logLine("script-error", "cannot open the script");
        return script;
    }
    std::string text;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
    fclose(file);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The file is read in binary mode, so Windows line ends leave a carriage return that would
        // otherwise stick to the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        readLine(script, line);
    }
    return script;
}

}  // namespace

const Script& script() {
    static const Script loaded = load();
    return loaded;
}

void logCallOrThrow(const std::string& call, const std::string& arguments) {
    static std::map<std::string, int> calls;
    // Counting starts at 1 and only the exact number throws: with "throw ExecuteScript 2" the
    // first and third calls are normal.
    const int number = ++calls[call];
    const auto throwing = script().throwAt.find(call);
    if (throwing == script().throwAt.end() || throwing->second != number) {
        logLine(call, arguments);
        return;
    }
    logLine(call, arguments + " -> throws");
    throw std::bad_alloc();
}
