// The symmetry tool's current option values. qmmrlApp keeps the one record and moves it to and
// from the settings key; the page, the report, the colouring and the assembly check read it.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

// How the page defines the symmetry plane.
enum ReferenceKind : int {
  kReferencePlane = 0,
  kReferenceTwoFaces = 1,
  kReferenceTwoPoints = 2,
};

struct qmmrlOptions {
  std::int32_t DefinedBy = kReferencePlane;
  COLORREF UniqueFaceColor = 0x0000FF;
  COLORREF SymmetricFaceColor = 0x00FF00;
  COLORREF UnSymmetricFaceColor = 0x00FFFF;
  COLORREF SymmetricComponentColor = 0xFF0000;
  COLORREF UnSymmetricComponentColor = 0xFF00FF;
  // A 16-bit flag (-1 on, 0 off) kept in a 32-bit slot.
  std::int32_t TreatSubAsmAsComponent = 0;
};
