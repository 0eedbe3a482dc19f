#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "engine/core/scene_def.h"

namespace curbside {

namespace {

// Builds the objects of one scene load or template copy in three passes: create every
// object, then set every field (references need the whole tree), then register the tree so
// that lookups see it and the hooks run.
class SceneBuilder {
  public:
    explicit SceneBuilder(SceneGraph& graph, Log& log)
        : graph_(graph), log_(log), pending_(std::move(spare_pending())) {}
    ~SceneBuilder() { give_back_pending(); }
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // The objects of one file share one scope of ids.
    std::vector<Object*> build_file(const std::vector<const ObjectDef*>& roots) {
        Scope& scope = new_scope();
        std::vector<Object*> out;
        for (const ObjectDef* def : roots) {
            out.push_back(build(*def, nullptr, scope));
        }
        return out;
    }

    std::vector<Object*> finish() {
        for (const Pending& p : pending_) {
            set_field(p);
        }
        // Given back before the hooks run: a course's layout is copied from a creation hook.
        give_back_pending();
        graph_.register_built(created_);
        return created_;
    }

  private:
    struct Scope {
        std::unordered_map<std::string, Object*> ids;
    };
    struct Pending {
        Component* component;
        const FieldSetting* setting;
        const Scope* scope;
    };

    Scope& new_scope() { return scopes_.emplace_back(); }

    // Taken by a builder while it builds; one built inside another's hooks finds it taken
    // (empty) and grows its own.
    static std::vector<Pending>& spare_pending() {
        thread_local std::vector<Pending> spare;
        return spare;
    }
    // The list of fields keeps its room for the next build (a load sets thousands).
    void give_back_pending() {
        std::vector<Pending>& spare = spare_pending();
        if (pending_.capacity() > spare.capacity()) {
            pending_.clear();
            spare.swap(pending_);
        }
        pending_.clear();
    }

    Object* build(const ObjectDef& def, Object* parent, Scope& scope) {
        Object* o;
        if (def.instance_of) {
            Scope& inner = new_scope();
            o = build(def.instance_of->root, parent, inner);
            apply(*o, def.own, scope);
            for (const OverrideDef& ov : def.overrides) {
                if (Object* target = o->find_child(ov.path)) {
                    apply(*target, ov, scope);
                }
            }
        } else {
            o = &graph_.create_unregistered(def.own.name.value_or(std::string{}),
                                            def.own.components.size(), parent);
            created_.push_back(o);
            apply(*o, def.own, scope);
        }
        if (!def.id.empty()) {
            scope.ids[def.id] = o;
        }
        for (const ObjectDef& child : def.children) {
            build(child, o, scope);
        }
        return o;
    }

    void apply(Object& o, const OverrideDef& ov, const Scope& scope) {
        if (ov.name) {
            o.set_name(*ov.name);
        }
        if (ov.tag) {
            o.set_tag(*ov.tag);
        }
        if (ov.active) {
            o.set_active(*ov.active);
        }
        if (ov.position) {
            o.set_local_position(*ov.position);
        }
        if (ov.rotation) {
            o.set_local_rotation(rotation_of(ov));
        }
        if (ov.scale) {
            o.set_local_scale(*ov.scale);
        }
        for (const ComponentDef& cd : ov.components) {
            Component* c = nullptr;
            for (const auto& existing : o.components()) {
                if (&existing->type() == cd.type) {
                    c = existing.get();
                    break;
                }
            }
            if (!c) {
                c = &o.add(*cd.type);
            }
            if (cd.enabled) {
                c->set_enabled(*cd.enabled);
            }
            for (const FieldSetting& s : cd.fields) {
                pending_.push_back({c, &s, &scope});
            }
        }
    }

    static Quat rotation_of(const OverrideDef& ov) {
        const Vec3& e = *ov.rotation;
        auto same = [](float a, float b) { return float_bits(a) == float_bits(b); };
        const auto& made = ov.made_rotation;
        if (!made || !same(made->degrees.x, e.x) || !same(made->degrees.y, e.y) ||
            !same(made->degrees.z, e.z)) {
            ov.made_rotation = OverrideDef::MadeRotation{e, Quat::from_euler_degrees(e)};
        }
        return ov.made_rotation->quat;
    }

    Object* resolve(const std::string& path, const Scope& scope) const {
        if (path.empty()) {
            return nullptr;
        }
        size_t slash = path.find('/');
        auto it = scope.ids.find(path.substr(0, slash));
        if (it == scope.ids.end()) {
            return nullptr;
        }
        if (slash == std::string::npos) {
            return it->second;
        }
        return it->second->find_child(std::string_view(path).substr(slash + 1));
    }

