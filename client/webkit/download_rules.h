#pragma once
// Where a download is saved and under which name: plain rules, no file system.

#include <functional>
#include <string>
#include <string_view>

// A file name made from the one a site suggests: only its last path element,
// without control characters, leading dots (no hidden files, no "..") or
// surrounding spaces, at most 255 bytes of whole UTF-8 characters with the
// extension kept. "download" when nothing is left.
std::string safeFileName(std::string_view suggested);

// "name (n).ext": the number goes before the last extension ("report (1).pdf",
// "notes (2)", "archive.tar (1).gz").
std::string numberedName(std::string_view name, int number);

// The first of `name`, "name (1)", "name (2)", ... that `taken` says is free;
// empty when every candidate up to a limit is taken.
std::string uniqueName(std::string_view name, const std::function<bool(const std::string&)>& taken);

// The user-dirs file: "$XDG_CONFIG_HOME/user-dirs.dirs", or "$HOME/.config/user-dirs.dirs"
// when XDG_CONFIG_HOME is empty or relative. Empty without an absolute HOME.
std::string userDirsFile(std::string_view home, std::string_view configHome);

// The Downloads folder: XDG_DOWNLOAD_DIR of the user-dirs file's text ("$HOME/..."
// or an absolute path, in double quotes), else "$HOME/Downloads". Never the home
// folder itself, which is what the file names when the user turned the folder off.
// Empty without an absolute HOME.
std::string downloadsFolder(std::string_view userDirsText, std::string_view home);

// "512 bytes", "1.5 kB", "12.3 MB", "2.0 GB" (units of 1000).
std::string byteCountText(unsigned long long bytes);
