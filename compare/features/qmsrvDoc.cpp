/*
 * Keeps the features collected from one host part document, and paints, restores and selects them
 * in the host. AddCollected fills m_all and holds a reference on each host feature; ClearFeatures
 * deletes the features, empties the lists and releases those references together. Painting and
 * restoring both run through ColourFeature, which relies on the colours already held in
 * m_pColorStore to tell which faces to touch and what to put back. The free functions at the end
 * switch the host's blocking of a document on and off.
 */
#include "compare/features/qmsrvDoc.h"

#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvColorStore.h"
#include "compare/features/qmsrvDiffSet.h"
#include "featuremodel/modCvFeature.h"
#include "framework/BstrArg.h"
#include "platform/com/ComBase.h"
#include "platform/host/ICallout.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/host/ISelectionMgr.h"
#include "ui/qmStrtok.h"

using halvory::com::ComPtr;

namespace {

// The host type names the tool names as part features; a type name found in it (as plain text)
// whose collector has not run is listed as unsupported. The blanks after some commas belong to
// the text.
constexpr const char* kSrvDocUnsupportedCandidates =
    "cvTnChamfer,cvTnFillet,cvTnCavity,cvTnDraft,cvTnMirrorSolid,cvTnCirPattern,cvTnLPattern,"
    "cvTnMirrorPattern,cvTnShell,cvTnBlend,cvTnBlendCut,cvTnExtrusion,cvTnBoss,cvTnCut,cvTnRefCurve,"
    "cvTnRevolution,cvTnRevCut,cvTnSweep,cvTnSweepCut,cvTnStock,cvTnSurfCut,cvTnThicken,"
    "cvTnThickenCut,cvTnVarFillet,cvTnSketchHole,cvTnHoleWzd,cvTnImported,cvTnBaseBody,"
    "cvTnDerivedLPattern,cvTnCosmeticThread,Scale,PLine,Join, MoveCopyBody, DeleteBody, Emboss, "
    "CombineBodies, Split, Deform, Shape, Bending";

// The sheet-metal kinds, whose bend sub-features are painted with them.
bool SrvDocIsSheetMetalKind(qmsrvFeatType_e kind) { return kind >= 46 && kind <= 62; }

std::string SrvDocName(IFeature* feature) {
  BSTR text = nullptr;
  feature->GetName(&text);
  std::string name = halvory::com::ToString(text);
  SysFreeString(text);
  return name;
}

}  // namespace

// --- qmsrvDoc ---------------------------------------------------------------------------------

qmsrvDoc::qmsrvDoc(IModelDoc* doc) : CCvPartDoc(doc) { m_pColorStore = new qmsrvColorStore(this); }

// The colour store is cleared and deleted while the features and their host references still
// exist, so ClearFeatures comes last. Called from a destructor, it runs this class's version and
// no override.
qmsrvDoc::~qmsrvDoc() {
  m_pColorStore->ClearFeatureColors();
  m_pColorStore->ClearFaceColors();
  delete m_pColorStore;
  m_pColorStore = nullptr;
  ClearFeatures();
}

// Features without a host feature add nothing to m_heldHostFeatures, so the indexes of the two
// lists need not agree.
void qmsrvDoc::AddCollected(modFeature* feature) {
  m_all.Add(feature);
  if (feature->hostFeature) {
    feature->hostFeature->AddRef();
    m_heldHostFeatures.Add(feature->hostFeature);
  }
}

void qmsrvDoc::ClearFeatures() {
  for (modFeature* feature : m_all) delete feature;
  // The lists are emptied right after the deletion so that none of them keeps a pointer to a
  // deleted feature.
  m_all.RemoveAll();
  m_modified.RemoveAll();
  m_unique.RemoveAll();
  m_same.RemoveAll();
  m_unsupported.RemoveAll();
  // The host references go last, so a host feature stays alive while the modFeature that points to
  // it is being deleted.
  for (IFeature* feature : m_heldHostFeatures) feature->Release();
  m_heldHostFeatures.RemoveAll();
}

// Appends without emptying out first, so a caller can gather several kinds in one list.
int qmsrvDoc::GetFeaturesOfKind(qmsrvFeatType_e kind, qmsrvFeatureList& out) {
  for (modFeature* feature : m_all)
    if (feature->GetFeatureType() == kind) out.Add(feature);
  return 0;
}

int qmsrvDoc::ResetFeatures() {
  ClearFeatures();
  m_collectedTypeNames.Empty();
  return 0;
}

int qmsrvDoc::RestoreColours() {
  // ColourFeature does not read the colour when apply is false; what it puts back comes from the
  // colour store.
  ColourFeatures(0xFFFFFFFF, m_unique, false);
  ColourFeatures(0xFFFFFFFF, m_modified, false);
  return 0;
}

