/*
 * Types the mission string into a label through a chain of one-step sequences. For a parking level
 * on_start leads to the first step; each step waits, has missionOne append the character at `l`,
 * and starts its successor. Once `l` reaches the string's length, missionOne raises
 * isMissionTyping, and the next step ends the chain.
 */
#include "parking/mission_message.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_access.h"
#include "state/rules.h"

namespace curbside {

void LevelText::on_start() {
    MissionText();
}

void LevelText::MissionText() {
    int level = progress(*this).read(keys::kLevelno);
    if (is_parking_level(level)) {
        StartMissionMessage(kSecondsPerCharacter, kMission);
    }
}

void LevelText::StartMissionMessage(float showtime, const std::string& str) {
    // A chain still running would share `l` with the new one, and both would type into the label.
    stop_all_sequences();
    isMissionTyping = false;
    start_sequence(MissionCorutine(showtime, str));
}

// Each step waits first and types after, then hands over to a fresh step; the flag is
// tested only when a step begins.
Sequence LevelText::MissionCorutine(float t, std::string str) {
    if (isMissionTyping) {
        co_return;
    }
    co_await wait(t);
    missionOne(str);
    start_sequence(MissionCorutine(t, str));
}

void LevelText::missionOne(const std::string& st) {
    if (l < static_cast<int>(st.size())) {
        if (Object* label = missionText.get()) {
            if (auto* text = label->get<Text>()) {
                text->text += st[static_cast<size_t>(l)];
            }
        }
        // Advances even without a label, so the chain still ends.
        ++l;
    } else {
        isMissionTyping = true;
    }
}

void LevelText::Play() {
    load_scene(names::scenes::kGamePlay);
}

void register_level_text(ComponentRegistry& registry) {
    registry.add<LevelText>("LevelText")
        .field("missionText", &LevelText::missionText)
        .operation("MissionText", &LevelText::MissionText)
        .operation("Play", &LevelText::Play);
}

}  // namespace curbside
