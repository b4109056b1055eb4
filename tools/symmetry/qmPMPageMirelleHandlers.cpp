// The symmetry page's handlers: the check button's rule, the check and its messages, the
// options and results layouts, a new check, help, and the ways the page closes. What the page
// switches in the model for a check (the view's state 6, the decals, the document's emission)
// is recorded and put back when it closes.
#include <memory>

#include "MIL/CV/MIL_MODELER.h"
#include "framework/BstrArg.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvModelDoc.h"
#include "framework/CCvModulePaths.h"
#include "framework/CHelpDispatcher.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/UserAgent.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlTreeNodes.h"
#include "ui/ResourceStrings.h"

namespace {

enum MirellePageText : int {
  kPageTextAsmSymmetric = 134,
  kPageTextHostHelpFile = 115,
  kPageTextPartSymmetric = 357,
  kPageTextHelpFile = 376,
  kPageTextChooseShownBody = 397,
  kPageTextTooFewComponents = 411,
};

constexpr UINT kMirelleHelpTopic = 1077;
constexpr long kCheckColourPreference = 173;
constexpr long kCheckColourValue = 0xFFEAFF;
constexpr int kCheckTogglePreference = 137;
constexpr long kCheckViewState = 6;

// Does nothing when the tool has no host application, and the user's answer is dropped, so callers
// can't branch on it.
void SendHostMessage(const CString& text) {
  ICorvane* app = g_pToolApp ? g_pToolApp->GetCorvaneApp() : nullptr;
  long answer = 0;
  if (app) app->SendMsgToUser2(BstrArg(text), 2, 2, &answer);
}

// The caller must release the view it gets. The result stays null without a host or when the host
// hands back no view.
IModelView* ActiveViewOfHost(IModelDoc* host) {
  IModelView* view = nullptr;
  if (host) host->GetActiveView(&view);
  return view;
}

// The IModelDoc2 reference is released here, and the extension goes to the caller, who must
// release it. Null means there was no wrapper, document or extension.
IModelDocExtension* ExtensionOfWrapper(CCvModelDoc* wrapper) {
  IModelDoc2* doc2 = wrapper ? wrapper->GetModelDoc2() : nullptr;
  if (!doc2) return nullptr;
  IModelDocExtension* extension = nullptr;
  doc2->GetExtension(&extension);
  doc2->Release();
  return extension;
}

// The document preferences a check changes, back as they were when it goes.
class CheckPreferences {
 public:
  // Both old values are read before anything is written, since Restore has no other source for
  // them. Without a host document nothing is read or changed.
  explicit CheckPreferences(CCvModelDoc* wrapper) : m_wrapper(wrapper) {
    IModelDoc* host = wrapper ? wrapper->GetModelDoc() : nullptr;
    if (!host) return;
    long colour = 0;
    // Without a successful read, m_colourRead stays false and Restore leaves the colour alone
    // instead of writing the 0 it started with.
    if (SUCCEEDED(host->GetUserPreferenceIntegerValue(kCheckColourPreference, &colour))) {
      m_colour = colour;
      m_colourRead = true;
    }
    m_toggle = wrapper->GetUserPreferenceToggle(kCheckTogglePreference);
    if (m_toggle) wrapper->SetUserPreferenceToggle(kCheckTogglePreference, 0);
    VARIANT_BOOL ok = VARIANT_FALSE;
    host->SetUserPreferenceIntegerValue(kCheckColourPreference, kCheckColourValue, &ok);
  }
  ~CheckPreferences() { Restore(); }
  CheckPreferences(const CheckPreferences&) = delete;
  CheckPreferences& operator=(const CheckPreferences&) = delete;
  // Works once: RunCheck calls it early, before its message, and the destructor then finds
  // m_restored set. On the failure path the destructor does the work alone.
  void Restore() {
    IModelDoc* host = m_wrapper ? m_wrapper->GetModelDoc() : nullptr;
    if (!host || m_restored) return;
    m_restored = true;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (m_colourRead) host->SetUserPreferenceIntegerValue(kCheckColourPreference, m_colour, &ok);
    m_wrapper->SetUserPreferenceToggle(kCheckTogglePreference, m_toggle ? 1 : 0);
  }

