/*
 * Turns the yes/no tests of a surface analyser into 0/1 status codes that no exception can cross.
 * Create samples the surface through the trait and hands the grid to a new analyser; the questions
 * then go through SrAnswer, which handles a missing analyser and exceptions in one place. Status
 * operations ask for the verdict alone, while data operations let the analyser fill a local record
 * and copy it out through SrPut after success. Destroy ends the cycle: it drops the trait as well,
 * so a later Create answers 1.
 */
#include "bodydiff/recognition/SrRecognitionHandle.h"

#include <algorithm>

#include "bodydiff/recognition/SrSurfaceAnalyser.h"

namespace {

// 0 when the test passes, 1 when it fails, there is no analysis or it throws.
template <class Test>
int SrAnswer(SrSurfaceAnalyser* analyser, Test&& test)
{
    // The pointer is null before Create, after a failed Create and after Destroy. The answer is
    // then 1, just as for a surface that fails the test; Analyser() returning null is what tells
    // the two apart.
    if (!analyser)
        return 1;
    try {
        // The sense is turned round here: the tests say true for a pass, callers read 0 as a pass.
        return test(*analyser) ? 0 : 1;
    } catch (...) {
        // This also catches what the lambdas themselves throw, such as a failed array allocation
        // in GetKnotLines.
        return 1;
    }
}

// T is deduced from the pointer and from the value, so a result field must have exactly the type
// of its output. A mismatch stops the build instead of converting silently.
template <class T>
void SrPut(T* out, const T& value)
{
    if (out)
        *out = value;
}

}  // namespace

// Only the pointer is stored; the surface is not touched until Create.
SrRecognitionHandle::SrRecognitionHandle(SrSurfaceTrait* trait) : m_trait(trait) {}

// Defined here because the unique_ptr needs the complete SrSurfaceAnalyser to delete it, and the
// header only forward declares that class.
SrRecognitionHandle::~SrRecognitionHandle() = default;

// May be called again to resample a surface that has changed, as long as Destroy has not been
// called.
int SrRecognitionHandle::Create()
{
    // The old analysis goes first, so a repeated Create that fails leaves none behind instead of
    // answers about the earlier samples.
    m_analyser.reset();
    try {
        std::unique_ptr<SrSampleGrid> grid = BuildSampleGrid(m_trait);
        if (!grid)
            return 1;
        // The analyser takes over the grid, so the samples live exactly as long as it keeps them
        // and this function has nothing to free.
        m_analyser = std::make_unique<SrSurfaceAnalyser>(std::move(grid));
        return 0;
    } catch (...) {
        // Keeps the rule that an answer of 1 leaves no analysis, wherever the exception came from.
        m_analyser.reset();
        return 1;
    }
}

// Clearing the trait pointer means the handle can no longer reach the surface, so the caller may
// release it afterwards. Calling this twice does no harm.
void SrRecognitionHandle::Destroy()
{
    m_analyser.reset();
    m_trait = nullptr;
}

int SrRecognitionHandle::IsPlanar()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.Planar(); });
}

// The data operations below follow this pattern: fill a local record, stop on false, then write
// the outputs one by one.
int SrRecognitionHandle::GetPlane(mil_position* root, mil_vector* normal)
{
    return SrAnswer(m_analyser.get(), [&](SrSurfaceAnalyser& a) {
        // The record is local so that a test which fails or throws halfway leaves the caller's
        // variables as they were.
        SrPlane r;
        if (!a.Planar(&r))
            return false;
        SrPut(root, r.root);
        SrPut(normal, r.normal);
        return true;
    });
}

int SrRecognitionHandle::IsExtrusion()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.Extrusion(); });
}

