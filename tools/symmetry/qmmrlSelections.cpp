#include "tools/symmetry/qmmrlSelections.h"

#include "framework/CCvModelDoc.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/ISurface.h"
#include "platform/host/IVertex.h"
#include "tools/symmetry/qmmrlApp.h"

qmmrlSelections::~qmmrlSelections() { Clear(); }

void qmmrlSelections::Clear() {
  for (qmmrlSelectionItem& item : m_items)
    if (item.object) item.object->Release();
  m_items.clear();
}

void qmmrlSelections::Refresh() {
  Clear();
  ReadHostSelection();
}

void qmmrlSelections::AddSelection(int type, IUnknown* object) {
  if (!object) return;
  for (const qmmrlSelectionItem& item : m_items)
    if (item.object == object) return;
  object->AddRef();
  m_items.push_back({type, object, 1, int(m_items.size()) + 1});
}

namespace {

// The object as the interface its selection type calls for; null when it does not answer it.
template <class T>
IUnknown* As(IUnknown* object) {
  T* typed = nullptr;
  object->QueryInterface(IID_OF(T), reinterpret_cast<void**>(&typed));
  return typed;
}

bool IsPlanarFace(IUnknown* face) {
  ISurface* surface = nullptr;
  static_cast<IFace2*>(face)->IGetSurface(&surface);
  if (!surface) return false;
  VARIANT_BOOL plane = VARIANT_FALSE;
  surface->IsPlane(&plane);
  surface->Release();
  return plane != 0;
}

}  // namespace

void qmmrlSelections::ReadHostSelection() {
  CCvModelDoc* doc = g_pToolApp ? g_pToolApp->GetActiveDoc() : nullptr;
  IModelDoc* host = doc ? doc->GetModelDoc() : nullptr;
  if (!host) return;
  long docType = 0;
  host->GetType(&docType);
  if (docType != 1 && docType != 2) return;
  IModelDoc2* doc2 = doc->GetModelDoc2();
  if (!doc2) return;
  ISelectionMgr* selection = nullptr;
  doc2->GetSelectionManager(&selection);
  doc2->Release();
  if (!selection) return;
  long count = 0;
  selection->GetSelectedObjectCount2(-1, &count);
  for (long i = 1; i <= count; ++i) {
    long type = 0;
    IUnknown* object = nullptr;
    selection->GetSelectedObjectType3(i, -1, &type);
    selection->GetSelectedObject6(i, -1, &object);
    if (!object) continue;
    IUnknown* typed = nullptr;
    switch (type) {
      case kMrlSelRefPlane:
      case kMrlSelRefPoint: typed = As<IFeature>(object); break;
      case kMrlSelFace:
        typed = As<IFace2>(object);
        if (typed && !IsPlanarFace(typed)) {
          typed->Release();
          typed = nullptr;
        }
        break;
      case kMrlSelVertex: typed = As<IVertex>(object); break;
      default: break;
    }
    if (typed) {
      AddSelection(int(type), typed);
      typed->Release();
    }
    object->Release();
  }
  selection->Release();
}
