/*
 * Turns scene and template JSON into checked definitions, so that a bad name, reference, path or
 * setting is refused before a scene is handed out. A request goes through the registry to a
 * canonical name, then to a file, whose objects are parsed top down; a template met on the way is
 * loaded through the same parser and kept by path. References are collected during the parse and
 * checked after it, since one may point at an object further down the file. Refusals travel as
 * DataError exceptions and become message strings at the public methods. The definitions hold
 * plain pointers to the library's templates, so the library must outlive them.
 */
#include "engine/scene/scene_library.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "engine/scene/asset_path.h"
#include "engine/scene/data_file.h"

namespace curbside {

namespace {

// The keys an object may have: those of override_keys() plus id, template, overrides and children.
// A key added there must be added here too, or parse_object refuses it before it is applied.
const std::set<std::string, std::less<>>& object_keys() {
    static const std::set<std::string, std::less<>> keys{
        "id",       "template", "name",       "tag",       "active",  "position",
        "rotation", "scale",    "components", "overrides", "children"};
    return keys;
}

// The settings that make sense both on an object and on an override of a template's object. A key
// listed here also needs a branch in apply_setting, which passes over a key it does not know
// without a message.
const std::set<std::string, std::less<>>& override_keys() {
    static const std::set<std::string, std::less<>> keys{
        "name", "tag", "active", "position", "rotation", "scale", "components"};
    return keys;
}

// How deep objects may nest, counting the objects of the templates they copy: building,
// copying and freeing a scene each go down the tree one call per level. The shipped scenes
// use 5 levels.
constexpr int kMaxObjectDepth = 32;

// What an object label and field path name when no value of the file is at hand (a
// reference checked after the whole file is read, an id used twice).
[[noreturn]] void fail_at(const std::string& file, const std::string& object,
                          const std::string& field, const std::string& what) {
    // A DataField keeps a pointer to its value, so it needs a real one to point at even when only
    // its labels matter.
    static const DataValue kNone;
    DataField(kNone, file, object, field).fail(what);
}

}  // namespace

// What the library keeps between calls: templates, registry names and scenes already read. Nothing
// here takes a lock, so calls into one library must not overlap.
struct SceneLibrary::Impl {
    std::filesystem::path assets_dir;
    // Held by reference: definitions point at the component types and field infos found in it, so
    // the registry must stay alive as long as they do.
    const ComponentRegistry& components;
    // Owned through unique_ptr so that a TemplateDef keeps its address while the map grows;
    // instances, template_depths and the read_back closures all hold that address.
    std::map<std::string, std::unique_ptr<TemplateDef>, std::less<>> templates;
    // The paths being read right now, from the outermost template to the innermost. Meeting one of
    // them again means a template leads back to itself.
    std::set<std::string, std::less<>> templates_in_progress;
    bool registry_loaded = false;
    std::string registry_error;
    // A registered scene name maps to itself. The transparent std::less<> lets resolve_scene_name
    // look up a string_view without building a string.
    std::map<std::string, std::string, std::less<>> scene_names;  // name or alias -> canonical
    // The levels of objects in each template loaded, its copied templates included.
    std::map<const TemplateDef*, int> template_depths;
    // The last checked scene read from each scene file, with the text it was read from: a
    // level is loaded again on every retry, and its file reads the same each time.
    struct ReadScene {
        std::string text;
        std::shared_ptr<const SceneDef> def;
    };
    std::map<std::string, ReadScene, std::less<>> scenes_read;
    // Where a scene file is read to be compared, kept with its room from load to load.
    std::string read_buffer;

    Impl(std::filesystem::path dir, const ComponentRegistry& c)
        : assets_dir(std::move(dir)), components(c) {}

    // --- the parse of one file ---------------------------------------------------------
    struct FileParse {
        // Each file gets a FileParse of its own, so ids and pending references never mix between a
        // scene and the templates it loads, while templates and depths are shared through this
        // reference.
        Impl& lib;
        std::string file;
        // Every id of the file, with the object that carries it.
        std::unordered_map<std::string, const ObjectDef*> ids;
        // A reference waiting for check_refs, with copies of the labels a refusal will need, since
        // the DataField it came from does not last that long.
        struct PendingRef {
            std::string path;
            std::string object_label;
            std::string field_label;
        };
        std::vector<PendingRef> refs;
        // The deepest level of objects read so far, copied templates included.
        int deepest = 0;

