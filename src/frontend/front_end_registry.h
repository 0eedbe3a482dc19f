// Registers the front end's and the ads' components and script commands.
#pragma once

namespace curbside {

class ComponentRegistry;
class ScriptRunner;

void register_front_end_and_ads(ComponentRegistry& registry);
void register_front_end_and_ads_commands(ScriptRunner& runner);

}  // namespace curbside
