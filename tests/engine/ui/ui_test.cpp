// The canvas fits any window without stretching: anchored controls are hit where they are
// drawn at every window size; buttons run their bound operations on a tap that ends over
// them; the HUD's controls drive the car in the steering mode it has.
#include <gtest/gtest.h>

#include <functional>

#include "engine/app/app.h"
#include "engine/engine_setup.h"
#include "engine/ui/driving_controls.h"
#include "engine/ui/ui_system.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// A car as the HUD sees it: it keeps the input it is given.
class FakeCar : public Component, public DrivenVehicle {
  public:
    // These two flags choose the steering mode that the controls show: tilt hides both the wheel
    // and the arrows, otherwise wheel picks between the two. Tests change them directly and then
    // run a frame so that the controls follow.
    bool tilt = false;
    bool wheel = true;
    // It holds the last value passed to set_input and is not cleared between frames, so a test can
    // tell controls that stay silent from controls that write zeros.
    DrivingInput input;
    void set_input(const DrivingInput& i) override { input = i; }
    bool tilt_steering() const override { return tilt; }
    bool steering_wheel() const override { return wheel; }
    float speed_kmh() const override { return 0; }
    CarSoundState sound_state() const override { return {}; }
};

// An anchor is a fraction of the canvas and the position is an offset from it, with y upwards. On
// 1280x720, Pause sits at (1280 - 60, 720 - 35) = (1220, 685) from the bottom left, which is
// (1220, 35) in screen coordinates counted from the top. Left and Wheel overlap, which works
// because they are not shown together. Dialog follows the buttons, so it lies above them.
constexpr const char* kHud = R"({"format": 1, "objects": [
  {"id": "counter", "name": "Counter", "components": [{"type": "Probe", "fields": {"label": "counter"}}]},
  {"name": "Car", "tag": "Player", "components": [{"type": "FakeCar"}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Pause", "position": [-60, -35, 0], "components": [
      {"type": "UIRect", "fields": {"anchor": [1, 1, 0], "size": [100, 50, 0]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [
        {"ref": "counter", "component": "Probe", "operation": "Ping"},
        {"ref": "counter", "component": "Probe", "operation": "Ping"}]}}]},
    {"name": "Gas", "position": [-100, 100, 0], "components": [
      {"type": "UIRect", "fields": {"anchor": [1, 0, 0], "size": [120, 160, 0]}},
      {"type": "Image", "fields": {"sprite": "pedal"}}, {"type": "HoldButton"}]},
    {"name": "Stop", "position": [-250, 100, 0], "components": [
      {"type": "UIRect", "fields": {"anchor": [1, 0, 0], "size": [120, 160, 0]}},
      {"type": "Image", "fields": {"sprite": "pedal"}}, {"type": "HoldButton"}]},
    {"name": "Left", "position": [100, 100, 0], "components": [
      {"type": "UIRect", "fields": {"anchor": [0, 0, 0], "size": [120, 120, 0]}},
      {"type": "Image"}, {"type": "HoldButton"}]},
    {"name": "Right", "position": [250, 100, 0], "components": [
      {"type": "UIRect", "fields": {"anchor": [0, 0, 0], "size": [120, 120, 0]}},
      {"type": "Image"}, {"type": "HoldButton"}]},
    {"name": "Wheel", "position": [200, 150, 0], "components": [
      {"type": "UIRect", "fields": {"anchor": [0, 0, 0], "size": [240, 240, 0]}},
      {"type": "Image", "fields": {"sprite": "wheel"}}, {"type": "SteeringWheel"}]},
    {"name": "Dialog", "active": false, "components": [
      {"type": "UIRect", "fields": {"stretch": true, "size": [0, 0, 0]}},
      {"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}]},
    {"name": "Controls", "components": [{"type": "DrivingControls", "fields": {
      "steeringWheel": {"ref": "canvas/Wheel"}, "leftButton": {"ref": "canvas/Left"},
      "rightButton": {"ref": "canvas/Right"}, "accelerator": {"ref": "canvas/Gas"},
      "brake": {"ref": "canvas/Stop"}}}]}
  ]}
]})";

