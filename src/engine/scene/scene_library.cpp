#include "engine/scene/scene_library.h"

#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace curbside {

using nlohmann::json;

namespace {

// Thrown inside the parser only; the library turns it into the message it returns.
struct ParseError {
    std::string message;
};

std::string kind_of(const json& j) {
    std::string text = j.dump();
    if (text.size() > 40) {
        text = text.substr(0, 37) + "...";
    }
    return text;
}

bool read_file(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

const std::set<std::string>& object_keys() {
    static const std::set<std::string> keys{"id",         "template",  "name",     "tag",
                                            "active",     "position",  "rotation", "scale",
                                            "components", "overrides", "children"};
    return keys;
}

const std::set<std::string>& override_keys() {
    static const std::set<std::string> keys{"name",     "tag",   "active",    "position",
                                            "rotation", "scale", "components"};
    return keys;
}

}  // namespace

struct SceneLibrary::Impl {
    std::filesystem::path assets_dir;
    const ComponentRegistry& components;
    std::map<std::string, std::unique_ptr<TemplateDef>, std::less<>> templates;
    std::set<std::string, std::less<>> templates_in_progress;
    bool registry_loaded = false;
    std::string registry_error;
    std::map<std::string, std::string, std::less<>> scene_names;  // name or alias -> canonical

    Impl(std::filesystem::path dir, const ComponentRegistry& c)
        : assets_dir(std::move(dir)), components(c) {}

    // --- the parse of one file ---------------------------------------------------------
    struct FileParse {
        Impl& lib;
        std::string file;
        // Every id of the file, with the object that carries it.
        std::unordered_map<std::string, const ObjectDef*> ids;
        struct PendingRef {
            std::string path;
            std::string object_label;
            std::string field_label;
        };
        std::vector<PendingRef> refs;

        [[noreturn]] void fail(const std::string& object, const std::string& field,
                               const std::string& what) const {
            std::string msg = file + ": object '" + object + "'";
            if (!field.empty()) {
                msg += ": field '" + field + "'";
            }
            throw ParseError{msg + ": " + what};
        }

        float number(const json& j, const std::string& obj, const std::string& field) const {
            if (!j.is_number()) {
                fail(obj, field, "expected a number, got " + kind_of(j));
            }
            return j.get<float>();
        }

        Vec3 vector(const json& j, const std::string& obj, const std::string& field) const {
            if (j.is_number() && field == "scale") {
                float s = j.get<float>();
                return {s, s, s};
            }
            if (!j.is_array() || j.size() != 3) {
                fail(obj, field, "expected a vector [x, y, z], got " + kind_of(j));
            }
            return {number(j[0], obj, field), number(j[1], obj, field), number(j[2], obj, field)};
        }

        Color colour(const json& j, const std::string& obj, const std::string& field) const {
            if (j.is_string()) {
                std::string s = j.get<std::string>();
                if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
                    auto hex = [&](size_t at) {
                        return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
                    };
                    try {
                        return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
                    } catch (const std::exception&) {
                    }
                }
            } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
                Color c{number(j[0], obj, field), number(j[1], obj, field),
                        number(j[2], obj, field), 1.0f};
                if (j.size() == 4) {
                    c.a = number(j[3], obj, field);
                }
                return c;
            }
            fail(obj, field,
                 std::string("expected ") + to_string(FieldKind::Colour) + " or \"#rrggbb\", got " +
                     kind_of(j));
        }

        std::string text(const json& j, const std::string& obj, const std::string& field) const {
            if (!j.is_string()) {
                fail(obj, field, "expected a text, got " + kind_of(j));
            }
            return j.get<std::string>();
        }

        bool boolean(const json& j, const std::string& obj, const std::string& field) const {
            if (!j.is_boolean()) {
                fail(obj, field, "expected true or false, got " + kind_of(j));
            }
            return j.get<bool>();
        }

        std::string ref_path(const json& j, const std::string& obj, const std::string& field) {
            if (j.is_null()) {
                return {};
            }
            if (!j.is_object() || j.size() != 1 || !j.contains("ref") || !j["ref"].is_string()) {
                fail(obj, field,
                     std::string("expected ") + to_string(FieldKind::ObjectRef) + ", got " +
                         kind_of(j));
            }
            std::string path = j["ref"].get<std::string>();
            refs.push_back({path, obj, field});
            return path;
        }

