#include "frontend/store_notice.h"

#include <string>
#include <variant>

#include "engine/core/object.h"
#include "engine/core/scene_graph.h"
#include "engine/ui/ui.h"
#include "state/progress_store.h"

namespace curbside {

void StoreNoticeDialog::Close() {
    engine().scene().destroy_deferred(&object());
}

void StoreNotices::late_update() {
    if (shown_.get() != nullptr) {
        return;  // One at a time: the next waits until this one is closed.
    }
    auto* store = engine_.service<ProgressStore>();
    if (store == nullptr) {
        return;
    }
    std::string notice = store->take_notice();
    if (notice.empty()) {
        return;
    }
    // The log keeps every notice, also when the dialog cannot be shown.
    engine_.log().write("progress: " + notice);
    auto def = engine_.library().template_def(kTemplate);
    if (auto* error = std::get_if<std::string>(&def)) {
        engine_.log().write("progress notice: " + *error);
        return;
    }
    Object* dialog = engine_.instantiate(TemplateRef(std::get<const TemplateDef*>(def)));
    if (dialog == nullptr) {
        return;
    }
    // It stays up over a scene load, so a notice on the splash is still read in the menu.
    dialog->mark_survives_loads();
    shown_ = ObjectRef(dialog);
    if (auto* component = dialog->get<StoreNoticeDialog>()) {
        if (Object* text = component->message.get()) {
            if (auto* label = text->get<Text>()) {
                label->text = notice;
            }
        }
    }
}

void register_store_notice(ComponentRegistry& registry) {
    registry.add<StoreNoticeDialog>("StoreNoticeDialog")
        .field("message", &StoreNoticeDialog::message)
        .operation("Close", &StoreNoticeDialog::Close);
}

}  // namespace curbside
