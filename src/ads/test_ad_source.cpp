/*
 * Stands in for real ad packages with screens made from templates and timers set in ads.json.
 * Mediation and Network adapt the interfaces the ad manager uses to one TestAdSources, which holds
 * readiness, pending loads, banners and the list of open screens. Showing an ad spends its
 * readiness, starts the next load, puts up a template and stops game time and sound. The screen's
 * own buttons or a script command then end it, which takes it off the list, lets the game go on
 * and delivers a rewarded outcome. late_update finishes loads and keeps the game held.
 */
#include "ads/test_ad_source.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "engine/scene/data_file.h"
#include "engine/scene/scene_library.h"
#include "engine/ui/ui.h"

namespace curbside {

namespace {

constexpr std::string_view kInterstitialTemplate = "ads/test_interstitial";
constexpr std::string_view kRewardedTemplate = "ads/test_rewarded";
constexpr std::string_view kBannerTemplate = "ads/test_banner";
constexpr std::string_view kNetworkBannerTemplate = "ads/test_network_banner";
constexpr std::string_view kToastTemplate = "ads/toast";

// What the test sources pass with the mediation package's rewarded events.
constexpr const char* kTestAdNetwork = "test";
constexpr const char* kTestRewardedPlacement = "DefaultRewardedVideo";

// A missing object, or one without a Text component, is passed over, so a template may leave the
// label out.
void set_text(Object* object, const std::string& text) {
    if (object) {
        if (auto* label = object->get<Text>()) {
            label->text = text;
        }
    }
}

}  // namespace

std::string_view to_string(AdSourceKind source) {
    return source == AdSourceKind::Mediation ? "mediation" : "network";
}

std::string_view to_string(AdKind kind) {
    return kind == AdKind::Interstitial ? "interstitial" : "rewarded";
}

// --- the two sources, as the ad manager sees them ---------------------------------------

class TestAdSources::Mediation : public MediationAds {
  public:
    // Keeps no ad state of its own beyond the event handlers; the owner passed in also owns this
    // adapter, so the reference stays valid for its whole life.
    explicit Mediation(TestAdSources& s) : s_(s) {}

    bool runtime_initialized() const override { return s_.mediation_runtime_; }
    // Takes effect at once, whereas the network becomes initialised only after its configured
    // wait.
    void initialize_runtime() override { s_.mediation_runtime_ = true; }
    void show_banner_top() override { s_.show_banner(AdSourceKind::Mediation, kBannerTemplate); }

    bool interstitial_ready() const override {
        return s_.ready(AdSourceKind::Mediation, AdKind::Interstitial);
    }
    void load_interstitial() override {
        // Starts a timer at most; the ad becomes ready in a later late_update, not during this
        // call.
        s_.start_load(s_.state(AdSourceKind::Mediation, AdKind::Interstitial));
    }
    void show_interstitial() override { s_.show(AdSourceKind::Mediation, AdKind::Interstitial); }

    bool rewarded_ready() const override {
        return s_.ready(AdSourceKind::Mediation, AdKind::Rewarded);
    }
    void load_rewarded() override {
        s_.start_load(s_.state(AdSourceKind::Mediation, AdKind::Rewarded));
    }
    void show_rewarded() override { s_.show(AdSourceKind::Mediation, AdKind::Rewarded); }

    Subscription subscribe_rewarded_completed(RewardedHandler handler) override {
        // Both maps draw from one counter that starts at 1, so an id belongs to one event only,
        // and 0, the manager's initial value, names no handler. Erasing an id that is not there
        // does nothing.
        completed_[next_] = std::move(handler);
        return next_++;
    }
    void unsubscribe_rewarded_completed(Subscription subscription) override {
        completed_.erase(subscription);
    }
    Subscription subscribe_rewarded_skipped(RewardedHandler handler) override {
        skipped_[next_] = std::move(handler);
        return next_++;
    }
    void unsubscribe_rewarded_skipped(Subscription subscription) override {
        skipped_.erase(subscription);
    }

    void show_toast_long(std::string_view message) override { s_.toast(message); }

