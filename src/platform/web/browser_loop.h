// The browser backend: the page's frame loop drives the game (a page cannot loop in main),
// the progress folder lives in the browser's IndexedDB, and the phone's motion sensor gives
// tilt steering. Drawing, sound and input are the SDL backend's, which SDL runs on WebGL 2
// and Web Audio.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/engine.h"

namespace curbside::web {

// The folder kept in the browser's IndexedDB, where the progress store lives.
inline constexpr const char* kStorageFolder = "/progress";

// Mounts the storage folder, loads what the page kept there last time, then calls `start`
// from the browser's frame loop; `start` returns the frame to run on every animation frame
// (false: stop), or an empty function to stop at once. Never returns: main's stack is gone
// once the browser runs the frames, so whatever they use must live on the heap.
[[noreturn]] void run(std::function<std::function<bool()>()> start);

// Called after each write to the storage folder: before the next frame the folder is written
// back to IndexedDB, and the game waits until it is, so that a closed page keeps every write.
void storage_written();

// The phone's tilt, from the page's device motion events: -1 (left) to 1 (right), held in
// landscape; nothing until the page has had a motion event (then Q and E tilt instead).
std::optional<float> device_tilt();

}  // namespace curbside::web