        // A vector [x, y, z]; an object's scale may also be one number for all three.
        static Vec3 vector(const DataField& f, bool one_number_for_all = false) {
            // A scale of 2 becomes {2, 2, 2}. Position and rotation leave the flag off, so a
            // single number is refused for them.
            if (one_number_for_all && f.value().is_number()) {
                float s = f.number32();
                return {s, s, s};
            }
            // The kind is tested as well as the size because size() counts an object's members
            // too, and an object of three members would otherwise get through.
            if (!f.value().is_list() || f.value().size() != 3) {
                f.expected("a vector [x, y, z]");
            }
            std::vector<DataField> xyz = f.items();
            return {xyz[0].number32(), xyz[1].number32(), xyz[2].number32()};
        }

        // Reads {"ref": "id/Child/Path"} or null and returns the path as text. Only its shape is
        // checked here; whether the object exists is left to check_refs, once all ids are known.
        std::string ref_path(const DataField& f) {
            const DataValue& v = f.value();
            if (v.is_null()) {
                return {};
            }
            // Exactly one member is allowed, so a misspelt or additional key beside "ref" is
            // refused and not ignored.
            if (!v.is_object() || v.size() != 1 || !v.find("ref") || !v.find("ref")->is_text()) {
                f.expected(to_string(FieldKind::ObjectRef));
            }
            std::string path = v.find("ref")->as_text();
            refs.push_back({path, f.object(), f.path()});
            return path;
        }

        // Null gives an empty reference. Otherwise the template is loaded and checked at once, but
        // with by_field set, so its objects may be freed again until it is built. Its depth is not
        // passed to reach(): it is not part of this file's tree.
        TemplateRef template_ref(const DataField& f) {
            const DataValue& v = f.value();
            if (v.is_null()) {
                return {};
            }
            if (!v.is_object() || v.size() != 1 || !v.find("template") ||
                !v.find("template")->is_text()) {
                f.expected(to_string(FieldKind::TemplateRef));
            }
            return TemplateRef(lib.load_template(v.find("template")->as_text(), f, true));
        }

        // Returns the component and operation names, and hands the target's path back through
        // `path` because field_value stores paths apart from values. The operation is checked
        // against the component type; that the target object carries such a component is not
        // checked here.
        OperationBinding binding(const DataField& f, std::string& path) {
            const DataValue& v = f.value();
            if (!v.is_object() || v.size() != 3 || !v.find("ref") || !v.find("component") ||
                !v.find("operation")) {
                f.expected(to_string(FieldKind::Binding));
            }
            // The target is wrapped as a {"ref": ...} value of its own so that ref_path can check
            // and record it like a plain reference. The wrapper may die at the end of this method,
            // since ref_path keeps only copies of texts. A null target is refused here, because
            // the wrapper itself is not null.
            DataValue ref = DataValue::object();
            ref.add_member("ref", *v.find("ref"));
            path = ref_path(DataField(ref, f.file(), f.object(), f.path()));
            OperationBinding b;
            b.component = f.at("component").text();
            b.operation = f.at("operation").text();
            const ComponentType* type = lib.components.find(b.component);
            if (!type) {
                f.fail("no component type named '" + b.component + "'");
            }
            if (!type->operation(b.operation)) {
                f.fail("component '" + b.component + "' has no operation '" + b.operation + "'");
            }
            return b;
        }