bool qmsrvDoc::IsTypeNameCollected(const CString& typeName) {
  // Whole tokens are compared, so a list holding just "cvTnSweepCut" does not report "cvTnSweep"
  // as collected, as a plain text search would.
  qmStrtok tokens(m_collectedTypeNames, ",");
  for (int i = 0; i < tokens.GetCount(); ++i)
    if (tokens.GetToken(i) == typeName) return true;
  return false;
}

// The comma goes in front of each name, so the list reads ",cvTnBoss,cvTnCut". A name marked twice
// is stored twice, which does not change the lookup.
void qmsrvDoc::MarkTypeNameCollected(const CString& typeName) { m_collectedTypeNames += "," + typeName; }

void qmsrvDoc::RemoveChildFeaturesFromUnique() {
  // The index moves on only when nothing was removed: RemoveAt(1) brings the old entry 2 to index
  // 1, and stepping on would skip it. Null entries stay in the list.
  for (int i = 0; i < m_unique.GetSize();) {
    if (m_unique[i] && m_unique[i]->parent)
      m_unique.RemoveAt(i);
    else
      ++i;
  }
}

// --- qmsrvCvGraphicsView ----------------------------------------------------------------------

qmsrvCvGraphicsView::~qmsrvCvGraphicsView() = default;

void qmsrvCvGraphicsView::OnViewChange(double* values13) {
  CCvGraphicsView::OnViewChange(values13);
  qmsrvApp* app = GetSRVApp();
  qmsrvDiffSet* comparison = app ? app->GetCurrentDiffSet() : nullptr;
  if (comparison && comparison->Uses(dynamic_cast<qmsrvDoc*>(GetDocument()))) comparison->SyncroniseViews(this);
}

// --- qmsrvCvDoc -------------------------------------------------------------------------------

qmsrvCvDoc::qmsrvCvDoc(IModelDoc* doc) : qmsrvDoc(doc) {
  // The first view gets the tool's own wrapper; views the framework adds later get its own.
  IModelView* view = nullptr;
  if (doc) doc->GetActiveView(&view);
  if (view && m_viewList.empty() && !FindView(view)) {
    auto* wrapper = new qmsrvCvGraphicsView;
    wrapper->SetDocument(this);
    wrapper->Attach(view, this);
    m_viewList.push_back(wrapper);
  } else if (view) {
    // No wrapper was attached to this view, so the reference from GetActiveView is given back
    // here.
    view->Release();
  }
  if (IModelDoc2* doc2 = GetModelDoc2()) {
    ComPtr<ISelectionMgr> selection;
    doc2->GetSelectionManager(selection.Put());
    if (selection) {
      // The callout may stay null when the host gives none, so its setup and its release in the
      // destructor both test for it.
      selection->CreateCallout(&m_pSelectionData);
      if (m_pSelectionData) {
        const BstrArg entity("Entity");
        m_pSelectionData->SetLabel(entity);
        m_pSelectionData->SetTextFrame(2);
        m_pSelectionData->SetLeaderStyle(1);
      }
    }
    doc2->Release();
  }
  m_unsupportedCandidates = kSrvDocUnsupportedCandidates;
}

qmsrvCvDoc::~qmsrvCvDoc() {
  if (m_pSelectionData) m_pSelectionData->Release();
  m_pSelectionData = nullptr;
}

// Matching goes by name and not by pointer, unlike in ColourFeature and SelectFeature. With equal
// names the feature collected first wins.
modFeature* qmsrvCvDoc::FindFeatureByHostName(IFeature* hostFeature) {
  if (!hostFeature) return nullptr;
  const CString name(SrvDocName(hostFeature).c_str());
  for (modFeature* feature : m_all)
    if (feature->GetName().CompareNoCase(name) == 0) return feature;
  return nullptr;
}

void qmsrvCvDoc::MapFeatureFacesToBodies() {
  for (modFeature* feature : m_all)
    if (feature->reader) feature->reader->RecordFaceIndices();
}

int qmsrvCvDoc::ColourFeatures(COLORREF colour, const qmsrvFeatureList& features, bool apply) {
  for (modFeature* feature : features) ColourFeature(colour, feature, apply);
  return 0;
}

