#include "platform/sdl/gl_renderer.h"

#include <GLES3/gl3.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/render_mesh.h"
#include "engine/scene/asset_path.h"
#include "engine/ui/ui_system.h"

namespace curbside {

namespace {

constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in mat4 i_model;   // per instance: locations 2 to 5
layout(location = 6) in mat3 i_normal;  // 6 to 8
layout(location = 9) in vec4 i_color;
uniform mat4 u_view_projection;
uniform mat4 u_light_view_projection;
uniform vec3 u_light_direction;
uniform vec3 u_light_color;
uniform vec3 u_ambient_top;
uniform vec3 u_ambient_bottom;
uniform float u_sun_side;  // 1: only the faces the sun lights, -1: only the others, 0: all
out vec3 v_world;
out vec3 v_light;
// The meshes are flat: a triangle's corners share its normal, so what the normal alone gives
// is worked out here once a corner instead of once a pixel.
flat out vec3 v_normal;
flat out vec3 v_ambient;  // the colour in the ambient light
flat out vec3 v_sun;      // what the sun adds where it is not in shadow
flat out vec4 v_color;
void main() {
    vec4 world = i_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    vec3 n = normalize(i_normal * a_normal);
    v_normal = n;
    v_color = i_color;
    // The light's projection is orthographic: w is 1.
    v_light = (u_light_view_projection * world).xyz;
    float diffuse = max(dot(n, -u_light_direction), 0.0);
    v_ambient = i_color.rgb * mix(u_ambient_bottom, u_ambient_top, n.y * 0.5 + 0.5);
    v_sun = i_color.rgb * u_light_color * diffuse;
    // All three corners agree on the side, and a triangle left out goes wholly beyond the
    // far plane.
    bool sunlit = diffuse > 0.0;
    bool kept = u_sun_side == 0.0 || (u_sun_side > 0.0) == sunlit;
    gl_Position = kept ? u_view_projection * world : vec4(0.0, 0.0, 2.0, 1.0);
}
)";

// Built with SHADOWS (0 or 1), LAMPS (0 to 4) and SHADOW_SIZE (the map's, a power of two)
// defined before it.
constexpr const char* kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 v_world;
in vec3 v_light;
flat in vec3 v_normal;
flat in vec3 v_ambient;
flat in vec3 v_sun;
flat in vec4 v_color;
uniform sampler2DShadow u_shadow_map;
uniform vec3 u_eye;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
uniform vec3 u_lamp_position[4];
uniform vec3 u_lamp_direction[4];
uniform vec3 u_lamp_color[4];
uniform vec2 u_lamp_cone[4];  // cosines of the bright core's and the edge's half angles
uniform float u_lamp_range[4];
out vec4 frag_color;

// LAMPS and SHADOWS are set when the program is built: a software rasteriser runs both
// sides of a branch and every turn of a loop, so work left out must be left out here.
vec3 lamps(vec3 n) {
    vec3 sum = vec3(0.0);
#if LAMPS > 0
    for (int i = 0; i < LAMPS; ++i) {
        vec3 to = v_world - u_lamp_position[i];
        float d = length(to);
        vec3 l = to / max(d, 1e-3);
        float cone = smoothstep(u_lamp_cone[i].y, u_lamp_cone[i].x, dot(l, u_lamp_direction[i]));
        float fade = clamp(1.0 - d / u_lamp_range[i], 0.0, 1.0);
        sum += u_lamp_color[i] * cone * fade * fade * max(dot(n, -l), 0.0);
    }
#endif
    return sum;
}

float lit_share() {
#if !SHADOWS
    return 1.0;
#else
    // A power of two for the map's size makes its reciprocal exact.
    vec3 p = v_light * 0.5 + 0.5;
    bool inside = p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0;
    // The mean of nine filtered lookups a texel apart, which weighs the 4 x 4 texels round p
    // by (1 - f, 1, 1, f) each way; four filtered lookups placed between the texels weigh
    // them the same, for less than half the texel reads.
    const float size = float(SHADOW_SIZE), texel = 1.0 / size;
    vec2 t = p.xy * size - 0.5;
    vec2 base = floor(t);
    vec2 f = t - base;
    vec2 w0 = 2.0 - f, w1 = 1.0 + f;
    vec2 at0 = (base - 0.5 + 1.0 / w0) * texel;
    vec2 at1 = (base + 1.5 + f / w1) * texel;
    float z = p.z - 0.0012;
    float sum = w0.x * w0.y * texture(u_shadow_map, vec3(at0.x, at0.y, z)) +
                w1.x * w0.y * texture(u_shadow_map, vec3(at1.x, at0.y, z)) +
                w0.x * w1.y * texture(u_shadow_map, vec3(at0.x, at1.y, z)) +
                w1.x * w1.y * texture(u_shadow_map, vec3(at1.x, at1.y, z));
    return inside ? sum / 9.0 : 1.0;
#endif
}

void main() {
    // Where the sun does not reach, v_sun is nothing and the lookup's share of it too.
    vec3 color = v_ambient + v_sun * lit_share() + v_color.rgb * lamps(v_normal);
    // Bright light rolls off before white with the hue kept, so a lit yellow stays yellow.
    float peak = max(color.r, max(color.g, color.b));
    color = peak > 0.85 ? color * ((0.85 + 0.15 * (1.0 - exp((0.85 - peak) / 0.15))) / peak)
                        : color;
    float d = length(v_world - u_eye);
    float fog = clamp((d - u_fog_range.x) / (u_fog_range.y - u_fog_range.x), 0.0, 1.0);
    // A glowing part shows its own colour, only the fog over it. Both sides of a choice are
    // worked out by a software rasteriser, so the fog is worked out once for both.
    bool glow = v_color.a > 1.5;
    frag_color = vec4(mix(glow ? v_color.rgb : color, u_fog_color, fog * fog),
                      glow ? 1.0 : v_color.a);
}
)";

constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 2) in mat4 i_model;
uniform mat4 u_view_projection;
// Placed as the lit shader places a corner, so that a depth written in the camera's view is
// the one the lit shader's fragments meet there.
void main() {
    vec4 world = i_model * vec4(a_position, 1.0);
    gl_Position = u_view_projection * world;
}
)";

constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
out vec4 frag_color;
void main() { frag_color = vec4(1.0); }
)";

// A triangle that covers the screen; each pixel looks up the sky by its view direction.
constexpr const char* kSkyVertex = R"(#version 300 es
const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
out vec2 v_ndc;
void main() {
    v_ndc = corners[gl_VertexID];
    gl_Position = vec4(v_ndc, 1.0, 1.0);  // on the far plane: behind all that is drawn
}
)";

constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 v_ndc;
uniform vec3 u_forward;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec2 u_half_extent;  // tangents of the half field of view
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
out vec4 frag_color;
void main() {
    vec3 dir = normalize(u_forward + u_right * v_ndc.x * u_half_extent.x +
                         u_up * v_ndc.y * u_half_extent.y);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(u_horizon, u_top, pow(clamp(h, 0.0, 1.0), 0.55))
                      : mix(u_horizon, u_bottom, clamp(-h * 5.0, 0.0, 1.0));
    frag_color = vec4(c, 1.0);
}
)";

constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner;  // -0.5 .. 0.5
uniform vec2 u_center;
uniform vec2 u_size;
uniform float u_rotation;  // clockwise on screen
uniform vec2 u_screen;
out vec2 v_local;  // pixels from the centre, before rotation
out vec2 v_uv;
void main() {
    v_local = a_corner * u_size;
    v_uv = vec2(a_corner.x + 0.5, 0.5 - a_corner.y);
    float c = cos(u_rotation), s = sin(u_rotation);
    vec2 p = u_center + vec2(v_local.x * c - v_local.y * s, v_local.x * s + v_local.y * c);
    gl_Position = vec4(p.x / u_screen.x * 2.0 - 1.0, 1.0 - p.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// Shapes are drawn from their distance functions in pixels, so edges are smooth at any size.
// Built once per SHAPE, defined before it: a software rasteriser would run every shape's
// branch for every pixel.
constexpr const char* kUiFragment = R"(
precision highp float;
in vec2 v_local;
in vec2 v_uv;
uniform vec2 u_size;
uniform vec4 u_color;
uniform float u_fill;
uniform float u_radius;  // of a rounded rectangle's corners, in pixels
uniform mat2 u_turn;      // of an arrow: a quarter turn either way, or none
uniform sampler2D u_texture;
out vec4 frag_color;

float box(vec2 p, vec2 half_size, float r) {
    vec2 q = abs(p) - half_size + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float segment(vec2 p, vec2 a, vec2 b, float r) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h) - r;
}
float triangle(vec2 p, vec2 a, vec2 b, vec2 c) {
    vec2 e0 = b - a, e1 = c - b, e2 = a - c;
    vec2 v0 = p - a, v1 = p - b, v2 = p - c;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}

void main() {
    if (v_uv.x > u_fill) {
        discard;
    }
    vec2 half_size = u_size * 0.5;
    float r = min(half_size.x, half_size.y);
    vec2 p = v_local;
    float d = -1.0;
    float shade = 1.0;
    vec4 tex = vec4(1.0);
#if SHAPE == 1  // rounded rectangle
    d = box(p, half_size, min(r * 0.5, u_radius));
#elif SHAPE == 2  // circle
    d = length(p) - r;
#elif SHAPE == 3  // ring
    d = abs(length(p) - r * 0.86) - r * 0.14;
#elif SHAPE == 4  // steering wheel: rim, hub and three spokes
    {
        float rim = abs(length(p) - r * 0.85) - r * 0.13;
        float hub = length(p) - r * 0.2;
        float spokes = min(segment(p, vec2(0.0), vec2(-r * 0.8, 0.0), r * 0.07),
                           segment(p, vec2(0.0), vec2(r * 0.8, 0.0), r * 0.07));
        spokes = min(spokes, segment(p, vec2(0.0), vec2(0.0, r * 0.8), r * 0.08));
        d = min(min(rim, hub), spokes);
        // A marker at the top of the rim shows how far the wheel is turned.
        if (length(p - vec2(0.0, -r * 0.85)) < r * 0.11) {
            shade = 0.55;
        }
    }
#elif SHAPE == 5  // an arrow, up turned by u_turn: the three arrows share one program
    {
        vec2 q = u_turn * p;
        d = triangle(q, vec2(0.0, -r * 0.62), vec2(r * 0.62, r * 0.42), vec2(-r * 0.62, r * 0.42)) -
            r * 0.06;
    }
#elif SHAPE == 8  // pedal: a rounded plate with grooves
    {
        d = box(p, half_size, r * 0.25);
        float groove = fract((p.y + half_size.y) / (u_size.y / 6.0));
        if (abs(p.x) < half_size.x * 0.7 && abs(p.y) < half_size.y * 0.8 && groove < 0.28) {
            shade = 0.7;
        }
    }
#elif SHAPE == 9  // a picture
    tex = texture(u_texture, v_uv);
#endif
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    vec3 rgb = u_color.rgb * tex.rgb * shade;
#if SHAPE >= 4 && SHAPE <= 7
    {
        // The driving controls get a dark edge, so a light wheel or arrow still reads over
        // snow, sky or a bright road.
        float inner = clamp(0.5 - (d + max(2.0, r * 0.035)), 0.0, 1.0);
        rgb = mix(vec3(0.10, 0.12, 0.16), rgb, inner);
    }
#endif
    frag_color = vec4(rgb, u_color.a * tex.a * coverage);
}
)";

constexpr const char* kTextVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
uniform vec2 u_screen;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0,
                       0.0, 1.0);
}
)";

// Signed-distance text with a soft shadow below, so labels read over the 3D scene too.
constexpr const char* kTextFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_atlas;
uniform vec4 u_color;
uniform vec2 u_shadow_offset;  // in atlas units
uniform float u_shadow_alpha;
out vec4 frag_color;
void main() {
    float d = texture(u_atlas, v_uv).r;
    float w = max(fwidth(d) * 0.75, 0.01);
    float a = smoothstep(0.5 - w, 0.5 + w, d);
    float s = smoothstep(0.5 - w * 4.0, 0.5 + w * 2.0, texture(u_atlas, v_uv - u_shadow_offset).r);
    float shadow = s * u_shadow_alpha * (1.0 - a);
    float alpha = a * u_color.a + shadow;
    vec3 rgb = alpha > 0.0 ? (u_color.rgb * a * u_color.a) / alpha : vec3(0.0);
    frag_color = vec4(rgb, alpha);
}
)";

unsigned compile(unsigned kind, const char* source, std::string& error) {
    unsigned shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    int ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

int shape_code(std::string_view sprite) {
    constexpr std::pair<std::string_view, int> kShapes[] = {
        {"", 0},      {"rounded", 1},    {"circle", 2},      {"ring", 3},  {"wheel", 4},
        {"arrow", 5}, {"arrow-left", 6}, {"arrow-right", 7}, {"pedal", 8},
    };
    for (auto [name, code] : kShapes) {
        if (name == sprite) {
            return code;
        }
    }
    return 9;  // a picture file
}

std::array<float, 9> normal_matrix(Quat rotation, Vec3 scale) {
    auto inv = [](float s) { return std::fabs(s) > 1e-6f ? 1 / s : 0.0f; };
    Mat4 m = Mat4::trs({}, rotation, {inv(scale.x), inv(scale.y), inv(scale.z)});
    return {m.at(0, 0), m.at(1, 0), m.at(2, 0), m.at(0, 1), m.at(1, 1),
            m.at(2, 1), m.at(0, 2), m.at(1, 2), m.at(2, 2)};
}

// The six planes of a view's frustum, each (a, b, c, d) with the inside where
// a x + b y + c z + d >= 0.
std::array<std::array<float, 4>, 6> frustum_planes(const Mat4& m) {
    std::array<std::array<float, 4>, 6> planes{};
    for (int i = 0; i < 3; ++i) {
        for (int side = 0; side < 2; ++side) {
            float sign = side == 0 ? 1.0f : -1.0f;
            auto& p = planes[static_cast<size_t>(i * 2 + side)];
            for (int c = 0; c < 4; ++c) {
                p[static_cast<size_t>(c)] = m.at(3, c) + sign * m.at(i, c);
            }
            float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            for (float& v : p) {
                v /= len > 0 ? len : 1;
            }
        }
    }
    return planes;
}

// Whether a unit primitive (all fit in a sphere of radius 0.87) placed by `o` may be seen.
bool may_be_seen(const std::array<std::array<float, 4>, 6>& planes, const Object& o) {
    Vec3 s = o.lossy_scale();
    float radius = 0.87f * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    Vec3 c = o.position();
    for (const auto& p : planes) {
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) {
            return false;
        }
    }
    return true;
}

// The arrows are one shape turned: a program holds over half a megabyte of a software
// driver's memory.
int program_shape(int shape) {
    return shape >= 5 && shape <= 7 ? 5 : shape;
}

bool shown(const UiDrawItem& item) {
    return item.width > 0 && item.height > 0 && item.color.a > 0 && item.fill > 0;
}

Color scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// The lamps' rectangle on the screen and the four strips round it (see draw_scene).
constexpr size_t kLampParts = 5;

// A rectangle of the screen's pixels, from the bottom left, the far sides excluded.
struct PixelRect {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool meets(const PixelRect& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
};

// Widens `r` to take in where `q` (a point's clip coordinates) lands on a `width` x `height`
// screen, with a margin for rounding; false when the point lies too near or behind the eye
// to be placed.
bool take_in(PixelRect& r, const std::array<float, 4>& q, float nearest_w, int width, int height) {
    if (q[3] < nearest_w) {
        return false;
    }
    float x = (q[0] / q[3] * 0.5f + 0.5f) * static_cast<float>(width);
    float y = (q[1] / q[3] * 0.5f + 0.5f) * static_cast<float>(height);
    r.x0 = std::min(r.x0, static_cast<int>(std::floor(x)) - 2);
    r.y0 = std::min(r.y0, static_cast<int>(std::floor(y)) - 2);
    r.x1 = std::max(r.x1, static_cast<int>(std::ceil(x)) + 3);
    r.y1 = std::max(r.y1, static_cast<int>(std::ceil(y)) + 3);
    return true;
}

// How far a point lies on the inner side of a plane (see frustum_planes).
float side(const std::array<float, 4>& q, Vec3 a) {
    return q[0] * a.x + q[1] * a.y + q[2] * a.z + q[3];
}

// Cuts a convex polygon down to its part on the inner side of each plane (see
// frustum_planes). `kept` is room to work in, which the caller keeps from one polygon to the
// next so that nothing is allocated.
void clip(std::vector<Vec3>& polygon, std::vector<Vec3>& kept,
          std::span<const std::array<float, 4>> planes) {
    for (const auto& q : planes) {
        kept.clear();
        for (size_t i = 0; i < polygon.size(); ++i) {
            Vec3 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            float da = side(q, a), db = side(q, b);
            if (da >= 0) {
                kept.push_back(a);
            }
            if ((da >= 0) != (db >= 0)) {
                kept.push_back(a + (b - a) * (da / (da - db)));
            }
        }
        polygon.swap(kept);
    }
}

// Marks in `covered` the rows of a `width` x `height` screen (from the bottom) whose every
// pixel a convex polygon on the screen covers, with a pixel to spare all round for rounding.
void mark_covered_rows(const std::vector<std::pair<float, float>>& polygon, int width, int height,
                       std::vector<char>& covered) {
    // The polygon's span across the screen at the height y, if it reaches it.
    auto span = [&](float y) -> std::optional<std::pair<float, float>> {
        std::optional<std::pair<float, float>> out;
        for (size_t i = 0; i < polygon.size(); ++i) {
            auto [ax, ay] = polygon[i];
            auto [bx, by] = polygon[(i + 1) % polygon.size()];
            if (ay == by || y < std::min(ay, by) || y > std::max(ay, by)) {
                continue;
            }
            float x = ax + (y - ay) * (bx - ax) / (by - ay);
            out = out ? std::pair{std::min(out->first, x), std::max(out->second, x)}
                      : std::pair{x, x};
        }
        return out;
    };
    auto across = [&](float y) {
        auto s = span(y);
        return s && s->first <= -1 && s->second >= static_cast<float>(width) + 1;
    };
    for (int row = 0; row < height; ++row) {
        // What is convex and covers a row's bottom and top edges (widened) covers the row.
        const float y = static_cast<float>(row);
        if (!covered[static_cast<size_t>(row)] && across(y - 1) && across(y + 2)) {
            covered[static_cast<size_t>(row)] = 1;
        }
    }
}

}  // namespace