        // {"name": "Open", "wrap": "once"|"loop"|"pingpong", "tracks": [{"path": "Leaf",
        // "property": "position"|"rotation"|"scale", "keys": [{"time": 0, "value": [x, y, z]}]}]}
        static AnimationClip clip(const DataField& f) {
            if (!f.value().is_object() || !f.has("name") || !f.has("tracks")) {
                f.expected(to_string(FieldKind::Clip));
            }
            f.only({"name", "wrap", "tracks"});
            AnimationClip c;
            c.name = f.at("name").text();
            // Without "wrap" the clip keeps the default of AnimationClip.
            if (std::optional<DataField> wrap = f.find("wrap")) {
                const std::string& w = wrap->text();
                if (w == "once") {
                    c.wrap = ClipWrap::Once;
                } else if (w == "loop") {
                    c.wrap = ClipWrap::Loop;
                } else if (w == "pingpong") {
                    c.wrap = ClipWrap::PingPong;
                } else {
                    wrap->fail("expected once, loop or pingpong, got " + w);
                }
            }
            DataField tracks = f.at("tracks");
            if (!tracks.value().is_list()) {
                tracks.expected("a list of tracks");
            }
            for (const DataField& tf : tracks.items()) {
                if (!tf.value().is_object() || !tf.has("property") || !tf.has("keys")) {
                    tf.expected("{\"property\": ..., \"keys\": [...]}");
                }
                tf.only({"path", "property", "keys"});
                AnimationTrack t;
                // Without "path" the track's path stays empty.
                if (std::optional<DataField> path = tf.find("path")) {
                    t.path = path->text();
                }
                DataField property = tf.at("property");
                const std::string& prop = property.text();
                if (prop == "position") {
                    t.property = TrackProperty::Position;
                } else if (prop == "rotation") {
                    t.property = TrackProperty::Rotation;
                } else if (prop == "scale") {
                    t.property = TrackProperty::Scale;
                } else {
                    property.fail("expected position, rotation or scale, got " + prop);
                }
                DataField keys = tf.at("keys");
                // An empty list of tracks is accepted, but a track must have at least one key.
                if (!keys.value().is_list() || keys.value().size() == 0) {
                    keys.fail("expected a non-empty list of keys");
                }
                for (const DataField& kf : keys.items()) {
                    if (!kf.value().is_object() || kf.value().size() != 2 || !kf.has("time") ||
                        !kf.has("value")) {
                        kf.expected("{\"time\": t, \"value\": [x, y, z]}");
                    }
                    DataField time = kf.at("time");
                    Keyframe key{time.number32(), vector(kf.at("value"))};
                    // Times must rise strictly: 0, 0.5, 1 passes, while 0, 0.5, 0.5 is refused at
                    // the third key. They are compared as 32-bit floats, so two times that differ
                    // in the file but round to the same float are refused as well.
                    if (key.time < 0 || (!t.keys.empty() && key.time <= t.keys.back().time)) {
                        time.fail("key times start at 0 or later and rise");
                    }
                    t.keys.push_back(key);
                }
                c.tracks.push_back(std::move(t));
            }
            return c;
        }

        // Reads a list by passing each item through `one`, in file order. field_value relies on
        // that order, because its reference readers add to ref_paths as they go.
        template <class T, class One>
        static FieldValue list_of(const DataField& f, One one) {
            std::vector<T> out;
            out.reserve(f.value().size());
            for (const DataField& item : f.items()) {
                out.push_back(one(item));
            }
            return out;
        }

        // Picks the reader by the kind the component type declares, not by what the JSON looks
        // like, so a value of another kind is refused by that reader. Each reader is written once
        // as a lambda and serves both the single value and the list.
        FieldSetting field_value(const FieldInfo& info, const DataField& f) {
            FieldSetting s;
            s.field = &info;
            auto as_int = [](const DataField& v) { return v.int32(); };
            auto as_float = [](const DataField& v) { return v.number32(); };
            auto as_bool = [](const DataField& v) { return v.boolean(); };
            auto as_text = [](const DataField& v) { return v.text(); };
            auto as_vec = [](const DataField& v) { return vector(v); };
            auto as_col = [](const DataField& v) { return v.colour(); };
            // The value stored is an empty ObjectRef, and the path goes to ref_paths beside it. A
            // null reference adds an empty path, so entry i of ref_paths belongs to item i of a
            // list.
            auto as_ref = [this, &s](const DataField& v) {
                s.ref_paths.push_back(ref_path(v));
                return ObjectRef{};
            };
            auto as_templ = [this](const DataField& v) { return template_ref(v); };
            auto as_clip = [](const DataField& v) { return clip(v); };
            // Bindings keep the same pairing: one path per binding, pushed only after the binding
            // has passed its checks.
            auto as_bind = [this, &s](const DataField& v) {
                std::string path;
                OperationBinding b = binding(v, path);
                s.ref_paths.push_back(path);
                return b;
            };
            // A new FieldKind needs a case in both switches. Without one, the setting would be
            // returned with no value read into it.
            if (info.is_list) {
                switch (info.kind) {
                    case FieldKind::Int:
                        s.value = list_of<int>(f, as_int);
                        break;
                    case FieldKind::Float:
                        s.value = list_of<float>(f, as_float);
                        break;
                    case FieldKind::Bool:
                        s.value = list_of<bool>(f, as_bool);
                        break;
                    case FieldKind::Text:
                        s.value = list_of<std::string>(f, as_text);
                        break;
                    case FieldKind::Vector:
                        s.value = list_of<Vec3>(f, as_vec);
                        break;
                    case FieldKind::Colour:
                        s.value = list_of<Color>(f, as_col);
                        break;
                    case FieldKind::ObjectRef:
                        s.value = list_of<ObjectRef>(f, as_ref);
                        break;
                    case FieldKind::TemplateRef:
                        s.value = list_of<TemplateRef>(f, as_templ);
                        break;
                    case FieldKind::Binding:
                        s.value = list_of<OperationBinding>(f, as_bind);
                        break;
                    case FieldKind::Clip:
                        s.value = list_of<AnimationClip>(f, as_clip);
                        break;
                }
                return s;
            }
            switch (info.kind) {
                case FieldKind::Int:
                    s.value = as_int(f);
                    break;
                case FieldKind::Float:
                    s.value = as_float(f);
                    break;
                case FieldKind::Bool:
                    s.value = as_bool(f);
                    break;
                case FieldKind::Text:
                    s.value = as_text(f);
                    break;
                case FieldKind::Vector:
                    s.value = as_vec(f);
                    break;
                case FieldKind::Colour:
                    s.value = as_col(f);
                    break;
                case FieldKind::ObjectRef:
                    s.value = as_ref(f);
                    break;
                case FieldKind::TemplateRef:
                    s.value = as_templ(f);
                    break;
                case FieldKind::Binding:
                    s.value = as_bind(f);
                    break;
                case FieldKind::Clip:
                    s.value = as_clip(f);
                    break;
            }
            return s;
        }

