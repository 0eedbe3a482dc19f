#include "platform/web/browser_loop.h"

#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <utility>

namespace curbside::web {

namespace {

// The loop's state, in static storage: it outlives main, which has returned by the time the
// browser calls the first frame.
struct Loop {
    std::function<std::function<bool()>()> start;
    std::function<bool()> frame;
    bool started = false;
    bool written = false;
    bool syncing = false;
};

Loop& loop() {
    static Loop* state = new Loop;  // never destroyed: the page ends the program
    return *state;
}

// clang-format off
EM_JS(void, mount_storage, (const char* folder), {
    var path = UTF8ToString(folder);
    Module.curbsideStorageReady = false;
    FS.mkdir(path);
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, function(err) {
        if (err) console.warn("progress could not be loaded from IndexedDB: " + err);
        Module.curbsideStorageReady = true;
    });
});

EM_JS(int, storage_ready, (), { return Module.curbsideStorageReady ? 1 : 0; });

EM_JS(void, save_storage, (), {
    Module.curbsideSaving = true;
    FS.syncfs(false, function(err) {
        if (err) console.warn("progress could not be saved to IndexedDB: " + err);
        Module.curbsideSaving = false;
        Module.curbsideSaves = (Module.curbsideSaves || 0) + 1;
        Module.ccall("curbside_storage_saved", null, [], []);
    });
});

// The page can tell how far the game is: frames drawn, and when the first one was.
EM_JS(void, count_frame, (), {
    Module.curbsideFrames = (Module.curbsideFrames || 0) + 1;
    if (Module.curbsideFrames === 1) Module.curbsideFirstFrameMs = performance.now();
});

EM_JS(float, read_tilt, (), {
    return typeof Module.curbsideTilt === "number" ? Module.curbsideTilt : NaN;
});
// clang-format on

void run_frame() {
    Loop& state = loop();
    if (!state.started) {
        if (!storage_ready()) {
            return;  // IndexedDB is still loading the progress
        }
        state.started = true;
        state.frame = state.start();
        if (!state.frame) {
            emscripten_cancel_main_loop();
            return;
        }
    }
    if (!state.frame()) {
        emscripten_cancel_main_loop();
        return;
    }
    count_frame();
    if (state.written && !state.syncing) {
        // The next frame waits for IndexedDB: what was written is kept before play goes on.
        state.written = false;
        state.syncing = true;
        emscripten_pause_main_loop();
        save_storage();
    }
}

}  // namespace

void run(std::function<std::function<bool()>()> start) {
    loop().start = std::move(start);
    mount_storage(kStorageFolder);
    // 0 frames a second: on the browser's animation frames; true: main does not go on.
    emscripten_set_main_loop(run_frame, 0, true);
    __builtin_unreachable();
}

void storage_written() {
    loop().written = true;
}

std::optional<float> device_tilt() {
    float tilt = read_tilt();
    if (std::isnan(tilt)) {
        return std::nullopt;
    }
    return tilt;
}

}  // namespace curbside::web

extern "C" EMSCRIPTEN_KEEPALIVE void curbside_storage_saved() {
    curbside::web::Loop& state = curbside::web::loop();
    state.syncing = false;
    emscripten_resume_main_loop();
}
