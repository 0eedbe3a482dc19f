/*
 * Keeps the lists of what can be drawn and seen, and works out the colours, skies and camera pose
 * used to draw it. Renderers, skies, lights and cameras enter RenderWorld's lists when enabled and
 * leave them when disabled, and its queries pick the running ones from there. Named materials and
 * skies come from one definitions file, read the first time a name is asked for. Renderers naming
 * the same material share one object until set_color gives one of them its own copy. ChaseCamera
 * works apart from the lists, moving its own object after a tagged car on each update.
 */
#include "engine/render/render.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/block_pool.h"
#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "engine/scene/data_file.h"

namespace curbside {

namespace {

constexpr std::pair<std::string_view, MeshKind> kMeshNames[] = {
    {"box", MeshKind::Box},   {"cube", MeshKind::Box},      {"cylinder", MeshKind::Cylinder},
    {"cone", MeshKind::Cone}, {"sphere", MeshKind::Sphere}, {"plane", MeshKind::Plane},
};

// Removes the first match and keeps the order of the rest, on which light() and lamps() depend. An
// item that is not listed changes nothing.
template <class T>
void erase_one(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        list.erase(it);
    }
}

// Refusing duplicates means that the single removal in erase_one is enough to take an item out
// completely.
template <class T>
void add_once(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) {
        list.push_back(item);
    }
}

// The first active (and enabled) one, in creation order of the objects.
template <class T>
T* first_running(const std::vector<T*>& list) {
    // Stays null when the list is empty or nothing in it runs. The creation order decides, not the
    // list order, so switching a component off and on again does not change which one wins.
    T* best = nullptr;
    for (T* c : list) {
        if (c->active_and_enabled() &&
            (!best || c->object().creation_order() < best->object().creation_order())) {
            best = c;
        }
    }
    return best;
}

// assets/materials.json: {"format": 1, "materials": {"Name": {"color": ...}},
// "skies": {"Name": {"top": ..., "horizon": ..., "bottom": ...}}}.
struct Definitions {
    std::vector<std::pair<std::string, Color>> materials;
    std::vector<std::pair<std::string, SkyGradient>> skies;
};

// A missing section leaves its list empty, and a sky that leaves out a colour keeps SkyGradient's
// default for it.
Definitions read_definitions(const DataField& top) {
    check_format(top, 1);
    top.only({"format", "materials", "skies"});
    Definitions d;
    if (std::optional<DataField> materials = top.find("materials")) {
        for (const DataField& m : materials->members()) {
            m.only({"color"});
            d.materials.emplace_back(m.key(), m.at("color").colour());
        }
    }
    if (std::optional<DataField> skies = top.find("skies")) {
        for (const DataField& sky : skies->members()) {
            sky.only({"top", "horizon", "bottom"});
            SkyGradient g;
            if (std::optional<DataField> c = sky.find("top")) {
                g.top = c->colour();
            }
            if (std::optional<DataField> c = sky.find("horizon")) {
                g.horizon = c->colour();
            }
            if (std::optional<DataField> c = sky.find("bottom")) {
                g.bottom = c->colour();
            }
            d.skies.emplace_back(sky.key(), g);
        }
    }
    return d;
}

}  // namespace

// The match is exact, including case. Two names may give one kind: "box" and "cube" are both Box.
std::optional<MeshKind> mesh_kind_from_name(std::string_view name) {
    for (auto [n, k] : kMeshNames) {
        if (n == name) {
            return k;
        }
    }
    return std::nullopt;
}

// --- MeshRenderer ---------------------------------------------------------------------------

void MeshRenderer::resolve() {
    // Creation, enabling and set_color may each come here first, and only the first call does the
    // work. Changing the mesh or material name afterwards does not pass through here again.
    if (resolved_) {
        return;
    }
    resolved_ = true;
    if (auto k = mesh_kind_from_name(mesh)) {
        kind_ = *k;
    } else {
        log("MeshRenderer on " + object().name() + ": no mesh named '" + mesh +
            "', drawn as a box");
    }
    // With no name there is nothing to share, so the material is this renderer's own from the
    // start and set_color may write to it directly.
    if (material.empty()) {
        // Made and freed with the renderer on every load: from the pool, as the renderer is.
        material_ =
            std::allocate_shared<Material>(PoolAllocator<Material>{}, Material{"", initial_color});
        own_copy_ = true;
    } else {
        material_ = engine().subsystem<RenderWorld>().shared_material(material, initial_color);
    }
}