    void set_field(const Pending& p) {
        const FieldSetting& s = *p.setting;
        if (s.field->kind != FieldKind::ObjectRef && s.field->kind != FieldKind::Binding) {
            s.field->set(*p.component, s.value);  // nothing to resolve: no copy on the way
            return;
        }
        FieldValue value = s.value;
        if (s.field->kind == FieldKind::ObjectRef) {
            std::vector<ObjectRef> refs;
            for (const std::string& path : s.ref_paths) {
                refs.emplace_back(resolve(path, *p.scope));
            }
            if (s.field->is_list) {
                value = refs;
            } else {
                value = refs.empty() ? ObjectRef{} : refs.front();
            }
        } else if (s.field->kind == FieldKind::Binding) {
            if (s.field->is_list) {
                auto& list = std::get<std::vector<OperationBinding>>(value);
                for (size_t i = 0; i < list.size() && i < s.ref_paths.size(); ++i) {
                    list[i].object = resolve(s.ref_paths[i], *p.scope);
                }
            } else if (!s.ref_paths.empty()) {
                std::get<OperationBinding>(value).object = resolve(s.ref_paths[0], *p.scope);
            }
        }
        s.field->set(*p.component, value);
    }

    SceneGraph& graph_;
    Log& log_;
    std::deque<Scope> scopes_;
    std::vector<Pending> pending_;
    std::vector<Object*> created_;
};

// Until the engine is set up with its scene files, every scene and template is refused.
class NoScenes final : public SceneSource {
  public:
    std::optional<std::string> resolve_scene_name(std::string_view) override {
        return std::nullopt;
    }
    std::variant<std::shared_ptr<const SceneDef>, std::string> scene(
        std::string_view name) override {
        return "no scene files to load " + std::string(name) + " from";
    }
    std::variant<const TemplateDef*, std::string> template_def(std::string_view path) override {
        return "no template files to read " + std::string(path) + " from";
    }
    std::variant<std::shared_ptr<const SceneDef>, std::string> parse_scene(
        std::string_view name, std::string_view, std::string_view) override {
        return "no scene reader to parse " + std::string(name);
    }
};

}  // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      random_(config_.seed),
      scheduler_(clock_, log_),
      scene_(*this),
      library_(std::make_unique<NoScenes>()) {}

Engine::~Engine() {
    // Components release their bodies, sounds and meshes into systems that must still exist.
    scene_.destroy_everything();
    systems_.clear();
    phase_systems_ = {};
    system_slots_.clear();
    owned_systems_.clear();
}

size_t Engine::next_type_slot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void Engine::remove_system(EngineSystem* system) {
    std::erase(systems_, system);
    phases_stale_ = true;
}

void Engine::sort_systems_into_phases() {
    phase_systems_.simulate.clear();
    phase_systems_.late_update.clear();
    phase_systems_.present.clear();
    for (EngineSystem* s : systems_) {
        if (!(s->idle_phases_ & EngineSystem::kSimulate)) {
            phase_systems_.simulate.push_back(s);
        }
        if (!(s->idle_phases_ & EngineSystem::kLateUpdate)) {
            phase_systems_.late_update.push_back(s);
        }
        if (!(s->idle_phases_ & EngineSystem::kPresent)) {
            phase_systems_.present.push_back(s);
        }
    }
    phases_stale_ = false;
}

std::vector<Object*> Engine::build(const std::vector<const ObjectDef*>& defs) {
    SceneBuilder builder(scene_, log_);
    builder.build_file(defs);
    return builder.finish();
}

Object* Engine::instantiate(TemplateRef templ) {
    if (!templ) {
        log_.write("instantiate: no template");
        return nullptr;
    }
    SceneBuilder builder(scene_, log_);
    Object* root = builder.build_file({&templ.def()->root}).front();
    ObjectRef ref(root);
    builder.finish();
    return ref.get();
}

void Engine::load_scene(std::string_view name) {
    pending_load_ = std::string(name);
}

std::optional<std::string> Engine::load_scene_now(std::string_view name) {
    auto result = library_->scene(name);
    if (auto* error = std::get_if<std::string>(&result)) {
        return *error;
    }
    load_scene_def(*std::get<std::shared_ptr<const SceneDef>>(result));
    return std::nullopt;
}

void Engine::load_scene_def(const SceneDef& scene) {
    scene_.destroy_all_but_survivors();
    // Every screen starts with game time running: a dialog that stopped it (a pause, a
    // completion) belongs to the scene it was shown in, not to the one that follows.
    clock_.set_time_scale(1);
    scene_name_ = scene.name;
    std::vector<const ObjectDef*> roots;
    roots.reserve(scene.objects.size());
    for (const ObjectDef& o : scene.objects) {
        roots.push_back(&o);
    }
    build(roots);
    for (EngineSystem* s : systems_) {
        s->scene_loaded();
    }
}

void Engine::run_start_hooks() {
    while (true) {
        auto pending = scene_.take_pending_starts();
        if (pending.empty()) {
            break;
        }
        // Creation order, whatever order the components were enabled in (a template copied
        // inside a creation hook enables its components before the scene's). The numbers are
        // sorted beside the components, so the sort reads no component.
        std::vector<std::pair<uint64_t, Component*>> ordered;
        ordered.reserve(pending.size());
        std::vector<size_t> runs;  // where each stretch of rising numbers starts
        for (Component* c : pending) {
            if (ordered.empty() || ordered.back().first > c->creation_order_) {
                runs.push_back(ordered.size());
            }
            ordered.emplace_back(c->creation_order_, c);
        }
        // Mostly a few long rising stretches (the scene's, a layout copied in a hook): merging
        // them costs a pass each where a sort costs many.
        auto by_order = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (runs.size() > 8) {
            std::stable_sort(ordered.begin(), ordered.end(), by_order);
        } else {
            for (size_t i = 1; i < runs.size(); ++i) {
                auto end = i + 1 < runs.size() ? ordered.begin() + static_cast<long>(runs[i + 1])
                                               : ordered.end();
                std::inplace_merge(ordered.begin(), ordered.begin() + static_cast<long>(runs[i]),
                                   end, by_order);
            }
        }
        for (auto [order, c] : ordered) {
            if (c->destroyed_ || c->started_) {
                continue;
            }
            if (!c->running_) {
                continue;  // it starts when it is next enabled
            }
            c->started_ = true;
            c->on_start();
        }
    }
}

// Every-frame hooks, in creation order. Objects and components made during the pass wait for
// the next frame: they have not started yet. Destroys are deferred, so every component of
// the list lives through the pass.
void Engine::run_frame_hooks() {
    if (updaters_revision_ != scene_.structure_revision()) {
        updaters_.clear();
        for (Object* o : scene_.objects()) {
            for (const auto& c : o->components()) {
                if (!c->no_frame_hook_ && !c->destroyed_) {
                    updaters_.push_back(c.get());
                }
            }
        }
        // Most of a course's components with frame work sit on objects that are switched
        // off (screens not shown); an object switched on changes the structure revision, so
        // until then only those on active objects need looking at.
        active_updaters_.clear();
        for (size_t i = 0; i < updaters_.size(); ++i) {
            if (updaters_[i]->object().active()) {
                active_updaters_.push_back({updaters_[i], i});
            }
        }
        updaters_revision_ = scene_.structure_revision();
    }
    const uint64_t idle_marks = Component::idle_marks_.load(std::memory_order_relaxed);
    auto run = [](Component* c) {
        if (c->running_ && c->started_ && !c->destroyed_ && c->object().active()) {
            c->on_update();
        }
    };
    size_t rest = updaters_.size();
    const uint64_t revision = updaters_revision_;
    for (const ActiveUpdater& u : active_updaters_) {
        // Until the structure revision moves, every object of this list is active and none of
        // its components destroyed (switching an object on or off and destroying both move
        // it); a component switched off or not started yet does not move it.
        Component* c = u.component;
        if (c->running_ && c->started_) {
            c->on_update();
        }
        if (scene_.structure_revision() != revision) {
            rest = u.index + 1;
            break;
        }
    }
    // Something was switched on or off during the pass: the rest of it looks at every
    // component of the list, as it stood when the pass began.
    for (size_t i = rest; i < updaters_.size(); ++i) {
        run(updaters_[i]);
    }
    if (Component::idle_marks_.load(std::memory_order_relaxed) != idle_marks) {
        updaters_revision_ = ~uint64_t{0};  // made again without them next frame
    }
}

void Engine::frame(double real_seconds) {
    clock_.begin_frame(real_seconds);
    run_start_hooks();

    // A system found idle in a phase is left out of it from the next frame on.
    uint64_t marks = EngineSystem::idle_marks_.load(std::memory_order_relaxed);
    for (EngineSystem* s : phase_systems().simulate) {
        s->simulate(clock_.delta_time());
    }
    phases_stale_ |= EngineSystem::idle_marks_.load(std::memory_order_relaxed) != marks;

    run_frame_hooks();

    marks = EngineSystem::idle_marks_.load(std::memory_order_relaxed);
    for (EngineSystem* s : phase_systems().late_update) {
        s->late_update();
    }
    phases_stale_ |= EngineSystem::idle_marks_.load(std::memory_order_relaxed) != marks;

    scheduler_.run_due();
    scene_.apply_pending_destroys();

    if (pending_load_) {
        std::string name = std::exchange(pending_load_, std::nullopt).value();
        if (auto error = load_scene_now(name)) {
            load_error_ = *error;
            log_.write("scene load refused: " + *error);
        }
    }

    marks = EngineSystem::idle_marks_.load(std::memory_order_relaxed);
    for (EngineSystem* s : phase_systems().present) {
        s->present();
    }
    phases_stale_ |= EngineSystem::idle_marks_.load(std::memory_order_relaxed) != marks;
    input_.end_frame();
}

}  // namespace curbside
