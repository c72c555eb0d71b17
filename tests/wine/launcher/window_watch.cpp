/*
 * Turns repeated polling of another process's windows into lines of JSON. A caller constructs the
 * watch with a process id and then calls poll again and again; nothing is noticed between calls.
 * Each poll gathers the process's top-level windows and passes them to seen, which logs a window
 * when it is new or first visible and hands a shown dialog to messageBox. That records the box
 * with its tick, and the loop at the end of poll posts OK once the delay is over. The handle sets
 * carry this state from poll to poll.
 */
#include "tests/wine/launcher/window_watch.h"

#include <vector>

namespace {

// Wine's message box keeps its text in a static control of this id (as Windows does).
constexpr int messageTextId = 0xFFFF;
constexpr int messageIconId = 0x0440;

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::string json(const std::wstring& text) {
    std::string out = "\"";
    for (char c : utf8(text)) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buffer[8];
            snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::wstring classOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// WM_GETTEXT reaches into the other process; GetWindowTextW would not for controls.
std::wstring textOf(HWND window) {
    LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> buffer(size_t(length) + 2, L'\0');
    SendMessageW(window, WM_GETTEXT, WPARAM(buffer.size()), LPARAM(buffer.data()));
    return buffer.data();
}

struct Found {
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK collect(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<Found*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == found->processId) found->windows.push_back(window);
    return TRUE;
}

BOOL CALLBACK collectChildren(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

}  // namespace

WindowWatch::WindowWatch(DWORD processId, const std::wstring& logPath, bool pressOk, DWORD okDelayMs)
    : processId_(processId), pressOk_(pressOk), okDelayMs_(okDelayMs) {
    // An empty path or a failed open leaves log_ null, which makes active() false and poll()
    // return at once, so pressing OK depends on the log too.
    if (!logPath.empty()) log_ = _wfopen(logPath.c_str(), L"ab");
}

WindowWatch::~WindowWatch() {
    if (log_) fclose(log_);
}

void WindowWatch::write(const std::string& line) {
    fputs(line.c_str(), log_);
    fputc('\n', log_);
    fflush(log_);
}

void WindowWatch::poll() {
    if (!log_) return;
    Found found{processId_, {}};
    EnumWindows(collect, LPARAM(&found));
    // EnumWindows goes from the top down; bottom first logs a window before
    // the ones that came up in front of it within the same poll.
    for (auto window = found.windows.rbegin(); window != found.windows.rend(); ++window) seen(*window);

    for (auto& [box, since] : boxesSeen_) {
        // The insert comes last, so a box counts as answered only once its delay is over. With a
        // delay of 500, a box recorded at tick 1000 is passed over until tick 1500. The unsigned
        // difference stays right when the tick count wraps.
        if (!pressOk_ || GetTickCount() - since < okDelayMs_ || !answered_.insert(box).second) continue;
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(box, IDOK)));
        write("{\"event\":\"pressed-ok\"}");
    }
}

void WindowWatch::seen(HWND window) {
    bool visible = IsWindowVisible(window);
    bool isNew = known_.insert(window).second;
    // The short circuit keeps a hidden window out of shown_, so it is logged as created now and as
    // shown later; a window visible at first sight gets the shown line alone.
    bool newlyShown = visible && shown_.insert(window).second;
    if (!isNew && !newlyShown) return;

    RECT rect{};
    GetWindowRect(window, &rect);
    char head[256];
    snprintf(head, sizeof head, "{\"event\":\"%s\",\"hwnd\":%llu,\"tick\":%lu,\"visible\":%d,\"style\":%ld,"
             "\"rect\":[%ld,%ld,%ld,%ld],",
             newlyShown ? "shown" : "created", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
             static_cast<unsigned long>(GetTickCount()), visible ? 1 : 0, GetWindowLongW(window, GWL_STYLE),
             rect.left, rect.top, rect.right, rect.bottom);
    std::wstring title(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    title.resize(size_t(GetWindowTextW(window, title.data(), int(title.size()))));
    write(std::string(head) + "\"class\":" + json(classOf(window)) + ",\"title\":" + json(title) + "}");

    if (newlyShown && classOf(window) == L"#32770") messageBox(window);
}

void WindowWatch::messageBox(HWND box) {
    std::vector<HWND> children;
    EnumChildWindows(box, collectChildren, LPARAM(&children));
    std::string buttons = "[";
    for (HWND child : children) {
        if (classOf(child) != L"Button" || !IsWindowVisible(child)) continue;
        if (buttons.size() > 1) buttons += ",";
        buttons += json(textOf(child));
    }
    buttons += "]";
    HWND text = GetDlgItem(box, messageTextId);
    HWND icon = GetDlgItem(box, messageIconId);
    std::wstring caption(size_t(GetWindowTextLengthW(box)) + 1, L'\0');
    caption.resize(size_t(GetWindowTextW(box, caption.data(), int(caption.size()))));
    char flags[128];
    snprintf(flags, sizeof flags, "\"owner\":%d,\"icon\":%d,", GetWindow(box, GW_OWNER) ? 1 : 0,
             icon && IsWindowVisible(icon) ? 1 : 0);
    write(std::string("{\"event\":\"messagebox\",") + flags + "\"caption\":" + json(caption) +
          ",\"text\":" + json(text ? textOf(text) : L"") + ",\"buttons\":" + buttons + "}");
    // Puts the box in reach of the answering loop in poll; with a delay of zero it is answered
    // within the same poll.
    boxesSeen_.emplace(box, GetTickCount());
}
