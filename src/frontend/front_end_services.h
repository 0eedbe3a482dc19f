// The engine services the front end's screens use beyond the scene graph: the menu tweens,
// the menu music, the global audio switches, URLs and the device's texts. One place, so the
// screens read as plain steps.
#pragma once

#include <string>
#include <string_view>

namespace curbside {

class Component;
class Engine;
class Object;

namespace front_end {

enum class Curve { InBounce, OutBounce, InCirc };
enum class Loop { None, PingPong };

// TweenToMarker: moves `object` to where `marker` stands now, over `seconds` of game time,
// after `delay` seconds.
void tween_to_marker(Object* object, Object* marker, Curve curve, float seconds, double delay,
                     Loop loop);

// The audio source on the component's own object (the scene's music).
void mute_own_music(Component& owner, bool muted);
// Un-pauses the engine's global audio; with `full_volume` also sets the volume to 1.
void resume_global_audio(Engine& engine, bool full_volume);

// Hands an address to the device (browser, mail program); never through a shell.
void open_url(Engine& engine, const std::string& url);
std::string escape_url(Engine& engine, std::string_view text);
std::string device_model(Engine& engine);
std::string operating_system(Engine& engine);
void quit(Engine& engine);

}  // namespace front_end
}  // namespace curbside
