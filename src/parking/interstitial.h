// Asks the ad manager for an interstitial, when the game has one.
#pragma once

namespace curbside {

class Engine;

// The ad manager lives on an object that survives scene loads; without one (before the
// front end has run, or in a scene started on its own) nothing happens.
void show_interstitial(Engine& engine);

}  // namespace curbside