class UiTest : public ::testing::Test {
  protected:
    // FakeCar has to be registered before the load, because the scene names it as a component
    // type. The two pointers stay good as long as the test loads no other scene.
    void SetUp() override {
        t.engine().components().add<FakeCar>("FakeCar");
        t.load_inline(kHud);
        t.frames(1);
        counter = t.scene().find_named("Counter")->get<Probe>();
        car = t.scene().find_named("Car")->get<FakeCar>();
    }
    void screen(int w, int h) {
        t.engine().subsystem<App>().set_screen_size(w, h);
        t.frames(1);
    }
    // The search goes through the canvas because find_named passes over inactive objects, while
    // tests also need the hidden wheel, arrows and dialog.
    Object* ui(const char* name) { return t.scene().find_named("Canvas")->find_child(name); }
    Object* hit(float x, float y) { return t.engine().subsystem<UiSystem>().hit_test(x, y); }
    // Press and release fall in separate frames, so that the UI sees the button held before the
    // pointer goes up.
    void tap(int id, float x, float y) {
        t.engine().input().pointer(id, Input::PointerPhase::Down, x, y);
        t.frames(1);
        t.engine().input().pointer(id, Input::PointerPhase::Up, x, y);
        t.frames(1);
    }
    TestEngine t;
    Probe* counter = nullptr;
    FakeCar* car = nullptr;
};

TEST_F(UiTest, AnchoredButtonIsHitWhereItIsDrawnAtEveryWindowSize) {
    // The canvas keeps at least 1280x720 units in view, so the scale is the smaller of width /
    // 1280 and height / 720. For 1000x1000 that is 0.78125, which puts the centre at x = 1000 - 60
    // * 0.78125 = 953.125 and y = 35 * 0.78125 = 27.34375.
    struct Case {
        int width, height;
        float x, y;   // the pause button's centre on that screen, worked out by hand
        float scale;  // reference pixels to screen pixels
    };
    const Case cases[] = {
        {1280, 720, 1220, 35, 1},
        {1920, 1080, 1830, 52.5f, 1.5f},
        {1000, 1000, 953.125f, 27.34375f, 0.78125f},  // square: more canvas top and bottom
        {720, 1280, 686.25f, 19.6875f, 0.5625f},      // portrait
    };
    Object* pause = t.scene().find_named("Pause");
    for (const Case& c : cases) {
        screen(c.width, c.height);
        EXPECT_EQ(hit(c.x, c.y), pause) << c.width << "x" << c.height;
        // The button is 100x50 units, so it reaches 50 to each side and 25 up and down from its
        // centre. Offsets of 45 and 20 fall inside, while 55 to the left and 30 below fall just
        // outside.
        EXPECT_EQ(hit(c.x - 45 * c.scale, c.y + 20 * c.scale), pause) << "inside its corner";
        EXPECT_EQ(hit(c.x - 55 * c.scale, c.y), nullptr) << "left of it";
        EXPECT_EQ(hit(c.x, c.y + 30 * c.scale), nullptr) << "below it";
    }
}

TEST_F(UiTest, ANewWindowSizeMovesAnchoredObjectsAtOnce) {
    Object* pause = t.scene().find_named("Pause");
    // Positions count from the canvas centre: 1280 / 2 - 60 = 580 and 720 / 2 - 35 = 325. In the
    // square window the canvas is 1280 units high, so y becomes 640 - 35 = 605 while x stays.
    EXPECT_EQ(pause->position(), Vec3(580, 325, 0));
    // The size is set on App directly, since the screen() helper would run a frame and hide a
    // layout that only catches up later.
    t.engine().subsystem<App>().set_screen_size(1000, 1000);  // no frame in between
    EXPECT_EQ(pause->position(), Vec3(580, 605, 0)) << "the canvas grew upwards";
}

