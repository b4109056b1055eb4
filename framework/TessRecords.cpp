#include "framework/TessRecords.h"

#include <cmath>
#include <cstdlib>

CTessTriangle::CTessTriangle(CTessVertex* a, CTessVertex* b, CTessVertex* c)
    : m_pVertices{a, b, c}, m_dNormal{0.0, 0.0, 0.0} {
  // Without all three corners there is no plane: the normal stays zero.
  if (!a || !b || !c) return;
  // Facets of small parts have edges far below a unit; scaling keeps the cross product well
  // away from underflow before it is normalised.
  const double ux = (b->m_x - a->m_x) * 10000.0, uy = (b->m_y - a->m_y) * 10000.0,
               uz = (b->m_z - a->m_z) * 10000.0;
  const double vx = (c->m_x - a->m_x) * 10000.0, vy = (c->m_y - a->m_y) * 10000.0,
               vz = (c->m_z - a->m_z) * 10000.0;
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  // A degenerate facet has no direction; leave its normal zero rather than NaN.
  if (len > 0.0) {
    m_dNormal[0] = nx / len;
    m_dNormal[1] = ny / len;
    m_dNormal[2] = nz / len;
  }
}

CTessTriangle::~CTessTriangle() {
  for (CTessVertex*& v : m_pVertices) {
    delete v;
    v = nullptr;
  }
}

void CTessTriangle::GetNormal(double* normal) const {
  if (!normal) return;
  normal[0] = m_dNormal[0];
  normal[1] = m_dNormal[1];
  normal[2] = m_dNormal[2];
}

namespace {
int CompareDescending(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  if (x < y) return 1;
  if (x > y) return -1;
  return 0;
}
}  // namespace

void SortIntsDescending(int* values, int count) {
  if (values && count > 1) std::qsort(values, static_cast<size_t>(count), sizeof(int), CompareDescending);
}
