/*
 * Passes whatever object enters the trigger to the race director, without checking its tag, and
 * ignores the entry when the race reference is empty or has no director.
 */
#include "passenger/finish_line.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "passenger/race_director.h"

namespace curbside {

void FinishLine::on_trigger_enter(const Contact& contact) {
    Object* director = race.get();
    auto* racing = director ? director->get<RaceDirector>() : nullptr;
    if (racing && contact.other) {
        racing->crossed(*contact.other);
    }
}

void register_finish_line(ComponentRegistry& registry) {
    registry.add<FinishLine>("FinishLine").field("race", &FinishLine::race);
}

}  // namespace curbside
