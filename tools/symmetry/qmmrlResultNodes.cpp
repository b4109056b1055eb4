/*
 * Paints faces and components in the colours of a symmetry check's results and puts the model's
 * own appearances back afterwards. A face record saves and strips the face's appearance in
 * Highlight and returns it in Restore. A component record works in two stages: Attach strips the
 * component, its document and its parent, Highlight and Restore may then alternate, and
 * RestoreModel undoes Attach at the end. Two file-wide lists hold the documents and parents
 * already stripped, so that components sharing one save its appearance once; the record that saved
 * it is the one that restores it.
 */
#include "tools/symmetry/qmmrlResultNodes.h"

#include <algorithm>
#include <vector>

#include "platform/host/HostTypes.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "tools/symmetry/qmmrlApp.h"

namespace {

// A face without an appearance of its own shows these until its own is removed.
constexpr double kFaceResetAppearance[9] = {0.7, 0.7, 0.7, 1.0, 1.0, 0.5, 0.4, 0.0, 0.0};

}  // namespace

// Red sits in the low byte, so 0xFF8000 gives 0, 0.502 (128 / 255) and 1.0. The other six values
// are fixed, so result kinds differ in colour alone.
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

// The new reference is taken before the old one is dropped, so setting the face already held
// cannot destroy it in between.
void FACENODE::SetFace(IFace2* value) {
  if (value) value->AddRef();
  if (face) face->Release();
  face = value;
}

// Call Restore before highlighting again: a second call would read the result colour back and save
// it as the face's own appearance.
void FACENODE::Highlight() {
  if (!face) return;
  saved = 0;
  if (face->IGetMaterialPropertyValues2(savedAppearance) == S_OK) {
    face->IRemoveMaterialProperty2();
    saved = 1;
  }
  // The face's own appearance is already off here, so returning without settings or with an
  // unknown kind leaves the face bare until Restore.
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

// ---- Components --------------------------------------------------------------------------------

namespace {

// A component without an appearance of its own shows these after a restore; a part document's
// appearance is replaced by them before it is removed.
constexpr double kComponentRestoreAppearance[9] = {202.0 / 255.0, 209.0 / 255.0, 238.0 / 255.0, 1.0, 1.0, 0.8, 0.3125,
                                                   0.0, 0.0};
// The component reset of the final clean-up.
constexpr double kComponentModelAppearance[9] = {0.7, 0.7, 0.7, 1.0, 1.0, 0.5, 0.4, 0.0, 0.0};
constexpr long kActiveConfiguration = 1;

// Each entry holds a reference.
std::vector<IModelDoc2*> g_neutralisedDocuments;
std::vector<IComponent2*> g_neutralisedParents;

// Compares bare pointers. The reference each list entry holds keeps its address from being reused
// by another object while it is listed.
template <class T>
bool Listed(const std::vector<T*>& list, T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

template <class T>
void Unlist(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  (*it)->Release();
  list.erase(it);
}

// A document that cannot be reached counts as no sub-assembly, so Attach goes on and can resolve a
// lightweight component.
bool IsSubAssembly(IComponent2* component) {
  IModelDoc2* doc = nullptr;
  component->GetModelDoc2(&doc);
  if (!doc) return false;
  IModelDoc* model = nullptr;
  doc->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&model));
  long type = 0;
  if (model) {
    model->GetType(&type);
    model->Release();
  }
  doc->Release();
  return type == halvory::host::kDocAssembly;
}

IModelDocExtension* ExtensionOf(IModelDoc2* doc) {
  IModelDocExtension* extension = nullptr;
  if (doc) doc->GetExtension(&extension);
  return extension;
}

}  // namespace

int NeutralisedDocumentCount() { return int(g_neutralisedDocuments.size()); }
int NeutralisedParentCount() { return int(g_neutralisedParents.size()); }

COMPONENTNODE::~COMPONENTNODE() {
  if (component) component->Release();
}