struct GlRenderer::Program {
    unsigned id = 0;
    unsigned frame = 0;  // the frame whose uniforms it holds
    std::unordered_map<std::string, int> uniforms;

    int at(const char* name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) {
            return it->second;
        }
        int loc = glGetUniformLocation(id, name);
        uniforms.emplace(name, loc);
        return loc;
    }
    void use() const { glUseProgram(id); }
    void set(const char* name, const Mat4& m) {
        glUniformMatrix4fv(at(name), 1, GL_FALSE, m.m.data());
    }
    void set(const char* name, Vec3 v) { glUniform3f(at(name), v.x, v.y, v.z); }
    void set(const char* name, Color c) { glUniform4f(at(name), c.r, c.g, c.b, c.a); }
    void set_rgb(const char* name, Color c) { glUniform3f(at(name), c.r, c.g, c.b); }
    void set(const char* name, float a, float b) { glUniform2f(at(name), a, b); }
    void set(const char* name, float a) { glUniform1f(at(name), a); }
    void set_int(const char* name, int a) { glUniform1i(at(name), a); }

    static std::unique_ptr<Program> build(const char* vs, const char* fs, std::string& error) {
        unsigned v = compile(GL_VERTEX_SHADER, vs, error);
        unsigned f = v ? compile(GL_FRAGMENT_SHADER, fs, error) : 0;
        if (!v || !f) {
            return nullptr;
        }
        auto p = std::make_unique<Program>();
        p->id = glCreateProgram();
        glAttachShader(p->id, v);
        glAttachShader(p->id, f);
        glLinkProgram(p->id);
        glDeleteShader(v);
        glDeleteShader(f);
        int ok = 0;
        glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetProgramInfoLog(p->id, sizeof log, nullptr, log);
            error = log;
            return nullptr;
        }
        return p;
    }
};

GlRenderer::GlRenderer(Engine& engine) : engine_(engine), world_(engine.subsystem<RenderWorld>()) {}

GlRenderer::~GlRenderer() {
    for (MeshBuffer& m : meshes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteVertexArrays(1, &m.vao);
    }
    for (auto& [name, tex] : textures_) {
        glDeleteTextures(1, &tex);
    }
    unsigned buffers[] = {quad_vbo_, text_vbo_, instance_vbo_};
    glDeleteBuffers(3, buffers);
    unsigned arrays[] = {sky_vao_, quad_vao_, text_vao_};
    glDeleteVertexArrays(3, arrays);
    glDeleteFramebuffers(1, &shadow_fbo_);
    unsigned textures[] = {shadow_tex_, font_tex_};
    glDeleteTextures(2, textures);
    for (auto* p : {depth_.get(), sky_.get(), text_.get()}) {
        if (p) {
            glDeleteProgram(p->id);
        }
    }
    for (auto* variants : {&lit_, &ui_}) {
        for (auto& p : *variants) {
            if (p) {
                glDeleteProgram(p->id);
            }
        }
    }
}

std::optional<std::string> GlRenderer::init(std::optional<BakedFont> font) {
    std::string error;
    struct Source {
        std::unique_ptr<Program>* program;
        const char* vs;
        const char* fs;
        const char* name;
    };
    // The lit shader with the shadows and all the lamps; its other variants are built when
    // first drawn with.
    if (!lit(true, kMostLamps)) {
        return lit_error_;
    }
    // Built only to know the lit shader builds: most scenes never draw with all the lamps,
    // and a program holds over a megabyte of a software driver's memory.
    auto& full = lit_[static_cast<size_t>(2 * kMostLamps + 1)];
    glDeleteProgram(full->id);
    full.reset();
    // The plain and the rounded rectangle, which every screen draws, are built here with the
    // compiler at hand: built later, they would make it again (some 6 MB for a moment).
    if (!ui_shape(1) || !ui_shape(0)) {
        return "the ui shader does not build: " + ui_error_;
    }
    for (const Source& s : {Source{&depth_, kDepthVertex, kDepthFragment, "depth"},
                            Source{&sky_, kSkyVertex, kSkyFragment, "sky"},
                            Source{&text_, kTextVertex, kTextFragment, "text"}}) {
        *s.program = Program::build(s.vs, s.fs, error);
        if (!*s.program) {
            return std::string("the ") + s.name + " shader does not build: " + error;
        }
    }
    release_compiler();

    for (MeshKind kind :
         {MeshKind::Box, MeshKind::Cylinder, MeshKind::Cone, MeshKind::Sphere, MeshKind::Plane}) {
        MeshData data = build_mesh(kind);
        MeshBuffer& b = meshes_[static_cast<size_t>(kind)];
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        b.vertices = static_cast<int>(data.vertices.size());
        // Per-instance placement, normal matrix and colour, from the frame's instance buffer
        // (each draw points them at its batch).
        if (!instance_vbo_) {
            glGenBuffers(1, &instance_vbo_);
        }
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        for (int column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(static_cast<unsigned>(2 + column));
            glVertexAttribPointer(static_cast<unsigned>(2 + column), 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(sizeof(float) * 4 * column));
            glVertexAttribDivisor(static_cast<unsigned>(2 + column), 1);
        }
        for (int column = 0; column < 3; ++column) {
            glEnableVertexAttribArray(static_cast<unsigned>(6 + column));
            glVertexAttribPointer(static_cast<unsigned>(6 + column), 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(sizeof(float) * (16 + 3 * column)));
            glVertexAttribDivisor(static_cast<unsigned>(6 + column), 1);
        }
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(sizeof(float) * 25));
        glVertexAttribDivisor(9, 1);
    }

    glGenVertexArrays(1, &sky_vao_);
    const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                          -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
    glGenVertexArrays(1, &quad_vao_);
    glGenBuffers(1, &quad_vbo_);
    glBindVertexArray(quad_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

    glGenVertexArrays(1, &text_vao_);
    glGenBuffers(1, &text_vbo_);
    glBindVertexArray(text_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, text_vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);

    // The sun's shadow map: depth compared in hardware, filtered between texels.
    glGenTextures(1, &shadow_tex_);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    // 16 bits of depth over the light's 159 m are 2.4 mm, far finer than the lookup's bias
    // (19 cm): the shadows are the same as with 24 bits, in half the memory.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadow_size_, shadow_size_, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool shadow_ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Lit everywhere until the first map is drawn: the shadowed shader looks the map up
    // unasked when it stands in for a variant that does not build.
    glClearDepthf(1);
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadow_ok) {
        return "the shadow map framebuffer is incomplete";
    }

    if (font && font->error) {
        return *font->error;
    }
    if (font && font->atlas) {
        font_ = std::move(*font->atlas);
    } else if (auto e = font_.load_game_fonts(engine_.assets_dir())) {
        return *e;
    }
    glGenTextures(1, &font_tex_);
    glBindTexture(GL_TEXTURE_2D, font_tex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, font_.height(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, font_.pixels().data());
    font_.release_pixels();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        return "GL error " + std::to_string(e) + " while setting up the renderer";
    }
    return std::nullopt;
}

GlRenderer::Program* GlRenderer::lit(bool shadows, int lamps) {
    size_t at = static_cast<size_t>((shadows ? kMostLamps + 1 : 0) + lamps);
    if (!lit_[at] && !lit_failed_[at]) {
        std::string source = std::string("#version 300 es\n#define SHADOWS ") +
                             (shadows ? "1" : "0") + "\n#define LAMPS " + std::to_string(lamps) +
                             "\n#define SHADOW_SIZE " + std::to_string(shadow_size_) + "\n" +
                             kLitFragment;
        std::string error;
        lit_[at] = Program::build(kLitVertex, source.c_str(), error);
        compiled_ = true;
        if (!lit_[at]) {
            lit_failed_[at] = true;
            lit_error_ = "the lit shader does not build: " + error;
            engine_.log().write(lit_error_);
        }
    }
    if (!lit_[at] && !(shadows && lamps == kMostLamps)) {
        return lit(true, kMostLamps);  // it draws every case, only slower
    }
    return lit_[at].get();
}

