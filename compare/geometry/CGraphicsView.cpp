/*
 * Keeps one host view's current transform and copies another view's orientation, scale and
 * translation onto it. Host events enter through the sink map: GvViewChange unpacks the numbers
 * and passes them to OnViewChanged, which stores the transform and, if the document belongs to a
 * comparison with automatic syncing, has that comparison synchronise its views from this one.
 * SyncWith is the copying step on the receiving side. A destroy event ends in the document
 * removing the wrapper, so nothing may use it after that call.
 */
#include "compare/geometry/CGraphicsView.h"

#include <algorithm>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "platform/com/Variant.h"
#include "platform/host/IModelView.h"

namespace {

constexpr int kGvViewValues = 13;

// Compares exactly, without a tolerance: a difference in the last digit counts as another
// alignment, and SyncWith then turns the orientation.
bool GvSameTransform(const mil_transform& a, const mil_transform& b) {
  if (a.get_scale() != b.get_scale()) return false;
  const mil_vector& ta = a.get_translation();
  const mil_vector& tb = b.get_translation();
  if (ta.x != tb.x || ta.y != tb.y || ta.z != tb.z) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a.get_matrix().m[i][j] != b.get_matrix().m[i][j]) return false;
  return true;
}

mil_transform GvAlignmentOf(CAddInDoc* doc) { return mil_transform::copy(doc ? doc->GetTransform() : nullptr); }

using GvArgs = std::vector<halvory::com::Variant>;

// The numbers of a view change: a one-dimensional array of doubles, at most 13 read.
bool GvViewChange(CNvtViewEvents& sink, GvArgs& args) {
  double values[kGvViewValues] = {};
  int count = 0;
  if (args.empty()) return false;
  const VARIANT& first = args[0];
  const VARIANT* v = &first;
  if (v && (v->vt & VT_BYREF) && (v->vt & ~VT_BYREF) == VT_VARIANT && v->pvarVal) v = v->pvarVal;
  // A value of another type or shape leaves the count at 0. The event is still passed on, so views
  // are synchronised although the stored transform stays.
  if (v && (v->vt & VT_ARRAY) && (v->vt & ~VT_ARRAY) == VT_R8 && v->parray && SafeArrayGetDim(v->parray) == 1) {
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(v->parray, 1, &lower);
    SafeArrayGetUBound(v->parray, 1, &upper);
    // Bounds 0 to 12 and bounds 1 to 13 both give 13. An empty array has its upper bound one below
    // the lower and gives 0.
    count = int(std::clamp<LONG>(upper - lower + 1, 0, kGvViewValues));
    for (LONG i = 0; i < count; ++i) {
      LONG index = lower + i;
      SafeArrayGetElement(v->parray, &index, &values[i]);
    }
  }
  sink.GetView()->OnViewChanged(values, count);
  return false;
}

bool GvViewDestroy(CNvtViewEvents& sink, GvArgs&) {
  sink.GetView()->OnViewDestroyed();
  return false;
}

bool GvViewNothing(CNvtViewEvents&, GvArgs&) { return false; }

}  // namespace

BEGIN_EVENTSINK_MAP(CNvtViewEvents, cvxViewEvents)
  ON_SINK_EVENT(1, ({VT_I4}), GvViewNothing)
  ON_SINK_EVENT(2, ({VT_VARIANT}), GvViewChange)
  ON_SINK_EVENT(3, ({}), GvViewDestroy)
  ON_SINK_EVENT(4, ({}), GvViewNothing)
END_EVENTSINK_MAP()

CGraphicsView::CGraphicsView(CAddInDoc* doc) : m_pAddInDoc(doc) { SetDocument(doc); }

cvxViewEvents* CGraphicsView::CreateViewEvents() { return new CNvtViewEvents(this); }

void CGraphicsView::Attach(IModelView* view, CCvModelDoc* doc) {
  CCvGraphicsView::Attach(view, doc);
  for (int pass = 0; pass < 2; ++pass) {
    double values[kGvViewValues] = {};
    if (m_pModelView && SUCCEEDED(m_pModelView->GetViewState(values))) UpdateTransform(values);
  }
}

// Reads 13 values without checking, so the caller must supply a full array.
void CGraphicsView::UpdateTransform(const double* values) {
  const mil_matrix rotation = mil_matrix::from_rows({values[0], values[1], values[2]}, {values[3], values[4], values[5]},
                                                    {values[6], values[7], values[8]});
  m_transform = mil_transform(rotation, {values[9], values[10], values[11]}, values[12], true, false, false);
}

void CGraphicsView::OnViewChanged(const double* values, int count) {
  if (count >= kGvViewValues) UpdateTransform(values);
  CDiffSet* set = m_pTheApp ? m_pTheApp->FindDiffSetContaining(m_pAddInDoc) : nullptr;
  // Copying onto the other views can raise their change events, which arrive here too; m_bSyncing
  // keeps them from starting another round.
  if (set && set->m_bAutoSync && !set->m_bSyncing) set->SynchronizeViews(this);
}

void CGraphicsView::OnViewDestroyed() {
  // The document deletes this wrapper: nothing of it may be touched afterwards.
  if (CCvModelDoc* doc = GetDocument()) doc->RemoveView(this);
}

void CGraphicsView::SyncWith(CCvGraphicsView* source) {
  if (!source || !m_pModelView || !source->GetModelView() || source->GetModelView() == m_pModelView) return;
  auto* sourceView = dynamic_cast<CGraphicsView*>(source);
  const mil_transform mine = GvAlignmentOf(m_pAddInDoc);
  // A source that is not a CGraphicsView has no known document, so its alignment is made from
  // null.
  const mil_transform theirs = GvAlignmentOf(sourceView ? sourceView->m_pAddInDoc : nullptr);
  // Both settings are read; orientation, scale and translation are copied in every case.
  if (CSettingsKey* settings = m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr) {
    int rotate = 1, zoom = 1;
    if (settings->FindValue(kNvtSynchroRotate)) settings->GetValue(kNvtSynchroRotate, rotate);
    if (settings->FindValue(kNvtSynchroZoom)) settings->GetValue(kNvtSynchroZoom, zoom);
  }
  IModelView* from = source->GetModelView();
  double orientation[16] = {};
  from->GetOrientation(orientation);
  if (!GvSameTransform(mine, theirs)) {
    double turned[16] = {};
    // Column 0 is read from elements 0, 4 and 8, turned by this document's alignment and written
    // back to the same places. The source's alignment only decides whether turning is needed.
    for (int column = 0; column < 3; ++column) {
      const mil_vector axis{orientation[column], orientation[4 + column], orientation[8 + column]};
      const mil_vector moved = axis * mine.get_matrix();
      turned[column] = moved.x;
      turned[4 + column] = moved.y;
      turned[8 + column] = moved.z;
    }
    // The new array starts as zeros, so the corner element of the 4 by 4 matrix has to be set by
    // hand.
    turned[15] = 1.0;
    std::copy(turned, turned + 16, orientation);
  }
  m_pModelView->SetOrientation(orientation);
  double scale = 1.0;
  from->GetScale(&scale);
  m_pModelView->SetScale(scale);
  double translation[3] = {};
  from->GetTranslation(translation);
  m_pModelView->SetTranslation(translation);
}
