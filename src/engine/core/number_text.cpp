/*
 * Converts doubles to and from decimal text. The two decimal_ functions forward to the standard
 * library where its floating-point forms exist and otherwise to the portable pair, which is
 * compiled in both cases. The portable reader screens out what strtod would wrongly accept; the
 * portable writer searches for the fewest digits and then lays them out both ways.
 */
#include "engine/core/number_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace curbside {

std::from_chars_result portable_from_chars(const char* first, const char* last, double& value) {
    // strtod takes more than from_chars: blanks and '+' in front, and hex numbers, which
    // from_chars reads as the 0 before the x.
    const char* p = first;
    // The minus is skipped only for the checks below; the text handed to strtod still starts at
    // `first` and includes it. A second sign, as in "--5", is refused.
    if (p != last && *p == '-') {
        ++p;
    }
    if (p == last || std::isspace(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-') {
        return {first, std::errc::invalid_argument};
    }
    bool hex = last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    // For "0x1A" only "0" is copied, so the result is 0 and the returned pointer stands at the x.
    std::string text(first, hex ? p + 1 : last);  // strtod needs the terminating zero
    char* end = nullptr;
    // strtod sets errno only on failure, so an old ERANGE would otherwise be taken for this
    // call's.
    errno = 0;
    double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) {
        return {first, std::errc::invalid_argument};
    }
    const char* stop = first + (end - text.c_str());
    // `value` is left untouched here, as on the other errors.
    if (errno == ERANGE) {
        return {stop, std::errc::result_out_of_range};
    }
    value = parsed;
    return {stop, std::errc()};
}

std::to_chars_result portable_to_chars(char* first, char* last, double value) {
    std::string text;
    // Zero compares equal to -0, so the sign has to be read from its bit.
    if (value == 0) {
        text = std::signbit(value) ? "-0" : "0";
    } else if (!std::isfinite(value)) {
        text = std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan")
                                 : (value < 0 ? "-inf" : "inf");
    } else {
        // The fewest significant digits that read back as the same number.
        char sci[40];
        // 17 significant digits are enough for any double, so the loop ends with a text that reads
        // back exactly. 0.1 stops at the first try, with "1e-01".
        for (int digits = 1; digits <= 17; ++digits) {
            std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
            if (std::strtod(sci, nullptr) == value) {
                break;
            }
        }
        std::string mantissa;
        const char* p = sci;
        bool negative = *p == '-';
        if (negative) {
            ++p;
        }
        for (; *p != 'e'; ++p) {
            if (*p != '.') {
                mantissa += *p;
            }
        }
        int exponent = std::atoi(p + 1);
        int count = static_cast<int>(mantissa.size());
        std::string fixed;
        // The digits need zeros behind them or end at the point: 1e+05 has one digit and exponent
        // 5, so five zeros follow.
        if (exponent >= count - 1) {
            fixed = mantissa + std::string(static_cast<size_t>(exponent - count + 1), '0');
        } else if (exponent >= 0) {
            // The point falls inside the digits: 1.25e+01 gives "12" and "5", so "12.5".
            fixed = mantissa.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                    mantissa.substr(static_cast<size_t>(exponent + 1));
        } else {
            // 1e-03 gets two zeros after the point: "0.001". That ties with "1e-03" at five
            // characters, and the fixed form wins.
            fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
        }
        std::string scientific = sci + (negative ? 1 : 0);
        text = (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
    }
    // Checked before copying, so a short buffer is not written to. No terminating zero is added on
    // success.
    if (last - first < static_cast<std::ptrdiff_t>(text.size())) {
        return {last, std::errc::value_too_large};
    }
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

// The standard library's own forms where it has them.
#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && _GLIBCXX_RELEASE >= 11)
std::from_chars_result decimal_from_chars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::to_chars_result decimal_to_chars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
#else
std::from_chars_result decimal_from_chars(const char* first, const char* last, double& value) {
    return portable_from_chars(first, last, value);
}
std::to_chars_result decimal_to_chars(char* first, char* last, double value) {
    return portable_to_chars(first, last, value);
}
#endif

}  // namespace curbside
