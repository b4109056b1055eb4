/*
 * Holds the recognised surfaces and curves as plain values and turns them into text and back. A
 * shape's ToText chains its fields through SimText, starting with the kind, and the matching
 * reader runs SimScan over the same fields in the same order. Writer and reader must therefore
 * change together. Readers collect into temporaries and touch their outputs only when the whole
 * text fits. The text carries less than the object for several shapes, so GetData is the way to
 * the full data.
 */
#include "bodydiff/recognition/SimGeom.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <tuple>

namespace {

// The text is built field by field: the kind, then doubles in fixed notation with sixteen
// decimals, then optionally the sense, one blank between fields. to_chars formats as the C locale
// does, whatever locale the process runs in, and the text grows to whatever the numbers need.
class SimText {
public:
    explicit SimText(int kind) { Int(kind); }
    SimText& Int(int value)
    {
        Separate();
        // Room for the 11 characters of the lowest 32-bit int, so the conversion cannot run out of
        // space.
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, value);
        m_text.append(buf, r.ptr);
        return *this;
    }
    SimText& Real(double value)
    {
        Separate();
        char buf[400];  // 309 integer digits, sign, point and 16 decimals at most
        // The decimals are fixed, not the significant digits: 1 becomes 1.0000000000000000, and a
        // value as small as 1e-17 is written as zero.
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 16);
        m_text.append(buf, r.ptr);
        return *this;
    }
    SimText& Point(const mil_position& p) { return Real(p.x).Real(p.y).Real(p.z); }
    SimText& Vector(const mil_vector& v) { return Real(v.x).Real(v.y).Real(v.z); }
    // Only 1 counts as true; other values are written as 0, which matches how the scanner reads a
    // sense.
    SimText& Sense(unsigned char sense) { return Int(sense == 1 ? 1 : 0); }

    // On success the caller owns the array and frees it with delete[]. A null out answers 0, and a
    // failed allocation answers 0 with *out set to null.
    int Into(char** out) const
    {
        if (!out)
            return 0;
        *out = new (std::nothrow) char[m_text.size() + 1];
        if (!*out)
            return 0;
        // The extra byte copies the terminating zero.
        std::memcpy(*out, m_text.c_str(), m_text.size() + 1);
        return 1;
    }

private:
    void Separate()
    {
        // The blank goes before each field except the first, so the text never ends in one.
        if (!m_text.empty())
            m_text.push_back(' ');
    }
    std::string m_text;
};

// The six blanks of the C locale, tested by hand so that the process locale has no say.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Reads the fields of a text in the C locale's number syntax, blanks between them.
class SimScan {
public:
    // Keeps pointers into the caller's text, which must be zero-terminated and outlive the
    // scanner.
    explicit SimScan(const char* text) : m_at(text), m_end(text + std::strlen(text)) {}

    bool Int(int& value)
    {
        SkipBlanks();
        // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
        // first. The position moves only after a successful read.
        const char* from = SkipPlus();
        const auto r = std::from_chars(from, m_end, value);
        if (r.ec != std::errc())
            return false;
        m_at = r.ptr;
        return true;
    }
    bool Real(double& value)
    {
        SkipBlanks();
        const char* from = SkipPlus();
        const auto r = std::from_chars(from, m_end, value);
        if (r.ec != std::errc())
            return false;
        m_at = r.ptr;
        return true;
    }
    // Reading stops at the first bad coordinate and may leave the point half filled, which is why
    // ReadFieldsText reads into temporaries.
    bool Point(mil_position& p) { return Real(p.x) && Real(p.y) && Real(p.z); }
    bool Vector(mil_vector& v) { return Real(v.x) && Real(v.y) && Real(v.z); }
    // One field by its type; a sense is the integer 1 (true) or anything else (false).
    bool Field(double& value) { return Real(value); }
    bool Field(mil_position& p) { return Point(p); }
    bool Field(mil_vector& v) { return Vector(v); }
    bool Field(bool& sense)
    {
        int flag = 0;
        if (!Int(flag))
            return false;
        sense = flag == 1;
        return true;
    }
    // Only blanks may follow the last field.
    bool AtEnd()
    {
        SkipBlanks();
        return m_at == m_end;
    }

private:
    void SkipBlanks()
    {
        while (m_at != m_end && IsBlank(*m_at)) ++m_at;
    }
    const char* SkipPlus() const
    {
        // A plus is dropped only when something other than a minus follows: +5 reads as 5, while
        // +-5 and a lone + stay as they are and fail to parse.
        return (m_at != m_end && *m_at == '+' && m_at + 1 != m_end && *(m_at + 1) != '-') ? m_at + 1 : m_at;
    }
    const char* m_at;
    const char* m_end;
};

