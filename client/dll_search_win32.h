#pragma once
// Where the DLLs that the client loads at run time may come from: never the
// current folder or a PATH folder, where a planted DLL would run its code.

#include <windows.h>

#include <string>

// Takes the current folder out of the process's standard DLL search. Runs
// before anything loads a DLL at run time (see com_setup_win32.cpp). The rest of the
// standard search stays: the runtime may load its own files by name later.
void keepCurrentFolderOutOfDllSearch();

// Loads a DLL by its full path; the DLLs it imports come from its own folder or
// the system folder only. Null on failure, with GetLastError set.
HMODULE loadDllFromItsFolder(const std::wstring& fullPath);