TEST_F(UiTest, TapRunsEveryBindingAndATapThatLeavesTheButtonDoesNot) {
    // The scene lists the same Ping twice under onClick, so one tap counts 2. A count of 1 would
    // mean that only one binding ran.
    tap(0, 1220, 35);
    EXPECT_EQ(counter->pings, 2) << "both bindings ran";

    t.engine().input().pointer(0, Input::PointerPhase::Down, 1220, 35);
    t.frames(1);
    // The pressed look is read while the pointer is still down. It proves that the press did reach
    // the button, so the missing ping below is due to where the pointer was let go.
    EXPECT_TRUE(t.scene().find_named("Pause")->get<Button>()->pressed_look());
    // The move and the release arrive within one frame, so the button has to judge by where the
    // pointer ended and not by a frame spent outside it.
    t.engine().input().pointer(0, Input::PointerPhase::Move, 900, 300);
    t.engine().input().pointer(0, Input::PointerPhase::Up, 900, 300);
    t.frames(1);
    EXPECT_EQ(counter->pings, 2) << "let go away from the button";

    t.scene().find_named("Pause")->get<Button>()->interactable = false;
    tap(0, 1220, 35);
    EXPECT_EQ(counter->pings, 2) << "a disabled button does nothing";
}

TEST_F(UiTest, ADialogAboveTakesThePointerFromWhatLiesBelow) {
    // The dialog stretches over the whole canvas and has an Image but no Button. It therefore
    // catches the tap without doing anything, and the half-transparent colour does not let the
    // pointer through.
    ui("Dialog")->set_active(true);
    t.frames(1);
    tap(0, 1220, 35);
    EXPECT_EQ(counter->pings, 0);
    EXPECT_EQ(hit(1220, 35), ui("Dialog"));
}

TEST_F(UiTest, TwoTouchesHoldThePedalAndAnArrowAtOnce) {
    // The controls read the steering mode while a frame runs, so one has to pass before the arrows
    // can be touched.
    car->wheel = false;  // the arrow buttons
    t.frames(1);
    EXPECT_FALSE(ui("Wheel")->active());
    EXPECT_TRUE(ui("Left")->active());
    // Gas: anchored bottom right at (-100, 100) -> screen (1180, 620); Left at (100, 620).
    t.engine().input().pointer(3, Input::PointerPhase::Down, 1180, 620);
    // The two touches have different ids, which is what ties each finger to its own control.
    // Releasing id 4 must end the arrow's hold and leave the pedal held by id 3.
    t.engine().input().pointer(4, Input::PointerPhase::Down, 100, 620);
    t.frames(2);
    EXPECT_EQ(car->input.throttle, 1);
    EXPECT_EQ(car->input.steer, -1);
    t.engine().input().pointer(4, Input::PointerPhase::Up, 100, 620);
    t.frames(1);
    EXPECT_EQ(car->input.steer, 0);
    EXPECT_EQ(car->input.throttle, 1) << "the other finger still holds the pedal";
}

TEST_F(UiTest, DraggingTheWheelSteersAndItTurnsBackWhenLetGo) {
    // Wheel centre at (200, 150) from the bottom left: screen (200, 570). Grab its top and
    // drag a quarter turn clockwise to its right side.
    t.engine().input().pointer(0, Input::PointerPhase::Down, 200, 470);
    t.frames(1);
    // From the centre (200, 570) this point lies 70 right and 70 up, which is 45 degrees past the
    // top. The next one lies straight to the right, at 90. The grab at (200, 470) is 100 pixels
    // from the centre, inside the wheel's half size of 120.
    t.engine().input().pointer(0, Input::PointerPhase::Move, 270, 500);
    t.engine().input().pointer(0, Input::PointerPhase::Move, 300, 570);
    t.frames(2);
    EXPECT_NEAR(car->input.steer, 0.5f, 0.01f) << "90 of 180 degrees to the right";
    t.engine().input().pointer(0, Input::PointerPhase::Up, 300, 570);
    // The wheel turns back over time, so the test gives it half a second and then expects exactly
    // 0, not just a small remainder.
    t.seconds(0.5);
    EXPECT_EQ(car->input.steer, 0);
}

