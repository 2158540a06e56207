// The one application object the layer's tests run under (offscreen), and a wait that keeps its events flowing.
#pragma once

#include <functional>

namespace plat_test {

// Processes events until done() holds or the time runs out; returns done().
bool waitFor(const std::function<bool()>& done, int timeoutMs);
// Processes events for the given time.
void pump(int ms);

} // namespace plat_test