        TemplateRef template_ref(const json& j, const std::string& obj, const std::string& field) {
            if (j.is_null()) {
                return {};
            }
            if (!j.is_object() || j.size() != 1 || !j.contains("template") ||
                !j["template"].is_string()) {
                fail(obj, field,
                     std::string("expected ") + to_string(FieldKind::TemplateRef) + ", got " +
                         kind_of(j));
            }
            return TemplateRef(
                lib.load_template(j["template"].get<std::string>(), *this, obj, field));
        }

        OperationBinding binding(const json& j, const std::string& obj, const std::string& field,
                                 std::string& path) {
            if (!j.is_object() || !j.contains("ref") || !j.contains("component") ||
                !j.contains("operation") || j.size() != 3) {
                fail(obj, field,
                     std::string("expected ") + to_string(FieldKind::Binding) + ", got " +
                         kind_of(j));
            }
            path = ref_path(json{{"ref", j["ref"]}}, obj, field);
            OperationBinding b;
            b.component = text(j["component"], obj, field);
            b.operation = text(j["operation"], obj, field);
            const ComponentType* type = lib.components.find(b.component);
            if (!type) {
                fail(obj, field, "no component type named '" + b.component + "'");
            }
            if (!type->operation(b.operation)) {
                fail(obj, field,
                     "component '" + b.component + "' has no operation '" + b.operation + "'");
            }
            return b;
        }

        // {"name": "Open", "wrap": "once"|"loop"|"pingpong", "tracks": [{"path": "Leaf",
        // "property": "position"|"rotation"|"scale", "keys": [{"time": 0, "value": [x, y, z]}]}]}
        AnimationClip clip(const json& j, const std::string& obj, const std::string& field) const {
            if (!j.is_object() || !j.contains("name") || !j.contains("tracks")) {
                fail(obj, field,
                     std::string("expected ") + to_string(FieldKind::Clip) + ", got " + kind_of(j));
            }
            AnimationClip c;
            for (const auto& [key, value] : j.items()) {
                if (key == "name") {
                    c.name = text(value, obj, field + ".name");
                } else if (key == "wrap") {
                    std::string w = text(value, obj, field + ".wrap");
                    if (w == "once") {
                        c.wrap = ClipWrap::Once;
                    } else if (w == "loop") {
                        c.wrap = ClipWrap::Loop;
                    } else if (w == "pingpong") {
                        c.wrap = ClipWrap::PingPong;
                    } else {
                        fail(obj, field + ".wrap", "expected once, loop or pingpong, got " + w);
                    }
                } else if (key != "tracks") {
                    fail(obj, field + "." + key, "unknown key '" + key + "'");
                }
            }
            const json& tracks = j["tracks"];
            if (!tracks.is_array()) {
                fail(obj, field + ".tracks", "expected a list of tracks, got " + kind_of(tracks));
            }
            for (size_t i = 0; i < tracks.size(); ++i) {
                const json& tj = tracks[i];
                std::string where = field + ".tracks[" + std::to_string(i) + "]";
                if (!tj.is_object() || !tj.contains("property") || !tj.contains("keys")) {
                    fail(obj, where,
                         "expected {\"property\": ..., \"keys\": [...]}, got " + kind_of(tj));
                }
                AnimationTrack t;
                for (const auto& [key, value] : tj.items()) {
                    if (key == "path") {
                        t.path = text(value, obj, where + ".path");
                    } else if (key == "property") {
                        std::string prop = text(value, obj, where + ".property");
                        if (prop == "position") {
                            t.property = TrackProperty::Position;
                        } else if (prop == "rotation") {
                            t.property = TrackProperty::Rotation;
                        } else if (prop == "scale") {
                            t.property = TrackProperty::Scale;
                        } else {
                            fail(obj, where + ".property",
                                 "expected position, rotation or scale, got " + prop);
                        }
                    } else if (key != "keys") {
                        fail(obj, where + "." + key, "unknown key '" + key + "'");
                    }
                }
                const json& keys = tj["keys"];
                if (!keys.is_array() || keys.empty()) {
                    fail(obj, where + ".keys", "expected a non-empty list of keys");
                }
                for (size_t k = 0; k < keys.size(); ++k) {
                    std::string kw = where + ".keys[" + std::to_string(k) + "]";
                    const json& kj = keys[k];
                    if (!kj.is_object() || kj.size() != 2 || !kj.contains("time") ||
                        !kj.contains("value")) {
                        fail(obj, kw,
                             "expected {\"time\": t, \"value\": [x, y, z]}, got " + kind_of(kj));
                    }
                    Keyframe key{number(kj["time"], obj, kw + ".time"),
                                 vector(kj["value"], obj, kw + ".value")};
                    if (key.time < 0 || (!t.keys.empty() && key.time <= t.keys.back().time)) {
                        fail(obj, kw + ".time", "key times start at 0 or later and rise");
                    }
                    t.keys.push_back(key);
                }
                c.tracks.push_back(std::move(t));
            }
            return c;
        }

