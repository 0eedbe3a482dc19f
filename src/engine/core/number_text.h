// Reads a decimal number as std::from_chars does (no blanks, no '+', no hex), also where the
// standard library lacks its floating-point form (libc++ 13, in the browser build).
#pragma once

#include <charconv>

namespace curbside {

std::from_chars_result decimal_from_chars(const char* first, const char* last, double& value);

}  // namespace curbside
