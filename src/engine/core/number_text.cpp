#include "engine/core/number_text.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace curbside {

std::from_chars_result decimal_from_chars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && _GLIBCXX_RELEASE >= 11)
    return std::from_chars(first, last, value);
#else
    // strtod takes more than from_chars: blanks and '+' in front, and hex numbers.
    const char* p = first;
    if (p != last && *p == '-') {
        ++p;
    }
    bool hex = last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (p == last || hex || std::isspace(static_cast<unsigned char>(*p)) || *p == '+' ||
        *p == '-') {
        return {first, std::errc::invalid_argument};
    }
    std::string text(first, last);  // strtod needs the terminating zero
    char* end = nullptr;
    errno = 0;
    double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) {
        return {first, std::errc::invalid_argument};
    }
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) {
        return {stop, std::errc::result_out_of_range};
    }
    value = parsed;
    return {stop, std::errc()};
#endif
}

}  // namespace curbside
