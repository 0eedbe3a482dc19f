/*
 * Builds the JSON text of twelve route segments and writes them to the test engine as templates
 * "seg1" to "seg12", the names the spawner scene refers to.
 */
#include "passenger/fixture_scenes.h"

#include <string>

namespace curbside::test {

void write_segment_templates(TestEngine& t) {
    const char* passengers[] = {"Vorrik", "Tamsel", "Quenbo", "Lurdin"};
    for (int k = 1; k <= 12; ++k) {
        // Segments lie 20 units apart along z, so segment 1 is at 20 and segment 12 at 240. Names
        // repeat every four: segment 5 has index (5 - 1) % 4 = 0, Vorrik again.
        std::string z = std::to_string(k * 20);
        t.write_template("seg" + std::to_string(k), R"({"format": 1, "root": {
          "name": "Segment)" + std::to_string(k) + R"(", "tag": "Segment", "children": [
            {"name": ")" + std::string(passengers[(k - 1) % 4]) +
                                                        R"(", "tag": "Waiting",
             "position": [3, 0, )" + z + R"(],
             "components": [{"type": "Charactorcon", "fields": {"speed": 2}}]},
            {"name": "SpotPoint", "position": [3, 0, )" +
                                                        z + R"(]},
            {"name": "Dropoff", "tag": "ParkingPos", "position": [-3, 0, )" +
                                                        z + R"(]},
            {"name": "Destination", "tag": "DestionTarget", "position": [-9, 0, )" +
                                                        z + R"(]}]}})");
    }
}

}  // namespace curbside::test
