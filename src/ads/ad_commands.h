// Script commands of the ads: `ad SOURCE KIND ready|notready`, `ad finish|skip|fail` and
// `print ads`.
#pragma once

namespace curbside {

class ScriptRunner;

void register_ad_script_commands(ScriptRunner& runner);

}  // namespace curbside
