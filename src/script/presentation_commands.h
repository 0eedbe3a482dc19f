// Script commands of the presentation: what was played, opened and drawn.
#pragma once

namespace curbside {

class ScriptRunner;

// print played, print url, print color NAME, screenshot FILE, pointer ID PHASE X Y.
void register_presentation_commands(ScriptRunner& runner);

}  // namespace curbside
