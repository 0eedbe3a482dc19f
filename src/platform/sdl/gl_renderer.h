// Draws a frame with OpenGL ES 3.0: the sky's gradient, the lit flat-shaded meshes with the
// sun's shadows, painted markings over their surfaces, then the UI on top. Needs a current
// GL ES 3 context; the window (or a test) provides it.
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/render/render_math.h"
#include "engine/ui/ui_system.h"
#include "platform/sdl/font_atlas.h"

namespace curbside {

class GlRenderer {
  public:
    explicit GlRenderer(Engine& engine);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // A font atlas baked ahead (off the GL thread), or the error that stopped it.
    struct BakedFont {
        std::unique_ptr<FontAtlas> atlas;
        std::optional<std::string> error;
    };
    // Compiles the shaders, uploads the meshes and the font (baked here unless given);
    // an error text when it fails.
    std::optional<std::string> init(std::optional<BakedFont> font = std::nullopt);

    // Draws the frame into the bound framebuffer, `width` x `height` pixels.
    void draw(int width, int height);
    // Draws the frame off screen at `factor` times the given size and saves it as PNG.
    std::optional<std::string> capture(const std::string& file, int width, int height, int factor);
    // The largest off-screen picture this GPU draws, in pixels each way.
    std::pair<int, int> largest_capture() const;

    const RenderWorld::Stats& stats() const { return stats_; }

  private:
    struct Program;
    static constexpr size_t kMeshKinds = 5;
    struct MeshBuffer {
        unsigned vao = 0, vbo = 0;
        int vertices = 0;
    };
    // What the shaders take per drawn object.
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
        // Bit for bit, so an unchanged frame is recognised as one.
        bool operator==(const Instance& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
    };
    static Instance instance_of(const MeshRenderer& r);
    // A part of the frame's instance buffer, drawn with one mesh.
    struct Batch {
        MeshKind kind = MeshKind::Box;
        size_t first = 0, count = 0;
        // Whether each instance is a closed, unmirrored shape the camera sees from outside,
        // so that its faces turned away are hidden behind its others.
        bool back_faces_hidden = false;
    };
    Batch add_batch(MeshKind kind, const std::vector<Instance>& instances);
    void upload_instances();
    static constexpr int kMostLamps = 4;
    // The lit shader, with or without the sun's shadows and with as many lamps.
    Program* lit(bool shadows, int lamps);
    // Builds the variants of the lit shader a frame may draw with, then lets the compiler go.
    void prepare_lit(bool shadows, int lamps);
    void release_compiler();
    // The UI shader drawing one shape (see shape_code), built when first drawn with.
    Program* ui_shape(int shape);
    // The shape an image is drawn as (see shape_code) and its picture's texture, if any.
    std::pair<int, unsigned> ui_look(const UiDrawItem& item);
    void set_lamps(Program& p, const std::vector<const Light*>& lamps, float share);
    void draw_instances(const Batch& batch);
    // Writes only the batches' depths, and leaves their triangles out of the frame's count.
    void draw_depths(const Mat4& view_projection, const std::array<Batch, kMeshKinds>& batches);
    void draw_scene(int width, int height);
    // Draws the casters into the shadow map's texels from (x, y), w x h of them; the others
    // are left lit.
    void draw_shadows(const Mat4& light_view_projection,
                      const std::array<Batch, kMeshKinds>& casters, int x, int y, int w, int h);
    void draw_sky(const Mat4& view_rotation, float fov, float aspect, const SkyGradient& sky);
    void draw_ui(int width, int height, std::span<const UiDrawItem> items);
    const MeshBuffer& mesh(MeshKind kind) const;
    unsigned texture(std::string_view file);

    Engine& engine_;
    RenderWorld& world_;
    static constexpr int kShapes = 10;  // the UI shader's shapes, 9 a picture
    std::unique_ptr<Program> depth_, sky_, text_;
    std::array<std::unique_ptr<Program>, kShapes> ui_;
    std::string ui_error_;
    std::array<std::unique_ptr<Program>, 2 * (kMostLamps + 1)> lit_;
    std::array<bool, 2 * (kMostLamps + 1)> lit_failed_{};
    std::string lit_error_;
    unsigned frame_ = 0;
    bool compiled_ = false;  // whether a program was built since the compiler was let go
    std::array<MeshBuffer, kMeshKinds> meshes_{};
    unsigned sky_vao_ = 0, quad_vao_ = 0, quad_vbo_ = 0, text_vao_ = 0, text_vbo_ = 0;
    unsigned shadow_fbo_ = 0, shadow_tex_ = 0, font_tex_ = 0;
    unsigned instance_vbo_ = 0;
    std::vector<Instance> frame_instances_, uploaded_instances_;
    // What the shadow map holds: drawn from this light's view with these casters.
    bool shadow_valid_ = false;
    Mat4 shadow_light_vp_;
    Vec3 shadow_focus_, shadow_light_dir_;
    // How far (m) the light's view may creep before the map is drawn again, and twice what
    // each number of a caster's placement may: about a hundredth of a texel, too little to show.
    static constexpr float kShadowSlack = 0.0005f;
    std::vector<Instance> shadow_casters_;
    std::array<int, 4> shadow_texels_{};  // the part drawn: x0, y0, x1, y1 (excluded)
    std::array<size_t, kMeshKinds> shadow_counts_{};
    int shadow_size_ = 1024;  // fitted to the 72 m the light covers: 7 cm a texel
    FontAtlas font_;
    std::unordered_map<std::string, unsigned> textures_;
    std::vector<float> text_vertices_, uploaded_text_;
    std::unordered_map<std::string, std::vector<float>> text_layouts_;
    RenderWorld::Stats stats_;
};

}  // namespace curbside