GlRenderer::Program* GlRenderer::ui_shape(int shape) {
    auto at = static_cast<size_t>(shape);
    if (!ui_[at] && ui_error_.empty()) {
        std::string source =
            "#version 300 es\n#define SHAPE " + std::to_string(shape) + "\n" + kUiFragment;
        ui_[at] = Program::build(kUiVertex, source.c_str(), ui_error_);
        compiled_ = true;
        if (!ui_[at]) {
            engine_.log().write("the ui shader does not build: " + ui_error_);
        }
    }
    return ui_[at].get();
}

std::pair<int, unsigned> GlRenderer::ui_look(const UiDrawItem& item) {
    int shape = shape_code(item.sprite);
    unsigned picture = shape == 9 ? texture(item.sprite) : 0;
    if (shape == 9 && picture == 0) {
        shape = 0;  // a picture that cannot be read shows as its plain colour
    }
    return {shape, picture};
}

const GlRenderer::MeshBuffer& GlRenderer::mesh(MeshKind kind) const {
    return meshes_[static_cast<size_t>(kind)];
}

unsigned GlRenderer::texture(std::string_view file) {
    auto it = textures_.find(std::string(file));
    if (it != textures_.end()) {
        return it->second;
    }
    unsigned tex = 0;
    int w = 0, h = 0, n = 0;
    auto contained = asset_path(engine_.assets_dir(), file);
    if (auto* refusal = std::get_if<std::string>(&contained)) {
        engine_.log().write("image: " + *refusal);
        textures_.emplace(std::string(file), tex);
        return tex;
    }
    std::string path = std::get<std::filesystem::path>(contained).string();
    if (unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4)) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        stbi_image_free(pixels);
    } else {
        engine_.log().write("image: cannot read " + path);
    }
    textures_.emplace(std::string(file), tex);
    return tex;
}

