#pragma once

// The analytic tests on one sample grid: plane, extrusion, surface of revolution, cone,
// cylinder, torus, sphere, similar sections, developable, knot lines and curvature classes.
// Every test works on the stored samples only. The plane, extrusion, revolution, sections,
// developable and knot-line tests run at most once and keep their answer and result; the others
// are derived from those with one more circle fit.
//
// Family 1 is the u-curves (the columns), family 0 the v-curves (the rows), as in SrSampleGrid.

#include <memory>
#include <vector>

#include "bodydiff/recognition/SrSampleGrid.h"

struct SrExtrusionResult {
    double halfAngle = 0.0;  // radians, >= 0
    mil_vector axis;
    SrGridLine section;      // the boundary line of the curved family at the end with the longer first step
    bool sectionPerpendicular = false;
    bool reserved = false;
};

struct SrRevolutionResult {
    mil_position root;  // on the axis
    mil_vector axis;
    SrGridLine profile;
    bool meridianPlanar = false;
};

struct SrConeResult {
    mil_position centre;
    mil_vector axis;  // from the narrow end towards the wide end
    double radius = 0.0;
    double halfAngle = 0.0;
    int reserved = 0;
};

struct SrCylinderResult {
    mil_position centre;
    mil_vector axis;
    double radius = 0.0;
};

struct SrTorusResult {
    mil_position centre;
    mil_vector axis;
    double majorRadius = 0.0;
    double minorRadius = 0.0;
};

struct SrSphereResult {
    mil_position centre;
    double radius = 0.0;
};

struct SrSectionResult {
    SrGridLine first;  // the first line of the examined family
    SrGridLine cross;  // the first line of the other family
    bool constantRatio = false;
    bool parallelPlanes = false;
    bool linearRatio = false;
    bool done = false;
    bool perpendicular = false;
};

struct SrBoundaryLines {
    SrGridLine first, last;
};

struct SrKnotLineResult {
    int family = 0;
    SrGridLine first, last;
    int firstCode = -1, lastCode = -1;  // 3 flat and same cross tangents, 1 flat, 2 same, 0 neither
    int count = 0;
    std::vector<double> values;
};

struct SrCurvatureClasses {
    int classU = -1, classV = -1, combined = -1;
};

class SrSurfaceAnalyser {
public:
    explicit SrSurfaceAnalyser(std::unique_ptr<SrSampleGrid> grid);
    SrSurfaceAnalyser(const SrSurfaceAnalyser&) = delete;
    SrSurfaceAnalyser& operator=(const SrSurfaceAnalyser&) = delete;

    SrSampleGrid* Grid() const { return m_grid.get(); }

    // Each answers whether the surface passes and, when it does, writes the result if asked.
    bool Planar(SrPlane* out = nullptr);
    bool Extrusion(SrExtrusionResult* out = nullptr);
    bool Revolution(SrRevolutionResult* out = nullptr);
    bool Cone(SrConeResult* out = nullptr);
    bool Cylinder(SrCylinderResult* out = nullptr);
    bool Torus(SrTorusResult* out = nullptr);
    bool Sphere(SrSphereResult* out = nullptr);
    bool Sections(SrSectionResult* out = nullptr);
    bool SectionRadius(double* radius = nullptr);
    bool CircularSections();
    bool BoundaryLines(SrBoundaryLines* out = nullptr);
    bool Developable();
    bool KnotLines(SrKnotLineResult* out = nullptr);
    SrCurvatureClasses CurvatureClasses();

private:
    template <class R>
    struct Cached {
        int state = -1;  // -1 not run, 0 failed, 1 passed
        R result{};
    };
    struct NoResult {};

    bool RunPlanar(SrPlane& r);
    bool RunExtrusion(SrExtrusionResult& r);
    bool RunRevolution(SrRevolutionResult& r);
    bool RevolutionCheck(int direction, SrRevolutionResult& r);
    bool RunSections(SrSectionResult& r);
    bool SectionsCheck(int family, SrSectionResult& r);
    void SectionPlanes(SrSectionResult& r);
    bool RunDevelopable();
    bool RunKnotLines(SrKnotLineResult& r);
    int CurvatureClass(int which);

    std::unique_ptr<SrSampleGrid> m_grid;
    Cached<SrPlane> m_planar;
    Cached<SrExtrusionResult> m_extrusion;
    Cached<SrRevolutionResult> m_revolution;
    Cached<SrSectionResult> m_sections;
    Cached<NoResult> m_developable;
    Cached<SrKnotLineResult> m_knotLines;
};
