#include "client/webkit/renderer_choice.h"

#include <algorithm>

bool anyRenderNodeUsable(const std::vector<RenderNodeState>& nodes) {
    return std::any_of(nodes.begin(), nodes.end(), [](const RenderNodeState& n) { return n.exists && n.accessible; });
}

// Measured on WebKitGTK 2.50 (webkit2gtk-4.1): with the renderer off the
// first frame came in about 60 % of the time and the web process held less
// than half the memory; the documented switch gained less.
bool dmabufSwitchMeasuredOn(EngineVersion version) { return version.major == 2 && version.minor == 50; }

RendererChoice chooseRenderer(const std::vector<RenderNodeState>& nodes, bool userChoseRenderer,
                              EngineVersion version) {
    if (userChoseRenderer) return RendererChoice::EngineDefault;
    if (anyRenderNodeUsable(nodes)) return RendererChoice::EngineDefault;
    if (dmabufSwitchMeasuredOn(version)) return RendererChoice::DmabufRendererOff;
    return RendererChoice::HardwareAccelerationOff;
}

bool isRenderNodeName(std::string_view name) {
    const std::string_view prefix = "renderD";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    const std::string_view digits = name.substr(prefix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}
