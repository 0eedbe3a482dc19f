/*
 * Adds the ad command and the ads print to a script runner, so that a scripted session can drive
 * the test ad sources. The small lookups turn words into enum values or nothing; check_ad uses
 * them to refuse a bad line with a message, and the run step uses them again on the same words.
 * The number of words alone then picks the action: two set the interval, three set readiness, one
 * ends a rewarded video.
 */
#include "ads/ad_commands.h"

#include "ads/test_ad_source.h"
#include "script/script_runner.h"

namespace curbside {

namespace {

std::optional<AdSourceKind> source_named(const std::string& word) {
    if (word == "mediation") {
        return AdSourceKind::Mediation;
    }
    if (word == "network") {
        return AdSourceKind::Network;
    }
    return std::nullopt;
}

std::optional<AdKind> kind_named(const std::string& word) {
    if (word == "interstitial") {
        return AdKind::Interstitial;
    }
    if (word == "rewarded") {
        return AdKind::Rewarded;
    }
    return std::nullopt;
}

std::optional<RewardedOutcome> outcome_named(const std::string& word) {
    if (word == "finish") {
        return RewardedOutcome::Finished;
    }
    if (word == "skip") {
        return RewardedOutcome::Skipped;
    }
    if (word == "fail") {
        return RewardedOutcome::Failed;
    }
    return std::nullopt;
}

// Gives a message for a bad line and nothing for a good one. The run step dereferences the lookups
// without testing them, so each form accepted here has to be one it can handle. Two words pass
// only as interval SECONDS: "interval 30" is accepted, "interval -1" gets the interval message and
// "network ready" falls through to the general one.
std::optional<std::string> check_ad(const ScriptRunner::Args& a) {
    if (a.size() == 2 && a[0] == "interval") {
        auto seconds = ScriptRunner::parse_number(a[1]);
        if (!seconds || *seconds < 0) {
            return "the interval is a number of seconds, 0 or more";
        }
        return std::nullopt;
    }
    if (a.size() == 1) {
        if (!outcome_named(a[0])) {
            return "expected finish, skip or fail, SOURCE KIND ready|notready, or interval SECONDS";
        }
        return std::nullopt;
    }
    if (a.size() != 3) {
        return "expected finish, skip or fail, SOURCE KIND ready|notready, or interval SECONDS";
    }
    if (!source_named(a[0])) {
        return "unknown ad source '" + a[0] + "' (mediation or network)";
    }
    if (!kind_named(a[1])) {
        return "unknown ad kind '" + a[1] + "' (interstitial or rewarded)";
    }
    if (a[2] != "ready" && a[2] != "notready") {
        return "expected ready or notready, got '" + a[2] + "'";
    }
    return std::nullopt;
}

}  // namespace

void register_ad_script_commands(ScriptRunner& runner) {
    ScriptRunner::Command ad;
    ad.usage = "ad SOURCE KIND ready|notready | ad finish|skip|fail | ad interval SECONDS";
    ad.min_args = 1;
    ad.max_args = 3;
    ad.check = check_ad;
    ad.run = [](ScriptRunner& r, const ScriptRunner::Args& a) -> ScriptRunner::Outcome {
        TestAdSources& ads = test_ad_sources(r.engine());
        if (a.size() == 2) {
            ads.set_interstitial_interval(*ScriptRunner::parse_number(a[1]));
            return std::nullopt;
        }
        if (a.size() == 3) {
            ads.set_ready(*source_named(a[0]), *kind_named(a[1]), a[2] == "ready");
            return std::nullopt;
        }
        // A well-formed outcome can still fail here, when no rewarded video is listed as open.
        if (!ads.end_rewarded(*outcome_named(a[0]))) {
            return "no rewarded video on screen";
        }
        // One frame runs so that the next script line meets a game that has already updated since
        // the video ended.
        r.run_frames(1);
        return std::nullopt;
    };
    runner.add_command("ad", std::move(ad));

    ScriptRunner::Command print;
    print.usage = "print ads";
    print.check = [](const ScriptRunner::Args&) { return std::optional<std::string>(); };
    print.run = [](ScriptRunner& r, const ScriptRunner::Args&) -> ScriptRunner::Outcome {
        for (const std::string& line : test_ad_sources(r.engine()).take_shown()) {
            r.out() << line << "\n";
        }
        return std::nullopt;
    };
    runner.add_print("ads", std::move(print));
}

}  // namespace curbside
