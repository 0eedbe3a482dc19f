// Runs a scripted session: commands that drive the game frame by frame and print what a
// test needs to see, one line per print, on the output stream.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_parser.h"

namespace curbside {

class Engine;
class Object;
class ProgressStore;

class ScriptRunner {
  public:
    using Args = std::vector<std::string>;

    // What running a command came to: nothing (it went well) or the reason it could not be
    // carried out.
    using Outcome = std::optional<std::string>;

    struct Command {
        std::string usage;  // "frames N", shown when the line is malformed
        size_t min_args = 0;
        size_t max_args = 0;
        // Returns an error text when the arguments are malformed (wrong numbers, words);
        // empty when any arguments within the counts will do.
        std::function<std::optional<std::string>(const Args&)> check;
        std::function<Outcome(ScriptRunner&, const Args&)> run;
    };
    static Command command(std::string usage, size_t min_args, size_t max_args,
                           std::function<Outcome(ScriptRunner&, const Args&)> run,
                           std::function<std::optional<std::string>(const Args&)> check = {}) {
        return {std::move(usage), min_args, max_args, std::move(check), std::move(run)};
    }

    static constexpr int kExitOk = 0;
    static constexpr int kExitMalformed = 2;
    static constexpr int kExitFailed = 3;

    ScriptRunner(Engine& engine, ProgressStore& store, std::function<void()> run_frame,
                 std::ostream& out, std::ostream& err);

    // Adds a command, or a print subject ("print speed" is the print subject "speed").
    void add_command(std::string name, Command command);
    void add_print(std::string subject, Command command);

    // Checks every line first, so that a malformed script runs nothing; then runs it.
    int run(std::string_view script_text);

    // For the commands themselves.
    Engine& engine() { return engine_; }
    ProgressStore& store() { return store_; }
    std::ostream& out() { return out_; }
    void run_frames(long count);
    void run_real_seconds(double seconds);
    // NAME or tag:TAG: the active object so named, or the first active one with the tag.
    Object* find_object(std::string_view name) const;

    // Numbers print with two decimals unless they are whole.
    static std::string format_number(double value);
    static std::string format_fixed(double value);
    static std::optional<double> parse_number(std::string_view word);
    static std::optional<long> parse_count(std::string_view word);

  private:
    void add_builtin_commands();
    std::optional<std::string> check_line(const ScriptLine& line) const;
    const Command* lookup(const ScriptLine& line, size_t& first_arg) const;

    Engine& engine_;
    ProgressStore& store_;
    std::function<void()> run_frame_;
    std::ostream& out_;
    std::ostream& err_;
    std::map<std::string, Command, std::less<>> commands_;
    std::map<std::string, Command, std::less<>> prints_;
};

}  // namespace curbside
