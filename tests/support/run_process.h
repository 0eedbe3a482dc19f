// Runs a program with arguments (no shell) and collects its exit code and output.
#pragma once

#include <string>
#include <vector>

namespace curbside::test {

struct ProcessResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args);

}  // namespace curbside::test
