// Scripted sessions end to end: every tests/scripts/*.script runs in the real game binary
// and must print exactly its .out file; its header may give the exit code and error line.
//
//   # exit: 3
//   # stderr: script:4: no active object named Nope
//   # args: --seed 5
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_process.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// Real game processes are started with a command line, and their output, error text and exit code
// are compared with what is expected. For the script files, the folder is listed, each file's
// leading comment lines are parsed into a case, and the game runs it headless against a fresh
// store. The remaining tests build their own scripts or options to cover progress kept between two
// runs and refused command lines. A file that cannot be opened reads as empty text.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Splits on whitespace alone, with no quoting: "--seed 5" becomes two arguments, and an argument
// containing a space cannot be written in a header.
std::vector<std::string> split_words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

struct ScriptCase {
    std::filesystem::path file;
    int exit_code = 0;
    std::string stderr_line;
    std::vector<std::string> args;
};

ScriptCase read_case(const std::filesystem::path& file) {
    ScriptCase c{file, 0, {}, {}};
    std::istringstream in(slurp(file));
    // The header ends at the first line that does not start with #, so later comments in the
    // script are never taken for settings.
    for (std::string line; std::getline(in, line) && line.rfind("#", 0) == 0;) {
        // Returns the rest of the line only if it starts with exactly this key: "# exit: 3" gives
        // "3" for exit. Other comment lines match no key and are passed over. If a key is
        // repeated, the last one wins.
        auto value = [&](const char* key) -> std::optional<std::string> {
            std::string prefix = std::string("# ") + key + ": ";
            if (line.rfind(prefix, 0) == 0) {
                return line.substr(prefix.size());
            }
            return std::nullopt;
        };
        if (auto v = value("exit")) {
            c.exit_code = std::stoi(*v);
        } else if (auto s = value("stderr")) {
            c.stderr_line = *s;
        } else if (auto a = value("args")) {
            c.args = split_words(*a);
        }
    }
    return c;
}

std::vector<std::filesystem::path> script_files() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(CURBSIDE_SCRIPTS_DIR)) {
        if (entry.path().extension() == ".script") {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified, so sorting keeps the order of the tests stable.
    std::sort(files.begin(), files.end());
    return files;
}

ProcessResult run_game(const std::vector<std::string>& args) {
    return run_process(CURBSIDE_GAME_BINARY, args);
}

class ScriptSessionTest : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ScriptSessionTest, PrintsExactlyItsExpectedOutput) {
    ScriptCase c = read_case(GetParam());
    TempDir store;
    std::vector<std::string> args{"--headless", "--script", c.file.string(), "--store",
                                  (store.path() / "progress.db").string()};
    // The header's arguments follow the fixed ones and add to them.
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessResult r = run_game(args);
    std::filesystem::path expected = c.file;
    expected.replace_extension(".out");
    // A missing .out file reads as empty, so such a script passes this check only if it prints
    // nothing.
    EXPECT_EQ(r.out, slurp(expected)) << r.err;
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    // The error line is looked for anywhere in the error text, and a script without one in its
    // header has its error text unchecked.
    if (!c.stderr_line.empty()) {
        EXPECT_NE(r.err.find(c.stderr_line), std::string::npos) << r.err;
    }
}

// The file's stem becomes the test's name, and GoogleTest accepts only letters, digits and
// underscores there, so a script named with a hyphen would stop the run.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptSessionTest, ::testing::ValuesIn(script_files()),
                         [](const auto& param_info) { return param_info.param.stem().string(); });

TEST(ScriptSessionStoreTest, ProgressSurvivesARestartOfTheGame) {
    TempDir dir;
    std::string store = (dir.path() / "progress.db").string();
    dir.write("write.script", "store earning 350\nstore Levelno 12\n");
    dir.write("read.script", "print store earning\nprint store Levelno\nprint store levelno\n");
    ProcessResult first = run_game(
        {"--headless", "--script", (dir.path() / "write.script").string(), "--store", store});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    ProcessResult second = run_game(
        {"--headless", "--script", (dir.path() / "read.script").string(), "--store", store});
    // Keys are case-sensitive: levelno was never stored, so it prints 0 beside Levelno's 12.
    EXPECT_EQ(second.out, "store earning = 350\nstore Levelno = 12\nstore levelno = 0\n");
}

TEST(ScriptSessionStoreTest, AScriptThatIsAFolderIsRefused) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "session.script");
    ProcessResult r = run_game({"--headless", "--script", (dir.path() / "session.script").string(),
                                "--store", (dir.path() / "progress.db").string()});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("session.script is a folder, not a file"), std::string::npos) << r.err;
}

struct CommandLineCase {
    std::vector<std::string> args;
    int exit_code;
    const char* says;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandLineCase; without it a case would be shown as raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    for (const std::string& a : c.args) {
        *os << a << " ";
    }
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, RefusesBadOptionsWithUsage) {
    ProcessResult r = run_game(GetParam().args);
    EXPECT_EQ(r.exit_code, GetParam().exit_code) << r.err;
    // Both streams are joined, so a case need not say which one carries its text.
    EXPECT_NE((r.out + r.err).find(GetParam().says), std::string::npos) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(CommandLineCase{{"--help"}, 0, "usage: curbside"},
                      CommandLineCase{{"--fly"}, 2, "unknown option '--fly'"},
                      CommandLineCase{{"--headless", "--seed", "x1"}, 2, "--seed"},
                      CommandLineCase{{"--headless", "--script"}, 2, "needs a value"},
                      CommandLineCase{
                          {"--headless", "--scene", "Nowhere", "--store", "/dev/null/x"},
                          2,
                          "no scene named 'Nowhere'"}));

}  // namespace
}  // namespace curbside::test