void GlRenderer::draw(int width, int height) {
    stats_ = {};
    float sw = static_cast<float>(width), sh = static_cast<float>(height);
    std::vector<UiDrawItem> items = engine_.subsystem<UiSystem>().draw_list(sw, sh);
    // An opaque plain panel over the whole screen (a menu's background) hides the scene and
    // the UI under it, which are then not drawn: every pixel takes the panel's colour, which
    // clearing gives at a fraction of the cost of drawing it.
    std::optional<size_t> cover;
    for (size_t i = items.size(); i-- > 0;) {
        const UiDrawItem& it = items[i];
        if (it.kind == UiDrawItem::Kind::Image && it.sprite.empty() && it.rotation == 0 &&
            it.color.a >= 1 && it.fill >= 1 && it.x - it.width / 2 <= 0 &&
            it.y - it.height / 2 <= 0 && it.x + it.width / 2 >= sw && it.y + it.height / 2 >= sh) {
            cover = i;
            break;
        }
    }
    std::span<const UiDrawItem> shown_items = std::span(items).subspan(cover ? *cover + 1 : 0);
    // The UI's programs are built before anything is drawn, beside the lit shader's (see
    // release_compiler).
    for (const UiDrawItem& item : shown_items) {
        if (item.kind == UiDrawItem::Kind::Image && shown(item)) {
            ui_shape(program_shape(ui_look(item).first));
        }
    }
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    glViewport(0, 0, width, height);
    if (cover) {
        if (compiled_) {
            release_compiler();
        }
        Color c = items[*cover].color;
        glDepthMask(GL_TRUE);
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        draw_scene(width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(target));
    glViewport(0, 0, width, height);
    draw_ui(width, height, shown_items);
    world_.stats = stats_;
    if (compiled_) {
        release_compiler();  // a program built while drawing, which was not foreseen
    }
}

void GlRenderer::release_compiler() {
    // The compiler's built-in functions take some 6 MB of a software driver's memory: they
    // are let go as soon as the programs at hand are built, and made again only for a later
    // one. The first draw with a new program takes the driver's memory for a moment too,
    // which then comes from the compiler's.
    glReleaseShaderCompiler();
    compiled_ = false;
}

void GlRenderer::prepare_lit(bool shadows, int lamps) {
    // A frame draws with the lit shader with and without the sun's shadows and with and
    // without its lamps: the variants it lacks are built before it draws anything.
    for (bool with_shadows : {false, true}) {
        for (int with_lamps : {0, lamps}) {
            if (with_shadows <= shadows) {
                lit(with_shadows, with_lamps);
            }
        }
    }
    if (compiled_) {
        release_compiler();
    }
}

void GlRenderer::draw_scene(int width, int height) {
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));

    const Camera* camera = world_.camera();
    Vec3 eye{0, 12, -18};
    Quat facing = Quat::look_rotation(Vec3{0, 0, 0} - eye);
    float fov = 60, near_clip = 0.3f, far_clip = 600;
    if (camera) {
        eye = camera->object().position();
        facing = camera->object().rotation();
        fov = camera->fieldOfView;
        near_clip = camera->nearClip;
        far_clip = camera->farClip;
    }
    Mat4 view = Mat4::view(eye, facing);
    Mat4 view_projection = Mat4::perspective(fov, aspect, near_clip, far_clip) * view;
    Vec3 forward = facing.rotate(Vec3::forward());

    const Light* light = world_.light();
    Vec3 light_dir = light ? light->object().forward() : Vec3{-0.35f, -0.8f, 0.45f}.normalized();
    Color light_color =
        light ? scaled(light->color, light->intensity) : Color{0.9f, 0.9f, 0.85f, 1};
    Color ambient = light ? light->ambient : Color{0.42f, 0.45f, 0.5f, 1};
    bool shadows = !light || light->shadows;
    SkyGradient sky = world_.sky();

    // The shadow map covers the ground around what the camera looks at.
    Vec3 focus = eye + forward * 14.0f;
    if (forward.y < -0.05f) {
        focus = eye + forward * std::min(eye.y / -forward.y, 40.0f);
    }
    const float reach = 36;
    Vec3 up = std::fabs(light_dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3::up();
    // A camera that follows a resting car creeps by a float's last digit a frame; the shadow
    // map keeps its view until the focus has moved by more than the slack, too little to see.
    Mat4 light_vp = shadow_light_vp_;
    const bool new_light_view = !shadow_valid_ || !(light_dir == shadow_light_dir_) ||
                                distance(focus, shadow_focus_) > kShadowSlack;
    if (new_light_view) {
        light_vp = Mat4::orthographic(-reach, reach, -reach, reach, 1, 160) *
                   Mat4::view(focus - light_dir * 80.0f, Quat::look_rotation(light_dir, up));
    }
    using Groups = std::array<std::vector<Instance>, kMeshKinds>;
    Groups casters;
    if (shadows) {
        auto light_planes = frustum_planes(light_vp);
        for (const MeshRenderer* r : world_.renderers()) {
            if (!r->active_and_enabled() || !r->castShadows || r->decal || r->color().a < 0.5f ||
                !may_be_seen(light_planes, r->object())) {
                continue;
            }
            casters[static_cast<size_t>(r->kind())].push_back(instance_of(*r));
        }
    }
    // Lamps show where the sun is weak: by day they would only wash out the road.
    float daylight = 0.3f * light_color.r + 0.55f * light_color.g + 0.15f * light_color.b;
    float lamp_share = std::clamp(1.2f - daylight * 1.6f, 0.0f, 1.0f);
    std::vector<const Light*> lamps;
    if (lamp_share > 0) {
        lamps = world_.lamps(kMostLamps);
    }
    const int lamp_count = static_cast<int>(lamps.size());
    prepare_lit(shadows, lamp_count);
    ++frame_;
    // Each variant of the lit shader gets this frame's uniforms when first drawn with.
    auto use_lit = [&](bool with_shadows, bool with_lamps, float sun_side = 0) {
        Program& p = *lit(with_shadows, with_lamps ? lamp_count : 0);
        p.use();
        p.set("u_sun_side", sun_side);
        if (p.frame == frame_) {
            return;
        }
        p.frame = frame_;
        p.set("u_view_projection", view_projection);
        p.set("u_light_view_projection", light_vp);
        p.set("u_light_direction", light_dir);
        p.set_rgb("u_light_color", light_color);
        Color top{ambient.r * 0.8f + sky.top.r * 0.25f, ambient.g * 0.8f + sky.top.g * 0.25f,
                  ambient.b * 0.8f + sky.top.b * 0.25f, 1};
        p.set_rgb("u_ambient_top", top);
        p.set_rgb("u_ambient_bottom", scaled(ambient, 0.65f));
        p.set("u_eye", eye);
        p.set_rgb("u_fog_color", sky.horizon);
        p.set("u_fog_range", far_clip * 0.25f, far_clip * 0.9f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadow_tex_);
        p.set_int("u_shadow_map", 0);
        set_lamps(p, lamps, lamp_share);
    };
    // Lamps reach a few tens of metres: what lies wholly beyond them is drawn without them.
    auto in_lamps = [&](const Object& o) {
        float radius = o.lossy_scale().length() * 0.5f;
        return std::any_of(lamps.begin(), lamps.end(), [&](const Light* l) {
            return distance(l->object().position(), o.position()) <= l->range + radius;
        });
    };
    // The shadow map covers a square round the focus: what lies wholly outside it takes no
    // shadow there, and is drawn without looking one up. Its near side is open, as the
    // lookup is.
    auto shadow_planes = frustum_planes(light_vp);
    auto in_shadow_map = [&](const Object& o) {
        if (!shadows) {
            return false;
        }
        float radius = o.lossy_scale().length() * 0.5f * 1.01f + 0.05f;
        Vec3 c = o.position();
        for (size_t i : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{5}}) {
            const auto& q = shadow_planes[i];
            if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -radius) {
                return false;
            }
        }
        return true;
    };

    // Opaque surfaces, then paint on them, then see-through ones, each in one instanced draw
    // per mesh kind and shader variant (see-through ones one by one, far to near).
    auto planes = frustum_planes(view_projection);
    // By [takes a shadow][in the lamps' reach].
    Groups opaque[2][2], decals[2][2], scenery[2], paint_cover;
    std::vector<const MeshRenderer*> clear;
    for (const MeshRenderer* r : world_.renderers()) {
        if (!r->active_and_enabled() || !may_be_seen(planes, r->object())) {
            continue;
        }
        const Object& o = r->object();
        size_t kind = static_cast<size_t>(r->kind());
        if (r->decal) {
            Instance in = instance_of(*r);
            // Opaque paint (a glowing part's too) hides all under it: see the depth pass below.
            if (in.color[3] >= 1) {
                paint_cover[kind].push_back(in);
            }
            decals[in_shadow_map(o)][in_lamps(o)][kind].push_back(in);
        } else if (r->color().a < 0.999f) {
            clear.push_back(r);
        } else if (!r->receiveShadows) {
            scenery[in_lamps(o)][kind].push_back(instance_of(*r));
        } else {
            opaque[in_shadow_map(o)][in_lamps(o)][kind].push_back(instance_of(*r));
        }
    }
    std::sort(clear.begin(), clear.end(), [&](const MeshRenderer* a, const MeshRenderer* b) {
        return distance(a->object().position(), eye) > distance(b->object().position(), eye);
    });
    // Opaque surfaces near to far, so that the depth test spares the pixels of what lies
    // behind them instead of shading them to be covered.
    auto near_first = [&](std::vector<Instance>& group) {
        auto to_eye = [&](const Instance& in) {
            float x = in.model[12] - eye.x, y = in.model[13] - eye.y, z = in.model[14] - eye.z;
            return x * x + y * y + z * z;
        };
        std::stable_sort(group.begin(), group.end(), [&](const Instance& a, const Instance& b) {
            return to_eye(a) < to_eye(b);
        });
    };
    for (auto& by_lamps : opaque) {
        for (auto& groups : by_lamps) {
            for (auto& group : groups) {
                near_first(group);
            }
        }
    }

    // Where on the screen the lamps can light: a lamp lights only inside its cone and its
    // range, which lie in a pyramid from the lamp out to a square past the range. Outside the
    // bounding rectangle of the pyramids' corners on the screen (widened for rounding) each
    // lamp adds exactly nothing, and the shader without lamps draws the same pixels for less.
    // No split when a pyramid reaches behind the camera or a cone is too wide to bound.
    bool lamp_split = lamp_count > 0;
    PixelRect lamp_rect{width, height, 0, 0};
    for (const Light* l : lamps) {
        float half = deg_to_rad(l->spotAngle) / 2 + deg_to_rad(2);
        if (half > deg_to_rad(75)) {
            lamp_split = false;
            break;
        }
        Vec3 apex = l->object().position();
        Vec3 axis = l->object().forward().normalized();
        Vec3 across = axis.cross(std::fabs(axis.y) > 0.9f ? Vec3{1, 0, 0} : Vec3::up());
        Vec3 u = across.normalized(), v = axis.cross(across).normalized();
        float out = l->range * 1.05f + 0.1f;
        float r = out * std::tan(half);
        Vec3 c = apex + axis * out;
        for (Vec3 p :
             {apex, c + u * r + v * r, c + u * r - v * r, c - u * r + v * r, c - u * r - v * r}) {
            if (!take_in(lamp_rect, view_projection.transform(p), near_clip * 0.5f, width,
                         height)) {
                lamp_split = false;
                break;
            }
        }
        if (!lamp_split) {
            break;
        }
    }
    lamp_rect = {std::clamp(lamp_rect.x0, 0, width), std::clamp(lamp_rect.y0, 0, height),
                 std::clamp(lamp_rect.x1, 0, width), std::clamp(lamp_rect.y1, 0, height)};
    if (lamp_rect.x0 >= lamp_rect.x1 || lamp_rect.y0 >= lamp_rect.y1) {
        lamp_rect = {0, 0, 0, 0};
    } else if (lamp_rect.x0 == 0 && lamp_rect.y0 == 0 && lamp_rect.x1 == width &&
               lamp_rect.y1 == height) {
        lamp_split = false;
    }
    // The lamps' rectangle and the strips round it.
    const PixelRect& lr = lamp_rect;
    const std::array<PixelRect, kLampParts> lamp_parts = {
        lr, PixelRect{0, 0, width, lr.y0}, PixelRect{0, lr.y1, width, height},
        PixelRect{0, lr.y0, lr.x0, lr.y1}, PixelRect{lr.x1, lr.y0, width, lr.y1}};
    // Which of the parts an instance reaches into: the corners of its unit primitive's box
    // on the screen bound it.
    auto parts_reached = [&](const Instance& in) {
        std::array<bool, kLampParts> reached{};
        Mat4 model;
        std::copy(std::begin(in.model), std::end(in.model), model.m.begin());
        Mat4 mvp = view_projection * model;
        PixelRect bounds{width, height, 0, 0};
        bool placed = true;
        for (int c = 0; placed && c < 8; ++c) {
            Vec3 corner{c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f};
            placed = take_in(bounds, mvp.transform(corner), near_clip * 0.5f, width, height);
        }
        for (size_t i = 0; i < kLampParts; ++i) {
            reached[i] = !lamp_parts[i].empty() && (!placed || bounds.meets(lamp_parts[i]));
        }
        return reached;
    };

    // The texels of the shadow map that what takes a shadow on the screen looks up (with a
    // margin): the map is drawn only there, without the casters that reach none of them. A
    // plane counts only with its part in the camera's view, the ground being most of it.
    const int map_size = shadow_size_;
    PixelRect needed{map_size, map_size, 0, 0}, shadow_part{0, 0, map_size, map_size};
    auto take_in_texels = [&](PixelRect& texels, Vec3 p) {
        // The light's projection is orthographic: w is 1.
        take_in(texels, light_vp.transform(p), 0.5f, map_size, map_size);
    };
    auto footprint = [&](const Instance& in) {
        Mat4 model;
        std::copy(std::begin(in.model), std::end(in.model), model.m.begin());
        PixelRect texels{map_size, map_size, 0, 0};
        for (int c = 0; c < 8; ++c) {
            take_in_texels(texels,
                           model.transform_point(
                               {c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f}));
        }
        return texels;
    };
    // A receiver counts with the part of its box (of a plane: its quad) in the camera's view:
    // all of it when every corner is in the view, else each face cut down to the view.
    std::vector<Vec3> face_part, clip_room;
    auto needs = [&](MeshKind kind, const Instance& in) {
        Mat4 model;
        std::copy(std::begin(in.model), std::end(in.model), model.m.begin());
        const bool flat = kind == MeshKind::Plane;
        std::array<Vec3, 8> corners;
        bool all_seen = true;
        for (int c = 0; c < (flat ? 4 : 8); ++c) {
            Vec3 local =
                flat ? Vec3{c & 1 ? 0.5f : -0.5f, 0.0f, c & 2 ? 0.5f : -0.5f}
                     : Vec3{c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f};
            corners[static_cast<size_t>(c)] = model.transform_point(local);
            all_seen = all_seen && std::all_of(planes.begin(), planes.end(), [&](const auto& q) {
                           return side(q, corners[static_cast<size_t>(c)]) >= 0;
                       });
        }
        if (all_seen) {
            for (int c = 0; c < (flat ? 4 : 8); ++c) {
                take_in_texels(needed, corners[static_cast<size_t>(c)]);
            }
            return;
        }
        for (int face = 0; face < 6; ++face) {
            if (kind == MeshKind::Plane && face != 3) {
                continue;  // its quad at y = 0 only
            }
            const int axis = face / 2;
            face_part.clear();
            for (int c = 0; c < 4; ++c) {
                float p[3];
                p[axis] = kind == MeshKind::Plane ? 0.0f : face % 2 ? 0.5f : -0.5f;
                p[(axis + 1) % 3] = c == 1 || c == 2 ? 0.5f : -0.5f;
                p[(axis + 2) % 3] = c >= 2 ? 0.5f : -0.5f;
                face_part.push_back(model.transform_point({p[0], p[1], p[2]}));
            }
            clip(face_part, clip_room, planes);
            for (Vec3 v : face_part) {
                take_in_texels(needed, v);
            }
        }
    };
    if (shadows) {
        for (const auto* receivers : {&opaque[1][0], &opaque[1][1], &decals[1][0], &decals[1][1]}) {
            for (size_t k = 0; k < kMeshKinds; ++k) {
                for (const Instance& in : (*receivers)[k]) {
                    needs(static_cast<MeshKind>(k), in);
                }
            }
        }
        for (const MeshRenderer* r : clear) {
            if (in_shadow_map(r->object())) {
                needs(r->kind(), instance_of(*r));
            }
        }
        // The part kept while it holds what is needed, so that a creeping camera does not
        // change the casters drawn; else what is needed and a margin for the camera to move in.
        const auto& kept = shadow_texels_;
        bool in_kept = shadow_valid_ && light_vp.m == shadow_light_vp_.m && needed.x0 >= kept[0] &&
                       needed.y0 >= kept[1] && needed.x1 <= kept[2] && needed.y1 <= kept[3];
        const int margin = map_size / 32;
        if (in_kept) {
            shadow_part = {kept[0], kept[1], kept[2], kept[3]};
        } else if (needed.empty()) {
            shadow_part = {0, 0, 0, 0};
        } else {
            shadow_part = {std::max(needed.x0 - margin, 0), std::max(needed.y0 - margin, 0),
                           std::min(needed.x1 + margin, map_size),
                           std::min(needed.y1 + margin, map_size)};
        }
        for (auto& group : casters) {
            std::erase_if(group,
                          [&](const Instance& in) { return !footprint(in).meets(shadow_part); });
        }
    }

    // Every instance of the frame goes into one buffer, the draws take their parts of it.
    using Batches = std::array<Batch, kMeshKinds>;
    // A group's batches for each part of the screen (see lamp_parts).
    struct Parted {
        std::array<Batches, kLampParts> parts;
        int triangles = 0;  // of the group, each once
    };
    frame_instances_.clear();
    // A unit primitive wholly farther from the eye than the near plane's corners is not cut
    // by it; one that is not mirrored keeps its faces' winding.
    auto seen_from_outside = [&](const Instance& in) {
        const float* m = in.model;
        Vec3 x{m[0], m[1], m[2]}, y{m[4], m[5], m[6]}, z{m[8], m[9], m[10]};
        float radius = 0.87f * std::max({x.length(), y.length(), z.length()});
        return x.cross(y).dot(z) > 0 &&
               distance(Vec3{m[12], m[13], m[14]}, eye) > radius + 2 * near_clip;
    };
    auto add = [&](const Groups& groups) {
        Batches out;
        for (size_t k = 0; k < kMeshKinds; ++k) {
            out[k] = add_batch(static_cast<MeshKind>(k), groups[k]);
            out[k].back_faces_hidden =
                static_cast<MeshKind>(k) != MeshKind::Plane &&
                std::all_of(groups[k].begin(), groups[k].end(), seen_from_outside);
        }
        return out;
    };
    // A group drawn with the lamps split goes in once for each part of the screen, with only
    // the instances that reach into it; any other group once, in part 0.
    auto add_parted = [&](const Groups& groups, bool with_lamps) {
        Parted out;
        for (size_t k = 0; k < kMeshKinds; ++k) {
            out.triangles +=
                mesh(static_cast<MeshKind>(k)).vertices / 3 * static_cast<int>(groups[k].size());
        }
        if (!with_lamps || !lamp_split) {
            out.parts[0] = add(groups);
            return out;
        }
        std::array<Groups, kLampParts> split;
        for (size_t k = 0; k < kMeshKinds; ++k) {
            for (const Instance& in : groups[k]) {
                auto reached = parts_reached(in);
                for (size_t i = 0; i < kLampParts; ++i) {
                    if (reached[i]) {
                        split[i][k].push_back(in);
                    }
                }
            }
        }
        for (size_t i = 0; i < kLampParts; ++i) {
            out.parts[i] = add(split[i]);
        }
        return out;
    };
    Batches caster_batches = add(casters);
    Batches paint_cover_batches = add(paint_cover);
    Parted opaque_batches[2][2], decal_batches[2][2], scenery_batches[2];
    for (int s = 0; s < 2; ++s) {
        scenery_batches[s] = add_parted(scenery[s], s == 1);
        for (int l = 0; l < 2; ++l) {
            opaque_batches[s][l] = add_parted(opaque[s][l], l == 1);
            decal_batches[s][l] = add_parted(decals[s][l], l == 1);
        }
    }
    std::vector<Batch> clear_batches;
    for (const MeshRenderer* r : clear) {
        clear_batches.push_back(add_batch(r->kind(), {instance_of(*r)}));
    }
    upload_instances();

    // The shadow map is drawn again only when a caster or the light's view changed.
    if (!shadows && shadow_valid_) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);  // lit everywhere, as above
        shadow_valid_ = false;
    }
    if (shadows) {
        size_t count = 0;
        for (const auto& g : casters) {
            count += g.size();
        }
        const Instance* first = frame_instances_.data() + caster_batches[0].first;
        // Only a caster's placement goes into the map, and a resting body still creeps by a
        // float's last digit a frame: a caster counts as moved once its placement has changed
        // by more than the slack since the map was drawn (its corners by under a millimetre).
        auto placed_alike = [](const Instance& a, const Instance& b) {
            for (size_t i = 0; i < 16; ++i) {
                if (std::fabs(a.model[i] - b.model[i]) > kShadowSlack / 2) {
                    return false;
                }
            }
            return true;
        };
        const auto& drawn = shadow_texels_;
        bool same = shadow_valid_ && light_vp.m == shadow_light_vp_.m &&
                    shadow_part.x0 == drawn[0] && shadow_part.y0 == drawn[1] &&
                    shadow_part.x1 == drawn[2] && shadow_part.y1 == drawn[3] &&
                    shadow_casters_.size() == count &&
                    std::equal(shadow_casters_.begin(), shadow_casters_.end(), first, placed_alike);
        for (size_t k = 0; same && k < kMeshKinds; ++k) {
            same = shadow_counts_[k] == caster_batches[k].count;
        }
        if (!same) {
            draw_shadows(light_vp, caster_batches, shadow_part.x0, shadow_part.y0,
                         shadow_part.x1 - shadow_part.x0, shadow_part.y1 - shadow_part.y0);
            shadow_texels_ = {shadow_part.x0, shadow_part.y0, shadow_part.x1, shadow_part.y1};
            shadow_valid_ = true;
            if (new_light_view) {
                shadow_focus_ = focus;
                shadow_light_dir_ = light_dir;
            }
            shadow_light_vp_ = light_vp;
            shadow_casters_.assign(first, first + count);
            for (size_t k = 0; k < kMeshKinds; ++k) {
                shadow_counts_[k] = caster_batches[k].count;
            }
        }
    }

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(target));
    glViewport(0, 0, width, height);
    glClearColor(sky.horizon.r, sky.horizon.g, sky.horizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    // The meshes' faces turn anticlockwise seen from outside in the game's left-handed world;
    // the view's mirror into GL's right-handed one turns them clockwise on the screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);

    // The depth of the opaque paint goes in first, so that the surfaces under it (a street's
    // ground) fail the depth test instead of being shaded to be painted over. It is written at
    // the paint's own depth, behind where the paint is drawn (pulled towards the eye): the
    // paint still passes over itself and over other paint in the same plane, and is still
    // drawn only where nothing nearer than it is.
    if (std::any_of(paint_cover.begin(), paint_cover.end(),
                    [](const auto& g) { return !g.empty(); })) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        draw_depths(view_projection, paint_cover_batches);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    // Draws with the lamps inside their rectangle and without them in the strips round it
    // (draw_part draws a part's batches), counting the group's triangles once.
    auto draw_lit = [&](bool with_shadows, bool with_lamps, const Parted& group,
                        const auto& draw_part, float sun_side = 0) {
        if (!with_lamps || !lamp_split) {
            use_lit(with_shadows, with_lamps, sun_side);
            draw_part(group.parts[0]);
            return;
        }
        int triangles = stats_.triangles;
        glEnable(GL_SCISSOR_TEST);
        for (size_t i = 0; i < kLampParts; ++i) {
            const PixelRect& p = lamp_parts[i];
            if (p.empty()) {
                continue;
            }
            use_lit(with_shadows, i == 0, sun_side);
            glScissor(p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
            draw_part(group.parts[i]);
        }
        glDisable(GL_SCISSOR_TEST);
        stats_.triangles = triangles + group.triangles;
    };
    // Faces turned from the sun take no light from it, so their shadow lookup is thrown away:
    // opaque surfaces that take a shadow are drawn in two goes, the sunlit faces with the
    // lookup and the others with the shader without it, each pixel once as before.
    // Solid surfaces are split by the sun, and their faces turned from the camera are left
    // out where the others hide them: shaded, they would only be covered.
    auto draw_groups = [&](bool with_shadows, bool with_lamps, const Parted& group, bool solid) {
        if (group.triangles == 0) {
            return;
        }
        auto draw_part = [&](const Batches& batches) {
            for (const Batch& b : batches) {
                if (solid && b.back_faces_hidden) {
                    glEnable(GL_CULL_FACE);
                } else {
                    glDisable(GL_CULL_FACE);
                }
                draw_instances(b);
            }
        };
        if (!with_shadows || !solid) {
            draw_lit(with_shadows, with_lamps, group, draw_part);
            return;
        }
        draw_lit(true, with_lamps, group, draw_part, 1.0f);
        int counted = stats_.triangles;
        draw_lit(false, with_lamps, group, draw_part, -1.0f);
        stats_.triangles = counted;  // each triangle once, as the player sees it
    };
    for (int s = 1; s >= 0; --s) {
        for (int l = 1; l >= 0; --l) {
            draw_groups(s, l, opaque_batches[s][l], true);
        }
        if (s == 1) {
            // A software rasteriser starts on the draws it was given only when flushed: the
            // surfaces that look the shadow up, the most of its work, are shaded on its threads
            // while the rest of the frame is being given to it.
            glFlush();
        }
    }
    // The scenery after the course, so that the depth test spares what the course hides; its
    // closed, unmirrored shapes show no back faces, which would be shaded and then covered.
    for (int l = 1; l >= 0; --l) {
        if (std::all_of(scenery[l].begin(), scenery[l].end(),
                        [](const auto& g) { return g.empty(); })) {
            continue;
        }
        draw_lit(false, l, scenery_batches[l], [&](const Batches& batches) {
            for (const Batch& b : batches) {
                if (b.kind == MeshKind::Plane) {
                    glDisable(GL_CULL_FACE);
                } else {
                    glEnable(GL_CULL_FACE);
                }
                draw_instances(b);
            }
        });
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // The sky after the opaque surfaces, only where none is: the ground and the buildings
    // cover most of the picture, and each pixel is shaded once. The rows that an opaque plane
    // (the ground) or a face of an opaque box turned to the eye covers from side to side this
    // side of the far plane fail the depth test all along, and the sky is drawn only between
    // them: the rasteriser then does not test them. Faces turned away, which may be left out,
    // and mirrored boxes, whose faces turn the other way on the screen, do not count.
    std::vector<char> covered(static_cast<size_t>(height), 0);
    {
        // Cut by the near plane and short of the far one only, so that it runs on past the
        // screen's sides.
        auto frustum =
            frustum_planes(Mat4::perspective(fov, aspect, near_clip, far_clip * 0.9f) * view);
        const std::array<std::array<float, 4>, 2> near_and_far = {frustum[4], frustum[5]};
        std::vector<Vec3> quad, room;
        std::vector<std::pair<float, float>> on_screen;
        auto mark = [&](MeshKind kind, const std::vector<Instance>& drawn) {
            for (const Instance& in : drawn) {
                // What spans the screen's width looks over 90 degrees wide from the eye, which
                // its bounding sphere does only from nearer than 1.4 times its radius (twice,
                // to spare).
                const float* m = in.model;
                Vec3 x{m[0], m[1], m[2]}, y{m[4], m[5], m[6]}, z{m[8], m[9], m[10]};
                float radius = 0.87f * std::max({x.length(), y.length(), z.length()});
                Vec3 centre{m[12], m[13], m[14]};
                if (distance(centre, eye) > 2 * radius ||
                    (kind == MeshKind::Box && x.cross(y).dot(z) <= 0)) {
                    continue;
                }
                Mat4 model;
                std::copy(std::begin(in.model), std::end(in.model), model.m.begin());
                for (int face = 0; face < 6; ++face) {
                    if (kind == MeshKind::Plane && face != 3) {
                        continue;  // its quad at y = 0 only
                    }
                    const int axis = face / 2;
                    float p[3] = {0, 0, 0};
                    p[axis] = kind == MeshKind::Plane ? 0.0f : face % 2 ? 0.5f : -0.5f;
                    // Without shear, a face's centre lies off the box's along its outer normal.
                    Vec3 face_centre = model.transform_point({p[0], p[1], p[2]});
                    if (kind == MeshKind::Box &&
                        (eye - face_centre).dot(face_centre - centre) <= 0) {
                        continue;
                    }
                    quad.clear();
                    for (int c = 0; c < 4; ++c) {
                        p[(axis + 1) % 3] = c == 1 || c == 2 ? 0.5f : -0.5f;
                        p[(axis + 2) % 3] = c >= 2 ? 0.5f : -0.5f;
                        quad.push_back(model.transform_point({p[0], p[1], p[2]}));
                    }
                    clip(quad, room, near_and_far);
                    on_screen.clear();
                    float left = static_cast<float>(width), right = 0;
                    for (Vec3 v : quad) {
                        auto q = view_projection.transform(v);
                        float sx = (q[0] / q[3] * 0.5f + 0.5f) * static_cast<float>(width);
                        float sy = (q[1] / q[3] * 0.5f + 0.5f) * static_cast<float>(height);
                        on_screen.emplace_back(sx, sy);
                        left = std::min(left, sx);
                        right = std::max(right, sx);
                    }
                    // Only a face that spans the screen can cover a row.
                    if (on_screen.size() >= 3 && left <= -1 &&
                        right >= static_cast<float>(width) + 1) {
                        mark_covered_rows(on_screen, width, height, covered);
                    }
                }
            }
        };
        for (MeshKind kind : {MeshKind::Box, MeshKind::Plane}) {
            const auto k = static_cast<size_t>(kind);
            for (int s = 0; s < 2; ++s) {
                mark(kind, scenery[s][k]);
                for (int l = 0; l < 2; ++l) {
                    mark(kind, opaque[s][l][k]);
                }
            }
        }
    }
    int sky_from = 0, sky_to = height;
    while (sky_from < height && covered[static_cast<size_t>(sky_from)]) {
        ++sky_from;
    }
    while (sky_to > sky_from && covered[static_cast<size_t>(sky_to - 1)]) {
        --sky_to;
    }
    glDepthMask(GL_FALSE);
    if (sky_from < sky_to) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, sky_from, width, sky_to - sky_from);
        draw_sky(Mat4::rotation(facing), fov, aspect, sky);
        glDisable(GL_SCISSOR_TEST);
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int s = 1; s >= 0; --s) {
        for (int l = 1; l >= 0; --l) {
            draw_groups(s, l, decal_batches[s][l], false);
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    for (size_t i = 0; i < clear.size(); ++i) {
        use_lit(in_shadow_map(clear[i]->object()), in_lamps(clear[i]->object()));
        draw_instances(clear_batches[i]);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GlRenderer::set_lamps(Program& p, const std::vector<const Light*>& lamps, float share) {
    std::array<float, 12> position{}, direction{}, color{};
    std::array<float, 8> cone{};
    std::array<float, 4> range{1, 1, 1, 1};
    for (size_t i = 0; i < lamps.size(); ++i) {
        const Light& l = *lamps[i];
        Vec3 at = l.object().position();
        Vec3 way = l.object().forward();
        Color c = scaled(l.color, l.intensity * share);
        float half = deg_to_rad(l.spotAngle) / 2;
        position[i * 3] = at.x, position[i * 3 + 1] = at.y, position[i * 3 + 2] = at.z;
        direction[i * 3] = way.x, direction[i * 3 + 1] = way.y, direction[i * 3 + 2] = way.z;
        color[i * 3] = c.r, color[i * 3 + 1] = c.g, color[i * 3 + 2] = c.b;
        cone[i * 2] = std::cos(half * 0.6f);
        cone[i * 2 + 1] = std::cos(half);
        range[i] = l.range;
    }
    glUniform3fv(p.at("u_lamp_position"), 4, position.data());
    glUniform3fv(p.at("u_lamp_direction"), 4, direction.data());
    glUniform3fv(p.at("u_lamp_color"), 4, color.data());
    glUniform2fv(p.at("u_lamp_cone"), 4, cone.data());
    glUniform1fv(p.at("u_lamp_range"), 4, range.data());
}

GlRenderer::Instance GlRenderer::instance_of(const MeshRenderer& r) {
    const Object& o = r.object();
    Vec3 s = o.lossy_scale();
    Instance in{};
    Mat4 model = Mat4::trs(o.position(), o.rotation(), s);
    std::copy(model.m.begin(), model.m.end(), in.model);
    auto n = normal_matrix(o.rotation(), s);
    std::copy(n.begin(), n.end(), in.normal);
    Color c = r.color();
    in.color[0] = c.r;
    in.color[1] = c.g;
    in.color[2] = c.b;
    // An alpha above 1 marks a glowing part for the lit shader; glowing parts are opaque.
    in.color[3] = r.emissive && c.a >= 0.999f ? 2.0f : c.a;
    return in;
}

GlRenderer::Batch GlRenderer::add_batch(MeshKind kind, const std::vector<Instance>& instances) {
    Batch b{kind, frame_instances_.size(), instances.size()};
    frame_instances_.insert(frame_instances_.end(), instances.begin(), instances.end());
    return b;
}

void GlRenderer::upload_instances() {
    // One upload a frame, and none when nothing moved: a software rasteriser must finish
    // the draws that read a buffer before it can be written again.
    if (frame_instances_ == uploaded_instances_) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frame_instances_.size() * sizeof(Instance)),
                 frame_instances_.data(), GL_DYNAMIC_DRAW);
    uploaded_instances_ = frame_instances_;
}

void GlRenderer::draw_instances(const Batch& b) {
    if (b.count == 0) {
        return;
    }
    const MeshBuffer& m = mesh(b.kind);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    // ES 3.0 has no first instance: the per-instance attributes start at the batch instead.
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const size_t base = b.first * sizeof(Instance);
    for (int column = 0; column < 4; ++column) {
        glVertexAttribPointer(static_cast<unsigned>(2 + column), 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + sizeof(float) * 4 * column));
    }
    for (int column = 0; column < 3; ++column) {
        glVertexAttribPointer(static_cast<unsigned>(6 + column), 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + sizeof(float) * (16 + 3 * column)));
    }
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + sizeof(float) * 25));
    glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertices, static_cast<GLsizei>(b.count));
    ++stats_.draw_calls;
    stats_.triangles += m.vertices / 3 * static_cast<int>(b.count);
}

