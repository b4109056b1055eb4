/*
 * Keeps one comparison from start to end: construction copies the settings and marks the tool as
 * running, the display functions draw or erase the result bodies, and the destructor undoes this
 * and releases what the lists hold. m_DocType decides where results appear: for parts in the two
 * compared documents, for two assemblies in a separate result document. The B minus A bodies are
 * not kept here but in document 2, so the code asks m_pDoc2 for them. The document pointers may
 * become null at any time through ForgetDocument, which is why the display code tests them before
 * use.
 */
#include "compare/geometry/CDiffSet.h"

#include <cstring>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CFaceColorInfo.h"
#include "compare/geometry/CGraphicsView.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "platform/com/ComBase.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/CWnd.h"

using halvory::com::ComPtr;

namespace {

// The geometry compare tool's id and block type in the coordination library; the document
// compare tool's id.
constexpr long kDiffSetToolId = 2;
constexpr long kDiffSetDocumentCompareToolId = 0;
constexpr int kDiffSetMaterialValues = 9;
constexpr int kDiffSetTransparency = 7;

// Null without an application object, for example during shutdown; callers have to test the
// result.
qmcvAdminInterface* DiffSetAdmin() { return m_pTheApp ? m_pTheApp->GetQMAdmin() : nullptr; }
ICorvane* DiffSetHost() { return m_pTheApp ? m_pTheApp->GetCVptr() : nullptr; }

// Returns the value passed in when there is no settings key or no such value, so the member
// defaults of CDiffSet stay in force.
int DiffSetIntSetting(const char* name, int current) {
  CSettingsKey* settings = m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr;
  if (settings && settings->FindValue(name)) settings->GetValue(name, current);
  return current;
}

// The fallbacks apply when the setting is missing. As COLORREF values they are yellow, green for
// the common bodies and blue for the part 2 subtract bodies.
COLORREF DiffSetColour(const char* name) {
  COLORREF colour = 0x00FFFF;
  if (std::strcmp(name, kNvtIntersectBodyColor) == 0) colour = 0x00FF00;
  else if (std::strcmp(name, kNvtPart2SubtractColor) == 0) colour = 0xFF0000;
  CSettingsKey* settings = m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr;
  if (settings && settings->FindValue(name)) settings->GetValue(name, colour);
  return colour;
}

// Gives back one reference per entry and empties the list, so a second call on the same list does
// nothing. The destructor relies on that for m_AmBBodyCopies.
void DiffSetReleaseBodies(std::vector<IBody2*>& bodies) {
  for (IBody2* body : bodies)
    if (body) body->Release();
  bodies.clear();
}

void DiffSetReleaseFeatures(std::vector<IUnknown*>& features) {
  for (IUnknown* feature : features)
    if (feature) feature->Release();
  features.clear();
  // Restores the capacity of ten that the CDiffSet constructor reserves.
  features.reserve(10);
}

// Calls f with each body of the part's solid bodies.
template <class F>
void DiffSetForEachBody(CAddInDoc* doc, F&& f) {
  // Documents without a part interface are passed over silently, so callers need not check the
  // document type.
  IPartDoc* part = doc ? doc->GetPartDoc() : nullptr;
  if (!part) return;
  ComPtr<IEnumBodies2> bodies;
  if (FAILED(part->EnumBodies2(0, bodies.Put())) || !bodies) return;
  IBody2* body = nullptr;
  long got = 0;
  // The body is released right after f returns; a callback that wants to keep it must add its own
  // reference.
  while (bodies->Next(1, &body, &got) == S_OK && got == 1 && body) {
    f(body);
    body->Release();
    body = nullptr;
  }
}

CString DiffSetTitleOf(IModelDoc* doc) {
  BSTR title = nullptr;
  if (doc) doc->GetTitle(&title);
  return TakeBstr(title);
}

}  // namespace

// The three switches are copied here, so changing the settings later does not alter a comparison
// that already exists. The block and the running mark are taken back in the destructor.
CDiffSet::CDiffSet(bool silent, const mil_transform* alignment) : m_bSilent(silent ? 1 : 0) {
  m_CommonFeatures.reserve(10);
  m_AmBFeatures.reserve(10);
  m_DoVolumeDiff = DiffSetIntSetting(kNvtDoVolumeDiff, m_DoVolumeDiff);
  m_DoNuvanta = DiffSetIntSetting(kNvtDoFaceDiff, m_DoNuvanta);
  m_Details = DiffSetIntSetting(kNvtDetails, m_Details);
  if (qmcvAdminInterface* admin = DiffSetAdmin()) {
    admin->PartialModifyBlock(kDiffSetToolId, DiffSetHost());
    admin->SetToolRunning(kDiffSetToolId);
  }
  if (alignment) m_Alignment = *alignment;
}

