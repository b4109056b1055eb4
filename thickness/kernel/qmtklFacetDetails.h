#pragma once
// What a thickness method found for one facet, kept for debugging. An unset point holds
// 1e9 in each coordinate.

struct qmtklFacetDetails {
    int faceId = 0;
    int facetId = 0;
    int rayIndex = -1;
    int reserved = -1;
    double value = -1.0;
    double angle = -1.0;
    double origin[3] = {1e9, 1e9, 1e9};
    double hitPoint[3] = {1e9, 1e9, 1e9};
    double centre[3] = {1e9, 1e9, 1e9};
    double direction[3] = {1e9, 1e9, 1e9};
    double normal[3] = {1e9, 1e9, 1e9};
    double secondDirection[3] = {1e9, 1e9, 1e9};
};

// The kernel's process-wide scale factor (1.0 until bodies are scaled); unscaled values are
// divided by it.
double qmtklGetScaleFactor();
void qmtklSetScaleFactor(double factor);
