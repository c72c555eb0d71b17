#include <unistd.h>

#include <ctime>

#include "client/text/diagnostic.h"

void writeDiagnostic(std::string_view text) {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    const std::string line = diagnosticLine(
        {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec}, text);

    // One write for the whole line where the pipe takes it; a closed standard error loses it.
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t written = write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}
