/*
 * Checks which rendering workaround the client picks before using the engine. The choice depends
 * on the render nodes found, on whether the user has set a value, and on the engine's version. A
 * companion check decides which device names count as render nodes.
 */
#include <gtest/gtest.h>

#include "client/webkit/renderer_choice.h"

namespace {

// The first flag says that the node exists, the second that it can be opened; both are needed.
const RenderNodeState usable{true, true};
const RenderNodeState locked{true, false};
const EngineVersion measured{2, 50, 6};

}  // namespace

TEST(RendererChoice, Table) {
    const struct {
        const char* name;
        std::vector<RenderNodeState> nodes;
        bool userChose;
        EngineVersion version;
        RendererChoice expected;
    } cases[] = {
        {"render node usable", {usable}, false, measured, RendererChoice::EngineDefault},
        {"one of two usable", {locked, usable}, false, measured, RendererChoice::EngineDefault},
        {"no render node", {}, false, measured, RendererChoice::DmabufRendererOff},
        {"render node not accessible", {locked}, false, measured, RendererChoice::DmabufRendererOff},
        {"listed but gone", {{false, true}}, false, measured, RendererChoice::DmabufRendererOff},
        {"user's value, no node", {}, true, measured, RendererChoice::EngineDefault},
        {"user's value, usable node", {usable}, true, measured, RendererChoice::EngineDefault},
        {"user's value, other version", {}, true, {2, 52, 0}, RendererChoice::EngineDefault},
        {"later engine, no node", {}, false, {2, 52, 0}, RendererChoice::HardwareAccelerationOff},
        {"earlier engine, no node", {}, false, {2, 48, 3}, RendererChoice::HardwareAccelerationOff},
        {"another major, no node", {}, false, {3, 50, 0}, RendererChoice::HardwareAccelerationOff},
        {"first release measured", {locked}, false, {2, 50, 0}, RendererChoice::DmabufRendererOff},
        {"later engine, usable node", {usable}, false, {2, 52, 0}, RendererChoice::EngineDefault},
    };
    // A user's own value or one usable node keeps the engine's default, whatever the version.
    // Otherwise 2.50 releases turn off just the DMA-BUF renderer, and other versions, older or
    // newer, turn off hardware acceleration altogether.
    for (const auto& c : cases) {
        EXPECT_EQ(chooseRenderer(c.nodes, c.userChose, c.version), c.expected) << c.name;
    }
}

TEST(RendererChoice, RenderNodeNames) {
    for (const char* name : {"renderD128", "renderD129", "renderD7"}) EXPECT_TRUE(isRenderNodeName(name)) << name;
    // The prefix must start the name and be followed by digits alone, at least one, up to the end.
    for (const char* name : {"card0", "renderD", "renderD12a", "xrenderD128", "", "by-path"}) {
        EXPECT_FALSE(isRenderNodeName(name)) << name;
    }
}
