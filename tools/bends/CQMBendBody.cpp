/*
 * Reads the bends of one sheet-metal body from the host and puts them in sequence order.
 * Construction does all the work: CollectBends lists the bends, FindFixedFace gives the starting
 * face, and WalkFrom recurses over the sheet, marking bends as placed and appending copies to the
 * walk order. The walk gets its neighbours from GetTangentFaces, which compares the surface
 * normals on both sides of an edge. Faces travel as raw pointers that each carry a reference, and
 * whoever receives one releases it.
 */
#include "tools/bends/CQMBendBody.h"

#include <algorithm>
#include <cmath>

#include "framework/BstrArg.h"
#include "framework/CCvApp.h"
#include "framework/CCvModelDoc.h"
#include "framework/CvToolApp.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICoEdge.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/ILoop2.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISheetMetalDefinitions.h"
#include "platform/host/ISurface.h"

using halvory::com::ComPtr;

namespace {

CString BendBodyTypeName(IFeature* feature) {
  BSTR name = nullptr;
  if (feature) feature->GetTypeName2(&name);
  return TakeBstr(name);
}

bool IsBendTypeName(const CString& type) {
  return type == "SketchBend" || type == "OneBend" || type == "UiFreeformBend" || type == "UiBend";
}

// The host is asked whether two pointers mean the same face, since comparing the pointers would
// not settle it. A null face or a failed call counts as different.
bool BendBodySameFace(IFace2* asked, IFace2* other) {
  VARIANT_BOOL same = VARIANT_FALSE;
  return asked && other && SUCCEEDED(asked->IsSame(other, &same)) && same != 0;
}

void ReleaseBendBodyFaces(std::vector<IFace2*>& faces) {
  for (IFace2* f : faces)
    if (f) f->Release();
  faces.clear();
}

}  // namespace

// The bends are collected last, because that step reads the wrapped features. The name is filled
// only when the body offers IBody2Ex.
CQMBendBody::CQMBendBody(IBody2* body, IFeature* flatPattern, IFeature* processBends, IFeature* sheetMetal,
                         IFeature* flattenBends)
    : m_pBody(body),
      m_flatPattern(flatPattern),
      m_processBends(processBends),
      m_flattenBends(flattenBends),
      m_sheetMetal(sheetMetal) {
  if (m_pBody) {
    m_pBody->AddRef();
    IBody2Ex* named = nullptr;
    m_pBody->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(&named));
    if (named) {
      BSTR name = nullptr;
      named->GetName(&name);
      m_strName = TakeBstr(name);
      named->Release();
    }
  }
  CollectBends();
}

CQMBendBody::CQMBendBody(const CQMBendBody& other) { CopyFrom(other); }

CQMBendBody& CQMBendBody::operator=(const CQMBendBody& other) {
  // Without this test, assigning an object to itself could release the last reference on the body
  // before CopyFrom takes a new one.
  if (this != &other) {
    if (m_pBody) m_pBody->Release();
    m_pBody = nullptr;
    CopyFrom(other);
  }
  return *this;
}

CQMBendBody::~CQMBendBody() {
  if (m_pBody) m_pBody->Release();
  m_bends.clear();
  m_walkOrder.clear();
}

// Overwrites the body pointer without releasing the old one, so the caller must have released it
// or start from null, as the copy constructor does.
void CQMBendBody::CopyFrom(const CQMBendBody& other) {
  m_pBody = other.m_pBody;
  if (m_pBody) m_pBody->AddRef();
  m_bends = other.m_bends;
  m_flatPattern = other.m_flatPattern;
  m_processBends = other.m_processBends;
  m_flattenBends = other.m_flattenBends;
  m_sheetMetal = other.m_sheetMetal;
  m_strName = other.m_strName;
  m_strDrawingFile = other.m_strDrawingFile;
  m_walkOrder = other.m_walkOrder;
}

void CQMBendBody::Select() const {
  if (!m_pBody) return;
  IBody2Ex* body = nullptr;
  m_pBody->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(&body));
  if (!body) return;
  VARIANT_BOOL done = VARIANT_FALSE;
  body->Select2(VARIANT_FALSE, 0, &done);
  body->Release();
}

