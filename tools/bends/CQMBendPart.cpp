/*
 * Turns a part document into records of its sheet-metal bodies. CollectBodies walks the body array
 * the host returns, lets ClassifyFeatures look for the four sheet-metal feature kinds in a body,
 * and stores a CQMBendBody when a "SheetMetal" feature turns up. Features pass between the two as
 * counted references: ClassifyFeatures adds one for a filled slot, and CollectBodies releases it
 * once the record is built.
 */
#include "tools/bends/CQMBendPart.h"

#include <vector>

#include "framework/BstrArg.h"
#include "platform/com/Variant.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"

using halvory::com::ComPtr;

namespace {

// Replaces what *slot holds by feature (one reference added).
void KeepBendPartFeature(IFeature** slot, IFeature* feature) {
  if (!slot) return;
  // With two "FlatPattern" features in a body, the reference on the first is dropped here before
  // the second overwrites the slot.
  if (*slot) (*slot)->Release();
  feature->AddRef();
  *slot = feature;
}

}  // namespace

CQMBendPart::CQMBendPart(IModelDoc2* doc) : m_pDoc(doc) {
  if (!m_pDoc) return;
  m_pDoc->AddRef();
  ComPtr<IModelDoc> model;
  m_pDoc->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(model.Put()));
  BSTR title = nullptr;
  if (model) model->GetTitle(&title);
  m_strName = TakeBstr(title);
}

CQMBendPart::CQMBendPart(const CQMBendPart& other)
    : m_strName(other.m_strName), m_bodies(other.m_bodies), m_pDoc(other.m_pDoc) {
  if (m_pDoc) m_pDoc->AddRef();
}

CQMBendPart& CQMBendPart::operator=(const CQMBendPart& other) {
  if (this == &other) return *this;
  // Adding before releasing keeps the document alive when both parts hold the same one.
  if (other.m_pDoc) other.m_pDoc->AddRef();
  if (m_pDoc) m_pDoc->Release();
  m_pDoc = other.m_pDoc;
  m_strName = other.m_strName;
  m_bodies = other.m_bodies;
  return *this;
}

CQMBendPart::~CQMBendPart() {
  m_bodies.clear();
  if (m_pDoc) m_pDoc->Release();
}

long CQMBendPart::CollectBodies(long& otherBodies) {
  if (!m_pDoc) return 0;
  ComPtr<IPartDoc> part;
  m_pDoc->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(part.Put()));
  if (!part) return 0;
  VARIANT bodies;
  VariantInit(&bodies);
  part->GetBodies2(0, VARIANT_FALSE, &bodies);
  if (bodies.vt == VT_EMPTY || bodies.vt == VT_NULL || !(bodies.vt & VT_ARRAY) || !bodies.parray) {
    VariantClear(&bodies);
    return 0;
  }
  long result = 0;
  // Stays -1 when the bound cannot be read, so the loop runs zero times; an array of three bodies
  // gives 2.
  LONG high = -1;
  SafeArrayGetUBound(bodies.parray, 1, &high);
  for (LONG i = 0; i <= high; ++i) {
    IUnknown* entry = nullptr;
    LONG index = i;
    if (FAILED(SafeArrayGetElement(bodies.parray, &index, &entry)) || !entry) continue;
    ComPtr<IUnknown> element = ComPtr<IUnknown>::Attach(entry);
    ComPtr<IBody2> body = element.As<IBody2>();
    ComPtr<IBody2Ex> sheetQuery = element.As<IBody2Ex>();
    // An element lacking either interface is passed over without touching otherBodies.
    if (!body || !sheetQuery) continue;
    VARIANT_BOOL sheetMetal = VARIANT_FALSE;
    sheetQuery->IsSheetMetal(&sheetMetal);
    if (!sheetMetal) {
      otherBodies = 1;
      continue;
    }
    IFeature *flat = nullptr, *process = nullptr, *sheet = nullptr, *flatten = nullptr;
    if (ClassifyFeatures(body.Get(), &flat, &process, &sheet, &flatten)) {
      result = 1;
      m_bodies.emplace_back(body.Get(), flat, process, sheet, flatten);
    }
    // Runs whether or not a record was made: a body with a "FlatPattern" but no "SheetMetal"
    // feature still leaves a reference in flat.
    for (IFeature* f : {flat, process, sheet, flatten})
      if (f) f->Release();
  }
  VariantClear(&bodies);
  return result;
}

// Slots must hold null or a counted reference on entry, because KeepBendPartFeature releases what
// it finds there. A null slot pointer skips that kind.
long CQMBendPart::ClassifyFeatures(IBody2* body, IFeature** flatPattern, IFeature** processBends, IFeature** sheetMetal,
                                   IFeature** flattenBends) {
  ComPtr<IBody2Ex> features;
  if (body) body->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(features.Put()));
  if (!features) return 0;
  long count = 0;
  features->GetFeatureCount(&count);
  if (count <= 0) return 0;
  std::vector<IFeature*> list(size_t(count), nullptr);
  if (FAILED(features->IGetFeatures(count, list.data()))) return 0;
  long found = 0;
  for (IFeature* f : list) {
    if (!f) continue;
    BSTR type = nullptr;
    f->GetTypeName2(&type);
    const CString name = TakeBstr(type);
    if (name == "SheetMetal") {
      KeepBendPartFeature(sheetMetal, f);
      found = 1;
    } else if (name == "FlatPattern") {
      KeepBendPartFeature(flatPattern, f);
    } else if (name == "FlattenBends") {
      KeepBendPartFeature(flattenBends, f);
    } else if (name == "ProcessBends") {
      KeepBendPartFeature(processBends, f);
    }
    // Gives back the list's own reference; a feature kept in a slot has a second one.
    f->Release();
  }
  return found;
}
