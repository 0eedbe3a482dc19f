// Reads a decimal number as std::from_chars does (no blanks, no '+', no hex), also where the
// standard library lacks its floating-point form (libc++ 13, in the browser build).
#pragma once

#include <charconv>

namespace curbside {

std::from_chars_result decimal_from_chars(const char* first, const char* last, double& value);

// Writes the shortest text that reads back as `value`, as std::to_chars(first, last, value)
// does: fixed or scientific, whichever is shorter (fixed on a tie).
std::to_chars_result decimal_to_chars(char* first, char* last, double value);

// The same on strtod and printf, for standard libraries without those forms; the desktop's
// tests hold them to the library's.
std::from_chars_result portable_from_chars(const char* first, const char* last, double& value);
std::to_chars_result portable_to_chars(char* first, char* last, double value);

}  // namespace curbside