// Reads the kind and hands the scanner on when the kind is one the reader takes.
bool KindIs(SimScan& scan, int first, int second = -1)
{
    int kind = 0;
    return scan.Int(kind) && (kind == first || kind == second);
}

// Reads a text of one of the two kinds whose fields follow in the order of the outputs; the
// outputs are written only when the whole text is read. 1 read, 0 not.
template <class... Fields>
int ReadFieldsText(const char* text, int firstKind, int secondKind, Fields&... out)
{
    if (!text)
        return 0;
    SimScan scan(text);
    // One temporary per output, of the same type, which also selects the Field overload that reads
    // it.
    std::tuple<Fields...> read{};
    const bool ok = KindIs(scan, firstKind, secondKind) &&
                    std::apply([&](auto&... field) { return (scan.Field(field) && ...); }, read) && scan.AtEnd();
    if (!ok)
        return 0;
    std::tie(out...) = read;
    return 1;
}

}  // namespace

// Default for surfaces without an axis: both outputs stay as they were. The cylinder, cone and
// torus override it.
bool CSimGeomSurface::GetAxis(mil_vector&, mil_position&) const { return false; }

int CSimGeomPlanarSurface::ToText(char** out) const
{
    return SimText(Kind()).Point(m_root).Vector(m_normal).Into(out);
}

void CSimGeomPlanarSurface::GetData(mil_position& root, mil_vector& normal) const
{
    root = m_root;
    normal = m_normal;
}

bool CSimGeomCylindricalSurface::GetAxis(mil_vector& direction, mil_position& point) const
{
    direction = m_axis;
    point = m_root;
    return true;
}

int CSimGeomCylindricalSurface::ToText(char** out) const
{
    // Same layout as the cone, with a half angle of 0, so ReadConicalText can read both. Only the
    // length of the radial vector is written, as the radius; its direction is available from
    // GetData alone.
    return SimText(Kind()).Point(m_root).Vector(m_axis).Real(len(m_radial)).Real(0.0).Sense(m_sense).Into(out);
}

void CSimGeomCylindricalSurface::GetData(mil_position& root, mil_vector& radial, mil_vector& axis,
                                         unsigned char& sense) const
{
    root = m_root;
    radial = m_radial;
    axis = m_axis;
    sense = m_sense;
}

bool CSimGeomConicalSurface::GetAxis(mil_vector& direction, mil_position& point) const
{
    direction = m_axis;
    point = m_root;
    return true;
}

int CSimGeomConicalSurface::ToText(char** out) const
{
    // Half angle in radians from sine and cosine: 0.5 and 0.866 give about 0.5236. The sign of the
    // sine is dropped, so -0.5 gives the same text; GetData keeps it.
    const double halfAngle = std::fabs(std::atan2(m_sin, m_cos));
    return SimText(Kind()).Point(m_root).Vector(m_axis).Real(len(m_radial)).Real(halfAngle).Sense(m_sense).Into(out);
}

void CSimGeomConicalSurface::GetData(mil_position& root, mil_vector& radial, mil_vector& axis, double& sinHalfAngle,
                                     double& cosHalfAngle, unsigned char& sense) const
{
    root = m_root;
    radial = m_radial;
    axis = m_axis;
    sinHalfAngle = m_sin;
    cosHalfAngle = m_cos;
    sense = m_sense;
}

bool CSimGeomToroidalSurface::GetAxis(mil_vector& direction, mil_position& point) const
{
    direction = m_axis;
    point = m_centre;
    return true;
}

