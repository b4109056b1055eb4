#pragma once

// The sampling interface of the grid analysis over a host surface, through the modelling layer.

#include "bodydiff/recognition/SrSampleGrid.h"

struct ISurface;

class SrAppSurface final : public SrSurfaceTrait {
public:
    // The surface is not owned: the caller's handle keeps it alive while this object lives.
    explicit SrAppSurface(ISurface* surface) : m_surface(surface) {}

    // Point and derivatives up to the second order in u and in v: order 2 on success.
    int Evaluate(double u, double v, mil_position& point, int& order, mil_vector& su, mil_vector& sv,
                 mil_vector& suu, mil_vector& svv, mil_vector& suv) override;
    int GetParameterRange(mil_par_pos& low, mil_par_pos& high) override;
    int GetBSplineSizes(int& nU, int& nV, int& nUKnots, int& nVKnots, int& nCtrl) override;
    int GetBSplineData(int& uOrder, int& vOrder, int& nU, int& nV, int& uPeriodic, int& vPeriodic, int& dimension,
                       int& nUKnots, double* uKnots, int& nVKnots, double* vKnots, int& nCtrl,
                       mil_position* points, double* weights) override;

    ISurface* Surface() const { return m_surface; }

private:
    ISurface* m_surface;
};
