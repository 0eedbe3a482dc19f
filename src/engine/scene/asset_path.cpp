#include "engine/scene/asset_path.h"

#include <system_error>

namespace curbside {

namespace {

// True when `inner` is `outer` or lies below it; both resolved already.
bool lies_within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto in = inner.begin();
    for (auto out = outer.begin(); out != outer.end(); ++out, ++in) {
        // weakly_canonical may leave a trailing empty part ("dir/") on the folder.
        if (out->empty() && std::next(out) == outer.end()) {
            break;
        }
        if (in == inner.end() || *in != *out) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::variant<std::filesystem::path, std::string> asset_path(const std::filesystem::path& assets_dir,
                                                            std::string_view named) {
    const std::string quoted = "'" + std::string(named) + "'";
    if (named.empty()) {
        return std::string("an empty path names no file");
    }
    for (char c : named) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return "the path " + quoted + " holds a control character";
        }
    }
    std::filesystem::path relative(named);
    if (relative.has_root_path()) {
        return "the path " + quoted + " is absolute; paths are relative to the assets folder";
    }
    std::error_code error;
    std::filesystem::path root = std::filesystem::weakly_canonical(assets_dir, error);
    if (error) {
        return "the assets folder " + assets_dir.string() + " cannot be resolved";
    }
    // Resolves "..", "." and every symbolic link of the parts that exist.
    std::filesystem::path full = std::filesystem::weakly_canonical(root / relative, error);
    if (error) {
        return "the path " + quoted + " cannot be resolved";
    }
    full = full.lexically_normal();
    if (!lies_within(full, root.lexically_normal()) || full == root.lexically_normal()) {
        return "the path " + quoted + " leads outside the assets folder (to " + full.string() + ")";
    }
    return full;
}

}  // namespace curbside
