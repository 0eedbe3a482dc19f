// Signed-distance glyphs of the game's font, baked once into one atlas, so text stays crisp
// at any size (a capture at five times the window's size too), and the layout of a label:
// lines wrapped at blanks to a width, aligned left, centred or right.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace curbside {

struct GlyphQuad {
    float x0, y0, x1, y1;  // screen pixels, y down
    float u0, v0, u1, v1;
};

class FontAtlas {
  public:
    static constexpr int kAtlasSize = 1024;

    // Bakes the regular and bold faces; returns an error text when a file cannot be read.
    std::optional<std::string> load(const std::filesystem::path& regular,
                                    const std::filesystem::path& bold);
    // Bakes the game's own faces from the assets' fonts folder.
    std::optional<std::string> load_game_fonts(const std::filesystem::path& assets);

    const std::vector<uint8_t>& pixels() const { return pixels_; }  // one byte a pixel
    // The atlas is kAtlasSize pixels wide and as high as its glyphs need.
    int height() const { return height_; }
    // Frees the pixels once the GPU holds them; the layout keeps working.
    void release_pixels() { std::vector<uint8_t>().swap(pixels_); }

    // Glyph quads of `text` at `pixels` font size, laid out in the box centred at (cx, cy)
    // of the given width (0: no wrapping) and centred vertically on it.
    std::vector<GlyphQuad> layout(std::string_view text, float pixels, bool bold, int alignment,
                                  bool wrap, float cx, float cy, float width) const;
    // The width of one line of text.
    float line_width(std::string_view text, float pixels, bool bold) const;

  private:
    struct Glyph {
        float advance = 0;     // at the bake size
        float x0 = 0, y0 = 0;  // the bitmap's offset from the pen, bake-size pixels
        float w = 0, h = 0;    // bitmap size in pixels
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    struct Face {
        std::vector<uint8_t> file;
        std::unordered_map<uint32_t, Glyph> glyphs;
        float ascent = 0, descent = 0, line_gap = 0;  // at the bake size
        float scale = 0;
        std::vector<uint8_t> info;  // stbtt_fontinfo, kept opaque here
    };
    std::optional<std::string> bake(Face& face, const std::filesystem::path& file);
    const Glyph* glyph(const Face& face, uint32_t codepoint) const;
    float kern(const Face& face, uint32_t a, uint32_t b) const;

    Face regular_, bold_;
    std::vector<uint8_t> pixels_;
    int pen_x_ = 0, pen_y_ = 0, row_h_ = 0;
    int height_ = kAtlasSize;
};

// Decodes UTF-8; a broken sequence gives U+FFFD.
std::vector<uint32_t> decode_utf8(std::string_view text);

}  // namespace curbside
