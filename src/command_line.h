// The options of the curbside executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace curbside {

struct Options {
    bool headless = false;
    bool help = false;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> store;
    std::optional<std::filesystem::path> assets;
    uint64_t seed = 1;
    std::optional<std::string> scene;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is good
};

ParsedOptions parse_command_line(const std::vector<std::string>& args);
std::string usage_text();

}  // namespace curbside