void MeshRenderer::on_create() {
    resolve();
}

void MeshRenderer::on_enable() {
    resolve();
    engine().subsystem<RenderWorld>().add(*this);
}

void MeshRenderer::on_disable() {
    engine().subsystem<RenderWorld>().remove(*this);
}

void MeshRenderer::on_destroy() {
    engine().subsystem<RenderWorld>().remove(*this);
}

// Before resolve() has run there is no material, so the starting colour answers. Afterwards the
// material's colour counts, which for a shared one may differ from initial_color.
Color MeshRenderer::color() const {
    return material_ ? material_->color : initial_color;
}

void MeshRenderer::set_color(Color c) {
    // Makes sure that material_ is set before it is copied or written below.
    resolve();
    // Copy on first write: if two renderers share "Paint" and one is recoloured, it gets "Paint
    // (instance)" and the other keeps its colour. The copy is not entered in RenderWorld's shared
    // list, so later requests for "Paint" still find the original. Further calls reuse the copy.
    if (!own_copy_) {
        material_ = std::make_shared<Material>(*material_);
        material_->name += " (instance)";
        own_copy_ = true;
    }
    material_->color = c;
}

// --- Sky, Light, Camera ---------------------------------------------------------------------

bool Sky::set_material(std::string_view name) {
    // The lookup comes before any field is written, so an unknown name leaves the present sky as
    // it was.
    std::optional<SkyGradient> g = engine().subsystem<RenderWorld>().named_sky(name);
    if (!g) {
        log("Sky: no sky named '" + std::string(name) + "'");
        return false;
    }
    material = std::string(name);
    top = g->top;
    horizon = g->horizon;
    bottom = g->bottom;
    return true;
}

void Sky::on_create() {
    if (!material.empty()) {
        // Passes a copy, because set_material assigns to the very field that the name comes from.
        set_material(std::string(material));
    }
}

void Sky::on_enable() {
    engine().subsystem<RenderWorld>().add(*this);
}

void Sky::on_disable() {
    engine().subsystem<RenderWorld>().remove(*this);
}

void Light::on_enable() {
    engine().subsystem<RenderWorld>().add(*this);
}

void Light::on_disable() {
    engine().subsystem<RenderWorld>().remove(*this);
}

void Camera::on_enable() {
    engine().subsystem<RenderWorld>().add(*this);
}

void Camera::on_disable() {
    engine().subsystem<RenderWorld>().remove(*this);
}

bool set_scene_sky(Engine& engine, std::string_view name) {
    RenderWorld& world = engine.subsystem<RenderWorld>();
    // Checked before a sky is looked for or made, so that a wrong name does not leave a new Sky
    // object in the scene.
    if (!world.named_sky(name)) {
        engine.log().write("sky: no sky named '" + std::string(name) + "'");
        return false;
    }
    Sky* sky = world.scene_sky();
    if (!sky) {
        sky = &engine.scene().create_object("Sky").add<Sky>();
    }
    return sky->set_material(name);
}

// --- ChaseCamera ----------------------------------------------------------------------------

void ChaseCamera::ToggleView() {
    topView = !topView;
    // Makes the next update jump straight to the new view's place instead of gliding there from
    // the old one.
    placed_ = false;
}

