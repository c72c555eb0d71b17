#pragma once

#include <cstdint>
#include <string>

// The system's message text for a Win32 error or an HRESULT, without the
// trailing line break; "error <hex>" when the system has none.
std::string systemMessage(std::uint32_t code);
