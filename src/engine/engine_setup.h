// The whole engine put together: its component types, its scene files and its systems, in
// the order they take their turns in a frame.
#pragma once

namespace curbside {

class ComponentRegistry;
class Engine;

// Registers every component type the engine itself brings (UI, physics and the car,
// drawing, sound, animation, the driving controls and the application's focus bindings).
void register_engine_components(ComponentRegistry& registry);

// Gives a new engine the scene files of its assets folder, registers the engine's component
// types and builds its systems from the frame-order list. Systems the game adds later (or
// asks for first) take their turns after these.
void set_up_engine(Engine& engine);

}  // namespace curbside
