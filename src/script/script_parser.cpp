/*
 * Cuts script text into numbered lines of words. The text is walked line by line, and a splitter
 * appends each line's words to its record; lines that yield no words are dropped but still
 * counted, so the numbers match the script. The first line that cannot be split ends the parse,
 * with the lines before it already collected.
 */
#include "script/script_parser.h"

namespace curbside {

namespace {

bool split_line(std::string_view line, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // A '#' starts a comment only where a word could start: in a#b it stays part of the
            // word.
            break;
        } else if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                error = "unterminated quote";
                return false;
            }
            // An empty pair of quotes gives an empty word, and ab"c d" gives two words, ab and c
            // d.
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' &&
                   line[end] != '\r' && line[end] != '"') {
                ++end;
            }
            words.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

}  // namespace

ScriptParse parse_script(std::string_view text) {
    ScriptParse out;
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        ++number;
        ScriptLine parsed;
        parsed.number = number;
        std::string error;
        if (!split_line(line, parsed.words, error)) {
            out.malformed = parsed;
            out.error = error;
            return out;
        }
        if (!parsed.words.empty()) {
            out.lines.push_back(std::move(parsed));
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return out;
}

}  // namespace curbside
