#pragma once
// WebKit's web and network processes are WebKit's own programs, whose list of
// libraries puts flite's "time" voice and GLib deep down, as WebKit's own list
// does: the loader then walks some fifty libraries for each of the voice's
// 31,000 references to its own data before the web process reaches its main.
// This program names those libraries ahead of WebKit in its own list; naming
// the same files in LD_PRELOAD puts them first in its helper processes'
// search as well. They define no symbol that another library of the engine
// defines (tests/package checks the running web process), so every reference
// finds the same definition as before, only sooner.

#include <string>
#include <vector>

// The LD_PRELOAD value for the engine's processes: the library files joined
// by ':'. Empty when the user set LD_PRELOAD, whose value then stays as it is.
// Empty paths are left out, and so are paths holding ':' or a space, where the
// loader splits its list.
std::string enginePreload(bool userSetPreload, const std::vector<std::string>& files);
