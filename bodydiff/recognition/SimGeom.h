/*
 * Holds the parameters of a fitted surface or curve from construction on, with no setters, and
 * hands them out through GetData or as text through ToText. The way back from text makes no
 * objects: ReadSurfaceKind or ReadCurveKind tells which kind leads the text, and the reader for
 * that kind then fills plain output variables. Surfaces and curves are separate families with
 * separate kind numbers, so a caller has to know which family a text belongs to. Axis queries go
 * through GetAxis on the object, or through GetRecognisedAxis with type numbers of its own.
 */
#pragma once

// Recognised surfaces and curves: small value objects carrying the fitted parameters, their one
// line of text (a stored format, kept in host attributes) and the readers of that text.

#include "MIL/mil_vector.h"

// Surface kinds.
enum {
    // IsKind compares these numbers and they also lead the stored texts, so renumbering them would
    // make existing texts read as another kind.
    SIM_SURFACE_NONE = 0,
    SIM_SURFACE_PLANAR = 1,
    SIM_SURFACE_CYLINDRICAL = 2,
    SIM_SURFACE_CONICAL = 3,
    // GetRecognisedAxis has this kind and the next the other way round: its type 4 is spherical
    // and its type 5 toroidal, so a value of this enum must not be passed to it as the type.
    SIM_SURFACE_TOROIDAL = 4,
    SIM_SURFACE_SPHERICAL = 5,
    SIM_SURFACE_EXTRUDE = 6,
    SIM_SURFACE_REVOLVED = 7,
};

// Curve kinds.
enum {
    // The curve numbers overlap the surface numbers: 1 is linear here and planar above, so the
    // number alone does not tell a curve from a surface.
    SIM_CURVE_NONE = 0,
    SIM_CURVE_LINEAR = 1,
    SIM_CURVE_CIRCULAR = 2,
    SIM_CURVE_ELLIPTICAL = 3,
    SIM_CURVE_PARABOLIC = 4,
};

// ToText is pure, so this class cannot be created itself, and each surface class below overrides
// Kind with its own number. Those without a GetAxis override (planar, spherical, extrude and
// revolved) keep the answer false.
class CSimGeomSurface {
public:
    // Lets a derived object be deleted through a base pointer.
    virtual ~CSimGeomSurface() = default;
    virtual int Kind() const { return SIM_SURFACE_NONE; }
    // Goes through the virtual Kind, so a derived class that overrides Kind gets this test right
    // without overriding it too.
    virtual bool IsKind(int k) const { return k == Kind(); }
    // The axis direction and a point on it; false (nothing written) for kinds without an axis.
    virtual bool GetAxis(mil_vector& direction, mil_position& point) const;
    // A new zero-terminated text (delete[]) in *out; 1, or 0 with null when allocation fails.
    virtual int ToText(char** out) const = 0;
};

// Follows the pattern of the surfaces but has no axis query: the axis of a circular curve object
// and the normal of an elliptical one come only through GetData.
class CSimGeomCurve {
public:
    virtual ~CSimGeomCurve() = default;
    virtual int Kind() const { return SIM_CURVE_NONE; }
    virtual bool IsKind(int k) const { return k == Kind(); }
    virtual int ToText(char** out) const = 0;
};

class CSimGeomPlanarSurface : public CSimGeomSurface {
public:
    CSimGeomPlanarSurface() = default;
    // The arguments are stored as given; nothing here brings the normal to unit length or checks
    // it.
    CSimGeomPlanarSurface(const mil_position& root, const mil_vector& normal) : m_root(root), m_normal(normal) {}
    int Kind() const override { return SIM_SURFACE_PLANAR; }
    int ToText(char** out) const override;
    void GetData(mil_position& root, mil_vector& normal) const;

private:
    mil_position m_root;
    mil_vector m_normal;
};

