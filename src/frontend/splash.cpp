#include "frontend/splash.h"

#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "state/names.h"

namespace curbside {

namespace {
// Per frame, whatever the frame's length: counted in floats from 0 the bar first passes 1
// on the 34th frame (1.02).
constexpr float kStepPerFrame = 0.03f;
}  // namespace

void splash::on_update() {
    barint += kStepPerFrame;
    if (Object* o = bar.get()) {
        if (auto* image = o->get<Image>()) {
            image->fill = barint;
        }
    }
    if (barint > 1) {
        load_scene(names::scenes::kMainMenu);
    }
}

void register_splash(ComponentRegistry& registry) {
    registry.add<splash>("splash").field("bar", &splash::bar);
}

}  // namespace curbside
