/*
 * Turns two font files into one single-channel texture of signed-distance glyphs, and text into
 * quads that point into it. load must come first: it resets the atlas and its packing pen, bakes
 * the regular face, then the bold one where the pen stopped, and last cuts the atlas to height and
 * rescales the glyphs' v coordinates. Each bake leaves a glyph table and a font file kept in
 * memory, because kerning is still read through stb_truetype. layout measures with line_width, and
 * both scale from the bake size to the size asked for.
 */
#include "platform/sdl/font_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

namespace curbside {

namespace {

// Stored glyph metrics are in pixels at this size, so text of 20 pixels is laid out with a factor
// of 0.5. The renderer's text shadow divides by a literal 40, which has to change along with this.
constexpr float kBakePixels = 40;
constexpr int kPadding = 5;
constexpr unsigned char kOnEdge = 128;
// The field falls by 128 / 5 = 25.6 a pixel, so it goes from 128 on the outline to 0 just where
// the 5 pixels of padding end. The text shader's threshold of 0.5 relies on the outline lying at
// about half of 255.
constexpr float kDistanceScale = 128.0f / kPadding;

// The characters the game's texts use: ASCII, Latin-1, a few typographic marks, the stars
// of a course and the tick of an owned car.
std::vector<uint32_t> baked_codepoints() {
    std::vector<uint32_t> out;
    for (uint32_t c = 32; c < 127; ++c) {
        out.push_back(c);
    }
    // 127 to 159 are control codes with nothing to draw.
    for (uint32_t c = 160; c < 256; ++c) {
        out.push_back(c);
    }
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2026u, 0x20ACu,
                       0x2605u, 0x2606u, 0x2713u, 0xFFFDu}) {
        out.push_back(c);
    }
    return out;
}

// The storage must already be sizeof(stbtt_fontinfo) bytes long, which bake sees to before its
// first use.
stbtt_fontinfo* info_of(std::vector<uint8_t>& storage) {
    return reinterpret_cast<stbtt_fontinfo*>(storage.data());
}
const stbtt_fontinfo* info_of(const std::vector<uint8_t>& storage) {
    return reinterpret_cast<const stbtt_fontinfo*>(storage.data());
}

// Font files store numbers with the highest byte first: the bytes 1, 2 give 258. The caller checks
// that the bytes lie inside the file.
uint32_t big_endian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

void put_big_endian(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) {
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    }
}

// Once the glyphs are in the atlas, the layout reads only the character map and the
// kerning: a font file of just those tables (and the few the reader insists on, the glyph
// outlines and metrics left empty) is some 70 KB where the whole is 700. Empty when the file
// is not laid out as expected.
std::vector<uint8_t> kerning_font(const std::vector<uint8_t>& file) {
    constexpr std::string_view kKept[] = {"GPOS", "cmap", "head", "hhea", "kern", "maxp"};
    constexpr std::string_view kEmptied[] = {"glyf", "hmtx", "loca"};
    if (file.size() < 12 || std::string_view(reinterpret_cast<const char*>(file.data()), 4) ==
                                "ttcf") {  // a collection of fonts
        return {};
    }
    const uint32_t tables = big_endian(file.data() + 4, 2);
    // A 12-byte header is followed by one 16-byte record a table; this keeps the record reads in
    // the loop below inside the file.
    if (12 + static_cast<size_t>(tables) * 16 > file.size()) {
        return {};
    }
    struct Table {
        std::string_view tag;
        uint32_t offset = 0, length = 0;
    };
    std::vector<Table> picked;
    for (uint32_t i = 0; i < tables; ++i) {
        const uint8_t* entry = file.data() + 12 + static_cast<size_t>(i) * 16;
        std::string_view tag(reinterpret_cast<const char*>(entry), 4);
        // A record holds the tag at 0, a checksum at 4, the offset at 8 and the length at 12.
        uint32_t offset = big_endian(entry + 8, 4), length = big_endian(entry + 12, 4);
        bool kept = std::find(std::begin(kKept), std::end(kKept), tag) != std::end(kKept);
        bool emptied =
            std::find(std::begin(kEmptied), std::end(kEmptied), tag) != std::end(kEmptied);
        if (!kept && !emptied) {
            continue;
        }
        // A single wanted table that runs past the end gives up the trimming, and bake then keeps
        // the whole file.
        if (static_cast<size_t>(offset) + length > file.size()) {
            return {};
        }
        picked.push_back({tag, offset, kept ? length : 0});
    }
    // The directory, then each table 4-byte aligned; an emptied table points at the 4 zero
    // bytes at the end, as a table at offset 0 would count as missing.
    size_t size = 12 + picked.size() * 16;
    for (const Table& t : picked) {
        // Rounds up to a multiple of 4: 5 becomes 8, and 0 stays 0.
        size += (t.length + 3) & ~3u;
    }
    // The zero fill also stands for the padding between tables and for the header and record
    // fields not written below, such as the checksums.
    std::vector<uint8_t> out(size + 4, 0);
    std::copy_n(file.begin(), 4, out.begin());  // the format's version
    put_big_endian(out, 4, static_cast<uint32_t>(picked.size()), 2);
    size_t at = 12 + picked.size() * 16;
    for (size_t i = 0; i < picked.size(); ++i) {
        const Table& t = picked[i];
        size_t entry = 12 + i * 16;
        std::copy_n(t.tag.begin(), 4, out.begin() + static_cast<long>(entry));
        put_big_endian(out, entry + 8, static_cast<uint32_t>(t.length ? at : size), 4);
        put_big_endian(out, entry + 12, t.length, 4);
        std::copy_n(file.begin() + t.offset, t.length, out.begin() + static_cast<long>(at));
        // Has to round just as the sum for size does: at then ends equal to size, and no table
        // overwrites the 4 zero bytes that the emptied ones point at.
        at += (t.length + 3) & ~3u;
    }
    return out;
}

}  // namespace

