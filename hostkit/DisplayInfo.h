#pragma once

namespace hostkit {

// Dots per inch of the main display as SDL reports it once a window's video system
// runs; kDefaultDpi without one (headless runs) or when SDL cannot tell.
constexpr int kDefaultDpi = 160;
int displayDpi();

} // namespace hostkit
