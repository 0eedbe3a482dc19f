// Finds, parses and checks scene and template files, and keeps the scene registry.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/component_registry.h"
#include "engine/core/scene_def.h"
#include "engine/core/scene_source.h"

namespace curbside {

class SceneLibrary final : public SceneSource {
  public:
    // Current version of the scene and template file format.
    static constexpr int kFormatVersion = 1;

    SceneLibrary(std::filesystem::path assets_dir, const ComponentRegistry& components);
    ~SceneLibrary();

    // The registry (assets/scenes/registry.json) maps every name the game loads to a scene
    // file; aliases name the same screen twice. Returns the canonical name, or nothing.
    std::optional<std::string> resolve_scene_name(std::string_view name) override;

    // A checked scene, or a message naming the file, the object and the field at fault.
    // Templates it uses are parsed and checked too, so a scene that parses builds whole.
    std::variant<std::shared_ptr<const SceneDef>, std::string> scene(
        std::string_view name) override;
    std::variant<const TemplateDef*, std::string> template_def(std::string_view path) override;

    // Parses scene data held in memory (tests, tools).
    std::variant<std::shared_ptr<const SceneDef>, std::string> parse_scene(
        std::string_view name, std::string_view file_label, std::string_view json_text) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace curbside
