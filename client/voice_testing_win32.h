#pragma once
// Test access to the voice's PlaySoundW binding. The client itself never calls
// these; tests use them to watch the calls and to check the real lookup.

#include <windows.h>

using PlaySoundFunction = BOOL(WINAPI*)(LPCWSTR sound, HMODULE module, DWORD flags);

// PlaySoundW from the named DLL in the Windows system folder, or null when the
// DLL or the export is missing. The voice binds findPlaySound(L"winmm.dll").
PlaySoundFunction findPlaySound(const wchar_t* dllName);

// The function the voice calls, binding it first if no call has yet.
PlaySoundFunction boundPlaySound();

// Makes the voice call `function` from now on (null: call nothing), as if it had been looked up.
void replacePlaySound(PlaySoundFunction function);
