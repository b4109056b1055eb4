/*
 * Wraps one host document for the comparison, holding its interfaces, the compared faces and
 * bodies, and the state needed to undo what was done to it. Face and body queries work through the
 * part interface, which an assembly lacks until it has been saved as a temporary part and that
 * part opened. Results are put into the lists from outside, coloured here, and taken down by
 * ResetResults, which must remove the colours while the faces and bodies are still alive. Raw
 * interface pointers held by the wrapper each carry one reference that is released here. A reload
 * is allowed only if RecordState ran earlier and found no unsaved changes.
 */
#include "compare/geometry/CAddInDoc.h"

#include <algorithm>

#include "MIL/Common/KMIL/MILBody.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CGraphicsView.h"
#include "compare/geometry/CNvtEvents.h"
#include "compare/geometry/NuvantaIds.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "framework/BstrArg.h"
#include "framework/CCvPreferenceToggle.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/TempFiles.h"
#include "platform/com/ComBase.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICallout.h"
#include "platform/host/IComponent2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ISelectionMgr.h"
#include "ui/ResourceStrings.h"

using halvory::com::ComPtr;

namespace {

// Calls f(face) for every face of the part's solid (kind 0) and sheet (kind 1) bodies.
template <class F>
void ForEachFace(IPartDoc* part, F&& f) {
  // Each face is handed over with the enumerator's reference, so f must release it or pass it on.
  // A null part produces no calls, and a kind whose enumeration fails does not stop the other from
  // being visited.
  if (!part) return;
  for (long kind : {0L, 1L}) {
    ComPtr<IEnumBodies2> bodies;
    if (FAILED(part->EnumBodies2(kind, bodies.Put())) || !bodies) continue;
    IBody2* body = nullptr;
    long got = 0;
    while (bodies->Next(1, &body, &got) == S_OK && got == 1 && body) {
      ComPtr<IEnumFaces2> faces;
      if (SUCCEEDED(body->EnumFaces(faces.Put())) && faces) {
        IFace2* face = nullptr;
        long fetched = 0;
        while (faces->Next(1, &face, &fetched) == S_OK && fetched == 1 && face) f(face);
      }
      body->Release();
      body = nullptr;
    }
  }
}

}  // namespace

CAddInDoc::CAddInDoc(IModelDoc* doc, CString path) : CCvModelDoc(doc), m_strPath(path) {
  // Type 1 is asked for the part interface and type 2 for the assembly interface. For other types
  // both stay null, so IsAssembly is false and the face queries find nothing.
  long type = 0;
  if (doc) doc->GetType(&type);
  double appearance[9] = {};
  if (doc && type == 1) {
    doc->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&m_pPartDoc));
    // An answer other than S_OK may leave the array partly filled, so it is zeroed again before it
    // becomes the default appearance.
    if (m_pPartDoc && m_pPartDoc->GetMaterialPropertyValues(appearance) != S_OK) std::fill(appearance, appearance + 9, 0.0);
  } else if (doc && type == 2) {
    doc->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&m_pAssemblyDoc));
  }
  m_colorStore.SetDefaultAppearance(appearance);
  // Attach takes over the reference GetModelDoc2 returned instead of adding another; the pointer
  // then releases it at the end of the block.
  if (ComPtr<IModelDoc2> model = doc ? ComPtr<IModelDoc2>::Attach(GetModelDoc2()) : ComPtr<IModelDoc2>()) {
    ComPtr<ISelectionMgr> selection;
    if (SUCCEEDED(model->GetSelectionManager(selection.Put())) && selection &&
        SUCCEEDED(selection->CreateCallout(&m_pSelectionData)) && m_pSelectionData) {
      m_pSelectionData->SetLabel(BstrArg(CString("Entity")));
      m_pSelectionData->SetTextFrame(2);
      m_pSelectionData->SetLeaderStyle(1);
    }
  }
  if (doc) {
    m_pEvents = new CNvtPartEvents(this);
    m_pEvents->Connect(doc);
  }
  AddActiveView();
  m_bAttached = false;
}