// Not silent and without an alignment, so m_Alignment keeps its default value.
CDiffSet::CDiffSet(CAddInDoc* doc1, CAddInDoc* doc2) : CDiffSet(false, nullptr) { SetDocs(doc1, doc2); }

void CDiffSet::SetDocs(CAddInDoc* doc1, CAddInDoc* doc2) {
  m_pDoc1 = doc1;
  m_pDoc2 = doc2;
  const bool part1 = doc1 && !doc1->IsAssembly();
  const bool part2 = doc2 && !doc2->IsAssembly();
  const bool assembly1 = doc1 && doc1->IsAssembly();
  const bool assembly2 = doc2 && doc2->IsAssembly();
  // One part is enough for type 1, so a part against an assembly gives 1. Two assemblies give 2.
  // An assembly with a null second document gives 0, and then no result bodies are drawn.
  m_DocType = part1 || part2 ? 1 : assembly1 && assembly2 ? 2 : 0;
}

// The order matters: the bodies have to be erased from the documents before they are released, and
// the document pointers are needed until the display has been undone.
CDiffSet::~CDiffSet() {
  ICorvane* host = DiffSetHost();
  qmcvAdminInterface* admin = DiffSetAdmin();
  // 1. What was active when the comparison closes comes back afterwards.
  ComPtr<IModelDoc> active;
  if (host) host->GetActiveDoc(active.Put());
  const CString activeTitle = DiffSetTitleOf(active.Get());
  // Has to be worked out now, because m_pVolDoc may be closed in step 4 and is cleared in step 6.
  const bool activeWasResult = m_pVolDoc && active && m_pVolDoc->GetModelDoc() == active.Get();
  // 2.
  if (admin) admin->PartialModifyUnBlock(kDiffSetToolId, host);
  // 3. The compared documents.
  const bool reload = !m_bSaveFaceColors && admin && admin->GetToolRunning(kDiffSetToolId) &&
                      !admin->GetToolRunning(kDiffSetDocumentCompareToolId);
  // The last document that is present. The loop restores the materials when it reaches this one,
  // so that happens once, after the result bodies were erased from both documents.
  CAddInDoc* last = m_pDoc2 ? m_pDoc2 : m_pDoc1;
  for (CAddInDoc* doc : {m_pDoc1, m_pDoc2}) {
    if (!doc) continue;
    doc->RestoreToggles();
    if (m_bSaveFaceColors) doc->RestoreColourMemory();
    doc->ResetResults();
    if (reload) doc->ReloadIfUnchanged();
    if (m_DocType == 1) EraseResultBodies(doc);
    if (doc == last && m_DocType == 1) RestoreBodyMaterials();
  }
  // 4. The result document.
  const bool closeResult = m_pVolDoc && m_bCloseVolDoc;
  if (m_pVolDoc) {
    if (m_bShowIntersect) ShowIntersectBodies(false);
    if (m_bShowSubtract) m_pVolDoc->ColourSubtractBodies(false);
    m_bShowIntersect = true;
    m_bShowSubtract = true;
    // The result document is brought to the front before it may be closed; step 7 then goes back
    // to the document that was active before.
    if (m_pTheApp) m_pTheApp->ActivateDoc(m_pVolDoc);
    // Closing the document deletes its wrapper: this comparison is no longer in the
    // application's list, so nothing deletes it a second time.
    if (m_bCloseVolDoc && m_pTheApp) m_pTheApp->CloseDoc(m_pVolDoc);
  }
  // 5.
  DiffSetReleaseBodies(m_CommonBodies);
  DiffSetReleaseBodies(m_AmBBodies);
  if (m_DocType == 1) DiffSetReleaseBodies(m_AmBBodyCopies);
  DiffSetReleaseFeatures(m_CommonFeatures);
  DiffSetReleaseFeatures(m_AmBFeatures);
  // 6.
  m_pDoc1 = m_pDoc2 = m_pVolDoc = nullptr;
  // The document pointers are already null here, so a dialog that asks this comparison for a
  // document while closing gets null.
  if (m_pResultDlg) m_pResultDlg->DestroyWindow();
  m_pResultDlg = nullptr;
  // 7. A closed result document is not brought back.
  if (host && active && !(closeResult && activeWasResult) && !activeTitle.IsEmpty()) {
    long errors = 0;
    ComPtr<IModelDoc2> activated;
    // The host finds the document by the title taken at the start, which is why an empty title
    // skips this step.
    host->ActivateDoc3(BstrArg(activeTitle), VARIANT_TRUE, &errors, activated.Put());
  }
  // 8.
  if (admin) {
    admin->PartialModifyUnBlock(kDiffSetToolId, host);
    admin->ReSetToolRunning(kDiffSetToolId);
  }
  if (m_pTheApp) m_pTheApp->DeleteTempCopiedFiles();
  // Copies of A minus B of an assembly comparison are the list's all the same.
  DiffSetReleaseBodies(m_AmBBodyCopies);
}