std::vector<uint32_t> decode_utf8(std::string_view s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits tell how many bytes follow: 0xE2 >> 4 is 14, so two. A
        // continuation byte in this place, such as 0x80, matches no case and gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask drops the length bits of the lead byte. For E2 98 85 it leaves 2, and the loop
        // adds six bits at a time: 2, 0x98, 0x2605.
        uint32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= s.size()) {
                ok = false;
                break;
            }
            auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // Only the lead byte is skipped, so a good character after a broken sequence is not
        // swallowed: 0xE2 followed by "A" gives U+FFFD and then "A".
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::optional<std::string> FontAtlas::load(const std::filesystem::path& regular,
                                           const std::filesystem::path& bold) {
    // Zero reads as far outside a glyph, so the gaps between glyphs stay empty when drawn.
    pixels_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    pen_x_ = pen_y_ = row_h_ = 0;
    height_ = kAtlasSize;
    if (auto e = bake(regular_, regular)) {
        return e;
    }
    if (auto e = bake(bold_, bold)) {
        return e;
    }
    // The glyphs fill about half the rows: the atlas ends below the last of them, with a few
    // empty rows for the lookup of a text's shadow, which reaches a little past a glyph.
    height_ = std::min(kAtlasSize, (pen_y_ + row_h_ + 4 + 3) / 4 * 4);
    pixels_.resize(static_cast<size_t>(kAtlasSize) * static_cast<size_t>(height_));
    // bake could divide u by the fixed width at once, but v had to wait for both faces, since the
    // second one decides the height.
    for (Face* face : {&regular_, &bold_}) {
        for (auto& [cp, g] : face->glyphs) {
            g.v0 /= static_cast<float>(height_);
            g.v1 /= static_cast<float>(height_);
        }
    }
    return std::nullopt;
}

std::optional<std::string> FontAtlas::load_game_fonts(const std::filesystem::path& assets) {
    return load(assets / "fonts" / "DejaVuSans.ttf", assets / "fonts" / "DejaVuSans-Bold.ttf");
}

