// What the player is told about their progress file: a notice of the opening (a damaged file
// kept aside, a file that cannot be written) or of a save that failed, shown as a dialog over
// whatever screen is up, one notice at a time, until the player closes it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"

namespace curbside {

// The dialog itself; its OK button closes it.
class StoreNoticeDialog : public Component {
  public:
    ObjectRef message;  // the text of the notice

    void Close();
};

// Watches the progress store and puts each new notice on screen.
class StoreNotices : public EngineSystem {
  public:
    explicit StoreNotices(Engine& engine) : engine_(engine) {}
    void late_update() override;

    // The dialog's template, under the assets' templates.
    static constexpr const char* kTemplate = "store/notice";

  private:
    Engine& engine_;
    ObjectRef shown_;
};

void register_store_notice(ComponentRegistry& registry);

}  // namespace curbside
