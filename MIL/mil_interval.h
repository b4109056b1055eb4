#pragma once

// One-dimensional intervals whose ends may be open. Kinds: 1 bounded on both sides (empty when
// low > high), 2 bounded below only, 3 bounded above only, 4 unbounded. A bound the kind does
// not use means nothing; constructors leave 1 in low and 0 in high where a bound is missing.

// Slack of the overlap and containment tests and of intersection.
inline constexpr double mil_interval_tolerance = 1e-6;

struct mil_interval {
    double low = 1.0;
    double high = 0.0;
    int kind = 1;

    // The empty interval {1, 0, kind 1}.
    constexpr mil_interval() = default;
    // Bounded on both sides, the two values sorted.
    constexpr mil_interval(double a, double b) : low(a < b ? a : b), high(a < b ? b : a), kind(1) {}
    // Kind 0 derives the kind from the bounds given. An explicit kind keeps the bounds given:
    // one bound alone stands for both, none leaves {1, 0}; two bounds of kind 1 are sorted.
    mil_interval(int kind_, const double* lowBound, const double* highBound);

    bool bounded_below() const { return kind == 1 || kind == 2; }
    bool bounded_above() const { return kind == 1 || kind == 3; }
    bool is_empty() const { return kind == 1 && low > high; }

    double mid() const { return (low + high) / 2.0; }
    double at(double t) const { return (1.0 - t) * low + t * high; }
    // high - low when finite, -1 when empty, -2 when open at either end.
    double length() const
    {
        if (kind != 1)
            return -2.0;
        return low > high ? -1.0 : high - low;
    }

    void inflate(double x)
    {
        low -= x;
        high += x;
    }

    mil_interval& operator+=(const mil_interval& b);
    mil_interval& operator-=(const mil_interval& b);
    mil_interval& operator*=(double x);
    mil_interval& operator/=(double x);
    mil_interval& operator|=(const mil_interval& b);  // hull
    mil_interval& operator&=(const mil_interval& b);  // intersection

    static constexpr int kind_of(bool below, bool above) { return below ? (above ? 1 : 2) : (above ? 3 : 4); }
};

mil_interval operator+(const mil_interval& a, const mil_interval& b);
mil_interval operator-(const mil_interval& a, const mil_interval& b);
mil_interval operator*(const mil_interval& a, double x);
mil_interval operator*(double x, const mil_interval& a);
mil_interval operator/(const mil_interval& a, double x);
// The same interval run the other way: (-high, -low), a lower bound becoming an upper bound and
// the reverse. An empty finite interval is returned as it is.
mil_interval operator-(const mil_interval& a);

mil_interval hull(const mil_interval& a, const mil_interval& b);
mil_interval intersect(const mil_interval& a, const mil_interval& b);

// The predicates below run in the box clash loops of the body comparison: kept inline.

// A null interval restricts nothing: it contains every value and every interval.
inline bool contains(const mil_interval* interval, double x)
{
    if (!interval)
        return true;
    if (interval->is_empty())
        return false;
    if (interval->bounded_below() && !(x >= interval->low - mil_interval_tolerance))
        return false;
    if (interval->bounded_above() && !(x <= interval->high + mil_interval_tolerance))
        return false;
    return true;
}

inline bool contains(const mil_interval* container, const mil_interval* other)
{
    if (!container)
        return true;
    if (!other)
        return false;
    if (other->is_empty())
        return true;
    if (container->is_empty())
        return false;
    if (container->bounded_below() &&
        (!other->bounded_below() || container->low - mil_interval_tolerance > other->low))
        return false;
    if (container->bounded_above() &&
        (!other->bounded_above() || other->high > container->high + mil_interval_tolerance))
        return false;
    return true;
}

// Touching intervals overlap, and so do intervals apart by less than the slack.
inline bool overlaps(const mil_interval& a, const mil_interval& b)
{
    if (a.is_empty() || b.is_empty())
        return false;
    if (!a.bounded_below() && !b.bounded_below())
        return true;
    const bool bStartsLater = !a.bounded_below() || (b.bounded_below() && b.low > a.low);
    const mil_interval& later = bStartsLater ? b : a;
    const mil_interval& earlier = bStartsLater ? a : b;
    if (!earlier.bounded_above())
        return true;
    return later.low < earlier.high + mil_interval_tolerance;
}
