// Infinity and not-a-number, which every test of "any value a caller can
// pass" feeds: one spelling for all of them.
#pragma once

#include <limits>

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