void ChaseCamera::on_update() {
    if (engine().input().pressed("c")) {
        ToggleView();
    }
    Object* car = find_car();
    if (!car) {
        return;
    }
    // Only the heading counts, so the camera does not dip or rise as the car pitches. A car
    // pointing straight up or down has no heading left to normalise, and the world's forward
    // stands in.
    Vec3 forward = car->forward();
    forward.y = 0;
    forward = forward.length() > 1e-4f ? forward.normalized() : Vec3::forward();
    Vec3 focus = car->position();
    Vec3 wanted;
    Quat facing;
    // Metres by which the car exceeds fitLength, never negative. With fitLength 4 and a car of 6
    // this is 2, which puts the chase view 2 further back and 0.9 higher.
    float longer = std::max(car_length(*car) - fitLength, 0.0f);
    if (topView) {
        float up = topHeight;
        if (Object* also = topFocus.empty() ? nullptr : find_with_tag(topFocus)) {
            // Over the middle of the two, high enough that both stand well inside the
            // picture's height (a 60 degree view holds 0.58 of the height each side).
            Vec3 between = also->position() - focus;
            between.y = 0;
            focus = focus + between * 0.5f;
            // For objects 40 apart and no extra length this gives (20 + 8) / 0.55, about 51, if
            // topHeight is lower. std::clamp needs topHeight to be no more than 80.
            up = std::clamp((between.length() * 0.5f + 8.0f + longer) / 0.55f, topHeight, 80.0f);
        }
        wanted = focus + Vec3::up() * up;
        // The view runs along the world's vertical, which therefore cannot fix the picture's turn;
        // the car's heading does that instead.
        facing = Quat::look_rotation(-Vec3::up(), forward);
    } else {
        wanted = focus - forward * (distance + longer) + Vec3::up() * (height + longer * 0.45f);
        if (!placed_) {  // once placed, the view looks from where it has caught up to
            facing = Quat::look_rotation(focus + Vec3::up() * lookHeight - wanted);
        }
    }
    // Real time, so that the view also follows a toggle while the game is paused.
    float dt = engine().clock().real_delta_time();
    Vec3 at = wanted;
    if (placed_) {
        // The exponential is worked out again only when the frame time or followSpeed changes. It
        // makes the glide independent of the frame rate: at followSpeed 5, two frames of 0.02 s
        // leave exp(-0.2), about 0.82, of the distance, just as one frame of 0.04 s does.
        if (dt != follow_dt_ || followSpeed != follow_speed_) {
            follow_dt_ = dt;
            follow_speed_ = followSpeed;
            follow_share_ = 1 - std::exp(-followSpeed * dt);
        }
        float k = follow_share_;
        at = object().position() + (wanted - object().position()) * k;
        if (!topView) {
            // Aims from the eased position, not the wanted one, so that the car stays centred
            // while the camera lags behind.
            facing = Quat::look_rotation(focus + Vec3::up() * lookHeight - at);
        }
    }
    placed_ = true;
    object().set_pose(at, facing);
}

Object* ChaseCamera::find_car() {
    uint64_t structure = engine().scene().structure_revision();
    // The found pointer, null included, is reused while both the revision and the tag stay the
    // same. The scene must therefore change its revision whenever the search could give another
    // object, or car_ would go stale.
    if (structure != car_structure_ || target != car_tag_) {
        car_ = find_with_tag(target);
        car_tag_ = target;
        car_structure_ = structure;
    }
    return car_;
}

float ChaseCamera::car_length(const Object& car) {
    // Measured once for each car followed, so parts added or rescaled later do not change the
    // length.
    if (measured_ == &car) {
        return measured_length_;
    }
    // From the car's drawn parts, along its own length.
    float lo = 0, hi = 0;
    // The conjugate of a unit rotation undoes it, turning world offsets into the car's own axes;
    // the length then does not depend on the heading.
    Quat back = car.rotation().conjugate();
    std::vector<const Object*> stack{&car};
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        for (const Object* child : o->children()) {
            stack.push_back(child);
        }
        if (o->get<MeshRenderer>()) {
            float z = back.rotate(o->position() - car.position()).z;
            // Takes a mesh as one unit long before scaling: a part centred at z 1 with scale 4
            // covers -1 to 3. As lo and hi start at 0, the car's origin is always within the span,
            // and a car without drawn parts measures 0.
            float half = o->lossy_scale().z * 0.5f;
            lo = std::min(lo, z - half);
            hi = std::max(hi, z + half);
        }
    }
    measured_ = &car;
    measured_length_ = hi - lo;
    return measured_length_;
}

// --- RenderWorld ----------------------------------------------------------------------------

RenderWorld::RenderWorld(Engine& engine) : engine_(engine) {}

RenderWorld::~RenderWorld() = default;

void RenderWorld::load_definitions() {
    if (definitions_loaded_) {
        return;
    }
    // Set before reading, so that a missing or bad file is neither tried nor logged again on later
    // lookups.
    definitions_loaded_ = true;
    std::filesystem::path file = engine_.assets_dir() / "materials.json";
    if (!std::filesystem::exists(file)) {
        return;  // no shared definitions: named materials take their first renderer's colour
    }
    auto read = read_data_file<Definitions>(file, read_definitions);
    if (auto* error = std::get_if<std::string>(&read)) {
        // A bad file defines nothing, so that no scene draws half of it.
        engine_.log().write(*error);
        return;
    }
    Definitions& d = std::get<Definitions>(read);
    defined_materials_ = std::move(d.materials);
    defined_skies_ = std::move(d.skies);
}

