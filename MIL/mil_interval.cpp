/*
 * Computes with intervals whose ends may be missing: sums, differences, scaling, hulls and
 * intersections. Where two intervals meet, kind_of derives the result's kind from which ends of
 * the operands are bounded, and low or high counts only on a bounded side. The compound operators
 * settle empty operands first, because the bounds stored in those are no usable numbers. The
 * binary forms copy an operand and call the compound ones.
 */
#include "MIL/mil_interval.h"

#include <algorithm>

namespace {

// A default interval is empty; +=, -= and &= assign this one when their result is empty.
const mil_interval kEmpty{};

// Missing bounds get the same filler the constructors use, so results stay reproducible.
void settle(mil_interval& r)
{
    if (!r.bounded_below())
        r.low = 1.0;
    if (!r.bounded_above())
        r.high = 0.0;
}

}  // namespace

mil_interval::mil_interval(int kind_, const double* lowBound, const double* highBound)
{
    if (kind_ < 1 || kind_ > 4) {
        // An unknown kind would make every later test meaningless; the bounds decide instead.
        kind = kind_of(lowBound != nullptr, highBound != nullptr);
        low = lowBound ? *lowBound : 1.0;
        high = highBound ? *highBound : 0.0;
    } else {
        kind = kind_;
        // The given kind stands even if a bound is missing. A single bound fills both ends, so
        // kind 1 with only a low of 5 is the point [5, 5].
        if (lowBound && highBound) {
            low = *lowBound;
            high = *highBound;
        } else if (lowBound) {
            low = high = *lowBound;
        } else if (highBound) {
            low = high = *highBound;
        }
    }
    // Bounds given in the wrong order are swapped, not read as empty: 7 and 3 become [3, 7].
    if (kind == 1 && lowBound && highBound && low > high)
        std::swap(low, high);
}

mil_interval& mil_interval::operator+=(const mil_interval& b)
{
    if (is_empty() || b.is_empty())
        return *this = kEmpty;
    // A sum has an end only where both operands have it.
    const int k = kind_of(bounded_below() && b.bounded_below(), bounded_above() && b.bounded_above());
    low += b.low;
    high += b.high;
    kind = k;
    settle(*this);
    return *this;
}

mil_interval& mil_interval::operator-=(const mil_interval& b)
{
    if (is_empty() || b.is_empty())
        return *this = kEmpty;
    // The low end comes from b's high end and the high end from b's low, so boundedness is paired
    // crosswise too.
    const int k = kind_of(bounded_below() && b.bounded_above(), bounded_above() && b.bounded_below());
    // Both ends are computed before either is stored, so subtracting an interval from itself still
    // reads the old bounds: [1, 3] gives [-2, 2].
    const double lo = low - b.high;
    const double hi = high - b.low;
    low = lo;
    high = hi;
    kind = k;
    settle(*this);
    return *this;
}

mil_interval& mil_interval::operator*=(double x)
{
    // Tested before the zero factor, so an empty interval times 0 stays empty and does not become
    // [0, 0].
    if (is_empty())
        return *this;
    if (x == 0.0) {
        // Every value of the interval, open ends included, becomes 0.
        low = high = 0.0;
        kind = 1;
    } else if (x > 0.0) {
        low *= x;
        high *= x;
    } else {
        // A negative factor swaps the ends: [2, 5] times -2 is [-10, -4]. An interval open on one
        // side becomes open on the other, so kinds 2 and 3 trade places.
        const double lo = high * x;
        high = low * x;
        low = lo;
        if (kind == 2)
            kind = 3;
        else if (kind == 3)
            kind = 2;
    }
    return *this;
}

mil_interval& mil_interval::operator/=(double x)
{
    if (is_empty())
        return *this;
    if (x == 0.0) {
        // These are the fillers settle writes when both bounds are missing.
        low = 1.0;
        high = 0.0;
        kind = 4;
    } else if (x > 0.0) {
        low /= x;
        high /= x;
    } else {
        const double lo = high / x;
        high = low / x;
        low = lo;
        if (kind == 2)
            kind = 3;
        else if (kind == 3)
            kind = 2;
    }
    return *this;
}

mil_interval& mil_interval::operator|=(const mil_interval& b)
{
    if (b.is_empty())
        return *this;
    if (is_empty())
        return *this = b;
    const int k = kind_of(bounded_below() && b.bounded_below(), bounded_above() && b.bounded_above());
    // min and max may pick up a filler, but only on a side that k leaves unbounded, and settle
    // overwrites it there.
    low = std::min(low, b.low);
    high = std::max(high, b.high);
    kind = k;
    settle(*this);
    return *this;
}

mil_interval& mil_interval::operator&=(const mil_interval& b)
{
    if (is_empty())
        return *this;
    if (b.is_empty())
        return *this = b;
    // b's bound is taken where this side is open or less strict. These tests need the old kind, so
    // kind is updated after them.
    if (b.bounded_below() && (!bounded_below() || low < b.low))
        low = b.low;
    if (b.bounded_above() && (!bounded_above() || high > b.high))
        high = b.high;
    kind = kind_of(bounded_below() || b.bounded_below(), bounded_above() || b.bounded_above());
    // [0, 1] and [2, 3] arrive here with low 2 and high 1; the gap of 1 is what the tolerance is
    // compared with.
    if (kind == 1 && low > high) {
        // Two intervals that just miss each other within the tolerance meet in one point.
        if (low - high <= mil_interval_tolerance)
            low = high = (low + high) / 2.0;
        else
            *this = kEmpty;
    }
    return *this;
}

mil_interval operator+(const mil_interval& a, const mil_interval& b) { mil_interval r = a; return r += b; }
mil_interval operator-(const mil_interval& a, const mil_interval& b) { mil_interval r = a; return r -= b; }
mil_interval operator*(const mil_interval& a, double x) { mil_interval r = a; return r *= x; }
mil_interval operator*(double x, const mil_interval& a) { mil_interval r = a; return r *= x; }
mil_interval operator/(const mil_interval& a, double x) { mil_interval r = a; return r /= x; }
mil_interval operator-(const mil_interval& a)
{
    if (a.is_empty())
        return a;
    mil_interval r;
    // Negation mirrors the interval: [2, 5] becomes [-5, -2], and the open side changes with it.
    r.low = -a.high;
    r.high = -a.low;
    r.kind = a.kind == 2 ? 3 : a.kind == 3 ? 2 : a.kind;
    return r;
}

mil_interval hull(const mil_interval& a, const mil_interval& b) { mil_interval r = a; return r |= b; }
mil_interval intersect(const mil_interval& a, const mil_interval& b) { mil_interval r = a; return r &= b; }
