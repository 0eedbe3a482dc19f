// Where the engine gets its scenes and templates from: the scene files on disk in the game
// (the scene layer's SceneLibrary), parsed data in memory in a test.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/scene_def.h"

namespace curbside {

class SceneSource {
  public:
    virtual ~SceneSource() = default;

    // The canonical name of a scene name or alias, or nothing for a name the game lacks.
    virtual std::optional<std::string> resolve_scene_name(std::string_view name) = 0;

    // A checked scene, or a message naming the file, the object and the field at fault.
    // Templates it uses are parsed and checked too, so a scene that parses builds whole.
    virtual std::variant<std::shared_ptr<const SceneDef>, std::string> scene(
        std::string_view name) = 0;
    virtual std::variant<const TemplateDef*, std::string> template_def(std::string_view path) = 0;

    // Parses scene data held in memory (tests, tools).
    virtual std::variant<std::shared_ptr<const SceneDef>, std::string> parse_scene(
        std::string_view name, std::string_view file_label, std::string_view json_text) = 0;
};

}  // namespace curbside