        // A component's settings are named by its type: "Probe.label", "Probe.enabled".
        std::vector<ComponentDef> component_list(const DataField& f) {
            if (!f.value().is_list()) {
                f.expected("a list of components");
            }
            std::vector<ComponentDef> out;
            for (const DataField& cf : f.items()) {
                // The type is looked up before the other members because it decides how "fields"
                // is read, wherever "type" stands in the object.
                const DataValue* type = cf.value().find("type");
                if (!cf.value().is_object() || !type || !type->is_text()) {
                    cf.expected("{\"type\": \"Name\", \"fields\": {...}}");
                }
                ComponentDef def;
                const std::string& type_name = type->as_text();
                def.type = lib.components.find(type_name);
                if (!def.type) {
                    cf.fail("no component type named '" + type_name + "'");
                }
                // Renaming to the type makes a refusal speak of "Probe.enabled" in place of the
                // component's position in the list.
                for (const DataField& setting : cf.renamed(type_name).members()) {
                    if (setting.key() == "type") {
                        continue;
                    } else if (setting.key() == "enabled") {
                        def.enabled = setting.boolean();
                    } else if (setting.key() == "fields") {
                        if (!setting.value().is_object()) {
                            setting.expected("an object of fields");
                        }
                        // Renamed a second time so that "fields" drops out of the label:
                        // "Probe.label", not "Probe.fields.label".
                        for (const DataField& field : setting.renamed(type_name).members()) {
                            const FieldInfo* info = def.type->field(field.key());
                            if (!info) {
                                field.fail("component '" + type_name + "' has no field '" +
                                           field.key() + "'");
                            }
                            def.fields.push_back(field_value(*info, field));
                        }
                    } else {
                        setting.fail("unknown key '" + setting.key() + "'");
                    }
                }
                out.push_back(std::move(def));
            }
            return out;
        }

        // One of the settings an object and an override share.
        void apply_setting(const DataField& f, OverrideDef& o) {
            // A key that matches no branch is dropped without a word, so callers must filter by
            // override_keys() first, as parse_object and parse_override do.
            const std::string& key = f.key();
            if (key == "name") {
                o.name = f.text();
            } else if (key == "tag") {
                o.tag = f.text();
            } else if (key == "active") {
                o.active = f.boolean();
            } else if (key == "position") {
                o.position = vector(f);
            } else if (key == "rotation") {
                o.rotation = vector(f);
            } else if (key == "scale") {
                o.scale = vector(f, true);
            } else if (key == "components") {
                o.components = component_list(f);
            }
        }

        void parse_override(const DataField& f, OverrideDef& o) {
            if (!f.value().is_object()) {
                f.expected("an object");
            }
            for (const DataField& setting : f.members()) {
                // This also refuses id, template, children and overrides: an override changes an
                // object of the template but cannot give it an id or add objects below it.
                if (!override_keys().count(setting.key())) {
                    setting.fail("unknown key '" + setting.key() + "'");
                }
                apply_setting(setting, o);
            }
        }

