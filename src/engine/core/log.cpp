#include "engine/core/log.h"

namespace curbside {

void Log::write(std::string line) {
    if (echo_) {
        std::fprintf(echo_, "log: %s\n", line.c_str());
    }
    lines_.push_back(std::move(line));
}

std::vector<std::string> Log::take_new() {
    std::vector<std::string> fresh(lines_.begin() + static_cast<long>(read_), lines_.end());
    read_ = lines_.size();
    return fresh;
}

}  // namespace curbside