std::optional<std::string> FontAtlas::bake(Face& face, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "cannot read the font " + file.string();
    }
    in.seekg(0, std::ios::end);
    face.file.resize(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(face.file.data()),
            static_cast<std::streamsize>(face.file.size()));
    face.info.assign(sizeof(stbtt_fontinfo), 0);
    stbtt_fontinfo* info = info_of(face.info);
    // stb_truetype keeps a pointer to these bytes and does not copy them, so face.file must stay
    // in place as long as info is used. Moving a FontAtlas keeps the buffer and the pointer valid;
    // a copy's info would still point into the original's bytes.
    if (!stbtt_InitFont(info, face.file.data(), stbtt_GetFontOffsetForIndex(face.file.data(), 0))) {
        return "not a font: " + file.string();
    }
    // Converts font units to bake pixels so that ascent minus descent comes to 40; descent is
    // normally negative, being below the baseline.
    face.scale = stbtt_ScaleForPixelHeight(info, kBakePixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    face.ascent = static_cast<float>(ascent) * face.scale;
    face.descent = static_cast<float>(descent) * face.scale;
    face.line_gap = static_cast<float>(gap) * face.scale;
    // Each glyph's distance field is worked out on its own (the slow part of a start), so
    // the work is shared among threads; packing follows in codepoint order, as before.
    struct Baked {
        uint32_t cp = 0;
        int glyph_index = 0;
        unsigned char* sdf = nullptr;
        int w = 0, h = 0, xoff = 0, yoff = 0;
    };
    std::vector<Baked> baked;
    for (uint32_t cp : baked_codepoints()) {
        int glyph_index = stbtt_FindGlyphIndex(info, static_cast<int>(cp));
        // Index 0 means the font lacks the character: it is left out, and glyph() falls back to
        // U+FFFD. That one is kept even at index 0, so the fallback exists after every successful
        // bake.
        if (glyph_index != 0 || cp == 0xFFFD) {
            baked.push_back({cp, glyph_index});
        }
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter gives each index to one thread, which writes only that element. No
        // lock is needed as long as baked is not resized while the threads run.
        for (size_t i = next++; i < baked.size(); i = next++) {
            Baked& b = baked[i];
            b.sdf = stbtt_GetGlyphSDF(info, face.scale, b.glyph_index, kPadding, kOnEdge,
                                      kDistanceScale, &b.w, &b.h, &b.xoff, &b.yoff);
        }
    };
#ifdef __EMSCRIPTEN__
    unsigned helpers = 0;  // the browser build has no threads
#else
    // hardware_concurrency may return 0, which counts as one core. The calling thread works too,
    // so 4 cores give 3 helpers, and 0 helpers still bake everything.
    unsigned helpers = std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1);
#endif
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i) {
        threads.emplace_back(work);
    }
    work();
    // The bitmaps and their sizes may be read only after all helpers have ended.
    for (std::thread& t : threads) {
        t.join();
    }
    // An error is held back until the loop ends, so that the remaining bitmaps are still freed.
    std::optional<std::string> error;
    for (Baked& b : baked) {
        Glyph g;
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(info, b.glyph_index, &advance, &lsb);
        g.advance = static_cast<float>(advance) * face.scale;
        int w = b.w, h = b.h;
        if (b.sdf && !error) {
            // Glyphs fill rows from left to right, with a free pixel after each so that filtering
            // does not pick up a neighbour. At pen 1000 a glyph 30 wide needs 1031 and starts a
            // new row, below the tallest glyph of the last one.
            if (pen_x_ + w + 1 > kAtlasSize) {
                pen_x_ = 0;
                pen_y_ += row_h_ + 1;
                row_h_ = 0;
            }
            if (pen_y_ + h + 1 > kAtlasSize) {
                error = "the font atlas is full";
            } else {
                for (int y = 0; y < h; ++y) {
                    std::copy_n(
                        b.sdf + y * w, w,
                        pixels_.begin() + static_cast<long>((pen_y_ + y) * kAtlasSize + pen_x_));
                }
                g.x0 = static_cast<float>(b.xoff);
                g.y0 = static_cast<float>(b.yoff);
                g.w = static_cast<float>(w);
                g.h = static_cast<float>(h);
                g.u0 = static_cast<float>(pen_x_) / kAtlasSize;
                g.v0 = static_cast<float>(pen_y_);  // in rows until the atlas's height is known
                g.u1 = static_cast<float>(pen_x_ + w) / kAtlasSize;
                g.v1 = static_cast<float>(pen_y_ + h);
                pen_x_ += w + 1;
                row_h_ = std::max(row_h_, h);
            }
        }
        if (b.sdf) {
            stbtt_FreeSDF(b.sdf, nullptr);
        }
        // A glyph without a bitmap, such as the blank, is stored too: its advance still moves the
        // pen.
        if (!error) {
            face.glyphs[b.cp] = g;
        }
    }
    if (error) {
        return error;
    }
    // The kerning stays as the whole file gives it; a file this cannot trim is kept whole.
    std::vector<uint8_t> trimmed = kerning_font(face.file);
    stbtt_fontinfo trimmed_info;
    // The trial uses its own info, so a trimmed file that is refused leaves the face's info and
    // file as they were.
    if (!trimmed.empty() && stbtt_InitFont(&trimmed_info, trimmed.data(), 0)) {
        // This frees the whole file that the old info points into, so info must be replaced as
        // well.
        face.file = std::move(trimmed);
        trimmed_info.data = face.file.data();
        *info = trimmed_info;
    }
    return std::nullopt;
}