        // `level` is 1 for an object at the top of the file.
        void parse_object(const DataField& at, ObjectDef& def, int level = 1) {
            const DataValue& v = at.value();
            if (!v.is_object()) {
                at.expected("an object");
            }
            // Messages name the object by its name, else its id, else its place in the file.
            std::string label = at.path();
            // A name of the wrong kind is passed over here, as this only picks a label; the proper
            // refusal comes when the setting itself is read.
            if (const DataValue* name = v.find("name"); name && name->is_text()) {
                label = name->as_text();
            } else if (const DataValue* id = v.find("id"); id && id->is_text()) {
                label = id->as_text();
            }
            // With an empty path the fields are named from the object down, so a message says
            // "position" of "Car" and not "objects[2].position".
            DataField obj = at.relabelled(label, "");
            // Keys are checked before anything else is read, so a misspelt key is reported before
            // any template is loaded on the object's behalf.
            for (const DataField& m : obj.members()) {
                if (!object_keys().count(m.key())) {
                    m.fail("unknown key '" + m.key() + "'");
                }
            }
            if (std::optional<DataField> id = obj.find("id")) {
                def.id = id->text();
                // A '/' ends the id in a reference such as "car1/Body", so an id containing one
                // could never be found by check_refs. An object without "id" is fine; it just
                // cannot start a reference.
                if (def.id.empty() || def.id.find('/') != std::string::npos) {
                    id->fail("an id is a non-empty text without '/'");
                }
            }
            if (std::optional<DataField> templ = obj.find("template")) {
                def.instance_of = lib.load_template(templ->text(), *templ);
                // A copy reads its template's objects now: overrides and builds look below it.
                TemplateRef(def.instance_of).def();
                // The template's root takes the place of this object, so one level is shared. An
                // object at level 31 copying a template 2 levels deep reaches 31 - 1 + 2 = 32,
                // which is allowed; at level 32 the same copy reaches 33 and is refused.
                reach(level - 1 + lib.template_depths[def.instance_of], *templ);
            } else if (std::optional<DataField> ov = obj.find("overrides")) {
                ov->fail("only a template instance has overrides");
            }
            // The four structural keys are handled on their own in this method; the rest goes into
            // def.own, in the same form as an override.
            for (const DataField& m : obj.members()) {
                if (override_keys().count(m.key())) {
                    apply_setting(m, def.own);
                }
            }
            // A plain object without a name goes by its id. An instance is left unnamed on
            // purpose, so that effective_name can take the name of the template's root.
            if (!def.instance_of && !def.own.name) {
                def.own.name = def.id;
            }
            if (std::optional<DataField> ov = obj.find("overrides")) {
                if (!ov->value().is_object()) {
                    ov->expected("{\"Child/Path\": {...}}");
                }
                for (const DataField& entry : ov->members()) {
                    OverrideDef o;
                    o.path = entry.key();
                    // instance_of is set here, because overrides without a template were refused
                    // above. The path is looked up in the template alone, by the names given
                    // there, so an override that renames an object does not change how later
                    // entries find it. An empty path means the root.
                    if (!find_in_template(def.instance_of->root, o.path)) {
                        entry.fail("template '" + def.instance_of->path + "' has no object at '" +
                                   o.path + "'");
                    }
                    parse_override(entry.relabelled(label + "/" + o.path, ""), o);
                    def.overrides.push_back(std::move(o));
                }
            }
            // Needed for plain objects and leaves, which no other call to reach() counts.
            reach(level, obj);
            if (std::optional<DataField> children = obj.find("children")) {
                if (!children->value().is_list()) {
                    children->expected("a list of objects");
                }
                std::vector<DataField> items = children->items();
                if (!items.empty()) {
                    // Checked before the children are read, so the tree is refused at the
                    // "children" of an object on level 32 and parsing goes no deeper.
                    reach(level + 1, *children);
                }
                // Sized once up front, so each child is parsed in its final place and no
                // definition moves afterwards.
                def.children.resize(items.size());
                for (size_t i = 0; i < items.size(); ++i) {
                    // A child without a name is known by its place below its parent.
                    parse_object(items[i].relabelled("", label + "/" + items[i].path()),
                                 def.children[i], level + 1);
                }
            }
        }

