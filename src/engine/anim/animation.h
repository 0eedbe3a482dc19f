// Clip-based animation in game time: `Animation` plays named clips with a speed (negative
// plays backward) and a normalised position; `Animator` chooses its playing clip from boolean
// parameters. Both place the objects their tracks name on every frame they run, so switching
// either off leaves its objects where they stand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/animation_clip.h"
#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;
class Object;

// Places the objects of `root`'s tree that the clip's tracks name as they are at `time`.
void sample_clip(const AnimationClip& clip, float time, Object& root);

// The playback of one clip of an Animation.
class AnimationState {
  public:
    explicit AnimationState(const AnimationClip& clip) : clip_(&clip) {}

    const std::string& name() const { return clip_->name; }
    const AnimationClip& clip() const { return *clip_; }
    float length() const { return clip_->length(); }

    // 1 is the clip's own speed; negative plays it backward.
    float speed = 1;
    float time = 0;  // seconds into the clip
    bool playing = false;

    // 0 at the start of the clip, 1 at its end.
    float normalized_time() const;
    void set_normalized_time(float value);

  private:
    friend class Animation;
    const AnimationClip* clip_;
};

class Animation : public Component {
  public:
    std::vector<AnimationClip> clips;
    std::string clip;  // the default clip; empty means the first one
    bool playAutomatically = false;

    const std::string& default_clip_name() const;
    // The state of a clip by name; null when there is no such clip.
    AnimationState* state(std::string_view clip_name);
    AnimationState* default_state();
    // Plays the default clip (or the named one) from its current position at its current
    // speed; a clip played forward to its end stops and rewinds to 0, leaving its objects at
    // the end pose. Returns false when there is no such clip.
    bool play();
    bool play(std::string_view clip_name);
    // Stops every clip and rewinds it; the objects stay where they are.
    void stop();
    bool is_playing() const;

    // Advances the playing clips by `seconds` and places their objects.
    void advance(float seconds);

  protected:
    void on_create() override;
    void on_start() override;
    void on_update() override;

  private:
    void build_states();
    std::vector<AnimationState> states_;
};

// A controller whose states are its clips: clip i plays while it is the current state, and
// the state becomes the first clip whose condition parameter is true. The first clip is the
// entry state.
class Animator : public Component {
  public:
    std::vector<AnimationClip> clips;
    std::vector<std::string> conditions;  // per clip: the boolean parameter leading to it
    std::vector<std::string> parameters;  // the boolean parameters, all false at the start
    float speed = 1;

    // Unknown parameter names are logged and ignored.
    void set_bool(std::string_view parameter, bool value);
    bool get_bool(std::string_view parameter) const;
    // The name of the current state's clip; empty without clips.
    const std::string& current_state() const;
    float state_time() const { return time_; }

    void advance(float seconds);

  protected:
    void on_create() override;
    void on_update() override;

  private:
    int find_parameter(std::string_view parameter) const;
    std::vector<bool> values_;
    size_t raised_ = 0;  // how many of values_ are true
    size_t current_ = 0;
    float time_ = 0;
    // The objects the current clip's tracks name, as of a structure revision of the scene.
    std::vector<Object*> targets_;
    // Per track of the current clip: the angles last sampled and their rotation.
    struct KeptRotation {
        Vec3 degrees;
        Quat rotation;
        bool valid = false;
    };
    std::vector<KeptRotation> rotations_;
    const AnimationClip* targets_clip_ = nullptr;
    uint64_t targets_structure_ = ~uint64_t{0};
};

void register_animation_components(ComponentRegistry& registry);

}  // namespace curbside