CAddInDoc::~CAddInDoc() {
  // Comes before everything else because removing the colours still needs the part interface, the
  // colour store and the lists.
  ResetResults();
  // The sink goes first: nothing may reach this wrapper while it is taken apart.
  delete m_pEvents;
  m_pEvents = nullptr;
  RemoveAllFaceColorInfos(m_colorStore);
  if (m_pSelectionData) m_pSelectionData->Release();
  m_pSelectionData = nullptr;
  if (m_pPartDoc) m_pPartDoc->Release();
  if (m_pAssemblyDoc) m_pAssemblyDoc->Release();
  m_pPartDoc = nullptr;
  m_pAssemblyDoc = nullptr;
}

void CAddInDoc::AddActiveView() {
  IModelDoc* doc = GetModelDoc();
  IModelView* view = nullptr;
  if (doc) doc->GetActiveView(&view);
  if (view) AddView(view);
}

// ---- Results and colours --------------------------------------------------------------------

COLORREF CAddInDoc::SettingsColour(const char* name, COLORREF fallback) {
  // The fallback is returned when there is no application, no settings key or no such value in it.
  CSettingsKey* settings = m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr;
  COLORREF colour = fallback;
  if (settings && settings->FindValue(name)) settings->GetValue(name, colour);
  return colour;
}

void CAddInDoc::ColourFaceList(QMFpArray<qmnvtCvFace*>& faces, COLORREF colour, bool apply) {
  for (qmnvtCvFace* face : faces) ColorFace(this, face, colour, apply);
}

void CAddInDoc::ColourFaces(bool apply, bool redraw) {
  // COLORREF holds blue in the high byte and red in the low one, so without stored settings same
  // faces turn blue (0xFF0000), new ones green and changed ones red.
  ColourFaceList(m_sameFaces, SettingsColour(kNvtSameFacesColor, 0xFF0000), apply);
  ColourFaceList(m_newFaces, SettingsColour(kNvtNewFacesColor, 0x00FF00), apply);
  ColourFaceList(m_changedFaces, SettingsColour(kNvtChangedFacesColor, 0x0000FF), apply);
  if (redraw) Redraw();
}

void CAddInDoc::ApplyFaceColours() { ColourFaces(true); }

void CAddInDoc::ColourSameFaces(bool apply) {
  // Reads the same setting as ColourFaces but brings its own fallback, here a mid grey. With no
  // stored colour the two methods therefore show the same faces differently; the new and changed
  // variants below work likewise.
  ColourFaceList(m_sameFaces, SettingsColour(kNvtSameFacesColor, 0x808080), apply);
  Redraw();
}

void CAddInDoc::ColourNewFaces(bool apply) {
  ColourFaceList(m_newFaces, SettingsColour(kNvtNewFacesColor, 0x0000FF), apply);
  Redraw();
}

void CAddInDoc::ColourChangedFaces(bool apply) {
  // As a COLORREF, 0x82FFFF is red 255, green 255 and blue 130, a pale yellow.
  ColourFaceList(m_changedFaces, SettingsColour(kNvtChangedFacesColor, 0x82FFFF), apply);
  Redraw();
}

void CAddInDoc::ColourSubtractBodies(bool apply) {
  ColorBodies(this, m_subtractBodies, SettingsColour(kNvtPart1SubtractColor, 0xFF0000), apply);
}

void CAddInDoc::Redraw() {
  if (!m_bDocumentGoing) RedrawGraphics();
}

void CAddInDoc::ClearFaces(QMFpArray<qmnvtCvFace*>& faces) {
  for (qmnvtCvFace* face : faces) {
    // A face's record must not outlive the face it refers to.
    RemoveFaceColorInfo(m_colorStore, face);
    delete face;
  }
  // The list owned the deleted objects, so it is emptied at once and no later colouring or reset
  // can reach them.
  faces.RemoveAll();
}

