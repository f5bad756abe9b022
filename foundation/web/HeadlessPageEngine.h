#pragma once

// For the tools that draw pages without a screen: the page engine runs offscreen, and as root without its
// sandbox (it refuses to start otherwise), unless the environment says otherwise. Call before the
// application object is made.
void PrepareHeadlessPageEngine();
