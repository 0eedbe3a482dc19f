// The browser build reads and writes numbers with strtod and printf where its standard
// library lacks std::from_chars and std::to_chars for doubles: the texts must be the same.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/number_text.h"

namespace curbside {
namespace {

// Runs fixed tables of numbers and texts through the portable functions and through their standard
// counterparts, taking the standard result as the expected one. Writing is compared as finished
// text; reading is compared by error code, by how many characters were used, and by value where
// the reading succeeded. Building the test therefore needs a standard library that has both
// functions for doubles.
TEST(NumberTextTest, PortableWritingMatchesTheLibrary) {
    const double values[] = {0.0,    -0.0,
                             1.0,    -1.5,
                             0.1,    1.0 / 3.0,
                             100000, 1e20,
                             1e21,   123456789012345678.0,
                             1e-5,   0.00012,
                             2.5e-7, -3e300,
                             5e-324, 1.7976931348623157e308,
                             0.3,    1234.5,
                             1e15,   1e16,
                             12e-3};
    for (double v : values) {
        char want[64], got[64];
        auto w = std::to_chars(want, want + sizeof want, v);
        auto g = portable_to_chars(got, got + sizeof got, v);
        EXPECT_EQ(std::string(got, g.ptr), std::string(want, w.ptr)) << v;
    }
    char tiny[2];
    // The text 0.125 takes five characters and the buffer holds two, so the error has to be
    // reported instead of a cut-off number.
    EXPECT_EQ(portable_to_chars(tiny, tiny + 2, 0.125).ec, std::errc::value_too_large);
}

TEST(NumberTextTest, PortableReadingMatchesTheLibrary) {
    const char* texts[] = {"0",  "-0",   "1.5",   "-2",  ".5",   "5.",      "1e3",
                           "1e", "12ab", "+1",    " 1",  "0x10", "-0x1",    "abc",
                           "",   "-",    "1e400", "inf", "nan",  "-.25e-2", "007"};
    for (const char* t : texts) {
        std::string text(t);
        const char* end = text.data() + text.size();
        // No text in the table spells -7, so a reader that reports success without storing a value
        // shows up in the comparison below.
        double want = -7, got = -7;
        auto w = std::from_chars(text.data(), end, want);
        auto g = portable_from_chars(text.data(), end, got);
        EXPECT_EQ(g.ec, w.ec) << '"' << t << '"';
        EXPECT_EQ(g.ptr - text.data(), w.ptr - text.data()) << '"' << t << '"';
        // A partly read text still counts as success: "12ab" gives 12 and stops after two
        // characters. NaN differs from itself, so it needs its own check.
        if (w.ec == std::errc()) {
            EXPECT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << t;
        }
    }
}

}  // namespace
}  // namespace curbside
