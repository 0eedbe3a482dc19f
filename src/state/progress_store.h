// The game's progress: named 32-bit integers, read from memory and saved to disk on every write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace curbside {

class IntTable;

class ProgressStore {
  public:
    // Where the file lies: at the game's own place, or at one the player named.
    enum class Place { Default, Chosen };
    struct Opening {
        std::unique_ptr<ProgressStore> store;  // Never null.
        // What the player should be told about their progress file; empty when all went well.
        std::string notice;
        // The file at a chosen place is not the game's and was left alone; the game should not
        // run on it.
        bool refused = false;
    };

    // Opens the progress kept in `file`, creating it when there is none. A damaged file of the
    // game's own (its mark in the header), or any damaged file at the game's own place, is moved
    // aside under a new name and replaced by a fresh one; any other file is never moved. Bad
    // rows are mended one by one; a file that cannot be written, or of a newer version, is read
    // and kept in memory. When no file can be used the game still gets a store, in memory only.
    static Opening open(const std::filesystem::path& file, Place place = Place::Default);
    // A store that keeps nothing once it is gone.
    static std::unique_ptr<ProgressStore> in_memory();
    // $XDG_DATA_HOME/curbside/progress.db, or ~/.local/share/curbside/progress.db, creating the
    // folder; empty when there is no home to put it in.
    static std::filesystem::path default_path();

    ~ProgressStore();
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    // The value last written under `key`, or 0 for a key never written.
    int32_t read(std::string_view key) const;
    // Sets `key` and saves it before returning. When saving fails the value is still kept for
    // this session, saving is retried on later writes, and last_error() says why.
    void write(std::string_view key, int32_t value);
    // Why some written values are not on disk yet; empty while everything is saved.
    const std::string& last_error() const { return last_error_; }
    // False when progress lives only in memory and ends with the session.
    bool keeps_progress() const { return persistent_; }
    // True while every written value is on disk (always, for a store in memory only).
    bool saved() const { return unsaved_.empty(); }
    // What the player should be told next about their progress (the notice of the opening, a
    // save that failed), each once; empty when there is nothing new.
    std::string take_notice();
    // Called after each write that reached the file: a browser copies the file to its own
    // storage then.
    void on_each_save(std::function<void()> saved) { saved_ = std::move(saved); }

  private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };

    ProgressStore(std::unique_ptr<IntTable> table, bool persistent,
                  std::vector<std::pair<std::string, int32_t>> rows);
    static Opening open_file(const std::filesystem::path& file, Place place);
    void save_failed(std::string_view key);
    bool retry_unsaved();
    bool upsert_or_checkpoint(std::string_view key, int32_t value);

    std::unique_ptr<IntTable> table_;  // Null when even an in-memory table could not be made.
    bool persistent_ = false;
    std::unordered_map<std::string, int32_t, KeyHash, std::equal_to<>> values_;
    std::vector<std::string> unsaved_;
    std::string last_error_;
    std::vector<std::string> notices_;
    std::function<void()> saved_;
};

}  // namespace curbside