// The null test is needed because unset document pointers are null too and would otherwise match.
bool CDiffSet::Uses(const CAddInDoc* doc) const {
  return doc && (m_pDoc1 == doc || m_pDoc2 == doc || m_pVolDoc == doc);
}

// Only drops the pointer; the document itself is not touched. Calling it before a document goes
// keeps the destructor and the display functions from using it.
void CDiffSet::ForgetDocument(const CAddInDoc* doc) {
  if (!doc) return;
  if (m_pDoc1 == doc) m_pDoc1 = nullptr;
  else if (m_pDoc2 == doc) m_pDoc2 = nullptr;
  else if (m_pVolDoc == doc) m_pVolDoc = nullptr;
}

// ---- Display --------------------------------------------------------------------------------

void CDiffSet::ShowBodies(CAddInDoc* doc, const BodyList& bodies, const char* colourName, bool show) {
  if (!doc) return;
  ColorBodies(doc, bodies, DiffSetColour(colourName), show);
}

// Erases all five body sets from one document, whether or not they were shown there. The colour
// names matter little here, as show is false.
void CDiffSet::EraseResultBodies(CAddInDoc* doc) {
  ShowBodies(doc, m_CommonBodies, kNvtIntersectBodyColor, false);
  ShowBodies(doc, m_AmBBodies, kNvtPart2SubtractColor, false);
  ShowBodies(doc, m_AmBBodyCopies, kNvtPart1SubtractColor, false);
  if (m_pDoc2) {
    ShowBodies(doc, m_pDoc2->GetSubtractBodies(), kNvtPart2SubtractColor, false);
    ShowBodies(doc, m_pDoc2->GetSubtractBodyCopies(), kNvtPart1SubtractColor, false);
  }
}

void CDiffSet::ShowIntersectBodies(bool show) {
  if (m_DocType == 1) {
    ShowBodies(m_pDoc1, m_CommonBodies, kNvtIntersectBodyColor, show);
    ShowBodies(m_pDoc2, m_CommonBodies, kNvtIntersectBodyColor, show);
  } else if (m_DocType == 2) {
    ShowBodies(m_pVolDoc, m_CommonBodies, kNvtIntersectBodyColor, show);
  }
}

// For parts, document 2 shows A minus B and document 1 shows B minus A, both in the part 2 colour.
// For assemblies the result document gets A minus B alone, in the part 1 colour.
void CDiffSet::ShowPart2SubtractBodies(bool show) {
  if (m_DocType == 1) {
    ShowBodies(m_pDoc2, m_AmBBodies, kNvtPart2SubtractColor, show);
    if (m_pDoc2) ShowBodies(m_pDoc1, m_pDoc2->GetSubtractBodies(), kNvtPart2SubtractColor, show);
  } else if (m_DocType == 2 && m_pDoc1 && m_pVolDoc) {
    ShowBodies(m_pVolDoc, m_AmBBodies, kNvtPart1SubtractColor, show);
  }
}

// The counterpart for parts uses the body copies: each document shows its own side in the part 1
// colour. For assemblies it draws B minus A in the result document in the part 2 colour.
void CDiffSet::ShowPart1SubtractBodies(bool show) {
  if (m_DocType == 1) {
    ShowBodies(m_pDoc1, m_AmBBodyCopies, kNvtPart1SubtractColor, show);
    if (m_pDoc2) ShowBodies(m_pDoc2, m_pDoc2->GetSubtractBodyCopies(), kNvtPart1SubtractColor, show);
  } else if (m_DocType == 2 && m_pDoc2 && m_pVolDoc) {
    ShowBodies(m_pVolDoc, m_pDoc2->GetSubtractBodies(), kNvtPart2SubtractColor, show);
  }
}

// Bodies that are already drawn are erased first and drawn again, so that they take the colours
// now in the settings. Sets the user has switched off stay off.
void CDiffSet::ShowResultDocumentAgain() {
  if (!m_pVolDoc) return;
  if (m_bShowIntersect) {
    ShowIntersectBodies(false);
    ShowIntersectBodies(true);
  }
  if (m_bShowSubtract) {
    ShowPart1SubtractBodies(false);
    ShowPart2SubtractBodies(false);
    ShowPart1SubtractBodies(true);
    ShowPart2SubtractBodies(true);
  }
}

void CDiffSet::Redraw() {
  for (CAddInDoc* doc : {m_pDoc1, m_pDoc2}) {
    if (!doc) continue;
    if (doc->WasComparisonMade()) {
      // Switched off and on again, so the face colours are applied afresh before the redraw.
      doc->ColourFaces(false, false);
      doc->ColourFaces(true, false);
    }
    doc->Redraw();
  }
  ShowResultDocumentAgain();
  if (m_pVolDoc) m_pVolDoc->Redraw();
}