        // Notes that objects reach `level`, refusing a tree deeper than kMaxObjectDepth.
        void reach(int level, const DataField& where) {
            if (level > kMaxObjectDepth) {
                where.fail("objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                           " levels (children within children, copied templates included)");
            }
            // For a template this ends up as its depth in template_depths, which is how nesting
            // adds up through templates that copy templates.
            deepest = std::max(deepest, level);
        }

        // Runs after the whole tree is parsed, when the child lists no longer grow and pointers to
        // their elements stay valid. It does not enter copied templates: their ids belong to their
        // own files, so two copies of one template do not clash.
        void collect_ids(const ObjectDef& def) {
            if (!def.id.empty()) {
                if (!ids.emplace(def.id, &def).second) {
                    fail_at(file, def.id, "id",
                            "the id '" + def.id + "' is used twice in this file");
                }
            }
            for (const ObjectDef& c : def.children) {
                collect_ids(c);
            }
        }

        // The effective name of an object of a definition: an instance takes the template
        // root's name unless it gives its own.
        static std::string effective_name(const ObjectDef& def) {
            // Follows a chain of unnamed instances down to the first name given. The chain ends
            // because a template that contains itself is refused while loading.
            if (def.own.name) {
                return *def.own.name;
            }
            return def.instance_of ? effective_name(def.instance_of->root) : def.id;
        }

        static const ObjectDef* find_in_template(const ObjectDef& def, std::string_view path) {
            // The end of the path: the object reached so far is the answer.
            if (path.empty()) {
                return &def;
            }
            // Takes off one name per call: "Body/Door/Handle" gives "Body" and the rest
            // "Door/Handle". Without a slash the rest is empty and the next call returns the
            // object itself.
            size_t slash = path.find('/');
            std::string_view part = path.substr(0, slash);
            std::string_view rest =
                slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            auto search = [&](const std::vector<ObjectDef>& kids) -> const ObjectDef* {
                for (const ObjectDef& c : kids) {
                    // The first child with the name decides. If the rest of the path is not found
                    // below it, later siblings of the same name are not tried.
                    if (effective_name(c) == part) {
                        return find_in_template(c, rest);
                    }
                }
                return nullptr;
            };
            // Children added to the instance come before those of its template, so an added child
            // hides a template's child of the same name, unless the rest of the path fails below
            // it.
            if (const ObjectDef* found = search(def.children)) {
                return found;
            }
            if (def.instance_of) {
                return search(def.instance_of->root.children);
            }
            return nullptr;
        }

        void check_refs() {
            for (const PendingRef& r : refs) {
                // {"ref": ""} is treated like null: it refers to nothing.
                if (r.path.empty()) {
                    continue;
                }
                // The first part is an id of this file and the remainder is a path of names below
                // that object. "car1/Body/Door" finds the id "car1", then looks for "Body/Door"
                // among its own children and its template's.
                size_t slash = r.path.find('/');
                std::string id = r.path.substr(0, slash);
                auto it = ids.find(id);
                if (it == ids.end()) {
                    fail_at(file, r.object_label, r.field_label,
                            "no object with the id '" + id + "' in this file");
                }
                if (slash != std::string::npos &&
                    !find_in_template(*it->second, std::string_view(r.path).substr(slash + 1))) {
                    fail_at(file, r.object_label, r.field_label, "no object at '" + r.path + "'");
                }
            }
        }
    };

    // The top of a scene or template file: {"format": 1, "<body_key>": ...} and nothing else.
    static DataField check_top(const DataField& top, const std::string& body_key) {
        // The format comes first, so a file of another version is refused for its version and not
        // for keys this version does not know.
        check_format(top, kFormatVersion);
        top.only({"format", body_key});
        return top.at(body_key);
    }

    // Reads a template file's objects into `def`, returning how many levels deep they go.
    int read_template(TemplateDef& def, const std::string& text) {
        // `doc` must stay alive while its fields are walked, as they point into it. What ends up
        // in `def` is copied out, so the tree can go when this returns.
        FileParse fp{*this, def.file, {}, {}};
        DataValue doc = parse_data(text, fp.file);
        DataField root = check_top(DataField(doc, fp.file), "root");
        fp.parse_object(root, def.root);
        fp.collect_ids(def.root);
        fp.check_refs();
        return fp.deepest;
    }

