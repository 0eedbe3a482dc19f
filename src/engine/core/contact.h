// What a behaviour component is told about a physics contact.
#pragma once

#include "engine/core/math.h"

namespace curbside {

class Object;

struct Contact {
    // The object that holds the other rigid body (or the other trigger) ...
    Object* other = nullptr;
    // ... and the object of the other collider: a child collider reports itself, so a
    // chassis collider tagged on its own is seen as the chassis.
    Object* other_collider = nullptr;
    // Speed of the two bodies towards each other at the first contact, in m/s.
    float relative_speed = 0;
    Vec3 point;
    Vec3 normal;
};

}  // namespace curbside
