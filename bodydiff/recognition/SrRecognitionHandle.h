#pragma once

// The interface through which callers analyse one surface on a sample grid: made over a
// sampling interface, Create samples the grid once, the tests answer from it, Destroy frees it.
//
// Every status operation answers 0 when the surface passes and 1 when it fails, when there is
// no analysis (Create not called or failed) or when anything throws inside. Every data
// operation answers the same and writes its outputs (each may be null) only on 0. No
// exception leaves the handle.

#include <memory>

#include "MIL/mil_vector.h"

class SrSurfaceAnalyser;
class SrSurfaceTrait;

class SrRecognitionHandle {
public:
    // The trait is not owned: the caller keeps it, and the surface behind it, alive until
    // Destroy.
    explicit SrRecognitionHandle(SrSurfaceTrait* trait);
    ~SrRecognitionHandle();
    SrRecognitionHandle(const SrRecognitionHandle&) = delete;
    SrRecognitionHandle& operator=(const SrRecognitionHandle&) = delete;

    // Samples the grid and makes the analysis: 0, or 1 with no analysis when the grid cannot be
    // built (no trait, an unreadable parameter range, an exception).
    int Create();
    void Destroy();
    SrSurfaceAnalyser* Analyser() const { return m_analyser.get(); }

    int IsPlanar();
    int GetPlane(mil_position* root, mil_vector* normal);

    int IsExtrusion();
    // halfAngle in radians; the section line's direction (1 a row, 0 a column) and parameter.
    int GetExtrusion(mil_vector* axis, double* halfAngle, int* sectionDirection, double* sectionParameter,
                     bool* reserved, bool* sectionPerpendicular);

    int IsRevolution();
    int GetRevolution(mil_position* root, mil_vector* axis, int* profileDirection, double* profileParameter,
                      bool* meridianPlanar);

    int IsConical();
    // The axis points from the narrow end towards the wide end.
    int GetCone(mil_position* centre, mil_vector* axis, double* radius, double* halfAngle, int* reserved);

    int IsCylindrical();
    int GetCylinder(mil_position* centre, mil_vector* axis, double* radius);

    int IsToroidal();
    int GetTorus(mil_position* centre, mil_vector* axis, double* majorRadius, double* minorRadius);

    int IsSpherical();
    int GetSphere(mil_position* centre, double* radius);

    int HasSections();
    int GetSections(int* firstDirection, double* firstParameter, int* crossDirection, double* crossParameter,
                    bool* linearRatio, bool* parallelPlanes, bool* perpendicular, bool* constantRatio);

    int HasSectionRadius();
    int GetSectionRadius(double* radius);

    int HasCircularSections();

    int HasBoundaryLines();
    int GetBoundaryLines(int* firstDirection, double* firstParameter, int* lastDirection, double* lastParameter);

    int IsDevelopable();

    int HasKnotLines();
    // values receives a new array of count knots that the caller frees with delete[].
    int GetKnotLines(int* family, int* firstCode, int* lastCode, int* count, double** values);

    // Always 0 while there is an analysis.
    int GetCurvatureClasses(int* classU, int* classV, int* combined);

private:
    SrSurfaceTrait* m_trait;
    std::unique_ptr<SrSurfaceAnalyser> m_analyser;
};