 private:
  // Borrowed, not owned: the wrapper has to outlive this object, because the destructor still
  // writes through it.
  CCvModelDoc* m_wrapper;
  // The colour the host had, put back only when it could be read.
  long m_colour = 0;
  bool m_colourRead = false;
  bool m_toggle = false;
  bool m_restored = false;
};

}  // namespace

// ---- Controls ------------------------------------------------------------------------------------

void qmPMPageMirelle::OnCheckBoxChanged(int id, short checked) {
  // The option is stored as -1 for on and 0 for off, not as 1.
  if (id == kMrlCheckSubAsm && m_pOptions) m_pOptions->TreatSubAsmAsComponent = checked ? -1 : 0;
}

void qmPMPageMirelle::OnOptionChanged(int id) {
  if (id == kMrlOptionPlane) LeaveAutoPlaneMode();
  if (id == kMrlOptionAutomatic) EnterAutoPlaneMode();
}

void qmPMPageMirelle::OnButtonPressed(int id) {
  switch (id) {
    case kMrlButtonCheck: RunCheck(); break;
    case kMrlButtonNewCheck: ModifyCheck(); break;
    case kMrlButtonResetColours: ResetColours(); break;
    case kMrlButtonEditColour: EditColour(); break;
    case kMrlButtonReport: GenerateReport(); break;
    case kMrlButtonCreate: AcceptBody(); break;
    default: break;
  }
}

// Shows the check button only when a body and a reference are both settled. A body has to be
// picked only in a part with more than one solid body; assemblies and single-body parts pass that
// half at once.
void qmPMPageMirelle::ApplyCheckButtonRule() {
  const bool bodyChosen = m_bIsAssembly || !m_pDoc || m_pDoc->GetSolidBodyCount() <= 1 ||
                          (m_pBoxBody->IsAdded() && m_pBoxBody->GetItemCount() >= 1);
  const long n = m_pBoxReference->GetItemCount();
  // The page's options win over the document's own setting, which is read only when there are no
  // options.
  const int mode = m_pOptions ? m_pOptions->DefinedBy : (m_pDoc ? m_pDoc->GetDefinedBy() : 0);
  // A plane must be the one and only reference, while faces or points need two or more. So two
  // entries hide the button in plane mode but show it in two-face mode.
  const bool referenceChosen = (mode == kReferencePlane && n == 1) ||
                               ((mode == kReferenceTwoFaces || mode == kReferenceTwoPoints) && n >= 2);
  if (bodyChosen && referenceChosen) {
    m_pButtonCheck->SetVisible(true);
    m_bReady = true;
  } else {
    m_pButtonCheck->SetVisible(false);
  }
}

// Handles the accepted-body box and the body box; a change in another box goes straight to the
// button rule at the end. A hidden body is refused with an early return, so the rule isn't applied
// for that call.
void qmPMPageMirelle::OnSelectionListChanged(int id, int count) {
  if (id == kMrlBoxAcceptBody) {
    QMFpArray<IUnknown*> objects;
    m_pBoxAcceptBody->GetSelections(objects);
    if (objects.GetSize() > 0) {
      IBody2* body = nullptr;
      // A successful query adds a reference, which m_pAcceptedBody then keeps. If the selection
      // isn't a body, the pointer stays null and the body accepted earlier is kept.
      objects[0]->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&body));
      if (body) {
        if (m_pAcceptedBody) m_pAcceptedBody->Release();
        m_pAcceptedBody = body;
      }
    }
    // The list came with a reference on each object, so all are released here, including the first
    // one that was queried above.
    for (int i = 0; i < objects.GetSize(); ++i) objects[i]->Release();
    m_pButtonCreate->SetVisible(count == 1);
  } else if (id == kMrlBoxBody && count > 0 && !m_bBodySelectedByProgram) {
    if (m_pDoc && m_pDoc->IsMultiBody()) {
      QMFpArray<IUnknown*> objects;
      m_pBoxBody->GetSelections(objects);
      IBody2* body = nullptr;
      if (objects.GetSize() > 0) objects[0]->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&body));
      for (int i = 0; i < objects.GetSize(); ++i) objects[i]->Release();
      // A body that isn't shown can't be checked. The user is told, the selection is dropped, and
      // the document's current body stays as it was.
      if (body && !m_pDoc->IsBodyShown(body)) {
        // This reference came from the query above and hasn't been passed to SetBody, so it is
        // released on this path only.
        body->Release();
        {
          CResHandleScope scope;
          AfxMessageBox(LoadResString(kPageTextChooseShownBody), MB_OK);
        }
        DeselectAll();
        return;
      }
      if (body) {
        m_pDoc->SetBody(body);  // takes the reference
        m_pDoc->IsolateBody(body);
      }
    }
    m_pComboDefinedBy->SetVisible(true);
    m_pBoxReference->SetVisible(true);
    // The next pick should land in the reference box, which is useful only now that a body is
    // chosen.
    m_pBoxReference->SetSelectionFocus();
  } else if (id == kMrlBoxBody) {
    if (m_pDoc) {
      m_pDoc->SetBody(nullptr);
      DeselectAll();
      m_pDoc->RestoreBodyStates(true);
    }
    m_bBodySelectedByProgram = false;
    m_pComboDefinedBy->SetVisible(false);
    m_pBoxReference->SetVisible(false);
  }
  ApplyCheckButtonRule();
}