void GlRenderer::draw_depths(const Mat4& view_projection,
                             const std::array<Batch, kMeshKinds>& batches) {
    Program& p = *depth_;
    p.use();
    p.set("u_view_projection", view_projection);
    int triangles = stats_.triangles;
    for (const Batch& b : batches) {
        draw_instances(b);
    }
    stats_.triangles = triangles;  // the count is of what the player sees, where it is drawn
}

void GlRenderer::draw_shadows(const Mat4& light_vp, const std::array<Batch, kMeshKinds>& casters,
                              int x, int y, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    // The whole map is cleared, which the driver does for less than a part of it.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2, 4);
    draw_depths(light_vp, casters);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::draw_sky(const Mat4& rotation, float fov, float aspect, const SkyGradient& sky) {
    Program& p = *sky_;
    p.use();
    p.set("u_forward", Vec3{rotation.at(0, 2), rotation.at(1, 2), rotation.at(2, 2)});
    p.set("u_right", Vec3{rotation.at(0, 0), rotation.at(1, 0), rotation.at(2, 0)});
    p.set("u_up", Vec3{rotation.at(0, 1), rotation.at(1, 1), rotation.at(2, 1)});
    float t = std::tan(deg_to_rad(fov) / 2);
    p.set("u_half_extent", t * aspect, t);
    p.set_rgb("u_top", sky.top);
    p.set_rgb("u_horizon", sky.horizon);
    p.set_rgb("u_bottom", sky.bottom);
    glBindVertexArray(sky_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
}

void GlRenderer::draw_ui(int width, int height, std::span<const UiDrawItem> items) {
    if (items.empty()) {
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    float sw = static_cast<float>(width), sh = static_cast<float>(height);
    // All the frame's text in one buffer, uploaded once and only when it changed: a software
    // rasteriser finishes the draws that read a buffer before it is written again. A label's
    // glyphs are laid out again only when it changes.
    text_vertices_.clear();
    std::vector<std::pair<size_t, size_t>> text_ranges(items.size());
    if (text_layouts_.size() > 512) {
        text_layouts_.clear();
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const UiDrawItem& item = items[i];
        if (item.kind != UiDrawItem::Kind::Text) {
            continue;
        }
        std::string key(item.text);
        for (float f :
             {item.font_pixels, item.x, item.y, item.width, static_cast<float>(item.alignment),
              item.bold ? 1.0f : 0.0f, item.wrap ? 1.0f : 0.0f}) {
            key.append(reinterpret_cast<const char*>(&f), sizeof f);
        }
        auto [at, fresh] = text_layouts_.try_emplace(std::move(key));
        if (fresh) {
            for (const GlyphQuad& g :
                 font_.layout(item.text, item.font_pixels, item.bold, item.alignment, item.wrap,
                              item.x, item.y, item.width)) {
                const float quad[] = {g.x0, g.y0, g.u0, g.v0, g.x1, g.y0, g.u1, g.v0,
                                      g.x1, g.y1, g.u1, g.v1, g.x0, g.y0, g.u0, g.v0,
                                      g.x1, g.y1, g.u1, g.v1, g.x0, g.y1, g.u0, g.v1};
                at->second.insert(at->second.end(), std::begin(quad), std::end(quad));
            }
        }
        text_ranges[i] = {text_vertices_.size() / 4, at->second.size() / 4};
        text_vertices_.insert(text_vertices_.end(), at->second.begin(), at->second.end());
    }
    if (!text_vertices_.empty() && text_vertices_ != uploaded_text_) {
        glBindBuffer(GL_ARRAY_BUFFER, text_vbo_);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(text_vertices_.size() * sizeof(float)),
                     text_vertices_.data(), GL_DYNAMIC_DRAW);
        uploaded_text_ = text_vertices_;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const UiDrawItem& item = items[i];
        if (item.kind == UiDrawItem::Kind::Image) {
            if (!shown(item)) {
                continue;
            }
            auto [shape, picture] = ui_look(item);
            const bool arrow = shape >= 5 && shape <= 7;
            Program* shaped = ui_shape(program_shape(shape));
            if (!shaped) {
                continue;
            }
            Program& p = *shaped;
            p.use();
            if (arrow) {
                // Columns: left maps p to (-p.y, p.x), right to (p.y, -p.x).
                const float turns[3][4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {0, -1, 1, 0}};
                glUniformMatrix2fv(p.at("u_turn"), 1, GL_FALSE, turns[shape - 5]);
            }
            p.set("u_screen", sw, sh);
            p.set("u_center", item.x, item.y);
            p.set("u_size", item.width, item.height);
            p.set("u_rotation", item.rotation);
            p.set("u_color", item.color);
            p.set("u_fill", item.fill);
            p.set("u_radius", 16 * item.pixel_scale);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, picture ? picture : font_tex_);
            p.set_int("u_texture", 0);
            glBindVertexArray(quad_vao_);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            ++stats_.draw_calls;
            continue;
        }
        auto [first, count] = text_ranges[i];
        if (count == 0) {
            continue;
        }
        Program& p = *text_;
        p.use();
        p.set("u_screen", sw, sh);
        p.set("u_color", item.color);
        // The shadow falls a little below and to the right, in atlas units of this size.
        float atlas_px = item.font_pixels / 40.0f * FontAtlas::kAtlasSize;
        float offset = std::max(1.0f, item.font_pixels * 0.06f) / atlas_px;
        p.set("u_shadow_offset", offset,
              offset * FontAtlas::kAtlasSize / static_cast<float>(font_.height()));
        float luminance = item.color.r * 0.3f + item.color.g * 0.59f + item.color.b * 0.11f;
        p.set("u_shadow_alpha", luminance > 0.5f ? 0.45f * item.color.a : 0.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, font_tex_);
        p.set_int("u_atlas", 0);
        glBindVertexArray(text_vao_);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
        ++stats_.draw_calls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

std::pair<int, int> GlRenderer::largest_capture() const {
    GLint max_size = 0, max_viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_size);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, max_viewport);
    return {std::min(max_size, max_viewport[0]), std::min(max_size, max_viewport[1])};
}

std::optional<std::string> GlRenderer::capture(const std::string& file, int width, int height,
                                               int factor) {
    int w = width * factor, h = height * factor;
    GLint max_size = 0, max_viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_size);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, max_viewport);
    if (w > max_size || h > max_size || w > max_viewport[0] || h > max_viewport[1]) {
        return "a " + std::to_string(w) + " x " + std::to_string(h) +
               " picture is larger than this GPU can draw";
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    unsigned fbo = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    std::optional<std::string> error;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error =
            "cannot make an off-screen picture of " + std::to_string(w) + " x " + std::to_string(h);
    } else {
        RenderWorld::Stats frame_stats = world_.stats;
        draw(w, h);
        world_.stats = frame_stats;  // the capture is not a frame of the game
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // GL's rows run bottom to top; a PNG's top to bottom. The picture is opaque.
        std::vector<unsigned char> flipped(pixels.size());
        size_t row = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y) {
            std::copy_n(pixels.begin() + static_cast<long>(static_cast<size_t>(h - 1 - y) * row),
                        row, flipped.begin() + static_cast<long>(static_cast<size_t>(y) * row));
        }
        for (size_t i = 3; i < flipped.size(); i += 4) {
            flipped[i] = 255;
        }
        if (!stbi_write_png(file.c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
            error = "cannot write " + file;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(previous));
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
    return error;
}

}  // namespace curbside