        template <class T, class One>
        FieldValue list_of(const json& j, const std::string& obj, const std::string& field,
                           One one) {
            if (!j.is_array()) {
                fail(obj, field, "expected a list, got " + kind_of(j));
            }
            std::vector<T> out;
            out.reserve(j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                out.push_back(one(j[i], obj, field + "[" + std::to_string(i) + "]"));
            }
            return out;
        }

        FieldSetting field_value(const FieldInfo& info, const json& j, const std::string& obj,
                                 const std::string& label) {
            FieldSetting s;
            s.field = &info;
            auto as_int = [this](const json& v, const std::string& o, const std::string& f) {
                if (!v.is_number_integer() || v.get<long long>() < INT32_MIN ||
                    v.get<long long>() > INT32_MAX) {
                    fail(o, f, "expected a 32-bit integer, got " + kind_of(v));
                }
                return v.get<int>();
            };
            auto as_float = [this](const json& v, const std::string& o, const std::string& f) {
                return number(v, o, f);
            };
            auto as_bool = [this](const json& v, const std::string& o, const std::string& f) {
                return boolean(v, o, f);
            };
            auto as_text = [this](const json& v, const std::string& o, const std::string& f) {
                return text(v, o, f);
            };
            auto as_vec = [this](const json& v, const std::string& o, const std::string& f) {
                return vector(v, o, "vector " + f);
            };
            auto as_col = [this](const json& v, const std::string& o, const std::string& f) {
                return colour(v, o, f);
            };
            auto as_ref = [this, &s](const json& v, const std::string& o, const std::string& f) {
                s.ref_paths.push_back(ref_path(v, o, f));
                return ObjectRef{};
            };
            auto as_templ = [this](const json& v, const std::string& o, const std::string& f) {
                return template_ref(v, o, f);
            };
            auto as_clip = [this](const json& v, const std::string& o, const std::string& f) {
                return clip(v, o, f);
            };
            auto as_bind = [this, &s](const json& v, const std::string& o, const std::string& f) {
                std::string path;
                OperationBinding b = binding(v, o, f, path);
                s.ref_paths.push_back(path);
                return b;
            };
            if (info.is_list) {
                switch (info.kind) {
                    case FieldKind::Int:
                        s.value = list_of<int>(j, obj, label, as_int);
                        break;
                    case FieldKind::Float:
                        s.value = list_of<float>(j, obj, label, as_float);
                        break;
                    case FieldKind::Bool:
                        s.value = list_of<bool>(j, obj, label, as_bool);
                        break;
                    case FieldKind::Text:
                        s.value = list_of<std::string>(j, obj, label, as_text);
                        break;
                    case FieldKind::Vector:
                        s.value = list_of<Vec3>(j, obj, label, as_vec);
                        break;
                    case FieldKind::Colour:
                        s.value = list_of<Color>(j, obj, label, as_col);
                        break;
                    case FieldKind::ObjectRef:
                        s.value = list_of<ObjectRef>(j, obj, label, as_ref);
                        break;
                    case FieldKind::TemplateRef:
                        s.value = list_of<TemplateRef>(j, obj, label, as_templ);
                        break;
                    case FieldKind::Binding:
                        s.value = list_of<OperationBinding>(j, obj, label, as_bind);
                        break;
                    case FieldKind::Clip:
                        s.value = list_of<AnimationClip>(j, obj, label, as_clip);
                        break;
                }
                return s;
            }
            switch (info.kind) {
                case FieldKind::Int:
                    s.value = as_int(j, obj, label);
                    break;
                case FieldKind::Float:
                    s.value = as_float(j, obj, label);
                    break;
                case FieldKind::Bool:
                    s.value = as_bool(j, obj, label);
                    break;
                case FieldKind::Text:
                    s.value = as_text(j, obj, label);
                    break;
                case FieldKind::Vector:
                    if (!j.is_array() || j.size() != 3) {
                        fail(obj, label, "expected a vector [x, y, z], got " + kind_of(j));
                    }
                    s.value = vector(j, obj, label);
                    break;
                case FieldKind::Colour:
                    s.value = as_col(j, obj, label);
                    break;
                case FieldKind::ObjectRef:
                    s.value = as_ref(j, obj, label);
                    break;
                case FieldKind::TemplateRef:
                    s.value = as_templ(j, obj, label);
                    break;
                case FieldKind::Binding:
                    s.value = as_bind(j, obj, label);
                    break;
                case FieldKind::Clip:
                    s.value = as_clip(j, obj, label);
                    break;
            }
            return s;
        }

