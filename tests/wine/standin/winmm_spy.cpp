// A stand-in winmm.dll that only records PlaySoundW, so the tests can see when
// the client starts and stops its voice. Loaded instead of Wine's own through
// a DLL override for the one process under test.

#include <windows.h>

#include <cstring>
#include <string>

#include "tests/wine/standin/standin_log.h"

// Seen in the log as "winmm loaded": the client must load it only once it plays.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) logLine("winmm loaded");
    return TRUE;
}

extern "C" BOOL WINAPI PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags) {
    std::string clip = "<null>";
    if (sound != nullptr) {
        // With SND_MEMORY the sound is a whole WAVE image: its RIFF size says how long.
        DWORD riffSize = 0;
        std::memcpy(&riffSize, reinterpret_cast<const char*>(sound) + 4, sizeof riffSize);
        clip = std::to_string(riffSize + 8) + " bytes";
    }
    logLine("PlaySoundW", "sound=" + clip + " module=" + pointerText(module) + " flags=" + std::to_string(flags));
    return TRUE;
}
