// The intro voice on Windows. PlaySoundW is bound on first use rather than imported, so a
// run that never plays (no browser view) never loads winmm.dll, and a system
// without it simply stays silent.
#include "client/voice.h"

#include <windows.h>
#include <mmsystem.h>  // the SND_ flags only; PlaySoundW itself is looked up

#include "client/assets.h"
#include "client/voice_testing_win32.h"

namespace {

// The length of a canonical PCM WAVE header; anything shorter cannot be a clip.
constexpr std::size_t shortestClip = 44;

constexpr DWORD playFlags = SND_ASYNC | SND_NODEFAULT | SND_MEMORY;

// Looked up once per process: a missing DLL or export is not retried.
bool lookedUp = false;
PlaySoundFunction playSound = nullptr;

}  // namespace

PlaySoundFunction findPlaySound(const wchar_t* dllName) {
  // Only the system folder: never a winmm.dll planted beside the program.
  HMODULE module = LoadLibraryExW(dllName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) {
    return nullptr;
  }
  FARPROC address = GetProcAddress(module, "PlaySoundW");
  if (address == nullptr) {
    FreeLibrary(module);
    return nullptr;
  }
  // The DLL stays loaded for the rest of the process, as the address needs.
  return reinterpret_cast<PlaySoundFunction>(reinterpret_cast<void*>(address));
}

PlaySoundFunction boundPlaySound() {
  if (!lookedUp) {
    lookedUp = true;
    playSound = findPlaySound(L"winmm.dll");
  }
  return playSound;
}

void replacePlaySound(PlaySoundFunction function) {
  lookedUp = true;
  playSound = function;
}

void playVoiceClip(std::span<const std::uint8_t> clip) {
  if (clip.size() < shortestClip) {
    return;
  }
  if (PlaySoundFunction play = boundPlaySound()) {
    // With SND_MEMORY the "name" is the clip's bytes; they stay valid for the
    // whole process, as asynchronous playback from memory requires.
    play(reinterpret_cast<LPCWSTR>(clip.data()), nullptr, playFlags);
  }
}

void playIntroVoice() { playVoiceClip(introVoiceWAV); }

void stopIntroVoice() {
  if (PlaySoundFunction play = boundPlaySound()) {
    play(nullptr, nullptr, 0);
  }
}