TEST_F(UiTest, KeyboardGamepadAndTiltDriveTheCar) {
    Input& in = t.engine().input();
    in.key_down("w");
    in.key_down("a");
    t.frames(1);
    EXPECT_EQ(car->input.throttle, 1);
    EXPECT_EQ(car->input.steer, -1);
    // The keys go up before the gamepad is set, so the values that follow can come from the
    // gamepad alone.
    in.key_up("w");
    in.key_up("a");
    in.set_gamepad({true, 0.5f, 0.25f, 0.0f});
    t.frames(1);
    EXPECT_EQ(car->input.throttle, -0.25f) << "the left trigger is the brake pedal";
    // Only a lower bound is checked for the stick pushed to 0.5, while the trigger's 0.25 has to
    // arrive exactly, with its sign turned.
    EXPECT_GT(car->input.steer, 0.4f);
    // The gamepad is cleared so that its stick cannot mix into the tilt steering below.
    in.set_gamepad({});

    car->tilt = true;
    t.frames(1);
    EXPECT_FALSE(ui("Wheel")->active());
    EXPECT_FALSE(ui("Left")->active());
    in.key_down("e");  // tilts the emulated device to the right
    // The emulated tilt builds up gradually: after 0.1 s it has to be partway, between 0.3 and
    // 0.7, and after another 0.5 s at the full 1. A tilt that jumped at once would break the upper
    // bound.
    t.seconds(0.1);
    EXPECT_GT(car->input.steer, 0.3f);
    EXPECT_LT(car->input.steer, 0.7f) << "tilting takes a moment";
    t.seconds(0.5);
    EXPECT_EQ(car->input.steer, 1);
    in.key_up("e");
    in.set_accelerometer_tilt(-0.25f);
    t.frames(1);
    // The steering is twice the reported tilt: -0.25 gives -0.5.
    EXPECT_NEAR(car->input.steer, -0.5f, 1e-4f) << "a real accelerometer takes over";
}

// Every source's brake pedal becomes the same input: a negative throttle, which the car
// turns into braking while it rolls forward and reversing once it has stopped. Both pedals
// at once brake without driving.
TEST_F(UiTest, EveryBrakePedalReversesAndBothPedalsBrake) {
    Input& in = t.engine().input();
    // One way of braking, together with the steering mode it is tried in. Calling hold with true
    // presses the brake and calling it with false lets go, so the loop can treat keys, trigger and
    // touch alike.
    struct Case {
        const char* source;
        bool wheel, tilt;
        std::function<void(bool)> hold;
    };
    auto key = [&](const char* name) {
        // The name is captured by value because the parameter is gone once key() returns, while
        // the inner function is called later. The input is captured by reference and outlives the
        // cases.
        return [&in, name](bool down) { down ? in.key_down(name) : in.key_up(name); };
    };
    auto touch = [&](float x, float y) {
        return [&in, x, y](bool down) {
            in.pointer(7, down ? Input::PointerPhase::Down : Input::PointerPhase::Up, x, y);
        };
    };
    // Stop: anchored bottom right at (-250, 100) -> screen (1030, 620).
    const Case cases[] = {
        {"S", true, false, key("s")},
        {"Down", true, false, key("down")},
        {"left trigger", true, false,
         [&in](bool down) {
             in.set_gamepad({down, 0, down ? 1.0f : 0.0f, 0});
         }},
        {"pedal with the wheel", true, false, touch(1030, 620)},
        {"pedal with the arrows", false, false, touch(1030, 620)},
        {"pedal with tilt", false, true, touch(1030, 620)},
    };
    // The cases share one car and one engine, so each must leave everything released. The last
    // check of a pass also guarantees that the next one starts from a zero input.
    for (const Case& c : cases) {
        car->wheel = c.wheel;
        car->tilt = c.tilt;
        // The frame lets the controls switch to the case's mode before the brake is pressed.
        t.frames(1);
        c.hold(true);
        t.frames(2);
        EXPECT_EQ(car->input, (DrivingInput{-1, 0, 0, false})) << c.source;
        // The keyboard's gas is added to each source, so the pedals may come from different
        // devices. The throttle goes from -1 to 0 and the separate brake value rises to 1.
        in.key_down("w");
        t.frames(1);
        EXPECT_EQ(car->input, (DrivingInput{0, 1, 0, false})) << c.source << " with the gas";
        in.key_up("w");
        c.hold(false);
        t.frames(2);
        EXPECT_EQ(car->input, DrivingInput{}) << c.source << " let go";
    }
}

