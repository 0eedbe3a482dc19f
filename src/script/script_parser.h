// Splits a scripted session into commands: one per line, '#' comments, names with blanks
// in double quotes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace curbside {

struct ScriptLine {
    int number = 0;
    std::vector<std::string> words;
};

struct ScriptParse {
    std::vector<ScriptLine> lines;
    // Set when a line cannot be split (an unterminated quote).
    std::optional<ScriptLine> malformed;
    std::string error;
};

ScriptParse parse_script(std::string_view text);

}  // namespace curbside