void COMPONENTNODE::Attach(IComponent2* value) {
  if (value) value->AddRef();
  if (component) component->Release();
  component = value;
  if (!component) return;

  if (component->IGetMaterialPropertyValues2(ownAppearance) == S_OK) {
    component->IRemoveMaterialProperty2();
    ownSaved = 1;
  }

  // The documentSaved test keeps a repeated Attach from overwriting values this record still has
  // to give back.
  if (!IsSubAssembly(component) && !documentSaved) {
    // A lightweight component is resolved to reach its document; it is made lightweight again
    // when the model is restored.
    long state = -1;
    component->GetSuppression(&state);
    IModelDoc2* doc = nullptr;
    const bool lightweight =
        state == halvory::host::kComponentLightweight || state == halvory::host::kComponentFullyLightweight;
    if (!lightweight) component->GetModelDoc2(&doc);
    // A suppressed component stays suppressed, and its document is then left alone.
    if (!doc && state != halvory::host::kComponentSuppressed) {
      long result = 0;
      component->SetSuppression2(halvory::host::kComponentFullyResolved, &result);
      // Recorded only when the host reports success and the state really changed, so RestoreModel
      // leaves components alone that were resolved from the start.
      if (result && state != halvory::host::kComponentFullyResolved) resolvedFrom = state;
      component->GetModelDoc2(&doc);
    }
    if (doc && !Listed(g_neutralisedDocuments, doc)) {
      // An array still all -1 after the call means that the document has no appearance to save; it
      // is then neither stripped nor listed.
      std::fill(documentAppearance, documentAppearance + 9, -1.0);
      if (IModelDocExtension* extension = ExtensionOf(doc)) {
        extension->GetMaterialPropertyValues(kActiveConfiguration, nullptr, documentAppearance);
        if (std::any_of(documentAppearance, documentAppearance + 9, [](double v) { return v != -1.0; })) {
          extension->SetMaterialPropertyValues(kComponentRestoreAppearance, kActiveConfiguration, nullptr);
          extension->RemoveMaterialProperty(kActiveConfiguration, nullptr);
          documentSaved = 1;
          doc->AddRef();
          g_neutralisedDocuments.push_back(doc);
        }
        extension->Release();
      }
    }
    if (doc) doc->Release();
  }

  if (!parentSaved) {
    IComponent2* parent = nullptr;
    component->GetParent(&parent);
    // A listed parent was stripped through another record. The list is asked first, because
    // reading the parent now would save its stripped state.
    if (parent && !Listed(g_neutralisedParents, parent) &&
        parent->IGetMaterialPropertyValues2(parentAppearance) == S_OK) {
      parent->IRemoveMaterialProperty2();
      parentSaved = 1;
      parent->AddRef();
      g_neutralisedParents.push_back(parent);
    }
    if (parent) parent->Release();
  }
}

// Saves nothing, unlike the face version: Attach has already done so, and repeated calls with a
// changed kind are fine.
void COMPONENTNODE::Highlight() {
  qmmrlOptions* options = g_pToolApp ? g_pToolApp->GetSettings() : nullptr;
  if (!component || !options) return;
  COLORREF colour = 0;
  switch (kind) {
    case COMPONENT_SYMMETRIC: colour = options->SymmetricComponentColor; break;
    case COMPONENT_UNSYMMETRIC: colour = options->UnSymmetricComponentColor; break;
    default: return;
  }
  double values[9];
  ResultColourAppearance(colour, values);
  component->ISetMaterialPropertyValues2(values);
}

// The document and parent stay stripped until RestoreModel, so the next Highlight shows again.
void COMPONENTNODE::Restore() {
  if (component) component->ISetMaterialPropertyValues2(ownSaved ? ownAppearance : kComponentRestoreAppearance);
  highlighted = 0;
}

// The document and parent flags are cleared on the way, so a second call does not write to shared
// objects again.
void COMPONENTNODE::RestoreModel() {
  if (!component) return;
  if (ownSaved) {
    component->ISetMaterialPropertyValues2(ownAppearance);
  } else {
    component->ISetMaterialPropertyValues2(kComponentModelAppearance);
    component->IRemoveMaterialProperty2();
  }
  if (documentSaved) {
    IModelDoc2* doc = nullptr;
    component->GetModelDoc2(&doc);
    if (doc) {
      IPartDoc* part = nullptr;
      doc->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
      if (part) {
        part->SetMaterialPropertyValues(documentAppearance);
        part->Release();
      }
      if (IModelDocExtension* extension = ExtensionOf(doc)) {
        extension->SetMaterialPropertyValues(documentAppearance, kActiveConfiguration, nullptr);
        extension->Release();
      }
      // Once off the list, the document can be saved and stripped by a later Attach.
      Unlist(g_neutralisedDocuments, doc);
      doc->Release();
    }
    documentSaved = 0;
  }
  if (parentSaved) {
    IComponent2* parent = nullptr;
    component->GetParent(&parent);
    if (parent) {
      parent->ISetMaterialPropertyValues2(parentAppearance);
      Unlist(g_neutralisedParents, parent);
      parent->Release();
    }
    parentSaved = 0;
  }
  // Comes last: a component made lightweight again may no longer hand out its document, which the
  // steps above need.
  if (resolvedFrom >= 0) {
    long result = 0;
    component->SetSuppression2(resolvedFrom, &result);
    resolvedFrom = -1;
  }
}