void CQMBendBody::CollectBends() {
  // The bends in feature-tree order, from the flat pattern, else the flatten-bends feature.
  ComPtr<IFeature> source = ComPtr<IFeature>::Attach(m_flatPattern.GetFeature());
  if (!source) source = ComPtr<IFeature>::Attach(m_flattenBends.GetFeature());
  if (source) {
    ComPtr<IFeature> sub;
    source->GetFirstSubFeature(sub.Put());
    while (sub) {
      if (IsBendTypeName(BendBodyTypeName(sub.Get()))) {
        // Starts below zero, so a bend whose count the host does not fill in is left out like one
        // without faces.
        long count = -1;
        sub->GetFaceCount(&count);
        // A bend without faces cannot be placed by the walk and is not listed.
        if (count > 0) m_bends.emplace_back(sub.Get());
      }
      ComPtr<IFeature> next;
      sub->GetNextSubFeature(next.Put());
      sub = std::move(next);
    }
  }

  // Without a fixed face the walk order stays empty, and the bends keep their tree order.
  if (IFace2* fixed = FindFixedFace()) {
    WalkFrom(fixed);
    fixed->Release();
  }
  // The sizes match only if the walk placed every listed bend. A walk that reached A, B, C gives
  // C, B, A; one that reached only two of the three changes nothing.
  if (m_walkOrder.size() == m_bends.size()) m_bends.assign(m_walkOrder.rbegin(), m_walkOrder.rend());
}

// The sheet-metal feature is consulted only when there is no flat pattern feature at all; a flat
// pattern that yields no face does not fall back to it.
IFace2* CQMBendBody::FindFixedFace() {
  CCvApp* app = GetToolApp();
  CCvModelDoc* active = app ? app->GetActiveDoc() : nullptr;
  ComPtr<IModelDoc2> doc;
  if (active) doc = ComPtr<IModelDoc2>::Attach(active->GetModelDoc2());

  ComPtr<IUnknown> entity;
  ComPtr<IFlatPatternFeatureData> flatData;
  ComPtr<ISheetMetalFeatureData> sheetData;
  ComPtr<IFeature> flat = ComPtr<IFeature>::Attach(m_flatPattern.GetFeature());
  ComPtr<IFeature> sheet = ComPtr<IFeature>::Attach(m_sheetMetal.GetFeature());
  if (flat) {
    ComPtr<IFeatureData> definition;
    flat->GetDefinition(definition.Put());
    flatData = definition.As<IFlatPatternFeatureData>();
    if (flatData) {
      VARIANT_BOOL granted = VARIANT_FALSE;
      flatData->AccessSelections(doc.Get(), nullptr, &granted);
      flatData->GetFixedFace(entity.Put());
    }
  } else if (sheet) {
    ComPtr<IFeatureData> definition;
    sheet->GetDefinition(definition.Put());
    sheetData = definition.As<ISheetMetalFeatureData>();
    if (sheetData) {
      VARIANT_BOOL granted = VARIANT_FALSE;
      sheetData->AccessSelections(doc.Get(), nullptr, &granted);
      sheetData->GetFixedReference(entity.Put());
    }
  }

  IFace2* fixed = nullptr;
  if (entity) {
    // The fixed reference may be a face or an edge. For an edge, the larger of its two faces
    // stands in as the start of the walk.
    entity->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(&fixed));
    if (!fixed) {
      ComPtr<IEdge> edge = entity.As<IEdge>();
      if (edge) fixed = GetLargerAdjacentFace(edge.Get());
    }
  }
  // Selection access ends only after the entity has been turned into a face, and on the same
  // definition that opened it, so the conditions mirror the branches above.
  if (flat && flatData)
    flatData->ReleaseSelectionAccess();
  else if (!flat && sheet && sheetData)
    sheetData->ReleaseSelectionAccess();
  return fixed;
}

IFace2* CQMBendBody::GetLargerAdjacentFace(IEdge* edge) {
  if (!edge) return nullptr;
  IFace2* first = nullptr;
  IFace2* second = nullptr;
  // A failed call may still have handed out one of the faces, so both are checked and released.
  if (FAILED(edge->IGetTwoAdjacentFaces2(&first, &second))) {
    if (first) first->Release();
    if (second) second->Release();
    return nullptr;
  }
  double a1 = 0.0, a2 = 0.0;
  if (first) first->GetArea(&a1);
  if (second) second->GetArea(&a2);
  // A missing face keeps area 0 and loses to a present one with a real area. The face not returned
  // is released here, so the caller owns just one reference.
  if (a1 >= a2) {
    if (second) second->Release();
    return first;
  }
  if (first) first->Release();
  return second;
}

