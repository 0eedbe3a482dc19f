// The drawing surface in pixels: the window, or 1280 x 720 in a headless run. The backend
// sets its size; whatever is laid out by it (the UI) listens and follows at once.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace curbside {

class Screen {
  public:
    int width() const { return width_; }
    int height() const { return height_; }

    // Sizes below 1 pixel count as 1. Listeners hear of every call, in the order they came.
    void set_size(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
        for (auto& [owner, listener] : listeners_) {
            listener();
        }
    }

    void listen(const void* owner, std::function<void()> listener) {
        listeners_.emplace_back(owner, std::move(listener));
    }
    void stop_listening(const void* owner) {
        std::erase_if(listeners_, [owner](const auto& l) { return l.first == owner; });
    }

  private:
    int width_ = 1280;
    int height_ = 720;
    std::vector<std::pair<const void*, std::function<void()>>> listeners_;
};

}  // namespace curbside