    // `by_field`: named by a component's field (a course's layout, a car), so built only when
    // the game picks it. Such a template is checked whole now and its objects read back the
    // first time it is built: a scene names thirty layouts and builds one.
    const TemplateDef* load_template(const std::string& path, const DataField& from,
                                     bool by_field = false) {
        // A template is read and checked on the first request only; later ones get the same
        // pointer. A template that failed is not in the map, so the next request tries its file
        // again.
        auto it = templates.find(path);
        if (it != templates.end()) {
            return it->second.get();
        }
        // Refuses an empty path, an absolute one and one with ".." anywhere in it. Subfolders such
        // as "cars/red" are allowed.
        if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') {
            from.fail("'" + path + "' is not a template path");
        }
        // Asked after the map, which holds finished templates only. It catches longer circles too:
        // with A copying B and B copying A, the second request for A is refused. A component's
        // field naming the template it sits in is refused the same way.
        if (templates_in_progress.count(path)) {
            from.fail("template '" + path + "' contains itself");
        }
        // A link inside the templates folder may still lead out of the assets.
        auto contained = asset_path(assets_dir, "templates/" + path + ".json");
        if (auto* refusal = std::get_if<std::string>(&contained)) {
            from.fail("template '" + path + "': " + *refusal);
        }
        std::filesystem::path file = assets_dir / "templates" / (path + ".json");
        std::string text;
        if (!read_text_file(file, text)) {
            from.fail("no template '" + path + "' (" + file.string() + ")");
        }
        // Marked before the read, because read_template comes back to this method for each
        // template the file names.
        templates_in_progress.insert(path);
        auto def = std::make_unique<TemplateDef>();
        def->path = path;
        def->file = file.string();
        int depth = 0;
        try {
            depth = read_template(*def, text);
        } catch (...) {
            // Without this, a template that once failed would be reported as containing itself on
            // the next try, hiding the real cause.
            templates_in_progress.erase(path);
            throw;
        }
        templates_in_progress.erase(path);
        TemplateDef* out = def.get();
        // Recorded before the template enters the map, so a template found there has its depth at
        // hand for parse_object.
        template_depths[out] = depth;
        templates[path] = std::move(def);
        // Only the first load can let go. A template first loaded as a copy is returned from the
        // map above and keeps its objects, even if a component's field names it later.
        if (by_field) {
            let_go(*out);
        }
        return out;
    }

    // Frees a checked template's objects until it is built. The file is read again then; the
    // templates it copies stay loaded, so the read parses this one file.
    void let_go(TemplateDef& def) {
        def.root = ObjectDef{};
        // The closure keeps the addresses of this Impl and of the TemplateDef. Both are heap
        // objects that stay put for the life of the library.
        def.read_back = [this, &def] {
            std::string text;
            try {
                if (!read_text_file(def.file, text)) {
                    throw DataError{def.file + ": cannot be read"};
                }
                // Parsing fills def.root in place and appends to its list of overrides, so it
                // relies on the root having been emptied above.
                read_template(def, text);
            } catch (const DataError& e) {
                // The file changed since the scene was checked: the copy comes out empty.
                def.root = ObjectDef{};
                std::fprintf(stderr, "template '%s': %s\n", def.path.c_str(), e.message.c_str());
            }
        };
    }

    std::shared_ptr<const SceneDef> parse_scene(const std::string& name, const std::string& file,
                                                std::string_view text) {
        // Throws DataError on the first fault, so a definition read halfway is dropped and never
        // reaches the caller.
        auto def = std::make_shared<SceneDef>();
        def->name = name;
        def->file = file;
        FileParse fp{*this, file, {}, {}};
        DataValue doc = parse_data(text, file);
        DataField objects = check_top(DataField(doc, file), "objects");
        if (!objects.value().is_list()) {
            objects.expected("a list of objects");
        }
        std::vector<DataField> items = objects.items();
        // The list takes its full size before parsing, so no object moves once it has been read.
        def->objects.resize(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            fp.parse_object(items[i], def->objects[i]);
        }
        // Ids are gathered from every object before a single reference is checked, so an object
        // may refer to one that comes later in the list.
        for (const ObjectDef& o : def->objects) {
            fp.collect_ids(o);
        }
        fp.check_refs();
        return def;
    }