// Each round goes from a flat face over a bend to the flat faces beyond it. With fixed face F,
// bend A, flange P, bend B and end flange Q in a row, F finds A, P is walked because it touches
// both bends, P finds B, and Q ends the walk; the order is A, B. Every recursion follows the
// placing of one more bend, so the depth cannot exceed the number of bends.
void CQMBendBody::WalkFrom(IFace2* face) {
  std::vector<IFace2*> tangent = GetTangentFaces(face);
  for (IFace2* g : tangent) {
    auto bend = std::find_if(m_bends.begin(), m_bends.end(), [&](const CQMBendFeature& b) {
      // Passing over placed bends keeps the walk from crossing back over the bend it came by.
      if (b.GetPlaced()) return false;
      for (IFace2* f : b.GetFaces())
        if (BendBodySameFace(g, f)) return true;
      return false;
    });
    if (bend == m_bends.end()) continue;
    // The mark is set before the copy, so the entry in the walk order carries it too, and before
    // the recursion, which relies on it.
    bend->SetPlaced(1);
    m_walkOrder.push_back(*bend);
    std::vector<IFace2*> beyond = GetTangentFaces(g);
    for (IFace2* h : beyond) {
      // The bend also touches the face the walk came from, which must not count as lying beyond
      // it.
      if (BendBodySameFace(h, face)) continue;
      std::vector<IFace2*> next = GetTangentFaces(h);
      const bool flangeEnd = next.size() == 1;
      ReleaseBendBodyFaces(next);
      // A face with one tangent neighbour ends its flange: nothing lies beyond it.
      if (!flangeEnd) WalkFrom(h);
    }
    ReleaseBendBodyFaces(beyond);
  }
  ReleaseBendBodyFaces(tangent);
}

// Goes round every loop of the face, so edges of inner cut-outs are examined as well as the outer
// boundary. An edge without a partner has no face across it and is passed.
std::vector<IFace2*> CQMBendBody::GetTangentFaces(IFace2* face) {
  std::vector<IFace2*> faces;
  if (!face) return faces;
  ComPtr<ILoop2> loop;
  face->IGetFirstLoop(loop.Put());
  while (loop) {
    ComPtr<ICoEdge> first;
    loop->IGetFirstCoEdge(first.Put());
    // The host closes each loop on its first co-edge; the bound keeps a loop that never comes
    // back from walking on for ever.
    long edges = 0;
    loop->GetEdgeCount(&edges);
    ComPtr<ICoEdge> coedge = first;
    for (long step = 0; coedge && step <= edges; ++step) {
      ComPtr<ICoEdge> partner;
      coedge->IGetPartner(partner.Put());
      if (partner && IsParallel(GetNormalAtCoEdge(coedge.Get()), GetNormalAtCoEdge(partner.Get()))) {
        ComPtr<ILoop2> partnerLoop;
        partner->IGetLoop(partnerLoop.Put());
        IFace2* neighbour = nullptr;
        if (partnerLoop) partnerLoop->IGetFace(&neighbour);
        if (neighbour) faces.push_back(neighbour);
      }
      ComPtr<ICoEdge> next;
      coedge->IGetNext(next.Put());
      // The usual way out of a loop: the next co-edge is the first one again, or there is none.
      if (!next || next == first) break;
      coedge = std::move(next);
    }
    ComPtr<ILoop2> nextLoop;
    loop->IGetNext(nextLoop.Put());
    loop = std::move(nextLoop);
  }
  return faces;
}

std::array<double, 3> CQMBendBody::GetNormalAtCoEdge(ICoEdge* coedge) {
  std::array<double, 3> normal{0.0, 0.0, 0.0};
  if (!coedge) return normal;
  double params[12] = {};
  coedge->IGetCurveParams(params);
  // The two ends may come in either order: 4 and 1 give lo 1, hi 4 and the middle 2.5. The middle
  // stays clear of the corners, where other faces meet the edge.
  const double lo = std::min(params[6], params[7]), hi = std::max(params[6], params[7]);
  const double t = lo + (hi - lo) / 2;
  double point[7] = {};
  coedge->IEvaluate(t, point);
  ComPtr<ILoop2> loop;
  coedge->IGetLoop(loop.Put());
  ComPtr<IFace2> face;
  if (loop) loop->IGetFace(face.Put());
  ComPtr<ISurface> surface;
  if (face) face->IGetSurface(surface.Put());
  double values[11] = {};
  // Without a surface the values stay zero, and IsParallel rejects a zero normal, so the edge does
  // not count as tangent.
  if (surface) surface->IEvaluateAtPoint(point[0], point[1], point[2], values);
  normal = {values[0], values[1], values[2]};
  return normal;
}

int CQMBendBody::IsParallel(const std::array<double, 3>& u, const std::array<double, 3>& v) {
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (lu == 0.0 || lv == 0.0) return 0;
  // Dividing by both lengths leaves the cosine of the angle, and its absolute value lets opposite
  // normals pass: (0,0,2) and (0,0,-1) give -2 / 2 = -1, hence parallel. The tolerance on the
  // cosine allows about 0.000014 radians.
  const double dot = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv);
  return std::abs(std::abs(dot) - 1) < 1e-10 ? 1 : 0;
}
