/*
 * Shows a running count of taps in a text label, after a greeting that a coroutine started with
 * the component puts there one second later.
 */
#include "demo/tap_counter.h"

#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace curbside {

void TapCounter::on_start() {
    start_sequence(greet());
}

Sequence TapCounter::greet() {
    co_await wait(1);
    show("ready");
    log("demo ready");
}

void TapCounter::Tap() {
    ++taps;
    show("taps: " + std::to_string(taps));
}

void TapCounter::Reset() {
    taps = 0;
    show("taps: 0");
}

void TapCounter::show(const std::string& text) {
    // With no label set, or no Text on it, nothing is drawn but `taps` still counts.
    if (Object* o = label.get()) {
        if (auto* t = o->get<Text>()) {
            t->text = text;
        }
    }
}

void register_tap_counter(ComponentRegistry& registry) {
    registry.add<TapCounter>("TapCounter")
        .field("label", &TapCounter::label)
        .field("taps", &TapCounter::taps)
        .operation("Tap", &TapCounter::Tap)
        .operation("Reset", &TapCounter::Reset);
}

}  // namespace curbside