void CAddInDoc::ResetResults() {
  // The colours come off first, while the lists still hold live faces and bodies. An assembly or a
  // part without bodies skips this step only; its lists are still released below.
  if (!IsAssembly() && !HasNoBodies()) {
    ColourFaces(false, false);
    // Hiding the bodies redraws the document, once every colour is gone.
    ColorBodies(this, m_subtractBodies, 0xFF0000, false);
  }
  for (IUnknown* feature : m_savedBodyFeatures)
    if (feature) feature->Release();
  // Clearing after the releases makes a repeated call harmless: the destructor runs this method
  // again even if a caller already has, and no reference may be released twice.
  m_savedBodyFeatures.clear();
  ClearFaces(m_sameFaces);
  ClearFaces(m_newFaces);
  ClearFaces(m_changedFaces);
  for (BodyList* list : {&m_subtractBodies, &m_subtractCopies}) {
    for (IBody2* body : *list)
      if (body) body->Release();
    list->clear();
  }
  RemoveAllFaceColorInfos(m_colorStore);
}

void CAddInDoc::RestoreColourMemory() {
  for (CFaceColorInfo* record : m_colorStore.GetRecords()) record->KeepCurrentColour();
}

// ---- Queries --------------------------------------------------------------------------------

IFace2** CAddInDoc::GetAllFaces(int& count) {
  // The faces are walked twice, once to size the array and once to fill it.
  count = GetFaceCount();
  if (count <= 0) {
    count = 0;
    return nullptr;
  }
  IFace2** faces = new IFace2*[size_t(count)];
  int at = 0;
  ForEachFace(m_pPartDoc, [&](IFace2* face) {
    // The second walk may not match the first. With 6 counted and 7 met, the seventh is released
    // rather than stored; with 5 met, count becomes 5 and the unfilled last slot must not be read.
    if (at < count) faces[at++] = face;
    else face->Release();
  });
  count = at;
  return faces;
}

int CAddInDoc::GetFaceCount() {
  int count = 0;
  ForEachFace(m_pPartDoc, [&](IFace2* face) {
    ++count;
    face->Release();
  });
  return count;
}

void CAddInDoc::GetBodies(int kind, BodyList& list) {
  // Without a part interface the list is left as it was. Bodies are appended, so a caller wanting
  // only these must pass an empty list.
  if (!m_pPartDoc) return;
  ComPtr<IEnumBodies2> bodies;
  if (FAILED(m_pPartDoc->EnumBodies2(kind, bodies.Put())) || !bodies) return;
  IBody2* body = nullptr;
  long got = 0;
  while (bodies->Next(1, &body, &got) == S_OK && got == 1 && body) {
    list.push_back(body);  // the enumerator's reference goes to the list
    body = nullptr;
  }
}

double CAddInDoc::TotalBodyVolume(const BodyList& list) {
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  double total = 0.0;
  for (IBody2* body : list)
    if (body) total += MILBody(body).GetVolume().value;
  return total;
}

bool CAddInDoc::SetTitle(CString name) {
  IModelDoc* doc = GetModelDoc();
  VARIANT_BOOL done = VARIANT_FALSE;
  // The call must succeed and the host's flag must be set as well; a document that is gone gives
  // false.
  return doc && SUCCEEDED(doc->SetTitle2(BstrArg(name), &done)) && done != VARIANT_FALSE;
}

bool CAddInDoc::HasNoBodies() {
  // An assembly whose part has not been made counts as having no bodies, which also keeps
  // ResetResults from uncolouring it.
  if (!m_pPartDoc) return true;
  long solids = 0, sheets = 0;
  m_pPartDoc->GetBodyCount(0, &solids);
  m_pPartDoc->GetBodyCount(1, &sheets);
  return solids == 0 && sheets == 0;
}

