#include "engine/scene/asset_path.h"

#include <optional>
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

// The assets folder resolved, or nothing when it cannot be. A game asks about the same folder
// for every image and template it loads, so the folder's own links are resolved once per
// thread; the named path is resolved afresh each time, the folder's parts included.
const std::filesystem::path* resolved_root(const std::filesystem::path& assets_dir) {
    struct Known {
        std::filesystem::path dir;
        std::filesystem::path root;
        bool resolved = false;
    };
    thread_local Known known;
    if (!known.resolved || known.dir != assets_dir) {
        std::error_code error;
        std::filesystem::path root = std::filesystem::weakly_canonical(assets_dir, error);
        if (error) {
            return nullptr;
        }
        known = {assets_dir, std::move(root), true};
    }
    return &known.root;
}

// `root / relative` resolved by looking only at the parts below the (resolved) root, or
// nothing when a part is a symbolic link or the path holds "." or "..": then the whole path
// is resolved the long way. Without links and dots, the parts are the path as it stands.
std::optional<std::filesystem::path> plain_below(const std::filesystem::path& root,
                                                 const std::filesystem::path& relative) {
    std::filesystem::path at = root;
    bool exists = true;
    for (const std::filesystem::path& part : relative) {
        if (part.empty() || part == "." || part == "..") {
            return std::nullopt;
        }
        at /= part;
        if (exists) {
            std::error_code error;
            std::filesystem::file_status s = std::filesystem::symlink_status(at, error);
            if (s.type() == std::filesystem::file_type::symlink) {
                return std::nullopt;
            }
            // Below a part that is not there, nothing is resolved, as weakly_canonical does.
            exists = !error && std::filesystem::exists(s);
        }
    }
    return at;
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
    const std::filesystem::path* resolved = resolved_root(assets_dir);
    if (!resolved) {
        return "the assets folder " + assets_dir.string() + " cannot be resolved";
    }
    const std::filesystem::path& root = *resolved;
    std::error_code error;
    // Resolves "..", "." and every symbolic link of the parts that exist.
    std::filesystem::path full;
    if (std::optional<std::filesystem::path> plain = plain_below(root, relative)) {
        full = std::move(*plain);
    } else {
        full = std::filesystem::weakly_canonical(root / relative, error);
        if (error) {
            return "the path " + quoted + " cannot be resolved";
        }
    }
    full = full.lexically_normal();
    if (!lies_within(full, root.lexically_normal()) || full == root.lexically_normal()) {
        return "the path " + quoted + " leads outside the assets folder (to " + full.string() + ")";
    }
    return full;
}

}  // namespace curbside