// Removes the whole selection in one call by listing its positions, which count from 1: three
// selected objects give 1, 2, 3.
void qmPMPageMirelle::DeselectAll() {
  if (!m_pSelectionMgr) return;
  long count = 0;
  m_pSelectionMgr->GetSelectedObjectCount2(-1, &count);
  if (count <= 0) return;
  std::vector<long> positions;
  for (long i = 1; i <= count; ++i) positions.push_back(i);
  long gone = 0;
  // The flag is 0 while the tool itself changes the selection and goes back to 1 straight after.
  // It is a plain switch, not a counter, so such sections must not be nested.
  g_followSelection = 0;
  m_pSelectionMgr->DeSelect2(count, positions.data(), &gone);
  g_followSelection = 1;
}

// ---- The check -----------------------------------------------------------------------------------

void qmPMPageMirelle::RunCheck() {
  CResHandleScope scope;
  if (!m_pDoc) return;
  if (m_bIsAssembly) {
    auto* assembly = dynamic_cast<CCvAssemblyDoc*>(m_pModelDoc);
    // Components in state 0 and flagged ones don't count. Five components with two in state 0 and
    // two flagged leave one, which is too few to form a pair. The test comes before any switch is
    // touched, so this return has nothing to undo.
    if (assembly && assembly->GetComponentCount() - assembly->GetState0Count() - assembly->GetFlaggedCount() < 2) {
      SendHostMessage(LoadResString(kPageTextTooFewComponents));
      return;
    }
  }
  IModelDoc* host = m_pModelDoc ? m_pModelDoc->GetModelDoc() : nullptr;
  if (IModelView* view = ActiveViewOfHost(host)) {
    VARIANT_BOOL on = VARIANT_FALSE;
    // The state can only be flipped, so it is read first and flipped only when on. If it is
    // already off, the flag is left alone, so a second try after a failed check still remembers
    // the first switch.
    if (SUCCEEDED(view->GetDisplayState(kCheckViewState, &on)) && on) {
      VARIANT_BOOL ok = VARIANT_FALSE;
      view->ToggleDisplayState(kCheckViewState, &ok);
      m_bSwitchedState6 = true;
    }
    view->Release();
  }
  if (IModelDocExtension* extension = ExtensionOfWrapper(m_pModelDoc)) {
    VARIANT_BOOL on = VARIANT_FALSE;
    if (SUCCEEDED(extension->GetDisplayDecals(&on)) && on) {
      extension->SetDisplayDecals(VARIANT_FALSE);
      m_bSwitchedDecals = true;
    }
    extension->Release();
  }

  // Held by pointer so that the wait cursor can be ended before the message box, not only at the
  // end of the method.
  auto wait = std::make_unique<CWaitCursor>();
  // The tree has to exist before results arrive: without it FillAssemblyResults restores and
  // deletes its records at once. A failure here doesn't stop the check.
  CreateTreeDriver();
  CheckPreferences preferences(m_pModelDoc);

  if (m_pDoc->RunCheck()) {
    if (m_pModelDoc) m_pModelDoc->RefreshDisplay();
    SetResultState(0);
    m_pBoxColourFocus->SetSelectionFocus();
    wait.reset();
    // The message below waits for the user, so the preferences go back before it and not when the
    // method returns.
    preferences.Restore();
    // Both forms demand at least one match, so an empty result never counts as symmetric. A part
    // with 12 symmetric faces and no others passes; one unique face is enough to fail it.
    const bool symmetric =
        m_bIsAssembly ? m_pDoc->GetSymmetricPairCount() >= 1 && m_pDoc->GetUnsymmetricComponentCount() == 0
                      : m_pDoc->GetUniqueFaceCount() + m_pDoc->GetUnsymmetricFaceCount() == 0 &&
                            m_pDoc->GetSymmetricFaceCount() > 0;
    if (symmetric) {
      const CString format = LoadResString(m_bIsAssembly ? kPageTextAsmSymmetric : kPageTextPartSymmetric);
      if (IFeature* reference = m_pDoc->GetReferenceEntity()) {
        VARIANT_BOOL selected = VARIANT_FALSE;
        g_followSelection = 0;
        reference->Select2(VARIANT_FALSE, 0, &selected);
        g_followSelection = 1;
        // The message names the reference, so it is sent only when that reference could be
        // selected. SetFullySymmetric below doesn't depend on this.
        if (selected) {
          BSTR name = nullptr;
          reference->GetName(&name);
          CString message;
          message.Format(format.GetString(), TakeBstr(name).GetString());
          SendHostMessage(message);
        }
      }
      m_pDoc->SetFullySymmetric(1);
    }
    return;
  }

  // A failed check is taken back here, tree first, because its highlights must be undone while
  // their records exist. View state 6 and the decals stay off until the page closes or a new check
  // starts.
  TearDownTree();
  m_pDoc->GetSelections().DeleteCreatedPlane();
  m_pDoc->DeleteReferenceFeatures();
  m_pDoc->ReleaseReferences();
  m_pDoc->RestoreBodyStates(true);
  if (host) {
    g_followSelection = 0;
    host->ClearSelection2(VARIANT_TRUE);
    g_followSelection = 1;
  }
  if (m_pModelDoc) m_pModelDoc->RefreshDisplay();
  m_pButtonCheck->SetVisible(false);
  if (!m_bIsAssembly) {
    // Focus returns to the first choice the user has to make: the body in a multi-body part,
    // otherwise the reference.
    if (m_pDoc->IsMultiBody() && m_pBoxBody->IsAdded())
      m_pBoxBody->SetSelectionFocus();
    else
      m_pBoxReference->SetSelectionFocus();
  }
}