bool CAddInDoc::CheckBodies() {
  // The first answer is kept for the life of the wrapper, so bodies changed afterwards are not
  // checked again.
  if (m_bBodiesChecked) return m_bBodiesGood;
  bool good = true;
  if (m_pPartDoc) {
    for (long kind : {0L, 1L}) {
      ComPtr<IEnumBodies2> bodies;
      // Once a body has failed, the remaining kind is skipped. A failed enumeration is passed over
      // without making the answer bad, and a document without a part interface counts as good.
      if (!good || FAILED(m_pPartDoc->EnumBodies2(kind, bodies.Put())) || !bodies) continue;
      IBody2* body = nullptr;
      long got = 0;
      while (good && bodies->Next(1, &body, &got) == S_OK && got == 1 && body) {
        // Starts at 0 and only 1 passes, so a check that writes no result counts as a failure.
        long valid = 0;
        body->Check(&valid);
        good = valid == 1;
        body->Release();
        body = nullptr;
      }
    }
  }
  m_bBodiesChecked = true;
  m_bBodiesGood = good;
  return good;
}

void CAddInDoc::GetMassProperties(double centre[3], double& volume, double& area, double& mass) {
  ComPtr<IModelDoc2> doc2;
  ComPtr<IModelDocExtension> extension;
  if (IModelDoc* doc = GetModelDoc())
    doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(doc2.Put()));
  if (doc2) doc2->GetExtension(extension.Put());
  double values[12] = {};
  long status = -1;
  if (extension) extension->GetMassProperties(1, &status, values);
  // The status starts at -1, so without an extension or a computed result centre, volume and mass
  // keep the caller's values; callers should initialise them. The area is set in either case.
  if (status == 0) {
    std::copy(values, values + 3, centre);
    volume = values[3];
    mass = values[5];
  }
  area = 0.0;
  ForEachFace(m_pPartDoc, [&](IFace2* face) {
    double faceArea = 0.0;
    face->GetArea(&faceArea);
    // A face whose area call yields nothing adds 0, and negative values are ignored: 2, -1 and 3
    // give 5.
    if (faceArea > 0.0) area += faceArea;
    face->Release();
  });
}

void CAddInDoc::CountPartAndAssemblyComponents(int& count, IComponent2* component) {
  // The component passed in is not counted itself, and count is added to, never reset, so the
  // caller sets its starting value. A subassembly .asm holding two .prt files adds 3.
  if (!component) return;
  if (m_pTheApp) m_pTheApp->ActivateDoc(this);
  long children = 0;
  component->GetChildrenCount(&children);
  // The list starts with null entries and a negative count is treated as 0, so slots the host
  // leaves unfilled are skipped by the loop.
  std::vector<IComponent2*> list(size_t(std::max(0L, children)), nullptr);
  if (children > 0) component->GetChildren(children, list.data());
  for (IComponent2* child : list) {
    if (!child) continue;
    BSTR text = nullptr;
    child->GetPathName(&text);
    const CString extension = CPathSplitter(TakeBstr(text)).GetExtension();
    for (const char* known : {".prt", ".crvprt", ".asm", ".crvasm"})
      if (extension.CompareNoCase(known) == 0) {
        ++count;
        break;
      }
    // Descends even when the child's own extension was not counted, and releases the child only
    // after its subtree is done.
    CountPartAndAssemblyComponents(count, child);
    child->Release();
  }
}

int CAddInDoc::ShowConfiguration(CString name) { return ActivateConfiguration(name); }

bool CAddInDoc::IsEditingComponent() {
  // Starts as true, so only a successful call that answers false counts as editing a component.
  VARIANT_BOOL self = VARIANT_TRUE;
  return m_pAssemblyDoc && SUCCEEDED(m_pAssemblyDoc->IsEditingSelf(&self)) && self == VARIANT_FALSE;
}

bool CAddInDoc::ApplyTransformToBodies(const double* xform16) {
  BodyList bodies;
  // Only solid bodies are moved. Each body's reference is released in the loop whatever the host
  // answers, and a part without solid bodies returns false.
  GetBodies(0, bodies);
  bool done = false;
  for (IBody2* body : bodies) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    done = body && SUCCEEDED(body->ISetXform(xform16, &ok)) && ok != VARIANT_FALSE;
    if (body) body->Release();
  }
  return done;
}