// No radius number is held: the object has the radial vector, while ReadConicalText hands back a
// radius.
class CSimGeomCylindricalSurface : public CSimGeomSurface {
public:
    CSimGeomCylindricalSurface() = default;
    CSimGeomCylindricalSurface(const mil_position& root, const mil_vector& radial, const mil_vector& axis,
                               unsigned char sense)
        : m_root(root), m_radial(radial), m_axis(axis), m_sense(sense)
    {
    }
    int Kind() const override { return SIM_SURFACE_CYLINDRICAL; }
    bool GetAxis(mil_vector& direction, mil_position& point) const override;
    int ToText(char** out) const override;
    void GetData(mil_position& root, mil_vector& radial, mil_vector& axis, unsigned char& sense) const;

private:
    mil_position m_root;
    mil_vector m_radial;
    mil_vector m_axis;
    // An unsigned char here and in GetData but a bool in the readers, so code that compares the
    // two has to convert.
    unsigned char m_sense = 0;
};

class CSimGeomConicalSurface : public CSimGeomSurface {
public:
    CSimGeomConicalSurface() = default;
    // Takes the half angle as its sine and cosine, in that order and not checked against each
    // other: 30 degrees is 0.5 and about 0.866. ReadConicalText returns a single angle instead.
    CSimGeomConicalSurface(const mil_position& root, const mil_vector& radial, const mil_vector& axis,
                           double sinHalfAngle, double cosHalfAngle, unsigned char sense)
        : m_root(root), m_radial(radial), m_axis(axis), m_sin(sinHalfAngle), m_cos(cosHalfAngle), m_sense(sense)
    {
    }
    int Kind() const override { return SIM_SURFACE_CONICAL; }
    bool GetAxis(mil_vector& direction, mil_position& point) const override;
    int ToText(char** out) const override;
    void GetData(mil_position& root, mil_vector& radial, mil_vector& axis, double& sinHalfAngle,
                 double& cosHalfAngle, unsigned char& sense) const;

private:
    mil_position m_root;
    mil_vector m_radial;
    mil_vector m_axis;
    // Sine and cosine both 0 belong to no angle, as their squares must sum to 1, so a default
    // object can be told from a filled one.
    double m_sin = 0.0;
    double m_cos = 0.0;
    unsigned char m_sense = 0;
};

class CSimGeomToroidalSurface : public CSimGeomSurface {
public:
    CSimGeomToroidalSurface() = default;
    // The two radii are neighbours of the same type, so swapping them compiles without complaint;
    // GetData and ReadToroidalText keep this order, major first.
    CSimGeomToroidalSurface(const mil_position& centre, const mil_vector& axis, double majorRadius,
                            double minorRadius, unsigned char sense)
        : m_centre(centre), m_axis(axis), m_major(majorRadius), m_minor(minorRadius), m_sense(sense)
    {
    }
    int Kind() const override { return SIM_SURFACE_TOROIDAL; }
    bool GetAxis(mil_vector& direction, mil_position& point) const override;
    int ToText(char** out) const override;
    void GetData(mil_position& centre, mil_vector& axis, double& majorRadius, double& minorRadius,
                 unsigned char& sense) const;

private:
    mil_position m_centre;
    mil_vector m_axis;
    // No real radius is negative, so -1 shows that the radii were never given.
    double m_major = -1.0;
    double m_minor = -1.0;
    unsigned char m_sense = 0;
};

// A sphere has no preferred direction, so GetAxis stays at the inherited answer; GetRecognisedAxis
// still yields a point for it under type 4.
class CSimGeomSphericalSurface : public CSimGeomSurface {
public:
    CSimGeomSphericalSurface() = default;
    CSimGeomSphericalSurface(const mil_position& centre, double radius, unsigned char sense)
        : m_centre(centre), m_radius(radius), m_sense(sense)
    {
    }
    int Kind() const override { return SIM_SURFACE_SPHERICAL; }
    int ToText(char** out) const override;
    void GetData(mil_position& centre, double& radius, unsigned char& sense) const;

private:
    mil_position m_centre;
    double m_radius = -1.0;
    unsigned char m_sense = 0;
};

