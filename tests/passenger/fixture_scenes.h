// Objects of the passenger scene for the component tests, as scene JSON.
#pragma once

#include "support/test_engine.h"

namespace curbside::test {

// The player's car: a body, the driving controller, the passenger car and its drop point.
inline constexpr const char* kPlayerCar = R"(
  {"name": "Car", "tag": "Player", "position": [0, 0, 0], "components": [
     {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider", "fields": {"size": [1.8, 1, 4]}}, {"type": "CarController"}, {"type": "PlayerContoler"}],
   "children": [{"name": "DropPoint", "tag": "Passenger", "position": [2, 0, 0]}]})";

// One route segment: a waiting passenger, its pick-up marker, drop-off and destination.
inline constexpr const char* kOneSegment = R"(
  {"name": "Vorrik", "position": [0, 0, 10],
   "components": [{"type": "Charactorcon", "fields": {"speed": 2}},
                  {"type": "Animator", "fields": {"parameters": ["Move", "MoveFalse"]}}]},
  {"name": "SpotPoint", "position": [0, 0, 10]},
  {"name": "Dropoff", "tag": "ParkingPos", "position": [0, 0, 100]},
  {"name": "Destination", "tag": "DestionTarget", "position": [10, 0, 100]})";

// The route spawner on the camera, with the twelve test segments of write_segment_templates.
inline constexpr const char* kRouteSpawner = R"(
  {"name": "Camera", "tag": "MainCamera", "components": [{"type": "VehicleHandler", "fields": {
     "Levels": [{"template": "seg1"}, {"template": "seg2"}, {"template": "seg3"},
                {"template": "seg4"}, {"template": "seg5"}, {"template": "seg6"},
                {"template": "seg7"}, {"template": "seg8"}, {"template": "seg9"},
                {"template": "seg10"}, {"template": "seg11"}, {"template": "seg12"}]}}]})";

// A traffic spawner with one traffic car standing by.
inline constexpr const char* kTraffic = R"(
  {"name": "Traffic", "tag": "TraficSpawner", "position": [5, 0, 5]},
  {"name": "TrafficCar0", "tag": "TrafficCar", "position": [20, 0, 0]})";

// Segment k (tagged "Segment"): a waiting passenger (tagged "Waiting") named after one of the
// four passengers, its pick-up marker, its drop-off and the delivered passenger's destination.
void write_segment_templates(TestEngine& t);

}  // namespace curbside::test