const FontAtlas::Glyph* FontAtlas::glyph(const Face& face, uint32_t cp) const {
    auto it = face.glyphs.find(cp);
    if (it == face.glyphs.end()) {
        it = face.glyphs.find(0xFFFD);
    }
    return it == face.glyphs.end() ? nullptr : &it->second;
}

// The font gives the pair's adjustment in its own units; the result is in bake-size pixels, which
// callers still scale to the text's size.
float FontAtlas::kern(const Face& face, uint32_t a, uint32_t b) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(info_of(face.info), static_cast<int>(a),
                                                            static_cast<int>(b))) *
           face.scale;
}

// Adds up advances and kerning as layout does when it places glyphs; if the two differed, centred
// and right-aligned lines would be off. Line feeds are not split here: one would count as U+FFFD.
float FontAtlas::line_width(std::string_view text, float pixels, bool bold) const {
    const Face& face = bold ? bold_ : regular_;
    if (face.glyphs.empty()) {
        return 0;
    }
    float k = pixels / kBakePixels;
    float w = 0;
    std::vector<uint32_t> cps = decode_utf8(text);
    for (size_t i = 0; i < cps.size(); ++i) {
        if (const Glyph* g = glyph(face, cps[i])) {
            w += g->advance;
        }
        if (i + 1 < cps.size()) {
            w += kern(face, cps[i], cps[i + 1]);
        }
    }
    return w * k;
}

std::vector<GlyphQuad> FontAtlas::layout(std::string_view text, float pixels, bool bold,
                                         int alignment, bool wrap, float cx, float cy,
                                         float width) const {
    const Face& face = bold ? bold_ : regular_;
    std::vector<GlyphQuad> quads;
    if (face.glyphs.empty() || pixels <= 0) {
        return quads;
    }
    // Lines: split at line feeds, then wrapped word by word.
    std::vector<std::string> lines;
    size_t start = 0;
    // With <=, a line feed at the end adds an empty last line, and an empty text gives one empty
    // line; both count towards the block's height.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view para =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (!wrap || width <= 0 || line_width(para, pixels, bold) <= width) {
            lines.emplace_back(para);
        } else {
            std::string line;
            size_t i = 0;
            while (i <= para.size()) {
                size_t blank = para.find(' ', i);
                std::string_view word =
                    para.substr(i, blank == std::string_view::npos ? para.npos : blank - i);
                std::string candidate =
                    line.empty() ? std::string(word) : line + " " + std::string(word);
                // The check for an empty line keeps a word wider than the box whole on a line of
                // its own, where it sticks out. When a line breaks, the blank at the break is
                // dropped.
                if (!line.empty() && line_width(candidate, pixels, bold) > width) {
                    lines.push_back(line);
                    line = std::string(word);
                } else {
                    line = candidate;
                }
                if (blank == std::string_view::npos) {
                    break;
                }
                i = blank + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }

    float k = pixels / kBakePixels;
    float line_height = (face.ascent - face.descent + face.line_gap) * k;
    float block = line_height * static_cast<float>(lines.size());
    // The first baseline: the block of lines centred on cy, by the font's ascent and descent.
    float baseline = cy - block / 2 + face.ascent * k + face.line_gap * k / 2;
    for (const std::string& line : lines) {
        float w = line_width(line, pixels, bold);
        float x = alignment < 0 ? cx - width / 2 : alignment > 0 ? cx + width / 2 - w : cx - w / 2;
        std::vector<uint32_t> cps = decode_utf8(line);
        for (size_t i = 0; i < cps.size(); ++i) {
            const Glyph* g = glyph(face, cps[i]);
            if (!g) {
                continue;
            }
            // A blank makes no quad but still moves the pen below.
            if (g->w > 0) {
                float x0 = x + g->x0 * k, y0 = baseline + g->y0 * k;
                quads.push_back({x0, y0, x0 + g->w * k, y0 + g->h * k, g->u0, g->v0, g->u1, g->v1});
            }
            x += g->advance * k;
            if (i + 1 < cps.size()) {
                x += kern(face, cps[i], cps[i + 1]) * k;
            }
        }
        baseline += line_height;
    }
    return quads;
}

}  // namespace curbside
