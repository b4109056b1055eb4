/*
 * Holds the numbers a check compares against, and hands them to algorithm classes by value. A
 * caller fills a DrtParameters through setters; DrtAlgorithm keeps its own copy, and derived
 * checks read that copy through Parameters(). The setters and getters all go through Store and
 * Load, which do no range checking and always answer Outcome(0).
 */
#pragma once

// The value record handed to every geometry check, and the base of the check algorithms.

#include "MIL/Outcome.h"

class DrtParameters {
public:
    // Only the tolerances have defaults; a caller sets every other field its check reads.
    DrtParameters() = default;

    Outcome SetThreshold(double v) { return Store(m_threshold, v); }
    Outcome SetAngle(double v) { return Store(m_angle, v); }
    Outcome SetAngleLimit(double v) { return Store(m_angleLimit, v); }
    Outcome SetModeValue(double v) { return Store(m_modeValue, v); }
    Outcome SetMode(int v) { return Store(m_mode, v); }
    Outcome SetAbsolute(int v) { return Store(m_absolute, v); }
    Outcome SetLengthTolerance(double v) { return Store(m_lengthTolerance, v); }
    Outcome SetAngleTolerance(double v) { return Store(m_angleTolerance, v); }
    Outcome SetAreaTolerance(double v) { return Store(m_areaTolerance, v); }

    Outcome GetThreshold(double& out) const { return Load(m_threshold, out); }
    Outcome GetAngle(double& out) const { return Load(m_angle, out); }
    Outcome GetAngleLimit(double& out) const { return Load(m_angleLimit, out); }
    Outcome GetModeValue(double& out) const { return Load(m_modeValue, out); }
    Outcome GetMode(int& out) const { return Load(m_mode, out); }
    Outcome GetAbsolute(int& out) const { return Load(m_absolute, out); }
    Outcome GetLengthTolerance(double& out) const { return Load(m_lengthTolerance, out); }
    Outcome GetAngleTolerance(double& out) const { return Load(m_angleTolerance, out); }
    Outcome GetAreaTolerance(double& out) const { return Load(m_areaTolerance, out); }

    double Threshold() const { return m_threshold; }
    bool IsAbsolute() const { return m_absolute != 0; }
    double LengthTolerance() const { return m_lengthTolerance; }
    double AreaTolerance() const { return m_areaTolerance; }

    // The threshold itself when it is absolute, else the threshold as a factor of reference.
    double ThresholdFor(double reference) const { return m_absolute != 0 ? m_threshold : reference * m_threshold; }

private:
    // V is deduced from both arguments, so a field and its setter's parameter must have the same
    // type or the call does not compile.
    template <class V>
    static Outcome Store(V& field, V value)
    {
        field = value;
        return Outcome(0);
    }
    template <class V>
    static Outcome Load(const V& field, V& out)
    {
        out = field;
        return Outcome(0);
    }

    double m_threshold = 0.0;
    double m_angle = 0.0;
    double m_angleLimit = 0.0;
    double m_modeValue = 0.0;
    // The sliver check's reference area uses m_modeValue for modes 1 and 2; any other mode falls
    // back to the threshold.
    int m_mode = 0;
    // A flag kept as an int: any non-zero value means absolute.
    int m_absolute = 0;
    double m_lengthTolerance = 1e-6;
    double m_angleTolerance = 1e-6;
    double m_areaTolerance = 1e-12;
};

class DrtAlgorithm {
public:
    DrtAlgorithm() = default;
    explicit DrtAlgorithm(const DrtParameters& parameters) : m_parameters(parameters) {}

    Outcome SetParameters(const DrtParameters& parameters)
    {
        m_parameters = parameters;
        return Outcome(0);
    }
    Outcome GetParameters(DrtParameters& out) const
    {
        out = m_parameters;
        return Outcome(0);
    }

protected:
    // The reference is to the member itself, so it shows a later SetParameters and must not
    // outlive the algorithm.
    const DrtParameters& Parameters() const { return m_parameters; }

private:
    DrtParameters m_parameters;
};
