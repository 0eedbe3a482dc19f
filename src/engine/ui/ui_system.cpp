/*
 * Places the rectangles of the canvases, lists what to draw from them, and turns pointer and
 * back-key input into control changes. The hit test walks the same list that drawing uses,
 * backwards, so what is seen on top takes the pointer. Each simulate call renews a stale layout,
 * offers the back key to the open dialogs and then handles the pointer events; late_update lays
 * out again if the tree, the screen or a watched object changed meanwhile. A pointer that went
 * down on a control stays tied to it in holds_ until it goes up, wherever it moves.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/bindings.h"
#include "engine/core/object.h"

namespace curbside {

namespace {

bool running(const Component* c) {
    return c && c->active_and_enabled();
}

// The control that takes a pointer landing on `hit`: the nearest button, hold button or
// steering wheel at or above it.
Component* control_at(Object* hit) {
    // The hit object may be a button's icon rather than the button, so the walk goes up through
    // the parents. A switched-off control is passed over and one further up may answer, but a
    // button that is merely not interactable is still returned. The walk ends at the first canvas.
    for (Object* o = hit; o; o = o->parent()) {
        if (auto* b = o->get<Button>(); running(b)) {
            return b;
        }
        if (auto* h = o->get<HoldButton>(); running(h)) {
            return h;
        }
        if (auto* w = o->get<SteeringWheel>(); running(w)) {
            return w;
        }
        if (o->get<Canvas>()) {
            break;
        }
    }
    return nullptr;
}

// Clockwise on screen, in radians, of the object's turn about the view axis.
float screen_rotation(const Object& o) {
    Vec3 r = o.rotation().rotate({1, 0, 0});
    // atan2 counts anticlockwise with y up, so the sign is turned: an x axis pointing at (0, -1)
    // gives pi/2, a quarter turn clockwise.
    return -std::atan2(r.y, r.x);
}

// Brings a difference of two headings to the short way round: from 170 to -170 the difference is
// -340, which becomes 20.
float wrap_degrees(float d) {
    while (d > 180) {
        d -= 360;
    }
    while (d < -180) {
        d += 360;
    }
    return d;
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    engine_.screen().listen(this, [this] { layout(); });
}

UiSystem::~UiSystem() {
    engine_.screen().stop_listening(this);
}

void UiSystem::add(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) {
        canvases_.push_back(&canvas);
    }
    layout();
}

void UiSystem::remove(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

float UiSystem::screen_width() const {
    return static_cast<float>(engine_.screen().width());
}

float UiSystem::screen_height() const {
    return static_cast<float>(engine_.screen().height());
}

std::vector<Canvas*> UiSystem::sorted_canvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : canvases_) {
        if (c->active_and_enabled()) {
            out.push_back(c);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) {
            return a->sortOrder < b->sortOrder;
        }
        // Equal sort orders fall back to creation order, so the later canvas is drawn above.
        return a->object().creation_order() < b->object().creation_order();
    });
    return out;
}

void UiSystem::layout() {
    lay_out(true);
}

bool UiSystem::layout_stale() const {
    return !laid_out_ || laid_out_structure_ != engine_.scene().structure_revision() ||
           laid_out_width_ != screen_width() || laid_out_height_ != screen_height();
}

// A hidden object's place only changes with its tree or the screen, so the frames between
// such changes skip hidden dialogs: the full layout placed them already.
void UiSystem::lay_out(bool hidden_too) {
    float w = screen_width(), h = screen_height();
    for (Canvas* c : canvases_) {
        layout_children(c->object(), {}, c->size_for(w, h), hidden_too);
    }
    laid_out_ = true;
    // Read after the placing, so that the moves the layout itself made do not call for another
    // one.
    laid_out_moves_ = engine_.scene().watched_move_revision();
    laid_out_structure_ = engine_.scene().structure_revision();
    laid_out_width_ = w;
    laid_out_height_ = h;
}

void UiSystem::layout_children(Object& parent, Vec3 parent_centre, Vec3 parent_size,
                               bool hidden_too) {
    for (Object* child : parent.children()) {
        if (hidden_too) {
            // Its moves by code (a tween) call for the next layout.
            SceneGraph::set_watched(*child, true);
        } else if (!child->active()) {
            continue;
        }
        if (child->get<Canvas>()) {
            continue;  // a nested canvas lays out its own tree
        }
        UIRect* rect = child->get<UIRect>();
        // The parent's centre has to be given as seen from the group: for a group at x 100, a
        // centre at 0 becomes -100.
        if (!rect) {
            // A plain grouping object passes its parent's rectangle on.
            layout_children(*child, parent_centre - child->local_position(), parent_size,
                            hidden_too);
            continue;
        }
        // An anchor of (1, 1) in a 1280 by 720 parent centred on zero gives (640, 360); with an
        // offset of (-100, -50) the rectangle's centre lands on (540, 310).
        Vec3 anchor_point = rect->stretch
                                ? parent_centre
                                : parent_centre + Vec3{(rect->anchor.x - 0.5f) * parent_size.x,
                                                       (rect->anchor.y - 0.5f) * parent_size.y, 0};
        Vec3 local = child->local_position();
        if (!rect->laid_out_) {
            rect->offset_ = local;  // as authored: the offset from the anchor
            rect->laid_out_ = true;
        } else if (local != rect->last_local_) {
            // The new position is measured against the anchor point it was set under, not the
            // present one, so it also holds when the screen has changed since. With that anchor at
            // x 640, a move from 540 to 560 makes the offset -80.
            rect->offset_ = local - rect->last_anchor_;  // moved by code (a tween)
        }
        Vec3 placed = anchor_point + rect->offset_;
        if (placed != local) {
            child->set_local_position(placed);
        }
        rect->last_anchor_ = anchor_point;
        rect->last_local_ = placed;
        rect->laid_out_size_ = rect->stretch ? parent_size + rect->size : rect->size;
        layout_children(*child, {}, rect->laid_out_size_, hidden_too);
    }
}

Canvas* UiSystem::canvas_of(const Object& object) const {
    for (const Object* o = &object; o; o = o->parent()) {
        if (auto* c = o->get<Canvas>()) {
            return c;
        }
    }
    return nullptr;
}

Vec3 UiSystem::screen_to_canvas(const Canvas& canvas, float x, float y) const {
    float s = canvas.scale_for(screen_width(), screen_height());
    Vec3 origin = canvas.object().position();
    return origin + Vec3{(x - screen_width() / 2) / s, (screen_height() / 2 - y) / s, 0};
}

// The items hold string views into the components' sprite and text strings, so the list must be
// used before those change or go. Parents come before their children, which are therefore drawn
// over them. Places come from the last layout, while the scale follows the size passed in.
std::vector<UiDrawItem> UiSystem::draw_list(float sw, float sh) {
    std::vector<UiDrawItem> items;
    for (Canvas* canvas : sorted_canvases()) {
        float s = canvas->scale_for(sw, sh);
        Vec3 origin = canvas->object().position();
        // A switched-off button greys out its label and icons with it.
        auto visit = [&](auto&& self, Object& o, float inherited_alpha) -> void {
            if (!o.active()) {
                return;
            }
            if (&o != &canvas->object() && o.get<Canvas>()) {
                return;
            }
            UIRect* rect = o.get<UIRect>();
            Vec3 scale = o.lossy_scale();
            Vec3 size = rect ? rect->laid_out_size() : Vec3{0, 0, 0};
            Vec3 p = o.position() - origin;
            UiDrawItem base;
            base.object = &o;
            base.x = sw / 2 + p.x * s;
            base.y = sh / 2 - p.y * s;
            base.width = size.x * scale.x * s;
            base.height = size.y * scale.y * s;
            base.rotation = screen_rotation(o);
            base.pixel_scale = s;
            Color tint = Color::white();
            float child_alpha = inherited_alpha;
            if (auto* b = o.get<Button>(); running(b)) {
                tint = b->tint();
                if (!b->interactable) {
                    // Fades multiply down the tree: with an alpha of 0.5 at two nested disabled
                    // buttons, what lies below the inner one is drawn at 0.25. The button's own
                    // image takes only the fade from above, on top of its tint.
                    child_alpha *= b->disabledTint.a;
                }
            } else if (auto* hb = o.get<HoldButton>(); running(hb)) {
                tint = hb->tint();
            }
            tint.a *= inherited_alpha;
            if (auto* image = o.get<Image>(); running(image) && rect) {
                UiDrawItem item = base;
                item.kind = UiDrawItem::Kind::Image;
                item.color = {image->color.r * tint.r, image->color.g * tint.g,
                              image->color.b * tint.b, image->color.a * tint.a};
                item.sprite = image->sprite;
                item.fill = std::clamp(image->fill, 0.0f, 1.0f);
                items.push_back(item);
            }
            if (auto* text = o.get<Text>(); running(text) && !text->text.empty()) {
                UiDrawItem item = base;
                item.kind = UiDrawItem::Kind::Text;
                item.color = text->color;
                item.color.a *= inherited_alpha;
                if (!rect) {
                    item.width = item.height = 0;
                }
                item.text = text->text;
                item.font_pixels = text->size * scale.y * s;
                item.alignment =
                    text->alignment == "left" ? -1 : (text->alignment == "right" ? 1 : 0);
                item.bold = text->bold;
                item.wrap = text->wrap && rect;
                items.push_back(item);
            }
            for (Object* child : o.children()) {
                self(self, *child, child_alpha);
            }
        };
        visit(visit, canvas->object(), 1.0f);
    }
    return items;
}

Object* UiSystem::hit_test(float x, float y) {
    std::vector<UiDrawItem> items = draw_list(screen_width(), screen_height());
    // Walks from the last drawn item to the first. Text never takes a pointer, and the fill is not
    // looked at, so the empty part of a bar counts as well.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->kind != UiDrawItem::Kind::Image) {
            continue;
        }
        auto* image = it->object->get<Image>();
        if (!image || !image->raycastTarget) {
            continue;
        }
        // Undo the turn of the image (the steering wheel) before the rectangle test.
        float dx = x - it->x, dy = y - it->y;
        // In a 200 by 50 image turned a quarter clockwise, a point 80 below the centre comes out
        // as (80, 0), inside; left turned, it would miss the half height of 25.
        float c = std::cos(-it->rotation), s = std::sin(-it->rotation);
        float lx = dx * c - dy * s, ly = dx * s + dy * c;
        if (std::fabs(lx) <= it->width / 2 && std::fabs(ly) <= it->height / 2) {
            return const_cast<Object*>(it->object);
        }
    }
    return nullptr;
}

bool UiSystem::over(Object& object, float x, float y) {
    for (Object* o = hit_test(x, y); o; o = o->parent()) {
        if (o == &object) {
            return true;
        }
    }
    return false;
}

// The frame's one layout runs after the hooks and buttons, before drawing. Here, before
// the pointers are routed, only a changed tree or screen needs it (objects made by start
// hooks or scheduled calls, a dialog opened at the end of the last frame).
void UiSystem::dialog_opened(Dialog& dialog) {
    std::erase(dialogs_, &dialog);
    dialog.opened_ = ++dialogs_opened_;
    dialogs_.push_back(&dialog);
}

void UiSystem::dialog_closed(Dialog& dialog) {
    std::erase(dialogs_, &dialog);
}

Dialog* UiSystem::topmost_dialog() const {
    Dialog* top = nullptr;
    int top_order = 0;
    for (Dialog* d : dialogs_) {
        if (!d->active_and_enabled()) {
            continue;
        }
        // The canvas order comes before the opening order: a dialog on a canvas of order 5 stays
        // above one opened later on order 1. Without a canvas the order counts as 0.
        const Canvas* canvas = canvas_of(d->object());
        int order = canvas ? canvas->sortOrder : 0;
        if (!top || order > top_order || (order == top_order && d->opened_ > top->opened_)) {
            top = d;
            top_order = order;
        }
    }
    return top;
}

bool UiSystem::back_pressed() const {
    return engine_.input().pressed(keycode::kEscape) &&
           back_taken_in_frame_ != engine_.clock().frame_count();
}

void UiSystem::route_back_key() {
    if (!engine_.input().pressed(keycode::kEscape) ||
        back_taken_in_frame_ == engine_.clock().frame_count()) {
        return;
    }
    Dialog* top = topmost_dialog();
    if (!top) {
        return;
    }
    // Noted before the close runs, so code called from there already finds back_pressed false, and
    // a dialog with nothing to run still uses up the key.
    back_taken_in_frame_ = engine_.clock().frame_count();
    if (top->close) {
        top->close();
    } else {
        run_bindings(engine_, top->onBack, "the back key on " + top->object().name());
    }
}

void UiSystem::simulate(float) {
    if (layout_stale()) {
        layout();
    }
    // Before the every-frame hooks, so a screen's own back action sees the key already taken.
    route_back_key();
    for (const Input::PointerEvent& e : engine_.input().pointer_events()) {
        handle(e);
    }
}

// Between changes of the tree or the screen, only a moved UI object (a tween) can change
// what the layout gives, so frames without one skip it.
void UiSystem::late_update() {
    if (layout_stale()) {
        lay_out(true);
    } else if (laid_out_moves_ != engine_.scene().watched_move_revision()) {
        lay_out(false);
    }
}

void UiSystem::handle(const Input::PointerEvent& e) {
    using Phase = Input::PointerPhase;
    if (e.phase == Phase::Down) {
        if (holds_.count(e.id)) {
            return;  // a second down without an up: the first one still holds
        }
        // The topmost image that takes pointers decides: if it belongs to no control, the pointer
        // is dropped even with a button beneath.
        Component* control = control_at(hit_test(e.x, e.y));
        if (!control) {
            return;
        }
        holds_[e.id] = {control->object().ref(), e.x, e.y};
        if (auto* b = dynamic_cast<Button*>(control)) {
            b->pressed_look_ = b->interactable;
        } else if (auto* h = dynamic_cast<HoldButton*>(control)) {
            ++h->holders_;
        } else if (auto* w = dynamic_cast<SteeringWheel*>(control)) {
            // The first pointer keeps the wheel; a second one is held but does not turn it.
            if (w->holder_ < 0) {
                w->holder_ = e.id;
                Vec3 c = w->object().position();
                Canvas* canvas = canvas_of(w->object());
                Vec3 at = canvas ? screen_to_canvas(*canvas, e.x, e.y) : Vec3{};
                // Clockwise on screen is the turn to the right.
                w->grab_heading_ = -rad_to_deg(std::atan2(at.y - c.y, at.x - c.x));
            }
        }
        return;
    }
    auto it = holds_.find(e.id);
    // A pointer that did not go down on a control is ignored, so sliding onto a button does not
    // press it.
    if (it == holds_.end()) {
        return;
    }
    it->second.x = e.x;
    it->second.y = e.y;
    // Null when the control is gone: the steps below then do nothing but drop the hold on the up
    // event.
    Object* o = it->second.control.get();
    auto* b = o ? o->get<Button>() : nullptr;
    auto* h = o ? o->get<HoldButton>() : nullptr;
    auto* w = o ? o->get<SteeringWheel>() : nullptr;
    if (b) {
        // A press counts only if the pointer goes up over the button; sliding off clears the
        // pressed look and sliding back restores it.
        bool inside = over(*o, e.x, e.y);
        b->pressed_look_ = inside && b->interactable && e.phase == Phase::Move;
        if (e.phase == Phase::Up && inside) {
            b->press();
        }
    }
    if (w && w->holder_ == e.id) {
        Canvas* canvas = canvas_of(*o);
        Vec3 c = o->position();
        Vec3 at = canvas ? screen_to_canvas(*canvas, e.x, e.y) : Vec3{};
        if ((at - c).length() > 4) {  // at the very centre the heading means nothing
            float heading = -rad_to_deg(std::atan2(at.y - c.y, at.x - c.x));
            // Turns are summed from one event to the next, not from the first grab, so a drag past
            // the left side, where the heading jumps from 170 to -170, adds 20 degrees.
            w->set_angle(w->angle() + wrap_degrees(heading - w->grab_heading_));
            w->grab_heading_ = heading;
        }
        if (e.phase == Phase::Up) {
            w->holder_ = -1;
        }
    }
    if (e.phase == Phase::Up) {
        // Switching a hold button off sets its count to zero while a pointer may still be down, so
        // the later up event must not take it below zero.
        if (h && h->holders_ > 0) {
            --h->holders_;
        }
        holds_.erase(e.id);
    }
}

}  // namespace curbside