bool CAddInDoc::ApplyInverseTransformToBodies(const double* x) {
  // p' = (p R) s + t, so p = (p' R^T) / s - (t R^T) / s.
  double inverse[16] = {};
  // A scale that is zero or negative is read as 1, which avoids dividing by zero.
  const double scale = x[12] > 0 ? x[12] : 1.0;
  // Transposing inverts the 3 by 3 block because a rotation's inverse is its transpose. With no
  // rotation, scale 2 and a shift of 10 along x, x = 1 moves to 12; the inverse has scale 0.5 and
  // shift -5, and 12 * 0.5 - 5 gives 1 again.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inverse[i * 3 + j] = x[j * 3 + i];
  for (int j = 0; j < 3; ++j) {
    double moved = 0;
    for (int i = 0; i < 3; ++i) moved += x[9 + i] * inverse[i * 3 + j];
    inverse[9 + j] = -moved / scale;
  }
  inverse[12] = 1.0 / scale;
  return ApplyTransformToBodies(inverse);
}

void CAddInDoc::FitView() {
  if (IModelDoc* doc = GetModelDoc()) doc->ViewZoomtofit2();
}

CCvGraphicsView* CAddInDoc::CreateNewView() { return new CGraphicsView(this); }

void CAddInDoc::ShowStandardView() {
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (IModelDoc* doc = GetModelDoc()) doc->ShowNamedView2(BstrArg(CString()), 7, &ok);
}

void CAddInDoc::SaveToggles() {
  m_nSavedToggle31 = GetUserPreferenceToggle(31) ? 1 : 0;
  m_nSavedToggle32 = GetUserPreferenceToggle(32) ? 1 : 0;
  m_nSavedToggle33 = GetUserPreferenceToggle(33) ? 1 : 0;
}

void CAddInDoc::ClearToggles32And33() {
  SetUserPreferenceToggle(32, 0);
  SetUserPreferenceToggle(33, 0);
}

void CAddInDoc::ClearToggle31() { SetUserPreferenceToggle(31, 0); }

void CAddInDoc::RestoreToggles() {
  // Needs an earlier SaveToggles: the saved fields start at 0, so without it all three toggles
  // would be switched off.
  SetUserPreferenceToggle(31, m_nSavedToggle31);
  SetUserPreferenceToggle(32, m_nSavedToggle32);
  SetUserPreferenceToggle(33, m_nSavedToggle33);
}

bool CAddInDoc::IsRestricted() {
  ComPtr<IModelDoc2> doc2;
  IModelDoc* doc = GetModelDoc();
  if (!doc || FAILED(doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(doc2.Put()))) || !doc2)
    return false;
  VARIANT_BOOL viewOnly = VARIANT_FALSE;
  doc2->IsOpenedViewOnly(&viewOnly);
  return viewOnly != 0;
}

bool CAddInDoc::IsLocked() {
  long state = 0;
  if (IModelDoc* doc = GetModelDoc()) doc->GetBlockingState(&state);
  return state != 0;
}

int CAddInDoc::Lock() {
  IModelDoc* doc = GetModelDoc();
  // Returns 1 only if this call set the lock, so a caller can tell its own lock from one that was
  // there before and undo just its own.
  if (!doc || IsLocked()) return 0;
  doc->SetBlockingState(3);
  return 1;
}

int CAddInDoc::Unlock() {
  IModelDoc* doc = GetModelDoc();
  // A non-zero state of whatever value counts as locked, so this also lifts a lock that Lock did
  // not set.
  if (!doc || !IsLocked()) return 0;
  doc->ResetBlockingState();
  return 1;
}

void CAddInDoc::RecordState() {
  IModelDoc* doc = GetModelDoc();
  if (!doc) return;
  VARIANT_BOOL dirty = VARIANT_FALSE;
  // If the host gives no answer, the earlier value stays; while that is -1, ReloadIfUnchanged
  // refuses.
  if (SUCCEEDED(doc->GetSaveFlag(&dirty))) m_nState = dirty != 0 ? 1 : 0;
}

