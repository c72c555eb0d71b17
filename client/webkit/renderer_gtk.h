#pragma once
// Applies the renderer choice (renderer_choice.h) to WebKitGTK: the
// environment switch before the first web context, the documented switch on
// the view's settings.

#include <webkit2/webkit2.h>

#include "client/webkit/renderer_choice.h"

// Looks at the render nodes and the user's environment and chooses; sets the
// environment switch when that is the choice. Call before any web context.
RendererChoice chooseRendererBeforeTheEngine();

// The part of the choice that lives in the view's settings.
void applyRendererChoice(RendererChoice choice, WebKitSettings* settings);
