// Paths that data files name (images, templates): each must lie inside the assets folder,
// whatever "..", a leading "/" or a symbolic link inside the folder would make of it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace curbside {

// The file `named` (relative to `assets_dir`) as a path inside the assets folder, or why it
// is refused: empty, absolute, holding a control character, or leading outside the folder
// once ".." and symbolic links are resolved. The file need not exist.
std::variant<std::filesystem::path, std::string> asset_path(const std::filesystem::path& assets_dir,
                                                            std::string_view named);

}  // namespace curbside
