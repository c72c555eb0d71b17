/*
 * Builds the strings only; the platform's writeDiagnostic supplies the time and does the output.
 */
#include "client/text/diagnostic.h"

#include <cstdio>

std::string diagnosticLine(const LocalTime& time, std::string_view text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", time.year, time.month, time.day,
                  time.hour, time.minute, time.second);
    std::string line(stamp);
    line += text;
    line += '\n';
    return line;
}

std::string hex32(std::uint32_t value) {
    // Eight digits and the terminator: 5 gives "00000005".
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value));
    return digits;
}