    void raise(bool completed) {
        // Copied first: a handler may unsubscribe itself.
        auto handlers = completed ? completed_ : skipped_;
        // The loop runs over the copy, so a handler that another one unsubscribes during this
        // round is still called once more.
        for (auto& [id, handler] : handlers) {
            handler(kTestAdNetwork, kTestRewardedPlacement);
        }
    }

  private:
    TestAdSources& s_;
    std::map<Subscription, RewardedHandler> completed_;
    std::map<Subscription, RewardedHandler> skipped_;
    Subscription next_ = 1;
};

class TestAdSources::Network : public NetworkAds {
  public:
    explicit Network(TestAdSources& s) : s_(s) {}

    void initialize(std::string_view game_id, bool test_mode) override {
        if (game_id.empty()) {
            s_.engine_.log().write("network ads: no game id, initialisation fails");
            return;
        }
        if (!test_mode) {
            s_.engine_.log().write("network ads: this build serves test ads only");
        }
        // Repeated calls, such as the manager's call after each network interstitial, neither
        // restart a running wait nor undo a finished one.
        if (!s_.network_initialized_ && !s_.network_init_due_) {
            s_.network_init_due_ = s_.now() + s_.settings_.network_initialise_seconds;
        }
    }
    bool initialized() const override { return s_.network_initialized_; }

    bool ready() const override { return s_.ready(AdSourceKind::Network, AdKind::Interstitial); }
    void show() override { s_.show(AdSourceKind::Network, AdKind::Interstitial); }
    void show(std::string_view /*placement*/, ResultCallback on_result) override {
        // A refused show calls back before this method returns, so the caller has to be ready for
        // its result at that point. The callback is copied into the inner call, which leaves this
        // one usable.
        if (!s_.show(AdSourceKind::Network, AdKind::Rewarded, on_result) && on_result) {
            on_result(ShowResult::Failed);
        }
    }

    // Only chooses the template, so it has to be called before show_banner to have an effect.
    void set_banner_position_top_centre() override { top_centre_ = true; }
    void show_banner(std::string_view /*placement*/) override {
        s_.show_banner(AdSourceKind::Network,
                       top_centre_ ? kNetworkBannerTemplate : kBannerTemplate);
    }

