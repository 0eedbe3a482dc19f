// What the renderer draws: meshes with material colours, the sky, the sun and the camera.
// These components work the same in a headless run, where nothing is drawn; the windowed
// backend reads the RenderWorld each frame.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/holed_list.h"
#include "engine/core/math.h"

namespace curbside {

class ComponentRegistry;

enum class MeshKind {
    Box,       // 1 x 1 x 1, centred
    Cylinder,  // radius 0.5, height 1 along Y, centred
    Cone,      // base radius 0.5 at y = -0.5, tip at y = 0.5
    Sphere,    // radius 0.5
    Plane,     // 1 x 1 in the XZ plane, facing up
};
std::optional<MeshKind> mesh_kind_from_name(std::string_view name);

// A colour that renderers share by name, or a renderer's own copy.
struct Material {
    std::string name;
    Color color;
};

// The sky: a vertical gradient from the ground's haze through the horizon to the zenith.
struct SkyGradient {
    Color top{0.23f, 0.47f, 0.78f, 1};
    Color horizon{0.78f, 0.86f, 0.94f, 1};
    Color bottom{0.45f, 0.50f, 0.45f, 1};
    bool operator==(const SkyGradient&) const = default;
};

class MeshRenderer : public Component {
  public:
    std::string mesh = "box";
    // A material shared by every renderer that names it; empty gives the renderer its own.
    std::string material;
    // The renderer's own colour, or the starting colour of a named material that
    // assets/materials.json does not define.
    Color initial_color = Color::white();
    bool castShadows = true;
    // Takes the sun's shadows: scenery far off the course does not, and skipping the shadow
    // map's lookups for it keeps the software renderer's frame short.
    bool receiveShadows = true;
    // Paint on a surface (parking lines, road markings): drawn over it without fighting it
    // for depth, and casting no shadow.
    bool decal = false;
    // Glows: drawn at its colour whatever the light (lit lamps, headlights, the arrow).
    bool emissive = false;

    MeshKind kind() const { return kind_; }
    // The colour of the renderer's material.
    Color color() const;
    // Sets the colour of this renderer only: the first change gives it its own copy of a
    // shared material, so other objects with that material keep their colour.
    void set_color(Color c);
    const Material& shared_material() const { return *material_; }
    bool owns_material() const { return own_copy_; }

  protected:
    void on_create() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

  private:
    void resolve();
    MeshKind kind_ = MeshKind::Box;
    std::shared_ptr<Material> material_;
    bool own_copy_ = false;
    bool resolved_ = false;
    // Where the render world lists this renderer, all ones while it is not listed.
    size_t listed_at_ = ~size_t{0};
    friend class RenderWorld;
};

// The scene's sky. A named sky comes from assets/materials.json ("skies"); without a name the
// three colours are used.
class Sky : public Component {
  public:
    std::string material;
    Color top = SkyGradient{}.top;
    Color horizon = SkyGradient{}.horizon;
    Color bottom = SkyGradient{}.bottom;

    // Takes the named sky; returns false (and logs) when there is none of that name.
    bool set_material(std::string_view name);
    SkyGradient gradient() const { return {top, horizon, bottom}; }

  protected:
    void on_create() override;
    void on_enable() override;
    void on_disable() override;
};

// The sun: a directional light shining along its object's forward direction. With a
// range it is a lamp instead (a car's headlight): a cone of light from its object's place
// along its forward, fading out at the range, which shows where the sun is weak.
class Light : public Component {
  public:
    Color color = Color::white();
    float intensity = 1;
    Color ambient{0.42f, 0.45f, 0.50f, 1};
    bool shadows = true;
    float range = 0;       // metres; 0 is the sun
    float spotAngle = 50;  // the lamp's cone, degrees across

    bool is_lamp() const { return range > 0; }

  protected:
    void on_enable() override;
    void on_disable() override;
};

// The view: from its object's place along its forward direction.
class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 600;

  protected:
    void on_enable() override;
    void on_disable() override;
};

// Moves its object behind the car tagged `target` (the chase view), or high above it looking
// down (the top view that helps parking). C toggles the view, as does ToggleView.
class ChaseCamera : public Component {
  public:
    std::string target = "Player";
    float distance = 6.5f;
    float height = 2.6f;
    float lookHeight = 0.9f;
    float topHeight = 22;
    float followSpeed = 6;  // how fast the camera catches up, per second
    bool topView = false;
    // The length of car the distance and height are for: a longer car pulls the camera back
    // and up by as much, so the road ahead of a long van stays in view.
    float fitLength = 4.5f;
    // An object (by tag) the top view keeps in the picture with the car, the bay.
    std::string topFocus;

    void ToggleView();

  protected:
    void on_update() override;

  private:
    float car_length(const Object& car);
    Object* find_car();
    bool placed_ = false;
    const Object* measured_ = nullptr;
    float measured_length_ = 0;
    // The car found by `target`, kept until the scene's structure changes or the tag does.
    Object* car_ = nullptr;
    std::string car_tag_;
    uint64_t car_structure_ = ~uint64_t{0};
    // The share of the way the view catches up in a frame, kept for the last frame time.
    float follow_dt_ = -1;
    float follow_speed_ = 0;
    float follow_share_ = 0;
};

// Sets the scene's sky to a named sky, making a Sky object when the scene has none.
bool set_scene_sky(Engine& engine, std::string_view name);

// What the backend needs of the scene, kept up to date by the components above.
class RenderWorld : public EngineSystem {
  public:
    explicit RenderWorld(Engine& engine);
    ~RenderWorld() override;

    Engine& engine() const { return engine_; }

    // A material shared by name; a new name starts with `first_color` unless
    // assets/materials.json defines it.
    std::shared_ptr<Material> shared_material(std::string_view name, Color first_color);
    // A named sky of assets/materials.json.
    std::optional<SkyGradient> named_sky(std::string_view name);

    // The enabled renderers, in the order they were enabled.
    const std::vector<MeshRenderer*>& renderers() const;
    // The first active sky, light and camera (the defaults when the scene has none).
    SkyGradient sky() const;
    const Light* light() const;
    // The active lamps (lights with a range), at most `most` of them.
    std::vector<const Light*> lamps(size_t most) const;
    const Camera* camera() const;
    Sky* scene_sky() const;

    // What the last frame drew.
    struct Stats {
        int draw_calls = 0;
        int triangles = 0;
    };
    Stats stats;

    void add(MeshRenderer& r);
    void remove(MeshRenderer& r);
    void add(Light& l);
    void remove(Light& l);
    void add(Camera& c);
    void remove(Camera& c);
    void add(Sky& s);
    void remove(Sky& s);

  private:
    void load_definitions();
    Engine& engine_;
    mutable HoledList<MeshRenderer*, MeshRenderer, &MeshRenderer::listed_at_> renderers_;
    std::vector<Light*> lights_;
    std::vector<Camera*> cameras_;
    std::vector<Sky*> skies_;
    bool definitions_loaded_ = false;
    std::vector<std::pair<std::string, Color>> defined_materials_;
    std::vector<std::pair<std::string, SkyGradient>> defined_skies_;
    std::vector<std::weak_ptr<Material>> shared_;
};

void register_render_components(ComponentRegistry& registry);

}  // namespace curbside