int CSimGeomToroidalSurface::ToText(char** out) const
{
    return SimText(Kind()).Point(m_centre).Vector(m_axis).Real(m_major).Real(m_minor).Sense(m_sense).Into(out);
}

void CSimGeomToroidalSurface::GetData(mil_position& centre, mil_vector& axis, double& majorRadius,
                                      double& minorRadius, unsigned char& sense) const
{
    centre = m_centre;
    axis = m_axis;
    majorRadius = m_major;
    minorRadius = m_minor;
    sense = m_sense;
}

int CSimGeomSphericalSurface::ToText(char** out) const
{
    return SimText(Kind()).Point(m_centre).Real(m_radius).Sense(m_sense).Into(out);
}

void CSimGeomSphericalSurface::GetData(mil_position& centre, double& radius, unsigned char& sense) const
{
    centre = m_centre;
    radius = m_radius;
    sense = m_sense;
}

int CSimGeomExtrudeSurface::ToText(char** out) const { return SimText(Kind()).Vector(m_direction).Real(m_value).Into(out); }

void CSimGeomExtrudeSurface::GetData(mil_vector& direction, double& value) const
{
    direction = m_direction;
    value = m_value;
}

// The point is written before the axis, the reverse of the argument order in GetData.
int CSimGeomRevolvedSurface::ToText(char** out) const { return SimText(Kind()).Point(m_point).Vector(m_axis).Into(out); }

void CSimGeomRevolvedSurface::GetData(mil_vector& axis, mil_position& point) const
{
    axis = m_axis;
    point = m_point;
}

// Only the infinite line is written; the start, end and mid points are not part of the text.
int CSimGeomLinearCurve::ToText(char** out) const { return SimText(Kind()).Point(m_root).Vector(m_direction).Into(out); }

void CSimGeomLinearCurve::GetData(mil_position& root, mil_vector& direction, mil_position& start, mil_position& end,
                                  mil_position& mid) const
{
    root = m_root;
    direction = m_direction;
    start = m_start;
    end = m_end;
    mid = m_mid;
}

int CSimGeomCircularCurve::ToText(char** out) const
{
    // The radius is measured from the centre to the start point and not taken from the radial
    // vector, so the start point must lie on the circle.
    return SimText(Kind()).Point(m_centre).Vector(m_axis).Real(distance(m_centre, m_start)).Into(out);
}

void CSimGeomCircularCurve::GetData(mil_position& centre, mil_vector& radial, mil_vector& axis, mil_position& start,
                                    mil_position& end, mil_position& mid) const
{
    centre = m_centre;
    radial = m_radial;
    axis = m_axis;
    start = m_start;
    end = m_end;
    mid = m_mid;
}

int CSimGeomEllipticalCurve::ToText(char** out) const
{
    // The normal comes before the semi-axis here, while GetData hands out the semi-axis first.
    return SimText(Kind()).Point(m_centre).Vector(m_normal).Vector(m_semiAxis).Real(m_ratio).Into(out);
}

void CSimGeomEllipticalCurve::GetData(mil_position& centre, mil_vector& semiAxis, mil_vector& normal, double& ratio,
                                      mil_position& start, mil_position& end, mil_position& mid) const
{
    centre = m_centre;
    semiAxis = m_semiAxis;
    normal = m_normal;
    ratio = m_ratio;
    start = m_start;
    end = m_end;
    mid = m_mid;
}

// The text consists of the kind alone, so the geometry can be had only through GetData.
int CSimGeomParabolicCurve::ToText(char** out) const { return SimText(Kind()).Into(out); }

void CSimGeomParabolicCurve::GetData(mil_position& axisPoint, mil_position& vertex, mil_vector& normal,
                                     mil_position& start, mil_position& end) const
{
    axisPoint = m_axisPoint;
    vertex = m_vertex;
    normal = m_normal;
    start = m_start;
    end = m_end;
}