std::shared_ptr<Material> RenderWorld::shared_material(std::string_view name, Color first_color) {
    load_definitions();
    // Only weak references are kept, so a material goes when its last renderer does. Clearing the
    // expired ones first lets the loop below use each locked pointer without a null check.
    std::erase_if(shared_, [](const std::weak_ptr<Material>& w) { return w.expired(); });
    for (const std::weak_ptr<Material>& w : shared_) {
        auto m = w.lock();
        if (m->name == name) {
            return m;
        }
    }
    // The caller's colour counts only when the material is made and the file does not define it.
    // If red and then blue are asked for under one undefined name, both callers get the red
    // material.
    Color c = first_color;
    for (const auto& [n, defined] : defined_materials_) {
        if (n == name) {
            c = defined;
        }
    }
    auto m = std::make_shared<Material>(Material{std::string(name), c});
    shared_.push_back(m);
    return m;
}

std::optional<SkyGradient> RenderWorld::named_sky(std::string_view name) {
    load_definitions();
    for (const auto& [n, g] : defined_skies_) {
        if (n == name) {
            return g;
        }
    }
    return std::nullopt;
}

SkyGradient RenderWorld::sky() const {
    const Sky* s = scene_sky();
    // Without a running Sky the default gradient is used, so callers always get something to draw.
    return s ? s->gradient() : SkyGradient{};
}

Sky* RenderWorld::scene_sky() const {
    return first_running(skies_);
}

const Light* RenderWorld::light() const {
    // Takes the first running light that is not a lamp in list order, which is the order of
    // enabling, unlike the creation order used for skies and cameras.
    for (const Light* l : lights_) {
        if (!l->is_lamp() && l->active_and_enabled()) {
            return l;
        }
    }
    return nullptr;
}

std::vector<const Light*> RenderWorld::lamps(size_t most) const {
    std::vector<const Light*> found;
    for (const Light* l : lights_) {
        // Once the limit is reached, the lamps enabled later are the ones left out.
        if (found.size() < most && l->is_lamp() && l->active_and_enabled()) {
            found.push_back(l);
        }
    }
    return found;
}

const Camera* RenderWorld::camera() const {
    return first_running(cameras_);
}

void RenderWorld::add(MeshRenderer& r) {
    if (renderers_.mostly_holes()) {
        renderers_.members();  // nothing reads the list without a window: close its holes here
    }
    // The renderer itself holds its place in the list, so a repeated add is noticed without the
    // search that add_once makes.
    if (r.listed_at_ == renderers_.kUnlisted) {
        renderers_.add(&r);
    }
}
void RenderWorld::remove(MeshRenderer& r) {
    renderers_.remove(r);
}
const std::vector<MeshRenderer*>& RenderWorld::renderers() const {
    return renderers_.members();
}
void RenderWorld::add(Light& l) {
    add_once(lights_, &l);
}
void RenderWorld::remove(Light& l) {
    erase_one(lights_, &l);
}
void RenderWorld::add(Camera& c) {
    add_once(cameras_, &c);
}
void RenderWorld::remove(Camera& c) {
    erase_one(cameras_, &c);
}
void RenderWorld::add(Sky& s) {
    add_once(skies_, &s);
}
void RenderWorld::remove(Sky& s) {
    erase_one(skies_, &s);
}

void register_render_components(ComponentRegistry& registry) {
    // The name "color" is bound to initial_color, the starting value that resolve() reads, and not
    // to the live material colour that set_color changes.
    registry.add<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::material)
        .field("color", &MeshRenderer::initial_color)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows)
        .field("decal", &MeshRenderer::decal)
        .field("emissive", &MeshRenderer::emissive);
    registry.add<Sky>("Sky")
        .field("material", &Sky::material)
        .field("top", &Sky::top)
        .field("horizon", &Sky::horizon)
        .field("bottom", &Sky::bottom);
    registry.add<Light>("Light")
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient)
        .field("shadows", &Light::shadows)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle);
    registry.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip);
    registry.add<ChaseCamera>("ChaseCamera")
        .field("target", &ChaseCamera::target)
        .field("distance", &ChaseCamera::distance)
        .field("height", &ChaseCamera::height)
        .field("lookHeight", &ChaseCamera::lookHeight)
        .field("topHeight", &ChaseCamera::topHeight)
        .field("followSpeed", &ChaseCamera::followSpeed)
        .field("topView", &ChaseCamera::topView)
        .field("fitLength", &ChaseCamera::fitLength)
        .field("topFocus", &ChaseCamera::topFocus)
        .operation("ToggleView", &ChaseCamera::ToggleView);
}

}  // namespace curbside