int qmsrvCvDoc::ColourFeature(COLORREF colour, modFeature* feature, bool apply) {
  if (!feature || !feature->hostFeature || !feature->reader) return 0;
  IFeature* host = feature->hostFeature;
  int count = 0;
  IFace2** faces = nullptr;
  feature->reader->GetOwnFaces(&count, &faces);

  double values[9];
  const qmsrvColorStore::Appearance& base = m_pColorStore->GetDefaultAppearance();
  // The default appearance is laid down first, so values has a defined start before the host call
  // overwrites it with the feature's own.
  std::copy(base.begin(), base.end(), values);
  host->GetMaterialPropertyValues(values);
  VARIANT_BOOL answer = VARIANT_FALSE;
  if (apply) {
    // A COLORREF keeps red in its lowest byte. 0x000080FF gives red 255/255 = 1.0, green 128/255 =
    // about 0.502 and blue 0. The other six values keep what was read above.
    values[0] = double(colour & 0xFF) / 255.0;
    values[1] = double((colour >> 8) & 0xFF) / 255.0;
    values[2] = double((colour >> 16) & 0xFF) / 255.0;
    for (int i = 0; i < count; ++i) {
      double saved[9];
      // The lookup is only a test here: a face with a stored colour is painted over, other faces
      // are left alone, and saved itself is not used.
      if (faces[i] && m_pColorStore->LookupFaceColor(faces[i], saved)) {
        faces[i]->IRemoveMaterialProperty2();
        faces[i]->ISetMaterialPropertyValues2(values);
      }
    }
    host->RemoveMaterialProperty(&answer);
    host->SetMaterialPropertyValues(values);
  } else {
    for (int i = 0; i < count; ++i) {
      double saved[9];
      if (faces[i] && m_pColorStore->LookupFaceColor(faces[i], saved)) {
        faces[i]->IRemoveMaterialProperty2();
        faces[i]->ISetMaterialPropertyValues2(saved);
      }
    }
    double saved[9];
    // The feature's colour is removed in either case. Without a stored one nothing is set again,
    // and the feature is left with no colour of its own.
    host->RemoveMaterialProperty(&answer);
    if (m_pColorStore->LookupFeatureColor(host, saved)) host->SetMaterialPropertyValues(saved);
  }
  // The array and the reference on each face belong to this method once GetOwnFaces has returned.
  for (int i = 0; i < count; ++i)
    if (faces[i]) faces[i]->Release();
  delete[] faces;

  if (SrvDocIsSheetMetalKind(feature->GetFeatureType())) {
    QMFpArray<IFeature*> bends;
    feature->reader->GetSubFeatures(&bends, "OneBend");
    feature->reader->GetSubFeatures(&bends, "SketchBend");
    for (IFeature* bend : bends) {
      // A bend is painted through its own collected modFeature, found by comparing host pointers.
      // A bend that was not collected is passed over, but its reference is still released.
      for (modFeature* candidate : m_all)
        if (candidate->hostFeature == bend) {
          ColourFeature(colour, candidate, apply);
          break;
        }
      bend->Release();
    }
  }
  // Reached for each painted feature, nested bends included, so a caller that wants features both
  // painted and selected must select them after painting.
  ClearSelection();
  return 0;
}

int qmsrvCvDoc::SelectFeatures(const qmsrvFeatureList& features, bool select) {
  for (modFeature* feature : features) SelectFeature(feature, select);
  return 0;
}

int qmsrvCvDoc::SelectFeature(modFeature* feature, bool select) {
  IModelDoc2* doc2 = GetModelDoc2();
  if (!doc2 || !feature) {
    if (doc2) doc2->Release();
    return 0;
  }
  const BstrArg name(feature->GetName());
  const BstrArg type("BODYFEATURE");
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (select) {
    // VARIANT_TRUE adds to the current selection, which lets SelectFeatures build up a whole list
    // one call at a time.
    doc2->SelectByID2(name, type, 0.0, 0.0, 0.0, VARIANT_TRUE, 0, &ok);
  } else if (feature->hostFeature) {
    // The host's deselection of a named entity: the selection entry that holds the feature.
    ComPtr<ISelectionMgr> selection;
    doc2->GetSelectionManager(selection.Put());
    long selected = 0;
    if (selection) selection->GetSelectedObjectCount2(-1, &selected);
    // Entries count from 1 and are walked downwards, because a deselection moves the later ones
    // up: dropping entry 3 of 4 turns entry 4 into 3, which has been visited already. Without a
    // selection manager the count stays 0 and the loop does not run.
    for (long i = selected; i >= 1; --i) {
      ComPtr<IUnknown> object;
      selection->GetSelectedObject6(i, -1, object.Put());
      ComPtr<IFeature> picked;
      if (object) object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(picked.Put()));
      if (picked && picked.Get() == feature->hostFeature) selection->DeSelect(i, &ok);
    }
  }
  doc2->Release();
  RedrawGraphics();
  return 0;
}

// --- Blocking ---------------------------------------------------------------------------------

int BlockDocument(CCvModelDoc* document) {
  IModelDoc* doc = document ? document->GetModelDoc() : nullptr;
  if (!doc) return 0;
  // Starting at 1 means that a state the host does not fill in counts as blocked, and nothing is
  // changed.
  long state = 1;
  doc->GetBlockingState(&state);
  if (state != 0) return 0;
  doc->SetBlockingState(3);
  return 1;
}

// Call it only when BlockDocument returned 1 for the document; otherwise it lifts a blocking that
// was already there before.
int UnblockDocument(CCvModelDoc* document) {
  IModelDoc* doc = document ? document->GetModelDoc() : nullptr;
  if (!doc) return 0;
  // Here the start value is 0, the opposite of BlockDocument, so an unfilled state again leads to
  // no change.
  long state = 0;
  doc->GetBlockingState(&state);
  if (state == 0) return 0;
  doc->ResetBlockingState();
  return 1;
}
