// Small helpers shared by the passenger run's components: the progress store, dialogs shown
// and hidden through their references, and labels set through theirs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/object_ref.h"
#include "state/progress_access.h"

namespace curbside {

class Object;

// The run's objects that several components look for every frame: the player's car, the
// waiting passenger's pick-up point and the drop-off. Each is found by its tag or name again
// only when the scene's objects change (made, destroyed, switched on or off).
class RunObjects : public EngineSystem {
  public:
    explicit RunObjects(Engine& engine) : engine_(engine) {}
    Object* player() {
        refresh();
        return player_;
    }
    Object* spot_point() {
        refresh();
        return spot_point_;
    }
    Object* drop_off() {
        refresh();
        return drop_off_;
    }

  private:
    void refresh() {
        if (structure_ != engine_.scene().structure_revision()) {
            find();
        }
    }
    void find();
    Engine& engine_;
    uint64_t structure_ = ~uint64_t{0};
    Object* player_ = nullptr;
    Object* spot_point_ = nullptr;
    Object* drop_off_ = nullptr;
};
RunObjects& run_objects(const Component& asker);

// Sets the text of the referenced label; a missing one is left alone.
void set_label(const ObjectRef& label, const std::string& text);

// The global audio pause.
void pause_all_audio(const Component& asker);
void resume_all_audio(const Component& asker);

// Sets the scene's sky to the named one.
void set_sky(const Component& asker, const std::string& sky_name);

// Sets a boolean parameter of the animation controller on `object`, if it has one.
void set_animator_bool(Object& object, std::string_view parameter, bool value);

// Turns `walker` to face `target` and moves it straight towards it by at most `step`,
// stopping exactly on it; height changes too.
void walk_towards(Object& walker, const Object& target, float step);

}  // namespace curbside