TEST_F(UiTest, AnInputGivenTheCarElsewhereHoldsUntilThePlayerActs) {
    Input& in = t.engine().input();
    car->set_input({1, 0, 0, false});  // a scripted session's drive
    // Several idle frames pass, since controls that wrote zeros on each frame would wipe out the
    // throttle set from outside.
    t.frames(3);
    EXPECT_EQ(car->input.throttle, 1) << "idle controls leave it be";
    in.key_down("s");
    t.frames(1);
    EXPECT_EQ(car->input, (DrivingInput{-1, 0, 0, false}));
    in.key_up("s");
    t.frames(1);
    EXPECT_EQ(car->input, DrivingInput{}) << "letting go is an act too";

    // Switched off and on again (the autopilot's way), the controls speak up at once.
    car->set_input({0.5f, 0, 0, false});
    // No frame runs between off and on, and nothing is touched. The zero input afterwards can
    // therefore only come from the controls reporting once after being enabled, even though they
    // are idle.
    ui("Controls")->get<DrivingControls>()->set_enabled(false);
    ui("Controls")->get<DrivingControls>()->set_enabled(true);
    t.frames(1);
    EXPECT_EQ(car->input, DrivingInput{});
}

TEST_F(UiTest, AHiddenDialogFitsTheWindowItOpensIn) {
    screen(1000, 1000);  // the canvas grows upwards while the dialog is hidden
    ui("Dialog")->set_active(true);
    t.frames(1);
    // The two points are 990 pixels apart in height. At the scale of 0.78125 a dialog still 720
    // units high would cover only 562.5 pixels, so it could not be hit at both.
    EXPECT_EQ(hit(500, 5), ui("Dialog"));
    EXPECT_EQ(hit(995, 995), ui("Dialog"));
}

// The back key: the topmost open dialog (highest canvas, then the last shown) takes it and
// runs its close; a dialog with nothing bound swallows it; a screen sees it only when no
// dialog is open.
class BackKeyTest : public ::testing::Test {
  protected:
    // First pings a, while Second and Ad both ping b, and Stuck has no binding. The dialogs start
    // hidden, so each test decides the order in which they are shown. Ad's canvas has sort order 5
    // and therefore lies above Low, whatever was shown last.
    void SetUp() override {
        t.load_inline(R"({"format": 1, "objects": [
          {"id": "a", "name": "A", "components": [{"type": "Probe", "fields": {"label": "a"}}]},
          {"id": "b", "name": "B", "components": [{"type": "Probe", "fields": {"label": "b"}}]},
          {"name": "Low", "components": [{"type": "Canvas"}], "children": [
            {"name": "First", "active": false, "components": [{"type": "UIRect"},
              {"type": "Dialog", "fields": {"onBack": [
                {"ref": "a", "component": "Probe", "operation": "Ping"}]}}]},
            {"name": "Second", "active": false, "components": [{"type": "UIRect"},
              {"type": "Dialog", "fields": {"onBack": [
                {"ref": "b", "component": "Probe", "operation": "Ping"}]}}]},
            {"name": "Stuck", "active": false, "components": [{"type": "UIRect"}, {"type": "Dialog"}]}]},
          {"name": "High", "components": [{"type": "Canvas", "fields": {"sortOrder": 5}}], "children": [
            {"name": "Ad", "active": false, "components": [{"type": "UIRect"},
              {"type": "Dialog", "fields": {"onBack": [
                {"ref": "b", "component": "Probe", "operation": "Ping"}]}}]}]}
        ]})");
        t.frames(1);
        a = t.scene().find_named("A")->get<Probe>();
        b = t.scene().find_named("B")->get<Probe>();
    }
    // The canvas is found first and the dialog as its child, because a hidden dialog cannot be
    // found by name across the scene.
    Object* dialog(const char* canvas, const char* name) {
        return t.scene().find_named(canvas)->find_child(name);
    }
    // Presses the back key for one frame; true when the screen would have seen it.
    bool back() {
        Input& input = t.engine().input();
        input.key_down("escape");
        // The dialogs take the key in the frame's UI step, before the screens' hooks.
        t.engine().clock().begin_frame(1.0 / 60);
        // Only the UI step runs, with no time passing. The question below has to come after it,
        // since an open dialog takes the key there, and before end_frame closes the frame. The key
        // goes up at the end, so each call to back() is a fresh press.
        t.engine().subsystem<UiSystem>().simulate(0);
        bool screen_sees = t.engine().subsystem<UiSystem>().back_pressed();
        input.end_frame();
        input.key_up("escape");
        return screen_sees;
    }
    UiSystem& ui() { return t.engine().subsystem<UiSystem>(); }
    TestEngine t;
    Probe* a = nullptr;
    Probe* b = nullptr;
};

