#include "engine/core/log.h"

namespace curbside {

void Log::write(std::string line) {
    if (echo_) {
        std::fprintf(echo_, "log: %s\n", line.c_str());
    }
    lines_.push_back(std::move(line));
    // The oldest lines go in one step once twice kKept are held, so a write costs little.
    if (lines_.size() >= 2 * kKept) {
        size_t dropped = lines_.size() - kKept;
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(dropped));
        read_ = read_ > dropped ? read_ - dropped : 0;
    }
}

std::vector<std::string> Log::take_new() {
    std::vector<std::string> fresh(lines_.begin() + static_cast<long>(read_), lines_.end());
    read_ = lines_.size();
    return fresh;
}

}  // namespace curbside