int GetRecognisedAxis(const CSimGeomSurface* surface, int type, mil_vector& direction, mil_position& point)
{
    if (!surface)
        return 0;
    // The type asked for must agree with the surface's own kind, otherwise the answer is 0 and
    // nothing is written. The kind check also makes the downcasts below valid.
    switch (type) {
    case 2:
    case 3:
    case 5: {
        const int kind = type == 2 ? SIM_SURFACE_CYLINDRICAL : (type == 3 ? SIM_SURFACE_CONICAL : SIM_SURFACE_TOROIDAL);
        if (surface->Kind() != kind)
            return 0;
        return surface->GetAxis(direction, point) ? 1 : 0;
    }
    // A sphere has no preferred axis: only the point is set, to the centre, and direction keeps
    // the caller's value.
    case 4: {
        if (surface->Kind() != SIM_SURFACE_SPHERICAL)
            return 0;
        double radius = 0.0;
        unsigned char sense = 0;
        static_cast<const CSimGeomSphericalSurface*>(surface)->GetData(point, radius, sense);
        return 1;
    }
    case 7: {
        if (surface->Kind() != SIM_SURFACE_REVOLVED)
            return 0;
        const auto* revolved = static_cast<const CSimGeomRevolvedSurface*>(surface);
        direction = revolved->Axis();
        point = revolved->Point();
        return 1;
    }
    default:
        return 0;
    }
}

int WriteNoSurfaceText(char** out) { return SimText(SIM_SURFACE_NONE).Into(out); }
int WriteNoCurveText(char** out) { return SimText(SIM_CURVE_NONE).Into(out); }

// Reads just the leading integer and ignores what follows. Null text gives 0, and text that does
// not start with an integer gives -1.
int ReadSurfaceKind(const char* text)
{
    if (!text)
        return 0;
    SimScan scan(text);
    int kind = 0;
    return scan.Int(kind) ? kind : -1;
}

// Curve texts also start with their kind, so the same scan serves.
int ReadCurveKind(const char* text) { return ReadSurfaceKind(text); }

int ReadPlanarText(const char* text, mil_position& root, mil_vector& normal)
{
    return ReadFieldsText(text, SIM_SURFACE_PLANAR, -1, root, normal);
}

int ReadConicalText(const char* text, mil_position& root, mil_vector& axis, double& radius, double& angle,
                    bool& sense)
{
    // Accepts both kinds without reporting which one it met; a caller that needs to know asks
    // ReadSurfaceKind first. A cylinder written by ToText arrives with angle 0.
    return ReadFieldsText(text, SIM_SURFACE_CYLINDRICAL, SIM_SURFACE_CONICAL, root, axis, radius, angle, sense);
}

int ReadToroidalText(const char* text, mil_position& centre, mil_vector& axis, double& majorRadius,
                     double& minorRadius, bool& sense)
{
    return ReadFieldsText(text, SIM_SURFACE_TOROIDAL, -1, centre, axis, majorRadius, minorRadius, sense);
}

int ReadSphericalText(const char* text, mil_position& centre, double& radius, bool& sense)
{
    return ReadFieldsText(text, SIM_SURFACE_SPHERICAL, -1, centre, radius, sense);
}

int ReadExtrudeText(const char* text, mil_vector& direction, double& value)
{
    return ReadFieldsText(text, SIM_SURFACE_EXTRUDE, -1, direction, value);
}

int ReadRevolvedText(const char* text, mil_vector& axis, mil_position& point)
{
    // Point and axis are passed in the order of the text, not in that of this function's
    // parameters. Swapping them would still parse, as both are three numbers, but would exchange
    // the values.
    return ReadFieldsText(text, SIM_SURFACE_REVOLVED, -1, point, axis);
}

int ReadLinearText(const char* text, mil_position& root, mil_vector& direction)
{
    return ReadFieldsText(text, SIM_CURVE_LINEAR, -1, root, direction);
}

int ReadCircularText(const char* text, mil_position& centre, mil_vector& axis, double& radius)
{
    return ReadFieldsText(text, SIM_CURVE_CIRCULAR, -1, centre, axis, radius);
}

int ReadEllipticalText(const char* text, mil_position& centre, mil_vector& semiAxis, mil_vector& normal,
                       double& ratio)
{
    // The normal goes first to match the text, although the parameters list the semi-axis first.
    return ReadFieldsText(text, SIM_CURVE_ELLIPTICAL, -1, centre, normal, semiAxis, ratio);
}