// Switches between two opposite layouts: nonzero shows the options, 0 shows the results. The
// colours group is hidden in both.
void qmPMPageMirelle::SetResultState(int options) {
  const bool on = options != 0;
  m_pGroupOptions->SetVisible(on);
  for (qmPMPageCtrl* control : std::initializer_list<qmPMPageCtrl*>{m_pLabelDefinedBy, m_pComboDefinedBy,
                                                                    m_pBoxReference, m_pCheckSubAsm, m_pLabelBody})
    control->SetVisible(on);
  if (!m_bIsAssembly) m_pBoxBody->SetVisible(on);
  m_pButtonCheck->SetEnabled(on);
  m_pButtonCheck->SetVisible(on);
  m_pGroupColours->SetVisible(false);
  ShowGroup(m_pGroupResults, !on);
  for (qmPMPageCtrl* control : std::initializer_list<qmPMPageCtrl*>{m_pTreeHolder, m_pButtonNewCheck, m_pButtonReport})
    control->SetVisible(!on);
  m_pButtonNewCheck->SetEnabled(!on);
  m_pButtonReport->SetEnabled(!on);
}

// Drops the previous check through the cancel path, then lays out the options again. The
// adjustments come after SetResultState(1), because that call shows every option control and the
// check button.
void qmPMPageMirelle::ModifyCheck() {
  if (m_pDoc) {
    m_pDoc->RestoreBodyStates(true);
    m_pDoc->GetSelections().DeleteCreatedPlane();
  }
  OnCloseCancel();
  SetResultState(1);
  if (IsMultiBodyPart()) {
    m_pBoxBody->SetSelectionFocus();
    // In a multi-body part these wait for a body; OnSelectionListChanged shows them once one is
    // picked.
    m_pComboDefinedBy->SetVisible(false);
    m_pBoxReference->SetVisible(false);
  } else {
    m_pBoxReference->SetSelectionFocus();
  }
  // Hidden until ApplyCheckButtonRule finds a complete choice.
  m_pButtonCheck->SetVisible(false);
  m_pCheckSubAsm->SetVisible(true);
}

