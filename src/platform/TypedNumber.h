#pragma once

#include <QString>

#include <cmath>
#include <limits>
#include <optional>

// Numbers as users type them, and as the windows turn them into whole numbers.
namespace TypedNumber {

// A number typed or shown, read the way the user writes numbers. The words for infinity and
// "not a number", and numbers too large to hold, are no numbers a user means.
std::optional<double> read(const QString &text);

// Whole numbers round halves to the even neighbour; beyond the range they stop at its ends.
template<typename Int> Int toWhole(double value)
{
    constexpr double low = double(std::numeric_limits<Int>::min());
    constexpr double high = double(std::numeric_limits<Int>::max());
    const double rounded = std::nearbyint(value);
    if (!(rounded >= low))
        return std::numeric_limits<Int>::min();
    if (!(rounded <= high))
        return std::numeric_limits<Int>::max();
    return Int(rounded);
}

} // namespace TypedNumber