TEST_F(BackKeyTest, TheTopmostDialogClosesFirstAndTheScreenHearsOnlyWhenNoneIsOpen) {
    EXPECT_TRUE(back()) << "no dialog: the screen's own back action runs";

    Object* first = dialog("Low", "First");
    Object* second = dialog("Low", "Second");
    first->set_active(true);
    second->set_active(true);
    // No frame has run since the dialogs were shown, so the order of showing has to be known at
    // once.
    EXPECT_EQ(ui().topmost_dialog(), second->get<Dialog>());
    // The bound Ping only counts and does not hide anything, so Second is still open after taking
    // the key and has to be closed by hand.
    EXPECT_FALSE(back());
    EXPECT_EQ(b->pings, 1) << "the last shown dialog took the key";
    EXPECT_EQ(a->pings, 0);

    second->set_active(false);
    // Shown again, a dialog is on top again; the ad's higher canvas is above both.
    second->set_active(true);
    Object* ad = dialog("High", "Ad");
    ad->set_active(true);
    // Hiding and showing First makes it the last one shown of all, which puts it above Second but
    // still below Ad. Once Ad is hidden, First is on top and its binding raises a to 1.
    first->set_active(false);
    first->set_active(true);
    EXPECT_EQ(ui().topmost_dialog(), ad->get<Dialog>()) << "a higher canvas is drawn above";
    ad->set_active(false);
    EXPECT_EQ(ui().topmost_dialog(), first->get<Dialog>());
    EXPECT_FALSE(back());
    EXPECT_EQ(a->pings, 1);
}

TEST_F(BackKeyTest, ADialogWithNothingBoundSwallowsTheKey) {
    Object* stuck = dialog("Low", "Stuck");
    stuck->set_active(true);
    EXPECT_FALSE(back());
    // The second press shows that swallowing the key does not wear off while the dialog stays
    // open.
    EXPECT_FALSE(back());
    EXPECT_TRUE(stuck->active_self()) << "it stays up";
    EXPECT_EQ(a->pings + b->pings, 0);
    stuck->set_active(false);
    EXPECT_TRUE(back());
    EXPECT_EQ(ui().topmost_dialog(), nullptr);
}

TEST_F(BackKeyTest, ADialogMadeByCodeRunsItsClose) {
    Object* second = dialog("Low", "Second");
    int closes = 0;
    // Second already has a Dialog bound to ping b, and the close given here takes precedence over
    // it. The function writes to a local variable, so it may only run while this test body does.
    make_dialog(*second, [&] { ++closes; });
    second->set_active(true);
    EXPECT_FALSE(back());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(b->pings, 0) << "the code's close runs in place of the scene's binding";
}

}  // namespace
}  // namespace curbside::test
