/*
 * Spawns a program with its output and error streams sent to two temporary files, waits for it to
 * end and reads both back, so a talkative child cannot stall on a full pipe.
 */
#include "support/run_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/test_engine.h"

extern char** environ;

namespace curbside::test {

namespace {
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args) {
    TempDir dir;
    std::string out_file = (dir.path() / "out").string();
    std::string err_file = (dir.path() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    // The array borrows the callers' strings, which outlive the spawn, and must end with a null
    // pointer.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    ProcessResult result;
    pid_t pid = 0;
    // No PATH search happens here, so `program` must be a path. If the spawn fails, exit_code
    // stays -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // Death by a signal is reported as a shell does: signal 9 gives 137.
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = slurp(out_file);
    result.err = slurp(err_file);
    return result;
}

}  // namespace curbside::test