// The section line comes out as two values that belong together: the parameter can only be read
// with the direction, which tells a row from a column.
int SrRecognitionHandle::GetExtrusion(mil_vector* axis, double* halfAngle, int* sectionDirection,
                                      double* sectionParameter, bool* reserved, bool* sectionPerpendicular)
{
    return SrAnswer(m_analyser.get(), [&](SrSurfaceAnalyser& a) {
        SrExtrusionResult r;
        if (!a.Extrusion(&r))
            return false;
        SrPut(axis, r.axis);
        SrPut(halfAngle, r.halfAngle);
        SrPut(sectionDirection, r.section.direction);
        SrPut(sectionParameter, r.section.parameter);
        SrPut(reserved, r.reserved);
        SrPut(sectionPerpendicular, r.sectionPerpendicular);
        return true;
    });
}

int SrRecognitionHandle::IsRevolution()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.Revolution(); });
}

int SrRecognitionHandle::GetRevolution(mil_position* root, mil_vector* axis, int* profileDirection,
                                       double* profileParameter, bool* meridianPlanar)
{
    return SrAnswer(m_analyser.get(), [&](SrSurfaceAnalyser& a) {
        SrRevolutionResult r;
        if (!a.Revolution(&r))
            return false;
        SrPut(root, r.root);
        SrPut(axis, r.axis);
        SrPut(profileDirection, r.profile.direction);
        SrPut(profileParameter, r.profile.parameter);
        SrPut(meridianPlanar, r.meridianPlanar);
        return true;
    });
}

int SrRecognitionHandle::IsConical()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.Cone(); });
}

int SrRecognitionHandle::GetCone(mil_position* centre, mil_vector* axis, double* radius, double* halfAngle,
                                 int* reserved)
{
    return SrAnswer(m_analyser.get(), [&](SrSurfaceAnalyser& a) {
        SrConeResult r;
        if (!a.Cone(&r))
            return false;
        SrPut(centre, r.centre);
        SrPut(axis, r.axis);
        SrPut(radius, r.radius);
        SrPut(halfAngle, r.halfAngle);
        SrPut(reserved, r.reserved);
        return true;
    });
}

int SrRecognitionHandle::IsCylindrical()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.Cylinder(); });
}

int SrRecognitionHandle::GetCylinder(mil_position* centre, mil_vector* axis, double* radius)
{
    return SrAnswer(m_analyser.get(), [&](SrSurfaceAnalyser& a) {
        SrCylinderResult r;
        if (!a.Cylinder(&r))
            return false;
        SrPut(centre, r.centre);
        SrPut(axis, r.axis);
        SrPut(radius, r.radius);
        return true;
    });
}

int SrRecognitionHandle::IsToroidal()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.Torus(); });
}

int SrRecognitionHandle::GetTorus(mil_position* centre, mil_vector* axis, double* majorRadius, double* minorRadius)
{
    return SrAnswer(m_analyser.get(), [&](SrSurfaceAnalyser& a) {
        SrTorusResult r;
        if (!a.Torus(&r))
            return false;
        SrPut(centre, r.centre);
        SrPut(axis, r.axis);
        SrPut(majorRadius, r.majorRadius);
        SrPut(minorRadius, r.minorRadius);
        return true;
    });
}

int SrRecognitionHandle::IsSpherical()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.Sphere(); });
}

int SrRecognitionHandle::GetSphere(mil_position* centre, double* radius)
{
    return SrAnswer(m_analyser.get(), [&](SrSurfaceAnalyser& a) {
        SrSphereResult r;
        if (!a.Sphere(&r))
            return false;
        SrPut(centre, r.centre);
        SrPut(radius, r.radius);
        return true;
    });
}

int SrRecognitionHandle::HasSections()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.Sections(); });
}