  private:
    TestAdSources& s_;
    bool top_centre_ = false;
};

// --- the sources ---------------------------------------------------------------------------

TestAdSources::TestAdSources(Engine& engine)
    : engine_(engine),
      mediation_(std::make_unique<Mediation>(*this)),
      network_(std::make_unique<Network>(*this)) {
    // Settings come first because the lines below copy them into the state of each kind.
    read_settings();
    // All four pairs of source and kind are entered here. The const state() relies on that, since
    // at() throws for a missing key.
    auto init = [&](AdSourceKind s, AdKind k, const KindSettings& ks) {
        KindState& state = kinds_[{s, k}];
        state.settings = ks;
        state.ready = ks.ready;
    };
    init(AdSourceKind::Mediation, AdKind::Interstitial, settings_.mediation_interstitial);
    init(AdSourceKind::Mediation, AdKind::Rewarded, settings_.mediation_rewarded);
    init(AdSourceKind::Network, AdKind::Interstitial, settings_.network_interstitial);
    init(AdSourceKind::Network, AdKind::Rewarded, settings_.network_rewarded);
}

// Defined here because the owning pointers need the complete Mediation and Network types to delete
// them, and those are declared in this file only.
TestAdSources::~TestAdSources() = default;

AdSources TestAdSources::sources() {
    return {mediation_.get(), network_.get()};
}

// Fills a local Settings and assigns it only once the whole file has been read. Any error is
// logged and leaves settings_ as it was, so half a file has no effect.
void TestAdSources::read_settings() {
    std::filesystem::path file = engine_.assets_dir() / "ads.json";
    auto seconds = [](const DataField& f, double& out) {
        double v = f.number();
        if (v < 0) {
            f.expected("a number of seconds, 0 or more");
        }
        out = v;
    };
    // Both keys are optional; one that is absent leaves the default already in out.
    auto kind = [&](const DataField& f, KindSettings& out) {
        f.only({"ready", "load_seconds"});
        if (std::optional<DataField> ready = f.find("ready")) {
            out.ready = ready->boolean();
        }
        if (std::optional<DataField> load = f.find("load_seconds")) {
            seconds(*load, out.load_seconds);
        }
    };
    auto read = [&](const DataField& top) {
        check_format(top, 1);
        top.only({"format", "video_seconds", "toast_seconds", "interstitial_interval_seconds",
                  "mediation", "network"});
        Settings s;
        if (std::optional<DataField> f = top.find("interstitial_interval_seconds")) {
            seconds(*f, s.interstitial_interval_seconds);
        }
        if (std::optional<DataField> f = top.find("video_seconds")) {
            seconds(*f, s.video_seconds);
        }
        if (std::optional<DataField> f = top.find("toast_seconds")) {
            seconds(*f, s.toast_seconds);
        }
        if (std::optional<DataField> m = top.find("mediation")) {
            m->only({"interstitial", "rewarded"});
            if (std::optional<DataField> f = m->find("interstitial")) {
                kind(*f, s.mediation_interstitial);
            }
            if (std::optional<DataField> f = m->find("rewarded")) {
                kind(*f, s.mediation_rewarded);
            }
        }
        if (std::optional<DataField> n = top.find("network")) {
            n->only({"initialise_seconds", "interstitial", "rewarded"});
            if (std::optional<DataField> f = n->find("initialise_seconds")) {
                seconds(*f, s.network_initialise_seconds);
            }
            if (std::optional<DataField> f = n->find("interstitial")) {
                kind(*f, s.network_interstitial);
            }
            if (std::optional<DataField> f = n->find("rewarded")) {
                kind(*f, s.network_rewarded);
            }
        }
        return s;
    };
    auto result = read_data_file<Settings>(file, read);
    if (auto* error = std::get_if<std::string>(&result)) {
        engine_.log().write("test ads: " + *error + "; no ad is ready");
        return;
    }
    settings_ = std::get<Settings>(result);
}

double TestAdSources::now() const {
    // Real time, because an open ad sets the time scale to 0 and its countdown, loads and toasts
    // still have to run on.
    return engine_.clock().real_time();
}

TestAdSources::KindState& TestAdSources::state(AdSourceKind source, AdKind kind) {
    return kinds_[{source, kind}];
}

const TestAdSources::KindState& TestAdSources::state(AdSourceKind source, AdKind kind) const {
    return kinds_.at({source, kind});
}

bool TestAdSources::source_up(AdSourceKind source) const {
    return source == AdSourceKind::Mediation ? mediation_runtime_ : network_initialized_;
}

// The interval is shared by both sources and applies to interstitials only. With an interval of 30
// and the last one at 100, either source answers no at 120, since 20 is below 30, and at 130 the
// interval no longer blocks it. After that the source must be initialised and the ad loaded.
bool TestAdSources::ready(AdSourceKind source, AdKind kind) const {
    if (kind == AdKind::Interstitial && last_interstitial_ &&
        now() - *last_interstitial_ < settings_.interstitial_interval_seconds) {
        return false;
    }
    return source_up(source) && state(source, kind).ready;
}

void TestAdSources::set_ready(AdSourceKind source, AdKind kind, bool ready) {
    KindState& k = state(source, kind);
    // The setting changes along with the current state, because a finished load copies it: an ad
    // switched off stays off after being asked to load. Dropping the pending load keeps an old
    // timer from acting on the new state.
    k.settings.ready = ready;
    k.ready = ready;
    k.load_due.reset();
}

void TestAdSources::start_load(KindState& k) {
    // Does nothing for a kind that is switched off, already ready or already loading, so repeated
    // requests do not push the due time back. With load_seconds 5, a load started at 40 is due at
    // 45.
    if (k.settings.ready && !k.ready && !k.load_due) {
        k.load_due = now() + k.settings.load_seconds;
    }
}

bool TestAdSources::full_screen_ad_up() const {
    for (const Screen& s : screens_) {
        // An entry without a live object does not count, so a rewarded video whose template failed
        // does not stop the game.
        if (s.object) {
            return true;
        }
    }
    return false;
}

// Brings clock and sound in line with whether an ad screen is up, and may be called at any time.
// The first call with a screen up saves both values. For example, a time scale of 1 is saved and
// set to 0; if a scene then sets 0.5, the next call saves 0.5 and stops time again, and closing
// the ad brings back 0.5. A game already paused at 0 goes back to 0.
void TestAdSources::hold_game() {
    Clock& clock = engine_.clock();
    AudioSystem& audio = engine_.subsystem<AudioSystem>();
    if (full_screen_ad_up()) {
        if (!held_) {
            held_ = Held{clock.time_scale(), audio.paused()};
        }
        // A screen that set the time or the sound meanwhile (a scene's start, a resume) set
        // what the player comes back to.
        if (clock.time_scale() != 0) {
            held_->time_scale = clock.time_scale();
            clock.set_time_scale(0);
        }
        if (!audio.paused()) {
            held_->audio_paused = false;
            audio.set_paused(true);
        }
        return;
    }
    // The saved values are restored once and then dropped, so later calls without an ad leave the
    // game's own settings alone.
    if (held_) {
        clock.set_time_scale(held_->time_scale);
        audio.set_paused(held_->audio_paused);
        held_.reset();
    }
}

void TestAdSources::late_update() {
    double t = now();
    // Repeated each frame, to catch changes the game made to time or sound under an open ad, and
    // screens whose object went away without being closed.
    hold_game();
    if (network_init_due_ && t >= *network_init_due_) {
        network_init_due_.reset();
        network_initialized_ = true;
    }
    for (auto& [key, k] : kinds_) {
        if (k.load_due && t >= *k.load_due) {
            k.load_due.reset();
            // Taken from the setting, not simply set to true, so a load cannot make a switched-off
            // kind ready.
            k.ready = k.settings.ready;
        }
    }
}

// Returns null after logging when the template cannot be had, and callers must allow for that. The
// object also survives scene loads, so something has to destroy it explicitly.
Object* TestAdSources::put_on_screen(std::string_view template_path) {
    auto def = engine_.library().template_def(template_path);
    if (auto* error = std::get_if<std::string>(&def)) {
        engine_.log().write("test ads: " + *error);
        return nullptr;
    }
    Object* object = engine_.instantiate(TemplateRef(std::get<const TemplateDef*>(def)));
    if (object) {
        // An ad stays up over a scene load, as the package's own screen would.
        object->mark_survives_loads();
    }
    return object;
}

bool TestAdSources::show(AdSourceKind source, AdKind kind, NetworkAds::ResultCallback on_result) {
    if (!ready(source, kind)) {
        engine_.log().write("test ads: no " + std::string(to_string(source)) + " " +
                            std::string(to_string(kind)) + " to show");
        return false;
    }
    KindState& k = state(source, kind);
    // Showing uses up the loaded ad, and the next load starts right away rather than when the
    // screen closes. The state has to be cleared first, because start_load ignores a kind that is
    // still ready.
    k.ready = false;
    start_load(k);
    shown_.push_back("ad " + std::string(to_string(source)) + " " + std::string(to_string(kind)) +
                     " shown");
    Object* object =
        put_on_screen(kind == AdKind::Interstitial ? kInterstitialTemplate : kRewardedTemplate);
    if (kind == AdKind::Interstitial) {
        // The interval counts from here and is started afresh when the screen closes, so time
        // spent on the ad does not use it up.
        last_interstitial_ = now();
    }
    // An interstitial without a picture is not listed: it has no screen to close and no outcome to
    // deliver.
    if (object || kind == AdKind::Rewarded) {
        // A rewarded video is kept even without a picture, so that it can still be ended.
        screens_.push_back({ObjectRef(object), source, kind, std::move(on_result), now()});
    }
    // Stops the game within this call instead of leaving it running until the next late_update.
    hold_game();
    return true;
}

void TestAdSources::show_banner(AdSourceKind source, std::string_view template_path) {
    if (!source_up(source)) {
        engine_.log().write("test ads: the " + std::string(to_string(source)) +
                            " banner needs an initialised source");
        return;
    }
    // The lookup creates an empty reference on first use. If the template fails, the reference
    // stays empty, so a later call tries again.
    if (banners_[source]) {
        return;  // one banner per source, as the packages keep theirs
    }
    shown_.push_back("ad banner " + std::string(to_string(source)) + " shown");
    banners_[source] = ObjectRef(put_on_screen(template_path));
}

void TestAdSources::toast(std::string_view text) {
    // Recorded before the template is tried, so the script output has the toast even when it
    // cannot be drawn.
    shown_.push_back("ad toast " + std::string(text));
    if (Object* object = put_on_screen(kToastTemplate)) {
        if (auto* screen = object->get<TestAdScreen>()) {
            set_text(screen->message.get(), std::string(text));
        }
    }
}

// Unlike full_screen_ad_up, this also counts a video that has no picture.
bool TestAdSources::rewarded_on_screen() const {
    for (const Screen& s : screens_) {
        if (s.kind == AdKind::Rewarded) {
            return true;
        }
    }
    return false;
}

// Ends the rewarded video opened last, whatever its countdown says, and returns false if there is
// none. Interstitials in the list are passed over.
bool TestAdSources::end_rewarded(RewardedOutcome outcome) {
    for (auto it = screens_.rbegin(); it != screens_.rend(); ++it) {
        if (it->kind == AdKind::Rewarded) {
            Screen screen = std::move(*it);
            // A reverse iterator's base is one place after the element it names. For the last of
            // three entries, base() is the end and std::next(it).base() is the third entry, the
            // one to erase. The entry was moved out before, as delivery still needs its callback.
            screens_.erase(std::next(it).base());
            if (Object* o = screen.object.get()) {
                engine_.scene().destroy_deferred(o);
            }
            // The entry is gone and the game's time restored before the outcome is delivered, so a
            // handler that shows another ad or changes the time scale starts from a settled state.
            hold_game();
            deliver(screen, outcome);
            return true;
        }
    }
    return false;
}

// Closes the screen that owns this component. A listed one goes through the same steps as
// end_rewarded, and its outcome is delivered only for a rewarded video that has one. An object not
// in the list is simply destroyed.
void TestAdSources::screen_closed(TestAdScreen& closed, std::optional<RewardedOutcome> outcome) {
    Object* object = &closed.object();
    for (auto it = screens_.begin(); it != screens_.end(); ++it) {
        if (it->object.get() == object) {
            Screen screen = std::move(*it);
            screens_.erase(it);
            engine_.scene().destroy_deferred(object);
            if (screen.kind == AdKind::Interstitial) {
                last_interstitial_ = now();
            }
            hold_game();
            if (screen.kind == AdKind::Rewarded && outcome) {
                deliver(screen, *outcome);
            }
            return;
        }
    }
    engine_.scene().destroy_deferred(object);
}

// Translates one outcome for the source the video came from. Mediation gets the completed or
// skipped event and only a log line for a failure, so its subscribers hear nothing then; the
// network's callback, if one was given, gets each of the three results.
void TestAdSources::deliver(const Screen& screen, RewardedOutcome outcome) {
    if (screen.source == AdSourceKind::Mediation) {
        if (outcome == RewardedOutcome::Failed) {
            // The package has no event for a video that did not play.
            engine_.log().write("test ads: the mediation rewarded video failed to play");
            return;
        }
        mediation_->raise(outcome == RewardedOutcome::Finished);
        return;
    }
    if (screen.on_result) {
        screen.on_result(outcome == RewardedOutcome::Finished  ? NetworkAds::ShowResult::Finished
                         : outcome == RewardedOutcome::Skipped ? NetworkAds::ShowResult::Skipped
                                                               : NetworkAds::ShowResult::Failed);
    }
}

// --- the on-screen pieces ------------------------------------------------------------------

void TestAdScreen::on_update() {
    TestAdSources& sources = test_ad_sources(engine());
    // One component type serves several templates, so the screen is recognised by its object. Only
    // a rewarded video goes through the countdown.
    for (const TestAdSources::Screen& s : sources.screens_) {
        if (s.object.get() != &object() || s.kind != AdKind::Rewarded) {
            continue;
        }
        // With video_seconds 15 and a video opened at 100, at 103.2 there are 11.8 seconds left
        // and the label reads 12. From 115 on, the label is empty and the close button appears.
        double left = sources.settings_.video_seconds - (sources.now() - s.opened_at);
        // The label changes once a second: written only then, without a new string each frame.
        if (auto* label = countdown.get() ? countdown.get()->get<Text>() : nullptr) {
            char digits[16] = "";
            if (left > 0) {
                std::snprintf(digits, sizeof digits, "%d", static_cast<int>(std::ceil(left)));
            }
            if (label->text != digits) {
                label->text = digits;
            }
        }
        if (Object* b = closeButton.get(); b && left <= 0 && !b->active_self()) {
            b->set_active(true);
        }
        // The entry was found, so the toast timing below is not applied to a video.
        return;
    }
    if (message) {
        // A toast: it goes by itself.
        if (!toast_opened_) {
            toast_opened_ = sources.now();
        }
        if (sources.now() - *toast_opened_ >= sources.settings_.toast_seconds) {
            engine().scene().destroy_deferred(&object());
        }
    }
}

// Elapsed real time decides the outcome: with video_seconds 15, closing after 10 seconds is
// skipped and after 15 is finished. Other screens pass no outcome. The loop only reads the list,
// because screen_closed erases from it.
void TestAdScreen::Close() {
    TestAdSources& sources = test_ad_sources(engine());
    std::optional<RewardedOutcome> outcome;
    for (const TestAdSources::Screen& s : sources.screens_) {
        if (s.object.get() == &object() && s.kind == AdKind::Rewarded) {
            bool played = sources.now() - s.opened_at >= sources.settings_.video_seconds;
            outcome = played ? RewardedOutcome::Finished : RewardedOutcome::Skipped;
        }
    }
    sources.screen_closed(*this, outcome);
}

// Ignored while a rewarded video is still playing. Afterwards it acts as Close, which then reports
// the video as finished; an interstitial closes at once.
void TestAdScreen::Back() {
    TestAdSources& sources = test_ad_sources(engine());
    for (const TestAdSources::Screen& s : sources.screens_) {
        if (s.object.get() == &object() && s.kind == AdKind::Rewarded &&
            sources.now() - s.opened_at < sources.settings_.video_seconds) {
            return;
        }
    }
    Close();
}

// Reports a skip however long the video has played. On an interstitial the outcome is ignored and
// the screen just closes.
void TestAdScreen::Skip() {
    test_ad_sources(engine()).screen_closed(*this, RewardedOutcome::Skipped);
}

// Counts the video as watched without waiting for the countdown.
void TestAdScreen::Finish() {
    test_ad_sources(engine()).screen_closed(*this, RewardedOutcome::Finished);
}

TestAdSources& test_ad_sources(Engine& engine) {
    return engine.subsystem<TestAdSources>();
}

AdSources ad_sources(Engine& engine) {
    // A provided AdSources service takes the place of the test sources for callers of this
    // function. Script commands and TestAdScreen go to test_ad_sources directly and are not
    // redirected.
    if (AdSources* provided = engine.service<AdSources>()) {
        return *provided;
    }
    return test_ad_sources(engine).sources();
}

void register_test_ad_components(ComponentRegistry& registry) {
    // Templates set the fields and their buttons call the operations by these texts, so the texts
    // must stay in step with the template files.
    registry.add<TestAdScreen>("TestAdScreen")
        .field("countdown", &TestAdScreen::countdown)
        .field("closeButton", &TestAdScreen::closeButton)
        .field("message", &TestAdScreen::message)
        .operation("Close", &TestAdScreen::Close)
        .operation("Skip", &TestAdScreen::Skip)
        .operation("Finish", &TestAdScreen::Finish)
        .operation("Back", &TestAdScreen::Back);
}

}  // namespace curbside