// ---- Help ----------------------------------------------------------------------------------------

void qmPMPageMirelle::OnHelp(short* handled) {
  CResHandleScope scope;
  const CString path = CCvModulePaths(g_pToolApp).GetLanguageFolder() + LoadResString(kPageTextHelpFile);
  CHelpDispatcher::GetInstance()->ShowHelp(kMirelleHelpTopic, path, 15);
  // Pairs with the GetInstance call above.
  CHelpDispatcher::ReleaseInstance();
  if (handled) *handled = 1;
}

void qmPMPageMirelle::OnHostHelp() {
  CResHandleScope scope;
  const CString path = CCvModulePaths(g_pToolApp).GetLanguageFolder() + LoadResString(kPageTextHostHelpFile);
  if (ICorvane* app = g_pToolApp ? g_pToolApp->GetCorvaneApp() : nullptr)
    app->ShowHelp(BstrArg(path), long(kMirelleHelpTopic));
}

// ---- Closing -------------------------------------------------------------------------------------

void qmPMPageMirelle::NeutraliseDocumentEmission() {
  IModelDoc* host = m_pModelDoc ? m_pModelDoc->GetModelDoc() : nullptr;
  IPartDoc* part = nullptr;
  if (host) host->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
  if (!part) return;
  double values[9] = {};
  if (SUCCEEDED(part->GetMaterialPropertyValues(values))) {
    // Saved on the first call only. A second call would otherwise record the already zeroed value
    // as the document's own.
    if (!m_bDocumentAppearanceSaved) {
      // Whether the document has an appearance of its own decides how it goes back.
      m_bDocumentHadAppearance = false;
      if (IModelDocExtension* extension = ExtensionOfWrapper(m_pModelDoc)) {
        // Compared with S_OK exactly, so a call that succeeds with another code, such as S_FALSE,
        // counts as no appearance of its own.
        m_bDocumentHadAppearance = extension->GetMaterialPropertyValues(1, nullptr, m_savedDocumentAppearance) == S_OK;
        extension->Release();
      }
      if (!m_bDocumentHadAppearance) std::copy(values, values + 9, m_savedDocumentAppearance);
      m_bDocumentAppearanceSaved = true;
    }
    values[8] = 0.0;
    part->SetMaterialPropertyValues(values);
  }
  part->Release();
}

void qmPMPageMirelle::RestoreDocumentAppearance() {
  if (!m_bDocumentAppearanceSaved) return;
  m_bDocumentAppearanceSaved = false;
  IModelDocExtension* extension = ExtensionOfWrapper(m_pModelDoc);
  if (!extension) return;
  // An own appearance is written back. Otherwise the override is removed, so the document isn't
  // left with fixed values it never had.
  if (m_bDocumentHadAppearance)
    extension->SetMaterialPropertyValues(m_savedDocumentAppearance, 1, nullptr);
  else
    extension->RemoveMaterialProperty(1, nullptr);
  extension->Release();
}