// Reloading discards every change: only a document that had none of the user's when its state
// was recorded, and into which the tool put nothing (an attachment, saved body features), is
// reloaded. A state never recorded decides nothing.
bool CAddInDoc::ReloadIfUnchanged() {
  // Saved body features are released with the results before the reload is asked for: the
  // mark of the save keeps them.
  if (m_nState != 0 || m_bAttached || !m_savedBodyFeatures.empty() || m_bResultsSavedInto) return false;
  // A document that was never saved has no file to be read back from.
  if (GetPathName().IsEmpty()) return false;
  ReloadFromFile();
  return true;
}

bool CAddInDoc::SaveAssemblyAsPart() {
  ICorvane* host = m_pTheApp ? m_pTheApp->GetCVptr() : nullptr;
  IModelDoc* doc = GetModelDoc();
  if (!host || !doc || !IsAssembly()) return false;
  CResHandleScope scope(m_pTheApp->GetResourceHandle());
  const CString extension = LoadResString(kNvtStrPartExtension);
  // The name is claimed by creating the file: the shared folder may hold anything else.
  const CString name = halvory::framework::CreateTempFileWithPrefix("AssembVolDiff_", extension);
  if (name.IsEmpty()) return false;
  const CString path = GetPathName();
  // An assembly without a file is activated by its title plus the assembly extension, a saved one
  // by its file name.
  const CString activation = path.IsEmpty() ? GetTitle() + ".crvasm" : CPathSplitter(path).GetFileName();
  long errors = 0, warnings = 0;
  {
    ComPtr<IModelDoc2> activated;
    host->ActivateDoc3(BstrArg(activation), VARIANT_TRUE, &errors, activated.Put());
  }
  // The preference is changed only for the save and put back before the outcome is tested, so a
  // failed save leaves the user's setting intact.
  const int saved = m_pTheApp->GetUserPreferenceIntegerValue(kNvtPreferenceSaveAsPart);
  m_pTheApp->SetUserPreferenceIntegerValue(kNvtPreferenceSaveAsPart, 1);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ComPtr<IModelDoc2> doc2;
  doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(doc2.Put()));
  if (doc2) doc2->SaveAs4(BstrArg(name), 1, &errors, &warnings, &ok);
  m_pTheApp->SetUserPreferenceIntegerValue(kNvtPreferenceSaveAsPart, saved);
  if (!ok) {
    // The claimed file already exists at this point, so a failed save has to remove it.
    halvory::framework::DeleteOwnTempFile(name);
    return false;
  }
  m_strMadePart = name;
  CCvPreferenceToggle noPrompts(host, kNvtToggleOpenPrompts, false);
  ComPtr<IModelDoc2> opened;
  errors = -1;
  host->OpenDoc6(BstrArg(name), 1, kNvtOpenSilent, BstrArg(CString()), &errors, &warnings, opened.Put());
  noPrompts.Restore();
  if (!opened) return false;
  // An interface from an earlier call is released before it is replaced. The assembly interface
  // stays, so the wrapper is still an assembly while its face and body queries now read the made
  // part.
  if (m_pPartDoc) m_pPartDoc->Release();
  m_pPartDoc = nullptr;
  opened->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&m_pPartDoc));
  return m_pPartDoc != nullptr;
}

void CAddInDoc::ForgetMadePart() {
  m_strMadePart.Empty();
  // For a plain part the interface is the document's own and must be kept; only an assembly
  // borrowed it from the made part.
  if (m_pPartDoc && IsAssembly()) {
    m_pPartDoc->Release();
    m_pPartDoc = nullptr;
  }
}

// ---- Events ---------------------------------------------------------------------------------

void CAddInDoc::OnDocumentDestroy() {
  // Set before the application is told, so results undone during the notification are not redrawn.
  // The notification comes last because the wrapper may be gone when it returns.
  m_bDocumentGoing = true;
  if (m_pTheApp) m_pTheApp->OnFileClosePreNotify(this);
}

void CAddInDoc::OnActiveViewChange() { AddActiveView(); }

void CAddInDoc::OnFileSaveAs(CString path) {
  // The stored path follows a save under a new name only while no comparison set is current;
  // during one, the earlier path is kept.
  if (m_pTheApp && !m_pTheApp->GetCurrentDiffSet()) m_strPath = path;
}
