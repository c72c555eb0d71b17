#pragma once
// How the web view renders, chosen before the engine starts. Without a GPU
// that can be used, WebKit's DMA-BUF renderer draws through Mesa's software GL
// in both the UI and the web process: the first frame comes late and each
// process carries its own GL stack. Turning it off is what serves best there;
// with a usable GPU the engine's own choice stays.

#include <string>
#include <string_view>
#include <vector>

// What one /dev/dri/renderD* node allows, found without opening it (opening
// a render node wakes a GPU that sleeps).
struct RenderNodeState {
    bool exists = false;
    bool accessible = false;  // readable and writable by this process
};

struct EngineVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned micro = 0;
};

enum class RendererChoice {
    EngineDefault,            // leave the engine alone
    DmabufRendererOff,        // WEBKIT_DISABLE_DMABUF_RENDERER=1 before the engine starts
    HardwareAccelerationOff,  // the documented switch: the view's acceleration policy NEVER
};

// The environment variables that hold a user's own choice of rendering; when
// any is set, the client changes nothing.
inline constexpr std::string_view rendererVariables[] = {"WEBKIT_DISABLE_DMABUF_RENDERER",
                                                         "WEBKIT_DISABLE_COMPOSITING_MODE"};

// True when at least one render node can be used.
bool anyRenderNodeUsable(const std::vector<RenderNodeState>& nodes);

// Whether the environment switch was measured to serve on this engine
// version: it is not in the engine's reference and has been reported to
// misbehave in later releases, so it is used only where it was measured.
bool dmabufSwitchMeasuredOn(EngineVersion version);

// The rule: the user's setting wins; a usable render node keeps the engine's
// own choice; otherwise the measured switch where it was measured, and the
// documented switch everywhere else.
RendererChoice chooseRenderer(const std::vector<RenderNodeState>& nodes, bool userChoseRenderer, EngineVersion version);

// "renderD128" and the like: the names of DRM render nodes in /dev/dri.
bool isRenderNodeName(std::string_view name);
