#pragma once
// What Windows-side code may see of the main window beyond its shared operations.

#include <windows.h>

#include "client/window/main_window.h"

HWND windowHandle(const MainWindow& window);
