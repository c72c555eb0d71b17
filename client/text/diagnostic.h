#pragma once
// Diagnostic lines: "YYYY/MM/DD hh:mm:ss text\n", in local time.

#include <cstdint>
#include <string>
#include <string_view>

struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

std::string diagnosticLine(const LocalTime& time, std::string_view text);

// A 32-bit value as eight lowercase hexadecimal digits (an HRESULT in a message).
std::string hex32(std::uint32_t value);

// Writes one diagnostic line to standard error, stamped with the current local
// time. Implemented by the platform glue.
void writeDiagnostic(std::string_view text);