    // {"format": 1, "scenes": ["Name", ...], "aliases": {"Other": "Name"}}
    void load_registry() {
        if (registry_loaded) {
            return;
        }
        // Set before the read, so a missing or faulty registry is tried once and not on each
        // lookup. The failure is kept in registry_error for scene() to report.
        registry_loaded = true;
        std::filesystem::path file = assets_dir / "scenes" / "registry.json";
        auto read = [](const DataField& top) {
            check_format(top, kFormatVersion);
            top.only({"format", "scenes", "aliases"});
            std::map<std::string, std::string, std::less<>> names;
            for (const DataField& s : top.at("scenes").items()) {
                names[s.text()] = s.text();
            }
            if (std::optional<DataField> aliases = top.find("aliases")) {
                for (const DataField& alias : aliases->members()) {
                    // Scenes are entered before aliases are read, so an alias may stand for a
                    // scene wherever the two keys come in the file.
                    if (!alias.value().is_text() || !names.count(alias.value().as_text())) {
                        alias.fail("alias '" + alias.key() + "' names no registered scene");
                    }
                    names[alias.key()] = alias.value().as_text();
                }
            }
            return names;
        };
        auto result = read_data_file<std::map<std::string, std::string, std::less<>>>(file, read);
        if (auto* error = std::get_if<std::string>(&result)) {
            registry_error = *error;
        } else {
            scene_names = std::move(std::get<0>(result));
        }
    }
};

SceneLibrary::SceneLibrary(std::filesystem::path assets_dir, const ComponentRegistry& components)
    : impl_(std::make_unique<Impl>(std::move(assets_dir), components)) {}

// Defined here because unique_ptr needs the full Impl to delete it.
SceneLibrary::~SceneLibrary() = default;

// Loads the registry on first use. An unknown name and a registry that could not be read both give
// nothing; scene() is the one that tells them apart in its message.
std::optional<std::string> SceneLibrary::resolve_scene_name(std::string_view name) {
    impl_->load_registry();
    auto it = impl_->scene_names.find(name);
    if (it == impl_->scene_names.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::variant<std::shared_ptr<const SceneDef>, std::string> SceneLibrary::scene(
    std::string_view name) {
    impl_->load_registry();
    auto canonical = resolve_scene_name(name);
    if (!canonical) {
        // A registry that could not be read leaves no names at all, so its own error is added to
        // explain why even a correct name is not found.
        std::string msg = "no scene named '" + std::string(name) + "'";
        if (!impl_->registry_error.empty()) {
            msg += " (" + impl_->registry_error + ")";
        }
        return msg;
    }
    // The registry names the scene files; each must lie inside the assets folder too.
    auto contained = asset_path(impl_->assets_dir, "scenes/" + *canonical + ".json");
    if (auto* refusal = std::get_if<std::string>(&contained)) {
        // The message points at the registry, since that is where the refused name was written.
        return (impl_->assets_dir / "scenes" / "registry.json").string() + ": scene '" +
               *canonical + "': " + *refusal;
    }
    std::filesystem::path file = impl_->assets_dir / "scenes" / (*canonical + ".json");
    // A reference, so the text lands in the shared buffer. It stays unchanged during the parse
    // below, because templates are read into strings of their own.
    std::string& text = impl_->read_buffer;
    if (!read_text_file(file, text)) {
        return file.string() + ": cannot be read";
    }
    // The same text makes the same checked scene: its templates are kept for good, so the
    // one read before still stands.
    auto known = impl_->scenes_read.find(*canonical);
    if (known != impl_->scenes_read.end() && known->second.text == text &&
        known->second.def->file == file.string()) {
        return known->second.def;
    }
    auto result = parse_scene(*canonical, file.string(), text);
    if (auto* def = std::get_if<std::shared_ptr<const SceneDef>>(&result)) {
        // Stores a copy of the text, because the buffer is overwritten by the next load. `known`
        // is still valid at this point, as parsing does not touch scenes_read.
        impl_->scenes_read[*canonical] = {text, *def};
    } else if (known != impl_->scenes_read.end()) {
        // The file no longer yields a scene, so the library gives up its hold on the old one. A
        // caller still holding it keeps it alive through the shared_ptr.
        impl_->scenes_read.erase(known);
    }
    return result;
}

// Checks scene text that need not come from a file: `file_label` only names it in messages and in
// the result. Templates it mentions are still read from the assets folder and kept. The scene
// itself is not remembered here; scene() does that.
std::variant<std::shared_ptr<const SceneDef>, std::string> SceneLibrary::parse_scene(
    std::string_view name, std::string_view file_label, std::string_view json_text) {
    try {
        return impl_->parse_scene(std::string(name), std::string(file_label), json_text);
    } catch (const DataError& e) {
        return e.message;
    }
}

std::variant<const TemplateDef*, std::string> SceneLibrary::template_def(std::string_view path) {
    // Static because the DataField below keeps a pointer to it.
    static const DataValue kNone;
    DataField from(kNone, "(code)", std::string(path));
    try {
        // Loads it as a copy would, so a template read here for the first time keeps its objects.
        // One first loaded for a component's field may come back with its objects still freed;
        // going through TemplateRef::def(), as parse_object does, reads them.
        return impl_->load_template(std::string(path), from);
    } catch (const DataError& e) {
        return e.message;
    }
}

}  // namespace curbside
