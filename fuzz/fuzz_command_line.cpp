// The command line: any words (the input split at NUL bytes) are either refused with a
// message or read as options.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    curbside::ParsedOptions parsed = curbside::parse_command_line(args);
    if (parsed.error.empty() && parsed.options.help) {
        curbside::usage_text();
    }
    return 0;
}