// Each flag is cleared before its switch is put back, so a repeated call changes nothing and every
// close path can call it.
void qmPMPageMirelle::RestoreCheckSwitches() {
  RestoreDocumentAppearance();
  IModelDoc* host = m_pModelDoc ? m_pModelDoc->GetModelDoc() : nullptr;
  if (m_bSwitchedState6) {
    m_bSwitchedState6 = false;
    if (IModelView* view = ActiveViewOfHost(host)) {
      // Starts as on, so that a failed read leads to no toggle. If the user has turned the state
      // back on meanwhile, it is left alone too.
      VARIANT_BOOL on = VARIANT_TRUE;
      view->GetDisplayState(kCheckViewState, &on);
      VARIANT_BOOL ok = VARIANT_FALSE;
      if (!on) view->ToggleDisplayState(kCheckViewState, &ok);
      view->Release();
    }
  }
  if (m_bSwitchedDecals) {
    m_bSwitchedDecals = false;
    if (IModelDocExtension* extension = ExtensionOfWrapper(m_pModelDoc)) {
      extension->SetDisplayDecals(VARIANT_TRUE);
      extension->Release();
    }
  }
}

// The tree goes before the assembly records, since its highlights and nodes point into them.
int qmPMPageMirelle::OnCloseOk() {
  TearDownTree();
  if (m_pDoc) {
    // A plane the tool made for faces or points goes with the check.
    m_pDoc->GetSelections().DeleteCreatedPlane();
    m_pDoc->ReleaseReferences();
    m_pDoc->RestoreBodyStates(false);
    // The display settings recorded when the page opened go back on this path too.
    m_pDoc->RestoreDisplaySettings();
  }
  if (m_bIsAssembly) FreeAssemblyRecords();
  RestoreCheckSwitches();
  return 0;
}

// Also serves ModifyCheck and the two reason handlers below. The result cleanup is skipped when
// there are no results. In automatic mode the body states and FinishPage are left out, and
// OnAfterClose finishes the page.
void qmPMPageMirelle::OnCloseCancel() {
  if (m_pDoc && m_pDoc->HasResults()) {
    TearDownTree();
    // TearDownTree clears the selection only when a tree exists, so it is cleared here for results
    // without one.
    if (IModelDoc* host = m_pModelDoc ? m_pModelDoc->GetModelDoc() : nullptr) {
      g_followSelection = 0;
      host->ClearSelection2(VARIANT_TRUE);
      g_followSelection = 1;
    }
    if (m_pModelDoc) m_pModelDoc->RefreshDisplay();
    m_pDoc->GetSelections().DeleteCreatedPlane();
    m_pDoc->ReleaseReferences();
    if (!m_nAutomaticMode) m_pDoc->RestoreBodyStates(false);
  }
  if (m_bIsAssembly) FreeAssemblyRecords();
  if (!m_nAutomaticMode) FinishPage();
  // After the display settings: state 6 is a toggle, so it is set by what the view shows now.
  RestoreCheckSwitches();
}

// Puts back settings, bodies and plane itself, because OnCloseCancel does the last two only when
// there are results.
void qmPMPageMirelle::OnCloseReason5() {
  if (m_pDoc) {
    m_pDoc->RestoreDisplaySettings();
    m_pDoc->RestoreBodyStates(false);
    m_pDoc->GetSelections().DeleteCreatedPlane();
  }
  OnCloseCancel();
}

void qmPMPageMirelle::OnCloseReason4() {
  if (m_pDoc) {
    m_pDoc->RestoreBodyStates(false);
    m_pDoc->RestoreDisplaySettings();
  }
  OnCloseCancel();
}

// ClosePage must stay the last statement: no member may be touched after it.
void qmPMPageMirelle::OnAfterClose() {
  if (!m_pDoc) return;
  // The automatic mode ends its work first; either way the page goes with the close.
  if (m_nAutomaticMode) FinishPage();
  m_pDoc->ClosePage();  // deletes this page
}

// The page reference is released before the early return, so it goes even when a document is gone.
// Outside automatic mode the display settings go back; automatic mode has its own ending.
void qmPMPageMirelle::FinishPage() {
  if (m_pPage) {
    m_pPage->Release();
    m_pPage = nullptr;
  }
  if (!m_pModelDoc || !m_pDoc) return;
  if (!m_nAutomaticMode) {
    if (IModelDoc* host = m_pModelDoc->GetModelDoc()) host->GraphicsRedraw2();
    m_pDoc->RestoreDisplaySettings();
  } else {
    FinishAutoPlaneMode();
  }
  MIL_MODELER::ClearModeller();
}
