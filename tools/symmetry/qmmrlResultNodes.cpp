#include "tools/symmetry/qmmrlResultNodes.h"

#include <algorithm>

#include "platform/host/IFace2.h"
#include "tools/symmetry/qmmrlApp.h"

namespace {

// A face without an appearance of its own shows these until its own is removed.
constexpr double kFaceResetAppearance[9] = {0.7, 0.7, 0.7, 1.0, 1.0, 0.5, 0.4, 0.0, 0.0};

}  // namespace

void ResultColourAppearance(unsigned long rgb, double values[9]) {
  values[0] = double(rgb & 0xFF) / 255.0;
  values[1] = double((rgb >> 8) & 0xFF) / 255.0;
  values[2] = double((rgb >> 16) & 0xFF) / 255.0;
  const double rest[6] = {0.5, 0.5, 0.5, 0.5, 0.0, 0.5};
  std::copy(rest, rest + 6, values + 3);
}

FACENODE::~FACENODE() {
  if (face) face->Release();
}

void FACENODE::SetFace(IFace2* value) {
  if (value) value->AddRef();
  if (face) face->Release();
  face = value;
}

void FACENODE::Highlight() {
  if (!face) return;
  saved = 0;
  if (face->IGetMaterialPropertyValues2(savedAppearance) == S_OK) {
    face->IRemoveMaterialProperty2();
    saved = 1;
  }
  qmmrlOptions* options = g_pToolApp ? g_pToolApp->GetSettings() : nullptr;
  if (!options) return;
  COLORREF colour = 0;
  switch (kind) {
    case FACE_SYMMETRIC:
    case FACE_SYMMETRIC_PAIR:
      colour = options->SymmetricFaceColor;
      break;
    case FACE_UNSYMMETRIC:
    case FACE_UNSYMMETRIC_PAIR:
      colour = options->UnSymmetricFaceColor;
      break;
    case FACE_UNIQUE:
      colour = options->UniqueFaceColor;
      break;
    default:
      return;
  }
  double values[9];
  ResultColourAppearance(colour, values);
  face->ISetMaterialPropertyValues2(values);
}

void FACENODE::Restore() {
  if (face) {
    if (saved) {
      face->ISetMaterialPropertyValues2(savedAppearance);
    } else {
      face->ISetMaterialPropertyValues2(kFaceResetAppearance);
      face->IRemoveMaterialProperty2();
    }
  }
  highlighted = 0;
}
