// UI components: text labels, images with a fill amount, and buttons bound to operations.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace curbside {

class Text : public Component {
  public:
    std::string text;
    Color color = Color::white();
    float size = 32;  // font size in reference-resolution pixels
};

class Image : public Component {
  public:
    Color color = Color::white();
    // 0..1: how much of the image is drawn (a bar fills from its left edge).
    float fill = 1;
};

class Button : public Component {
  public:
    std::vector<OperationBinding> onClick;
    bool interactable = true;

    // Runs every bound operation in order, as a tap on the button does. Returns false when
    // the button cannot be pressed (switched off, inactive or not interactable).
    bool press();
};

void register_ui_components(ComponentRegistry& registry);

}  // namespace curbside