        std::vector<ComponentDef> component_list(const json& j, const std::string& obj) {
            if (!j.is_array()) {
                fail(obj, "components", "expected a list of components, got " + kind_of(j));
            }
            std::vector<ComponentDef> out;
            for (size_t i = 0; i < j.size(); ++i) {
                const json& cj = j[i];
                std::string where = "components[" + std::to_string(i) + "]";
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    fail(obj, where,
                         "expected {\"type\": \"Name\", \"fields\": {...}}, got " + kind_of(cj));
                }
                ComponentDef def;
                std::string type_name = cj["type"].get<std::string>();
                def.type = lib.components.find(type_name);
                if (!def.type) {
                    fail(obj, where, "no component type named '" + type_name + "'");
                }
                for (const auto& [key, value] : cj.items()) {
                    if (key == "type") {
                        continue;
                    } else if (key == "enabled") {
                        def.enabled = boolean(value, obj, type_name + ".enabled");
                    } else if (key == "fields") {
                        if (!value.is_object()) {
                            fail(obj, type_name, "expected \"fields\" to be an object");
                        }
                        for (const auto& [fname, fvalue] : value.items()) {
                            std::string label = type_name + "." + fname;
                            const FieldInfo* info = def.type->field(fname);
                            if (!info) {
                                fail(obj, label,
                                     "component '" + type_name + "' has no field '" + fname + "'");
                            }
                            def.fields.push_back(field_value(*info, fvalue, obj, label));
                        }
                    } else {
                        fail(obj, type_name + "." + key, "unknown key '" + key + "'");
                    }
                }
                out.push_back(std::move(def));
            }
            return out;
        }

        void parse_override(const json& j, OverrideDef& o, const std::string& obj,
                            const std::set<std::string>& allowed) {
            if (!j.is_object()) {
                fail(obj, "", "expected an object, got " + kind_of(j));
            }
            for (const auto& [key, value] : j.items()) {
                if (!allowed.count(key)) {
                    fail(obj, key, "unknown key '" + key + "'");
                }
                if (key == "name") {
                    o.name = text(value, obj, key);
                } else if (key == "tag") {
                    o.tag = text(value, obj, key);
                } else if (key == "active") {
                    o.active = boolean(value, obj, key);
                } else if (key == "position") {
                    o.position = vector(value, obj, key);
                } else if (key == "rotation") {
                    o.rotation = vector(value, obj, key);
                } else if (key == "scale") {
                    o.scale = vector(value, obj, key);
                } else if (key == "components") {
                    o.components = component_list(value, obj);
                }
            }
        }

        void parse_object(const json& j, ObjectDef& def, const std::string& where) {
            if (!j.is_object()) {
                throw ParseError{file + ": " + where + ": expected an object, got " + kind_of(j)};
            }
            std::string label = where;
            if (j.contains("name") && j["name"].is_string()) {
                label = j["name"].get<std::string>();
            } else if (j.contains("id") && j["id"].is_string()) {
                label = j["id"].get<std::string>();
            }
            for (const auto& [key, value] : j.items()) {
                if (!object_keys().count(key)) {
                    fail(label, key, "unknown key '" + key + "'");
                }
            }
            if (j.contains("id")) {
                def.id = text(j["id"], label, "id");
                if (def.id.empty() || def.id.find('/') != std::string::npos) {
                    fail(label, "id", "an id is a non-empty text without '/'");
                }
            }
            if (j.contains("template")) {
                std::string path = text(j["template"], label, "template");
                def.instance_of = lib.load_template(path, *this, label, "template");
            } else if (j.contains("overrides")) {
                fail(label, "overrides", "only a template instance has overrides");
            }
            json own = json::object();
            for (const char* key :
                 {"name", "tag", "active", "position", "rotation", "scale", "components"}) {
                if (j.contains(key)) {
                    own[key] = j[key];
                }
            }
            parse_override(own, def.own, label, override_keys());
            if (!def.instance_of && !def.own.name) {
                def.own.name = def.id;
            }
            if (j.contains("overrides")) {
                const json& ov = j["overrides"];
                if (!ov.is_object()) {
                    fail(label, "overrides",
                         "expected {\"Child/Path\": {...}}, got " + kind_of(ov));
                }
                for (const auto& [path, value] : ov.items()) {
                    OverrideDef o;
                    o.path = path;
                    if (!find_in_template(def.instance_of->root, path)) {
                        fail(label, "overrides." + path,
                             "template '" + def.instance_of->path + "' has no object at '" + path +
                                 "'");
                    }
                    parse_override(value, o, label + "/" + path, override_keys());
                    def.overrides.push_back(std::move(o));
                }
            }
            if (j.contains("children")) {
                const json& cj = j["children"];
                if (!cj.is_array()) {
                    fail(label, "children", "expected a list of objects, got " + kind_of(cj));
                }
                def.children.resize(cj.size());
                for (size_t i = 0; i < cj.size(); ++i) {
                    parse_object(cj[i], def.children[i],
                                 label + "/children[" + std::to_string(i) + "]");
                }
            }
        }

        void collect_ids(const ObjectDef& def) {
            if (!def.id.empty()) {
                if (!ids.emplace(def.id, &def).second) {
                    fail(def.id, "id", "the id '" + def.id + "' is used twice in this file");
                }
            }
            for (const ObjectDef& c : def.children) {
                collect_ids(c);
            }
        }

        // The effective name of an object of a definition: an instance takes the template
        // root's name unless it gives its own.
        static std::string effective_name(const ObjectDef& def) {
            if (def.own.name) {
                return *def.own.name;
            }
            return def.instance_of ? effective_name(def.instance_of->root) : def.id;
        }

        static const ObjectDef* find_in_template(const ObjectDef& def, std::string_view path) {
            if (path.empty()) {
                return &def;
            }
            size_t slash = path.find('/');
            std::string_view part = path.substr(0, slash);
            std::string_view rest =
                slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            auto search = [&](const std::vector<ObjectDef>& kids) -> const ObjectDef* {
                for (const ObjectDef& c : kids) {
                    if (effective_name(c) == part) {
                        return find_in_template(c, rest);
                    }
                }
                return nullptr;
            };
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
                if (r.path.empty()) {
                    continue;
                }
                size_t slash = r.path.find('/');
                std::string id = r.path.substr(0, slash);
                auto it = ids.find(id);
                if (it == ids.end()) {
                    fail(r.object_label, r.field_label,
                         "no object with the id '" + id + "' in this file");
                }
                if (slash != std::string::npos &&
                    !find_in_template(*it->second, std::string_view(r.path).substr(slash + 1))) {
                    fail(r.object_label, r.field_label, "no object at '" + r.path + "'");
                }
            }
        }
    };

    void check_format(const json& doc, const FileParse& fp, const std::string& body_key) {
        if (!doc.is_object()) {
            throw ParseError{fp.file + ": expected a JSON object at the top"};
        }
        if (!doc.contains("format") || !doc["format"].is_number_integer()) {
            throw ParseError{fp.file + ": missing \"format\" (the file format version)"};
        }
        int version = doc["format"].get<int>();
        if (version != kFormatVersion) {
            throw ParseError{fp.file + ": format " + std::to_string(version) +
                             " is not supported (this game reads format " +
                             std::to_string(kFormatVersion) + ")"};
        }
        for (const auto& [key, value] : doc.items()) {
            if (key != "format" && key != body_key) {
                throw ParseError{fp.file + ": unknown key '" + key + "'"};
            }
        }
        if (!doc.contains(body_key)) {
            throw ParseError{fp.file + ": missing \"" + body_key + "\""};
        }
    }

    static json parse_json(const std::string& text, const std::string& file) {
        try {
            return json::parse(text);
        } catch (const json::parse_error& e) {
            throw ParseError{file + ": not valid JSON: " + e.what()};
        }
    }

    const TemplateDef* load_template(const std::string& path, const FileParse& from,
                                     const std::string& obj, const std::string& field) {
        auto it = templates.find(path);
        if (it != templates.end()) {
            return it->second.get();
        }
        if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') {
            from.fail(obj, field, "'" + path + "' is not a template path");
        }
        if (templates_in_progress.count(path)) {
            from.fail(obj, field, "template '" + path + "' contains itself");
        }
        std::filesystem::path file = assets_dir / "templates" / (path + ".json");
        std::string text;
        if (!read_file(file, text)) {
            from.fail(obj, field, "no template '" + path + "' (" + file.string() + ")");
        }
        templates_in_progress.insert(path);
        auto def = std::make_unique<TemplateDef>();
        def->path = path;
        def->file = file.string();
        FileParse fp{*this, def->file, {}, {}};
        try {
            json doc = parse_json(text, fp.file);
            check_format(doc, fp, "root");
            fp.parse_object(doc["root"], def->root, "root");
            fp.collect_ids(def->root);
            fp.check_refs();
        } catch (...) {
            templates_in_progress.erase(path);
            throw;
        }
        templates_in_progress.erase(path);
        const TemplateDef* out = def.get();
        templates[path] = std::move(def);
        return out;
    }

    std::shared_ptr<const SceneDef> parse_scene(const std::string& name, const std::string& file,
                                                const std::string& text) {
        auto def = std::make_shared<SceneDef>();
        def->name = name;
        def->file = file;
        FileParse fp{*this, file, {}, {}};
        json doc = parse_json(text, file);
        check_format(doc, fp, "objects");
        const json& objects = doc["objects"];
        if (!objects.is_array()) {
            throw ParseError{file + ": \"objects\" must be a list"};
        }
        def->objects.resize(objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            fp.parse_object(objects[i], def->objects[i], "objects[" + std::to_string(i) + "]");
        }
        for (const ObjectDef& o : def->objects) {
            fp.collect_ids(o);
        }
        fp.check_refs();
        return def;
    }

    void load_registry() {
        if (registry_loaded) {
            return;
        }
        registry_loaded = true;
        std::filesystem::path file = assets_dir / "scenes" / "registry.json";
        std::string text;
        if (!read_file(file, text)) {
            registry_error = file.string() + ": cannot be read";
            return;
        }
        try {
            json doc = parse_json(text, file.string());
            if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormatVersion ||
                !doc.contains("scenes") || !doc["scenes"].is_array()) {
                throw ParseError{
                    file.string() +
                    ": expected {\"format\": 1, \"scenes\": [...], \"aliases\": {...}}"};
            }
            for (const json& s : doc["scenes"]) {
                if (!s.is_string()) {
                    throw ParseError{file.string() + ": scene names are texts"};
                }
                scene_names[s.get<std::string>()] = s.get<std::string>();
            }
            if (doc.contains("aliases")) {
                for (const auto& [alias, target] : doc["aliases"].items()) {
                    if (!target.is_string() || !scene_names.count(target.get<std::string>())) {
                        throw ParseError{file.string() + ": alias '" + alias +
                                         "' names no registered scene"};
                    }
                    scene_names[alias] = target.get<std::string>();
                }
            }
        } catch (const ParseError& e) {
            registry_error = e.message;
            scene_names.clear();
        }
    }
};