// Has a direction but no point, so it could not supply a full axis.
class CSimGeomExtrudeSurface : public CSimGeomSurface {
public:
    CSimGeomExtrudeSurface() = default;
    CSimGeomExtrudeSurface(const mil_vector& direction, double value) : m_direction(direction), m_value(value) {}
    int Kind() const override { return SIM_SURFACE_EXTRUDE; }
    int ToText(char** out) const override;
    void GetData(mil_vector& direction, double& value) const;

private:
    mil_vector m_direction;
    double m_value = -1.0;
};

class CSimGeomRevolvedSurface : public CSimGeomSurface {
public:
    CSimGeomRevolvedSurface() = default;
    // The vector comes before the point here, the reverse of the planar constructor; GetData and
    // ReadRevolvedText keep this order.
    CSimGeomRevolvedSurface(const mil_vector& axis, const mil_position& point) : m_axis(axis), m_point(point) {}
    int Kind() const override { return SIM_SURFACE_REVOLVED; }
    int ToText(char** out) const override;
    void GetData(mil_vector& axis, mil_position& point) const;
    // The revolved kind is reached through GetRecognisedAxis, not GetAxis.
    const mil_vector& Axis() const { return m_axis; }
    // Like Axis, this returns a reference into the object, valid only while the object lives;
    // GetData fills the caller's own variables instead.
    const mil_position& Point() const { return m_point; }

private:
    mil_vector m_axis;
    mil_position m_point;
};

// Root and direction give the unbounded line, the three points the piece of it. ReadLinearText
// hands back only the first two, so the piece has to be taken from the object.
class CSimGeomLinearCurve : public CSimGeomCurve {
public:
    CSimGeomLinearCurve() = default;
    CSimGeomLinearCurve(const mil_position& root, const mil_vector& direction, const mil_position& start,
                        const mil_position& end, const mil_position& mid)
        : m_root(root), m_direction(direction), m_start(start), m_end(end), m_mid(mid)
    {
    }
    int Kind() const override { return SIM_CURVE_LINEAR; }
    int ToText(char** out) const override;
    void GetData(mil_position& root, mil_vector& direction, mil_position& start, mil_position& end,
                 mil_position& mid) const;

private:
    mil_position m_root;
    mil_vector m_direction;
    mil_position m_start, m_end, m_mid;
};

// Two ends on a circle bound two arcs, and a third point settles which is meant: with ends (1,0)
// and (-1,0), a mid point of (0,1) selects the upper half.
class CSimGeomCircularCurve : public CSimGeomCurve {
public:
    CSimGeomCircularCurve() = default;
    CSimGeomCircularCurve(const mil_position& centre, const mil_vector& radial, const mil_vector& axis,
                          const mil_position& start, const mil_position& end, const mil_position& mid)
        : m_centre(centre), m_radial(radial), m_axis(axis), m_start(start), m_end(end), m_mid(mid)
    {
    }
    int Kind() const override { return SIM_CURVE_CIRCULAR; }
    int ToText(char** out) const override;
    void GetData(mil_position& centre, mil_vector& radial, mil_vector& axis, mil_position& start,
                 mil_position& end, mil_position& mid) const;

private:
    mil_position m_centre;
    mil_vector m_radial;
    mil_vector m_axis;
    mil_position m_start, m_end, m_mid;
};