// Two lines, first and cross, are each flattened into a direction and a parameter, followed by
// four flags. A caller interested in the flags alone can pass null for the lines.
int SrRecognitionHandle::GetSections(int* firstDirection, double* firstParameter, int* crossDirection,
                                     double* crossParameter, bool* linearRatio, bool* parallelPlanes,
                                     bool* perpendicular, bool* constantRatio)
{
    return SrAnswer(m_analyser.get(), [&](SrSurfaceAnalyser& a) {
        SrSectionResult r;
        if (!a.Sections(&r))
            return false;
        SrPut(firstDirection, r.first.direction);
        SrPut(firstParameter, r.first.parameter);
        SrPut(crossDirection, r.cross.direction);
        SrPut(crossParameter, r.cross.parameter);
        SrPut(linearRatio, r.linearRatio);
        SrPut(parallelPlanes, r.parallelPlanes);
        SrPut(perpendicular, r.perpendicular);
        SrPut(constantRatio, r.constantRatio);
        return true;
    });
}

int SrRecognitionHandle::HasSectionRadius()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.SectionRadius(); });
}

int SrRecognitionHandle::GetSectionRadius(double* radius)
{
    return SrAnswer(m_analyser.get(), [&](SrSurfaceAnalyser& a) {
        // The starting 0.0 never reaches the caller, since the value is passed on only after the
        // test succeeds.
        double r = 0.0;
        if (!a.SectionRadius(&r))
            return false;
        SrPut(radius, r);
        return true;
    });
}

int SrRecognitionHandle::HasCircularSections()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.CircularSections(); });
}

int SrRecognitionHandle::HasBoundaryLines()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.BoundaryLines(); });
}

int SrRecognitionHandle::GetBoundaryLines(int* firstDirection, double* firstParameter, int* lastDirection,
                                          double* lastParameter)
{
    return SrAnswer(m_analyser.get(), [&](SrSurfaceAnalyser& a) {
        SrBoundaryLines r;
        if (!a.BoundaryLines(&r))
            return false;
        SrPut(firstDirection, r.first.direction);
        SrPut(firstParameter, r.first.parameter);
        SrPut(lastDirection, r.last.direction);
        SrPut(lastParameter, r.last.parameter);
        return true;
    });
}

int SrRecognitionHandle::IsDevelopable()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.Developable(); });
}

int SrRecognitionHandle::HasKnotLines()
{
    return SrAnswer(m_analyser.get(), [](SrSurfaceAnalyser& a) { return a.KnotLines(); });
}

// On 0 with a non-null values pointer the caller owns the new array. On 1 no array has been handed
// out and there is nothing to free.
int SrRecognitionHandle::GetKnotLines(int* family, int* firstCode, int* lastCode, int* count, double** values)
{
    return SrAnswer(m_analyser.get(), [&](SrSurfaceAnalyser& a) {
        SrKnotLineResult r;
        if (!a.KnotLines(&r))
            return false;
        // The copy is made before anything is written, so a failed allocation writes nothing.
        double* copy = nullptr;
        // Without a place to return the array none is allocated, so asking for the family and
        // count alone cannot leak.
        if (values) {
            // An empty list still gets one slot, so the caller receives an array to delete[] in
            // that case too: 3 values give 3 slots, 0 values give 1. That single slot is
            // uninitialised and must not be read.
            copy = new double[r.values.size() > 0 ? r.values.size() : 1];
            std::copy(r.values.begin(), r.values.end(), copy);
        }
        SrPut(family, r.family);
        SrPut(firstCode, r.firstCode);
        SrPut(lastCode, r.lastCode);
        SrPut(count, r.count);
        SrPut(values, copy);
        return true;
    });
}

// There is no failing verdict here, so 1 can only mean a missing analysis or an exception.
int SrRecognitionHandle::GetCurvatureClasses(int* classU, int* classV, int* combined)
{
    return SrAnswer(m_analyser.get(), [&](SrSurfaceAnalyser& a) {
        // The classes are complete in a local before the first output is written, so an exception
        // while computing them changes nothing for the caller.
        const SrCurvatureClasses c = a.CurvatureClasses();
        SrPut(classU, c.classU);
        SrPut(classV, c.classV);
        SrPut(combined, c.combined);
        return true;
    });
}
