// Small helpers shared by the passenger run's components: the progress store, dialogs shown
// and hidden through their references, and labels set through theirs.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/object_ref.h"
#include "engine/core/scene_lookup.h"
#include "state/names.h"
#include "state/progress_access.h"

namespace curbside {

class Object;

// The run's objects that several components look for every frame: the player's car, the
// waiting passenger's pick-up point and the drop-off, each found again only when the scene's
// objects change.
class RunObjects : public EngineSystem {
  public:
    explicit RunObjects(Engine& engine) : scene_(engine.scene()) {}
    Object* player() { return player_.find(scene_); }
    Object* spot_point() { return spot_point_.find(scene_); }
    Object* drop_off() { return drop_off_.find(scene_); }

  private:
    const SceneGraph& scene_;
    TaggedLookup player_{names::tags::kPlayer};
    NamedLookup spot_point_{names::objects::kSpotPoint};
    TaggedLookup drop_off_{names::tags::kParkingPos};
};

// An engine system that a component asks for every frame, found on its first use: the engine
// keeps the systems it makes for as long as it runs.
template <class T>
class KeptSystem {
  public:
    T& get(const Component& asker) {
        if (!system_) {
            system_ = &asker.engine().subsystem<T>();
        }
        return *system_;
    }

  private:
    T* system_ = nullptr;
};

// Sets the text of the referenced label; a missing one is left alone. A label that says it
// already is not written again (labels are set every frame with what they said before).
void set_label(const ObjectRef& label, std::string_view text);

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