// Only one semi-axis is kept as a vector; the normal and the ratio have to supply the rest of the
// ellipse, so none of the three can be changed alone without changing the shape.
class CSimGeomEllipticalCurve : public CSimGeomCurve {
public:
    CSimGeomEllipticalCurve() = default;
    CSimGeomEllipticalCurve(const mil_position& centre, const mil_vector& semiAxis, const mil_vector& normal,
                            double ratio, const mil_position& start, const mil_position& end, const mil_position& mid)
        : m_centre(centre), m_semiAxis(semiAxis), m_normal(normal), m_ratio(ratio), m_start(start), m_end(end),
          m_mid(mid)
    {
    }
    int Kind() const override { return SIM_CURVE_ELLIPTICAL; }
    int ToText(char** out) const override;
    void GetData(mil_position& centre, mil_vector& semiAxis, mil_vector& normal, double& ratio, mil_position& start,
                 mil_position& end, mil_position& mid) const;

private:
    mil_position m_centre;
    mil_vector m_semiAxis;
    mil_vector m_normal;
    double m_ratio = -1.0;
    mil_position m_start, m_end, m_mid;
};

// A parabola is open, so its two ends bound a single arc and no mid point is needed.
class CSimGeomParabolicCurve : public CSimGeomCurve {
public:
    CSimGeomParabolicCurve() = default;
    // The first two arguments have the same type, so a swap of axis point and vertex goes
    // unnoticed by the compiler.
    CSimGeomParabolicCurve(const mil_position& axisPoint, const mil_position& vertex, const mil_vector& normal,
                           const mil_position& start, const mil_position& end)
        : m_axisPoint(axisPoint), m_vertex(vertex), m_normal(normal), m_start(start), m_end(end)
    {
    }
    int Kind() const override { return SIM_CURVE_PARABOLIC; }
    int ToText(char** out) const override;
    void GetData(mil_position& axisPoint, mil_position& vertex, mil_vector& normal, mil_position& start,
                 mil_position& end) const;

private:
    mil_position m_axisPoint;
    mil_position m_vertex;
    mil_vector m_normal;
    mil_position m_start, m_end;
};

// Type 2 cylindrical, 3 conical, 4 spherical (point only), 5 toroidal, 7 revolved; 1 when the
// surface is of that kind, else 0.
int GetRecognisedAxis(const CSimGeomSurface* surface, int type, mil_vector& direction, mil_position& point);

// The text of kind 0.
int WriteNoSurfaceText(char** out);
// Kind 0 needs writers of its own because both base classes are abstract: no object exists whose
// ToText could produce it.
int WriteNoCurveText(char** out);

// The leading kind of a text; -1 when none leads it, 0 for a null text.
int ReadSurfaceKind(const char* text);
// Keep the two special answers apart: 0 also is the kind of a valid text for no curve, while -1
// means that the text starts with no kind at all.
int ReadCurveKind(const char* text);

// Readers: 1 when the whole text is of the reader's kind and parses, the outputs then written;
// 0 otherwise, nothing written. The conical reader takes cylindrical (angle 0) and conical texts.
int ReadPlanarText(const char* text, mil_position& root, mil_vector& normal);
// To tell a cylinder from a cone, ask ReadSurfaceKind first, which gives 2 or 3; a returned angle
// of 0 alone is weaker evidence.
int ReadConicalText(const char* text, mil_position& root, mil_vector& axis, double& radius, double& angle,
                    bool& sense);
int ReadToroidalText(const char* text, mil_position& centre, mil_vector& axis, double& majorRadius,
                     double& minorRadius, bool& sense);
int ReadSphericalText(const char* text, mil_position& centre, double& radius, bool& sense);
int ReadExtrudeText(const char* text, mil_vector& direction, double& value);
int ReadRevolvedText(const char* text, mil_vector& axis, mil_position& point);
int ReadLinearText(const char* text, mil_position& root, mil_vector& direction);
// The radius comes back as a number although the class holds a radial vector, and the direction of
// that vector is not among the outputs.
int ReadCircularText(const char* text, mil_position& centre, mil_vector& axis, double& radius);
// The outputs describe the full ellipse but not the arc, since the end points are not among them.
int ReadEllipticalText(const char* text, mil_position& centre, mil_vector& semiAxis, mil_vector& normal,
                       double& ratio);
