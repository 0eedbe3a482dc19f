// Types the level's mission into a text label, one character per step, when the level
// starts; Play opens the scene "GamePlay".
#pragma once

#include <string>

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;

class LevelText : public Component {
  public:
    static constexpr float kSecondsPerCharacter = 0.2f;
    static constexpr const char* kMission = "Take it to Drug shop";

    ObjectRef missionText;  // the label that receives the characters

    // Starts typing `str` at `showtime` seconds per character, appending at index `l`.
    void StartMissionMessage(float showtime, const std::string& str);
    void missionOne(const std::string& st);
    void MissionText();
    void Play();

    bool is_mission_typing() const { return isMissionTyping; }
    int next_index() const { return l; }

  protected:
    void on_start() override;

  private:
    Sequence MissionCorutine(float t, std::string str);

    bool isMissionTyping = false;  // every character has been typed
    int l = 0;                     // the next character; never reset
};

void register_level_text(ComponentRegistry& registry);

}  // namespace curbside