void CDiffSet::ApplyColorChanges() {
  for (CAddInDoc* doc : {m_pDoc1, m_pDoc2})
    if (doc) doc->ApplyFaceColours();
  ShowResultDocumentAgain();
}

void CDiffSet::SynchronizeViews(CCvGraphicsView* source) {
  // m_bSyncing stops recursion: moving a target view can report a view change that leads back
  // here.
  if (!m_bDoViewSynch || m_bSyncing || !source) return;
  m_bSyncing = true;
  for (CAddInDoc* doc : {m_pDoc1, m_pDoc2, m_pVolDoc}) {
    if (!doc || doc == source->GetDocument()) continue;
    if (auto* target = dynamic_cast<CGraphicsView*>(doc->GetActiveView())) {
      target->SyncWith(source);
      doc->Redraw();
    }
  }
  m_bSyncing = false;
}

bool CDiffSet::SetupDocumentsForDisplay(const mil_transform& alignment) {
  // Rebuilds the alignment with a null translation. The views need the turning, not the shift,
  // since FitView centres the model anyway.
  const mil_transform turned(alignment.get_matrix(), mil_null_vector, alignment.get_scale(), alignment.get_rotate(),
                             alignment.get_reflect(), alignment.get_shear());
  const mil_transform inverse = alignment.inverse();
  const mil_transform turnedBack(inverse.get_matrix(), mil_null_vector, inverse.get_scale(), inverse.get_rotate(),
                                 inverse.get_reflect(), inverse.get_shear());
  // Document 1 gets the inverse and document 2 the alignment itself. With a turn of 90 degrees
  // about z and a shift of 10, document 2 gets +90, document 1 gets -90, and the shift is dropped.
  if (m_pDoc1) m_pDoc1->SetTransform(turnedBack);
  if (m_pDoc2) m_pDoc2->SetTransform(turned);
  if (m_pVolDoc) m_pVolDoc->SetTransform(turned);
  CAddInDoc* first = nullptr;
  for (CAddInDoc* doc : {m_pDoc1, m_pDoc2, m_pVolDoc}) {
    if (!doc) continue;
    if (!first) first = doc;
    if (!m_bSilent) doc->ShowStandardView();
    doc->FitView();
  }
  if (first) {
    if (IModelDoc* model = first->GetModelDoc()) model->UpdateDisplay();
    // The first document present leads and the others follow, provided m_bDoViewSynch is on.
    SynchronizeViews(first->GetActiveView());
  }
  return true;
}

// Does nothing until the volume comparison is done. The result document is made on the first call;
// later calls only set up the views again.
void CDiffSet::ShowVolumeResults() {
  if (m_VolDiffStatus != DiffStatusDone) return;
  if (m_DocType == 1) {
    MakeBodiesTransparent();
  } else if (m_DocType == 2 && !m_pVolDoc) {
    m_pVolDoc = m_pTheApp ? m_pTheApp->OpenNewDoc() : nullptr;
    if (!m_pVolDoc) return;
    m_pVolDoc->SetTitle(MakeResultDocumentTitle());
    ShowPart2SubtractBodies(true);
    ShowPart1SubtractBodies(true);
    ShowIntersectBodies(true);
  }
  SetupDocumentsForDisplay(m_Alignment);
}

void CDiffSet::MakeBodiesTransparent() {
  for (CAddInDoc* doc : {m_pDoc1, m_pDoc2})
    DiffSetForEachBody(doc, [](IBody2* body) {
      double values[kDiffSetMaterialValues] = {};
      // A body whose values cannot be read is left alone; writing the zeroed array back would wipe
      // its colour.
      if (FAILED(body->IGetDisplayValues(values))) return;
      values[kDiffSetTransparency] = 0.75;
      body->ISetDisplayValues(values);
    });
}

void CDiffSet::RestoreBodyMaterials() {
  const std::pair<CAddInDoc*, const std::vector<double>*> documents[] = {{m_pDoc1, &m_Doc1Material},
                                                                         {m_pDoc2, &m_Doc2Material}};
  for (const auto& [doc, material] : documents) {
    // Fewer than nine values means no material was stored, and the host would read past the end of
    // the vector. The same values go to each body of the document.
    if (material->size() < size_t(kDiffSetMaterialValues)) continue;
    DiffSetForEachBody(doc, [material](IBody2* body) { body->ISetDisplayValues(material->data()); });
  }
}

// Copies are not counted, as they repeat bodies already in the sum: 2 in A minus B, 1 in common
// and 3 in B minus A give 6.
int CDiffSet::CountResultBodies() const {
  size_t count = m_AmBBodies.size() + m_CommonBodies.size();
  if (m_pDoc2) count += m_pDoc2->GetSubtractBodies().size();
  return int(count);
}
