/*
 * Keeps the player's progress as named integers in memory and writes changes through to a table
 * file. Opening sorts out the file's condition: readable rows are loaded, a damaged file that is
 * the game's own is moved aside, and in the remaining cases the store works from memory with a
 * notice for the player. Reads are answered from the memory map alone. A write updates the map
 * first and the table second; keys whose save failed are remembered and tried again with later
 * writes, so play goes on through disk trouble.
 */
#include "state/progress_store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <system_error>

#include "engine/store/int_table.h"

namespace curbside {
namespace fs = std::filesystem;

namespace {

constexpr const char* kNotKept =
    "You can play, but progress will not be kept after the game closes.";

std::string quoted(const fs::path& file) {
    return "\"" + file.string() + "\"";
}

// A name beside `file` that neither exists nor has journal files, e.g.
// "progress.db.damaged-20261222-213000", or with "-2" and so on after it.
std::optional<fs::path> unused_name_beside(const fs::path& file, std::string_view label) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "undated";
    // If the local time cannot be had, the stamp stays "undated" and the numbering below still
    // looks for a free name.
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    }
    std::string base = file.filename().string() + "." + std::string(label) + "-" + stamp;
    // The first try carries no number and later ones end in -2 up to -1000. If all are taken, the
    // caller leaves the damaged file where it is.
    for (int n = 1; n <= 1000; ++n) {
        fs::path candidate = file.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        if (!IntTable::name_taken(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Creates each missing folder with owner-only access, as the XDG layout asks.
void make_folders(const fs::path& folder) {
    fs::path partial;
    for (const fs::path& part : folder) {
        // Builds the path from the root down: for /a/b it tries /, /a and /a/b. The result of
        // mkdir is ignored, because it also fails for a folder that already exists.
        partial /= part;
        ::mkdir(partial.c_str(), 0700);
    }
}

fs::path absolute_from_env(const char* name) {
    const char* value = std::getenv(name);
    // Unset, empty and relative values all come back as an empty path, which default_path takes as
    // the sign to try its next source.
    if (value == nullptr || *value == '\0') {
        return {};
    }
    // Relative values are invalid in the XDG layout and would depend on the working folder.
    fs::path path(value);
    return path.is_absolute() ? path : fs::path{};
}

fs::path home_from_passwd() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit, hence the fallback size. The strings of the
    // entry lie in this buffer, so it has to live until the folder is copied into a path.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 and leaves found null when the user has no entry, so both have to be
    // tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return {};
    }
    fs::path home(found->pw_dir);
    return home.is_absolute() ? home : fs::path{};
}

}  // namespace

ProgressStore::ProgressStore(std::unique_ptr<IntTable> table, bool persistent,
                             std::vector<std::pair<std::string, int32_t>> rows)
    : table_(std::move(table)), persistent_(persistent) {
    values_.reserve(std::max<size_t>(rows.size(), 32));
    for (auto& [key, value] : rows) {
        // A key that appears twice keeps its last value. Rows go into the map only; nothing is
        // written to the table here.
        values_.insert_or_assign(std::move(key), value);
    }
}

ProgressStore::~ProgressStore() = default;

ProgressStore::Opening ProgressStore::open(const fs::path& file, Place place) {
    Opening opening = open_file(file, place);
    if (!opening.notice.empty()) {
        // The notice goes both to the caller and into the store's queue for take_notice. Each path
        // through open_file yields a store, so the pointer can be used without a test.
        opening.store->notices_.push_back(opening.notice);
    }
    return opening;
}

ProgressStore::Opening ProgressStore::open_file(const fs::path& file, Place place) {
    auto memory_only = [](std::string notice) { return Opening{in_memory(), std::move(notice)}; };
    auto held = [](std::unique_ptr<IntTable> table, bool persistent,
                   std::vector<IntTable::Row> rows, std::string notice) {
        return Opening{std::unique_ptr<ProgressStore>(
                           new ProgressStore(std::move(table), persistent, std::move(rows))),
                       std::move(notice)};
    };
    IntTable::Opened opened = IntTable::open(file);
    if (opened.status == IntTable::OpenStatus::Ok || opened.status == IntTable::OpenStatus::Newer) {
        // Rows are read before the table's use is settled, because a newer or read-only file still
        // supplies the progress to show.
        std::optional<std::vector<IntTable::Row>> rows = opened.table->read_all();
        if (!rows) {
            return memory_only("Your progress file " + quoted(file) + " could not be read (" +
                               opened.table->last_error() + "). It was left as it is. " + kNotKept);
        }
        std::string mended;
        if (!opened.repaired.empty()) {
            mended = "A few entries of your progress file " + quoted(file) + " could not be used: ";
            for (size_t i = 0; i < opened.repaired.size(); ++i) {
                mended += (i == 0 ? "" : "; ") + opened.repaired[i];
            }
            mended += ". Everything else was kept.";
        }
        if (opened.status == IntTable::OpenStatus::Newer) {
            // The rows go into a store on an in-memory table, so later writes have no way to reach
            // the file.
            return held(IntTable::in_memory(), false, std::move(*rows),
                        "Your progress file " + quoted(file) +
                            " was saved by a newer version of Curbside. Your progress is "
                            "shown, but nothing will be saved, so the file stays as that "
                            "version left it.");
        }
        if (opened.table->read_only()) {
            std::string why = opened.detail.empty() ? "" : " (" + opened.detail + ")";
            return held(IntTable::in_memory(), false, std::move(*rows),
                        (mended.empty() ? "" : mended + " ") + "Your progress file " +
                            quoted(file) + " can be read but not written" + why +
                            ". Your progress so far is loaded, but new progress will not be "
                            "kept after the game closes.");
        }
        // The file's own table passes to the store, so writes reach the disk. The notice is empty
        // unless entries were mended.
        return held(std::move(opened.table), true, std::move(*rows), mended);
    }
    if (opened.status == IntTable::OpenStatus::CannotOpen) {
        return memory_only("Your progress file " + quoted(file) + " could not be opened (" +
                           opened.detail + "). " + kNotKept);
    }

    // Only what is surely the game's own is ever moved: a file carrying its mark, or a damaged
    // file at the game's own place. Anything else belongs to someone else and stays put.
    bool movable =
        opened.status == IntTable::OpenStatus::Damaged && (opened.ours || place == Place::Default);
    if (!movable) {
        if (place == Place::Chosen) {
            Opening refused = memory_only(
                "The file " + quoted(file) + " is not a Curbside progress file (" + opened.detail +
                "), so it was left as it is. Give --store the name of a Curbside progress "
                "file, or of a file that does not exist yet.");
            // Lets the caller tell a refused file from other fallbacks to memory; no other path
            // here sets it.
            refused.refused = true;
            return refused;
        }
        return memory_only("The file " + quoted(file) + " does not hold Curbside progress (" +
                           opened.detail + "), so it was left as it is. " + kNotKept);
    }

    std::optional<fs::path> copy = unused_name_beside(file, "damaged");
    // Without a free name no move is tried, and that lack is reported as the move error.
    std::optional<std::string> move_error =
        copy ? IntTable::move_files(file, *copy) : std::optional<std::string>("no free name");
    if (move_error) {
        return memory_only("Your progress file " + quoted(file) + " could not be used (" +
                           opened.detail + ") and could not be moved aside (" + *move_error +
                           "), so it was left as it is. " + kNotKept);
    }
    std::string notice = "Your progress file was damaged (" + opened.detail +
                         "), so it could not be read. It was kept as " + quoted(*copy) +
                         " and the game starts with fresh progress.";

    // The damaged file has left this path, so the same open call now starts afresh. On any status
    // but Ok the store stays in memory, and the notice still tells where the old file went.
    IntTable::Opened fresh = IntTable::open(file);
    if (fresh.status != IntTable::OpenStatus::Ok) {
        return memory_only(notice + " A new progress file could not be made there (" +
                           fresh.detail + "), so progress will not be kept after the game closes.");
    }
    return held(std::move(fresh.table), true, {}, std::move(notice));
}

std::unique_ptr<ProgressStore> ProgressStore::in_memory() {
    return std::unique_ptr<ProgressStore>(new ProgressStore(IntTable::in_memory(), false, {}));
}

// Tries XDG_DATA_HOME, then HOME, then the user database: with only HOME=/home/u the result is
// /home/u/.local/share/curbside/progress.db. The folders are created along the way. The path is
// empty when no home folder is known.
fs::path ProgressStore::default_path() {
    fs::path data = absolute_from_env("XDG_DATA_HOME");
    if (data.empty()) {
        fs::path home = absolute_from_env("HOME");
        if (home.empty()) {
            home = home_from_passwd();
        }
        if (home.empty()) {
            return {};
        }
        data = home / ".local" / "share";
    }
    fs::path folder = data / "curbside";
    make_folders(folder);
    return folder / "progress.db";
}

int32_t ProgressStore::read(std::string_view key) const {
    auto found = values_.find(key);
    return found == values_.end() ? 0 : found->second;
}

// The map changes before the save is tried, so the game reads the new value even when saving
// fails.
void ProgressStore::write(std::string_view key, int32_t value) {
    auto found = values_.find(key);
    if (found == values_.end()) {
        values_.emplace(std::string(key), value);
    } else if (found->second == value && unsaved_.empty()) {
        return;  // Already on disk; a game may set the same value every frame.
    } else {
        // Also reached with an unchanged value while some key is unsaved, so that repeated writes
        // keep trying the disk.
        found->second = value;
    }
    if (table_ == nullptr) {
        return;
    }
    if (!upsert_or_checkpoint(key, value)) {
        save_failed(key);
        return;
    }
    if (!unsaved_.empty()) {
        // This key has just been saved, so it leaves the list before the others are tried.
        std::erase(unsaved_, key);
        retry_unsaved();
    }
    if (saved_) {
        saved_();
    }
}

std::string ProgressStore::take_notice() {
    if (notices_.empty()) {
        return {};
    }
    std::string notice = std::move(notices_.front());
    notices_.erase(notices_.begin());
    return notice;
}

bool ProgressStore::upsert_or_checkpoint(std::string_view key, int32_t value) {
    if (table_->upsert(key, value)) {
        return true;
    }
    // A full disk may have room again once the log is folded into the file and cut back; a
    // log left to grow while saves fail would only take more of it.
    if (persistent_ && table_->checkpoint()) {
        // Tried once more and no further, so a lasting fault costs each key at most two attempts
        // per call.
        return table_->upsert(key, value);
    }
    return false;
}

void ProgressStore::save_failed(std::string_view key) {
    last_error_ = table_->last_error();
    // Has to be tested before the key is added below, since an empty list is what marks the start
    // of a new spell.
    if (unsaved_.empty()) {
        // Once per spell of failures, so a full disk does not flood the log every frame.
        std::fprintf(
            stderr,
            "curbside: progress could not be saved (%s); it is kept until the game closes\n",
            last_error_.c_str());
        notices_.push_back("Your progress could not be saved (" + last_error_ +
                           "). The game keeps trying with every change; until it succeeds, "
                           "progress made now will be lost when the game closes.");
    }
    if (std::find(unsaved_.begin(), unsaved_.end(), key) == unsaved_.end()) {
        unsaved_.emplace_back(key);
    }
}

bool ProgressStore::retry_unsaved() {
    // Saves the current value from the map, so a key changed three times during a spell is written
    // once, with its latest value. The lookup finds the key, because write puts it in the map
    // before it can get onto this list.
    std::erase_if(unsaved_, [this](const std::string& key) {
        return upsert_or_checkpoint(key, values_.find(key)->second);
    });
    // Also holds when write has just removed the last key, so the spell ends and the recovery is
    // logged in that case too.
    if (unsaved_.empty()) {
        last_error_.clear();
        std::fprintf(stderr, "curbside: progress is being saved again\n");
        return true;
    }
    last_error_ = table_->last_error();
    return false;
}

}  // namespace curbside
