// The engine log: short fixed texts written at notable moments. Tests read it back. It keeps
// the newest kKept lines (at least), so that a long session's log stays small.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace curbside {

class Log {
  public:
    static constexpr size_t kKept = 1000;

    void write(std::string line);
    // Lines written since the last call, of those still kept.
    std::vector<std::string> take_new();
    // The lines kept: the newest kKept at least, at most twice as many.
    const std::vector<std::string>& lines() const { return lines_; }
    // Also writes each line to this stream (stderr in a windowed run); null for none.
    void echo_to(std::FILE* stream) { echo_ = stream; }

  private:
    std::vector<std::string> lines_;
    size_t read_ = 0;
    std::FILE* echo_ = nullptr;
};

}  // namespace curbside