SceneLibrary::SceneLibrary(std::filesystem::path assets_dir, const ComponentRegistry& components)
    : impl_(std::make_unique<Impl>(std::move(assets_dir), components)) {}

SceneLibrary::~SceneLibrary() = default;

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
        std::string msg = "no scene named '" + std::string(name) + "'";
        if (!impl_->registry_error.empty()) {
            msg += " (" + impl_->registry_error + ")";
        }
        return msg;
    }
    std::filesystem::path file = impl_->assets_dir / "scenes" / (*canonical + ".json");
    std::string text;
    if (!read_file(file, text)) {
        return file.string() + ": cannot be read";
    }
    return parse_scene(*canonical, file.string(), text);
}

std::variant<std::shared_ptr<const SceneDef>, std::string> SceneLibrary::parse_scene(
    std::string_view name, std::string_view file_label, std::string_view json_text) {
    try {
        return impl_->parse_scene(std::string(name), std::string(file_label),
                                  std::string(json_text));
    } catch (const ParseError& e) {
        return e.message;
    }
}

std::variant<const TemplateDef*, std::string> SceneLibrary::template_def(std::string_view path) {
    Impl::FileParse fp{*impl_, "(code)", {}, {}};
    try {
        return impl_->load_template(std::string(path), fp, std::string(path), "");
    } catch (const ParseError& e) {
        return e.message;
    }
}

}  // namespace curbside
