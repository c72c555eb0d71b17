// The intro voice under Wine: when PlaySoundW is bound, what it is handed, and
// that the real call returns at once. The checks run in order, since binding
// happens once per process.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "client/assets.h"
#include "client/voice.h"
#include "client/voice_testing_win32.h"

namespace {

int passed = 0;
int failed = 0;

void check(bool ok, const char* what) {
  (ok ? passed : failed) += 1;
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
}

struct Call {
  LPCWSTR sound;
  HMODULE module;
  DWORD flags;
};
std::vector<Call> calls;

BOOL WINAPI recordPlaySound(LPCWSTR sound, HMODULE module, DWORD flags) {
  calls.push_back({sound, module, flags});
  return TRUE;
}

bool winmmLoaded() { return GetModuleHandleW(L"winmm.dll") != nullptr; }

std::wstring systemWinmmPath() {
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length) + L"\\winmm.dll";
}

std::wstring modulePath(HMODULE module) {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return std::wstring(path, length);
}

// Runs `job` on a thread of its own and says whether it ended within `limitMs`,
// so a call that hangs fails the test instead of stalling it.
bool endsWithin(LPTHREAD_START_ROUTINE job, DWORD limitMs) {
  HANDLE thread = CreateThread(nullptr, 0, job, nullptr, 0, nullptr);
  if (thread == nullptr) {
    return false;
  }
  bool ended = WaitForSingleObject(thread, limitMs) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return ended;
}

DWORD WINAPI playShippedClip(void*) {
  playIntroVoice();
  return 0;
}

DWORD WINAPI stopVoice(void*) {
  stopIntroVoice();
  return 0;
}

void checkLazyBinding() {
  check(!winmmLoaded(), "winmm.dll is not loaded before the voice is used");

  const std::vector<std::uint8_t> tooShort(43, 0);
  playVoiceClip(tooShort);
  check(!winmmLoaded(), "a clip of 43 bytes does not load winmm.dll");

  // With nothing played yet, stopping is the first call that needs PlaySoundW.
  check(endsWithin(stopVoice, 5000), "stopIntroVoice with nothing playing returns");
  check(winmmLoaded(), "stopIntroVoice binds PlaySoundW, loading winmm.dll");

  HMODULE winmm = GetModuleHandleW(L"winmm.dll");
  check(_wcsicmp(modulePath(winmm).c_str(), systemWinmmPath().c_str()) == 0,
        "winmm.dll comes from the system folder");
  FARPROC expected = winmm ? GetProcAddress(winmm, "PlaySoundW") : nullptr;
  check(expected != nullptr &&
            reinterpret_cast<void*>(boundPlaySound()) == reinterpret_cast<void*>(expected),
        "the kept address is PlaySoundW of that winmm.dll");
}

void checkMissingExport() {
  check(findPlaySound(L"korvane-no-such-library.dll") == nullptr, "a missing DLL gives no function");
  check(findPlaySound(L"version.dll") == nullptr, "a DLL without PlaySoundW gives no function");
}

void checkCalls() {
  PlaySoundFunction real = boundPlaySound();
  replacePlaySound(recordPlaySound);

  struct Case {
    std::size_t length;
    bool handedOver;
  };
  for (Case c : {Case{0, false}, Case{43, false}, Case{44, true}, Case{45, true}}) {
    const std::vector<std::uint8_t> clip(c.length, 0x52);
    calls.clear();
    playVoiceClip(clip);
    bool asExpected = c.handedOver ? calls.size() == 1 &&
                                         calls[0].sound == reinterpret_cast<LPCWSTR>(clip.data()) &&
                                         calls[0].module == nullptr && calls[0].flags == 0x0007
                                   : calls.empty();
    std::string what = "a clip of " + std::to_string(c.length) + " bytes is " +
                       (c.handedOver ? "handed over as (clip, null, 7)" : "not handed over");
    check(asExpected, what.c_str());
  }

  calls.clear();
  playIntroVoice();
  check(calls.size() == 1 && calls[0].sound == reinterpret_cast<LPCWSTR>(introVoiceWAV.data()) &&
            calls[0].module == nullptr && calls[0].flags == 0x0007,
        "playIntroVoice hands over the embedded clip itself, not a copy");

  calls.clear();
  stopIntroVoice();
  check(calls.size() == 1 && calls[0].sound == nullptr && calls[0].module == nullptr &&
            calls[0].flags == 0,
        "stopIntroVoice passes (null, null, 0)");

  // A lookup that found nothing leaves both functions silent.
  replacePlaySound(nullptr);
  playIntroVoice();
  stopIntroVoice();
  check(true, "with no PlaySoundW both functions do nothing");

  replacePlaySound(real);
}

void checkRealPlayback() {
  // No audio device here: playback fails, and the call must still return at once.
  DWORD start = GetTickCount();
  check(endsWithin(playShippedClip, 5000), "playIntroVoice with the shipped clip returns");
  DWORD took = GetTickCount() - start;
  std::printf("   (returned after %lu ms)\n", static_cast<unsigned long>(took));
  check(took < 1000, "playIntroVoice does not wait for the clip");
  check(endsWithin(stopVoice, 5000), "stopIntroVoice after playing returns");
}

}  // namespace

int main() {
  checkLazyBinding();
  checkMissingExport();
  checkCalls();
  checkRealPlayback();
  std::printf("voice: %d passed, %d failed\n", passed, failed);
  std::fflush(stdout);
  // A hung PlaySoundW thread must not keep the process alive, and Wine's sound
  // driver has been seen to crash while detaching at exit: end without detaching.
  TerminateProcess(GetCurrentProcess(), failed == 0 ? 0 : 1);
  return 1;
}
