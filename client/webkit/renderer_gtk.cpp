/*
 * Gathers what chooseRenderer needs from the running system (the nodes in /dev/dri, the
 * environment and the engine's version) and carries out its result in two steps. The environment
 * switch is set while choosing; the returned choice must then reach applyRendererChoice, which
 * changes a view's settings only for HardwareAccelerationOff.
 */
#include "client/webkit/renderer_gtk.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const char renderNodeFolder[] = "/dev/dri";

// access() asks the kernel about the node without opening it, so a GPU that
// sleeps is not woken to answer.
std::vector<RenderNodeState> renderNodes() {
    std::vector<RenderNodeState> nodes;
    GDir* folder = g_dir_open(renderNodeFolder, 0, nullptr);
    // A folder that cannot be opened gives an empty list, which chooseRenderer treats as no usable
    // GPU.
    if (folder == nullptr) return nodes;
    while (const char* name = g_dir_read_name(folder)) {
        if (!isRenderNodeName(name)) continue;
        const std::string path = std::string(renderNodeFolder) + "/" + name;
        nodes.push_back({true, g_access(path.c_str(), R_OK | W_OK) == 0});
    }
    g_dir_close(folder);
    return nodes;
}

bool userChoseRenderer() {
    for (std::string_view name : rendererVariables) {
        // Only presence is tested, so a variable set to an empty string also counts as the user's
        // choice.
        if (g_getenv(std::string(name).c_str()) != nullptr) return true;
    }
    return false;
}

}  // namespace

RendererChoice chooseRendererBeforeTheEngine() {
    const EngineVersion version{webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version()};
    const RendererChoice choice = chooseRenderer(renderNodes(), userChoseRenderer(), version);
    if (choice == RendererChoice::DmabufRendererOff) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    return choice;
}

void applyRendererChoice(RendererChoice choice, WebKitSettings* settings) {
    if (choice != RendererChoice::HardwareAccelerationOff) return;
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}
