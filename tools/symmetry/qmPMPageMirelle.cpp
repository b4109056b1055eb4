/*
 * Builds the symmetry check's property page and keeps its selection boxes in step with what is
 * selected in the model. The constructor sorts the existing selection, makes the control wrappers,
 * adds those the document needs to the host page, then calls the change handlers itself to apply
 * the stored settings. Selection marks tie picks to boxes, so a change of mode sets the reference
 * box's mark, filter and focus together. Picks passed in later choose the mode themselves and are
 * selected again with the matching mark.
 */
#include "tools/symmetry/qmPMPageMirelle.h"

#include "platform/win/Files.h"
#include "tools/symmetry/qmmrlMirelle.h"
#include "tools/symmetry/qmmrlResultNodes.h"
#include "tools/symmetry/qmmrlTreeNodes.h"


#include "framework/CCvModelDoc.h"
#include "framework/CResHandleScope.h"
#include "platform/host/HostTypes.h"
#include "platform/host/IBody2.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IVertex.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlCvAsmDoc.h"
#include "tools/symmetry/qmmrlCvPrtDoc.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlSymmetrySearch.h"
#include "ui/qmCvJpegUtils.h"
#include "ui/ResourceStrings.h"

namespace {

constexpr long kGroupOptionValue = 8;
// Each kind of pick has a mark of its own, a single bit from 16 to 256. The mark given with a
// selection must equal that of the box it is meant for.
constexpr long kSelectionMarkBody = 128;
constexpr long kSelectionMarkPlane = 16;
constexpr long kSelectionMarkFaces = 32;
constexpr long kSelectionMarkPoints = 64;
constexpr long kSelectionMarkFocus = 256;
constexpr long kSelectionTypeSolidBody = 76;
constexpr long kSelectionTypeFace = 2;
constexpr long kSelectionTypeRefPlane = 4;
constexpr long kSelectionTypeVertex = 3;
constexpr long kSelectionTypeRefPoint = 6;
constexpr int kTitleBitmap1 = 324;
constexpr int kTitleBitmap2 = 322;
constexpr int kStatusText = 330;

// A BSTR for the length of a call.
class PageText {
 public:
  explicit PageText(const CString& text) : m_b(SysAllocStringFrom(text.str())) {}
  ~PageText() { SysFreeString(m_b); }
  PageText(const PageText&) = delete;
  PageText& operator=(const PageText&) = delete;
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b;
};

void AddListItems(qmPMPageListBoxCtrl* list, std::initializer_list<int> ids) {
  std::vector<BSTR> items;
  for (int id : ids) items.push_back(SysAllocStringFrom(LoadResString(id).str()));
  list->SetItems(short(items.size()), items.data());
  for (BSTR item : items) SysFreeString(item);
}

void SetProgId(qmPMPageActiveXCtrl* holder, const char* progId) {
  PageText id{CString(progId)};
  PageText licence{CString()};
  holder->SetClassID(id, licence);
}

}  // namespace

// The order of the steps matters: the selection manager comes before the boxes that are handed it,
// the controls before BuildPage, and the settings before the handlers that use them. A handler
// called from here runs as this class's version even when a part or assembly page is being made,
// because the derived object does not exist yet.
qmPMPageMirelle::qmPMPageMirelle(ICorvane* app, qmmrlDoc* doc, const CString& title, int options, int showNow)
    : qmPMPropPage(app, title, options), m_pDoc(doc) {
  m_pModelDoc = doc ? doc->GetModelDocWrapper() : nullptr;
  if (!m_pModelDoc) m_pModelDoc = dynamic_cast<CCvModelDoc*>(doc);
  m_bIsAssembly = dynamic_cast<qmmrlCvAsmDoc*>(doc) != nullptr;

  if (m_pModelDoc) {
    if (IModelDoc2* doc2 = m_pModelDoc->GetModelDoc2()) {
      // This reference is kept for the life of the page and released in the destructor, unlike
      // doc2, which is only needed to ask for it.
      doc2->GetSelectionManager(&m_pSelectionMgr);
      doc2->Release();
    }
    // No control exists yet, so ApplyPreselection may work only on the selection and the document.
    if (m_pSelectionMgr) ApplyPreselection(m_pSelectionMgr);
  }

  {
    CResHandleScope scope;
    // The wrappers are made whatever the document is, so later code can set their state without a
    // null test; the Build methods decide which of them reach the page.
    m_pGroupMessage = new qmPMPageGroupCtrl(kMrlGroupMessage, "Message", kGroupOptionValue);
    m_pLabelMessage = new qmPMPageLabelCtrl(kMrlLabelMessage, "");
    m_pGroupMode = new qmPMPageGroupCtrl(kMrlGroupMode, "", kGroupOptionValue);
    m_pOptionPlane = new qmPMPageRadioBtnCtrl(kMrlOptionPlane, LoadResString(m_bIsAssembly ? 137 : 127), "");
    m_pOptionAutomatic = new qmPMPageRadioBtnCtrl(kMrlOptionAutomatic, LoadResString(126), "");
    m_pGroupOptions = new qmPMPageGroupCtrl(kMrlGroupOptions, "Options", kGroupOptionValue);
    m_pLabelBody = new qmPMPageLabelCtrl(kMrlLabelBody, "");
    m_pBoxBody = new qmPMPageSelectionBoxCtrl(kMrlBoxBody, "", m_pSelectionMgr, kSelectionMarkBody);
    m_pLabelDefinedBy = new qmPMPageLabelCtrl(kMrlLabelDefinedBy, "");
    m_pComboDefinedBy = new qmPMPageComboCtrl(kMrlComboDefinedBy, "", "");
    m_pLabelReference = new qmPMPageLabelCtrl(kMrlLabelReference, "");
    m_pBoxReference = new qmPMPageSelectionBoxCtrl(kMrlBoxReference, "", m_pSelectionMgr, kSelectionMarkPlane);
    m_pButtonCheck = new qmPMPageBtnCtrl(kMrlButtonCheck, "", "");
    m_pCheckSubAsm = new qmPMPageCheckCtrl(kMrlCheckSubAsm, "", "");
    m_pGroupColours = new qmPMPageGroupCtrl(kMrlGroupOptions, "", kGroupOptionValue);
    m_pLabelColours = new qmPMPageLabelCtrl(kMrlLabelColours, "");
    m_pListColours = new qmPMPageListBoxCtrl(kMrlListColours, "");
    m_pColourBar = new qmPMPageActiveXCtrl(kMrlColourBar, "");
    m_pButtonEditColour = new qmPMPageBtnCtrl(kMrlButtonEditColour, "", "");
    m_pButtonResetColours = new qmPMPageBtnCtrl(kMrlButtonResetColours, "", "");
    m_pBoxColourFocus = new qmPMPageSelectionBoxCtrl(kMrlBoxColourFocus, "", m_pSelectionMgr, kSelectionMarkFocus);
    m_pGroupResults = new qmPMPageGroupCtrl(kMrlGroupResults, "", kGroupOptionValue);
    m_pTreeHolder = new qmPMPageActiveXCtrl(kMrlTree, "");
    m_pButtonReport = new qmPMPageBtnCtrl(kMrlButtonReport, "", "");
    m_pButtonNewCheck = new qmPMPageBtnCtrl(kMrlButtonNewCheck, "", "");
    m_pGroupBody = new qmPMPageGroupCtrl(kMrlGroupBody, "", kGroupOptionValue);
    m_pBoxAcceptBody = new qmPMPageSelectionBoxCtrl(kMrlBoxAcceptBody, "", m_pSelectionMgr, kSelectionMarkBody);
    m_pButtonCreate = new qmPMPageBtnCtrl(kMrlButtonCreate, "", "");
  }

  BuildPage();

  ShowGroup(m_pGroupResults, false);
  m_pTreeHolder->SetVisible(false);
  m_pButtonNewCheck->SetVisible(false);
  m_pButtonReport->SetVisible(false);
  m_pButtonNewCheck->SetEnabled(false);
  m_pButtonReport->SetEnabled(false);

  if (showNow) Show();

  // BuildPage wrote these files for the picture label of the body box. They have to outlast
  // building and Show, and are deleted straight after.
  if (!m_strTitleBitmap1.IsEmpty()) DeleteFile(m_strTitleBitmap1);
  if (!m_strTitleBitmap2.IsEmpty()) DeleteFile(m_strTitleBitmap2);

  m_pOptions = g_pToolApp ? g_pToolApp->GetSettings() : nullptr;
  if (m_pOptions) {
    m_pComboDefinedBy->SetCurrentSelection(short(m_pOptions->DefinedBy));
    // The handler is called by hand with the stored mode, since it is what gives the reference box
    // its mark, filter, tip and focus.
    OnComboSelectionChanged(kMrlComboDefinedBy, m_pOptions->DefinedBy);
    // Only a value whose low 16 bits are all set, the VARIANT_TRUE of COM, ticks the box: -1 does,
    // 1 does not.
    m_pCheckSubAsm->SetChecked(short(m_pOptions->TreatSubAsmAsComponent) == -1 ? 1 : 0);
  }

  OnSelectionListChanged(kMrlBoxReference, -1);
  m_pListColours->SetCurrentSelection(0);
  OnListSelectionChanged(kMrlListColours, 0);

  // A part with several solid bodies asks for the body first, so the combo box and the reference
  // box are hidden while the body box is empty. This has to follow the combo handler above, which
  // shows both of them and moves the focus to the reference box.
  if (IsMultiBodyPart()) {
    m_pBoxBody->SetSelectionFocus();
    const bool chosen = m_pBoxBody->GetItemCount() > 0;
    if (chosen) m_pBoxReference->SetSelectionFocus();
    m_pComboDefinedBy->SetVisible(chosen);
    m_pBoxReference->SetVisible(chosen);
  }

  if (g_pToolApp) {
    CResHandleScope scope;
    g_pToolApp->SetStatusBarText(StatusBarSlot(), LoadResString(kStatusText));
  }
}

// The tree goes while its holder control still exists, and the selection manager after the boxes
// that were handed it. A control added to the constructor needs an entry in the list below, or it
// leaks.
qmPMPageMirelle::~qmPMPageMirelle() {
  TearDownTree();
  FreeAssemblyRecords();
  ReleaseAutoPlaneState();
  if (m_pAcceptedBody) m_pAcceptedBody->Release();
  if (GetMirelleResultPage() == this) SetMirelleResultPage(nullptr);
  for (qmPMPageCtrl* control :
       std::initializer_list<qmPMPageCtrl*>{m_pGroupMessage, m_pLabelMessage, m_pGroupMode, m_pOptionPlane,
                                           m_pOptionAutomatic, m_pGroupOptions, m_pLabelBody, m_pBoxBody,
                                           m_pLabelDefinedBy, m_pComboDefinedBy, m_pLabelReference, m_pBoxReference,
                                           m_pButtonCheck, m_pCheckSubAsm, m_pGroupColours, m_pLabelColours,
                                           m_pListColours, m_pColourBar, m_pButtonEditColour, m_pButtonResetColours,
                                           m_pBoxColourFocus, m_pGroupResults, m_pTreeHolder, m_pButtonReport,
                                           m_pButtonNewCheck, m_pGroupBody, m_pBoxAcceptBody, m_pButtonCreate})
    delete control;
  if (m_pSelectionMgr) m_pSelectionMgr->Release();
  ReleaseStatusBar();
}

// A part flagged as multi-body that holds a single solid body does not count: there is nothing to
// choose, so it gets no body box.
bool qmPMPageMirelle::IsMultiBodyPart() const {
  return !m_bIsAssembly && m_pDoc && m_pDoc->IsMultiBody() && m_pDoc->GetSolidBodyCount() > 1;
}

void qmPMPageMirelle::ShowGroup(qmPMPageGroupCtrl* group, bool show) {
  // The base class version needs its qualified name because the group class has a SetVisible of
  // its own; a group is switched through both.
  group->qmPMPageCtrl::SetVisible(show);
  group->SetEnabled(show);
  group->SetVisible(show);
}

void qmPMPageMirelle::Show() {
  CResHandleScope scope;
  qmPMPropPage::Show();
}

qmPMPageCtrl* qmPMPageMirelle::GetControl(int id) const {
  for (qmPMPageCtrl* control :
       std::initializer_list<qmPMPageCtrl*>{m_pGroupMessage, m_pLabelMessage, m_pGroupMode, m_pOptionPlane,
                                           m_pOptionAutomatic, m_pGroupOptions, m_pLabelBody, m_pBoxBody,
                                           m_pLabelDefinedBy, m_pComboDefinedBy, m_pLabelReference, m_pBoxReference,
                                           m_pButtonCheck, m_pCheckSubAsm, m_pLabelColours, m_pListColours,
                                           m_pColourBar, m_pButtonEditColour, m_pButtonResetColours,
                                           m_pBoxColourFocus, m_pGroupResults, m_pTreeHolder, m_pButtonReport,
                                           m_pButtonNewCheck, m_pGroupBody, m_pBoxAcceptBody, m_pButtonCreate})
    if (control->GetId() == id) return control;
  return nullptr;
}

// ---- Building ------------------------------------------------------------------------------

void qmPMPageMirelle::BuildPage() {
  if (!GetHostPage()) return;
  // This scope also covers the string loads in the Build methods, which open none of their own.
  CResHandleScope scope;
  // The picture label needs both files. If the first cannot be made, the second is not tried, and
  // the emptied first path makes BuildOptionsGroup leave the picture out.
  if (qmCvJpegUtils::CreateBitmapFile(kTitleBitmap1, m_strTitleBitmap1))
    qmCvJpegUtils::CreateBitmapFile(kTitleBitmap2, m_strTitleBitmap2);
  else
    m_strTitleBitmap1.Empty();

  BuildMessageGroup();
  if (!m_bIsAssembly) BuildModeGroup();
  BuildOptionsGroup();
  BuildColourGroup();
  BuildResultsGroup();
  BuildBodyGroup();

  ShowGroup(m_pGroupResults, false);
  // BuildBodyGroup leaves its group visible, so hiding it has to come after the groups are built.
  ShowGroup(m_pGroupBody, false);
  ShowGroup(m_pGroupMessage, true);
}

void qmPMPageMirelle::BuildMessageGroup() {
  if (!GetHostPage()) return;
  m_pGroupMessage->SetTitle(LoadResString(125));
  m_pGroupMessage->AddToPage(GetHostPage());
  m_pLabelMessage->AddToGroup(m_pGroupMessage->GetHostGroup());
  m_pLabelMessage->SetVisible(true);
  m_pLabelMessage->SetEnabled(true);
  m_pLabelMessage->SetText(LoadResString(m_bIsAssembly ? 136 : 124));
}

void qmPMPageMirelle::BuildModeGroup() {
  if (!GetHostPage()) return;
  m_pGroupMode->SetTitle(LoadResString(123));
  m_pGroupMode->AddToPage(GetHostPage());
  m_pOptionPlane->AddToGroup(m_pGroupMode->GetHostGroup());
  m_pOptionAutomatic->AddToGroup(m_pGroupMode->GetHostGroup());
  m_pOptionPlane->SetChecked(1);
  m_pOptionPlane->SetVisible(false);
  m_pOptionAutomatic->SetChecked(0);
}

void qmPMPageMirelle::BuildOptionsGroup() {
  if (!GetHostPage()) return;
  m_pGroupOptions->SetTitle(LoadResString(324));
  m_pGroupOptions->AddToPage(GetHostPage());
  IPropertyManagerPageGroup* group = m_pGroupOptions->GetHostGroup();
  if (IsMultiBodyPart()) {
    m_pLabelBody->AddToGroup(group);
    m_pLabelBody->SetText(LoadResString(332));
    m_pBoxBody->AddToGroup(group);
    m_pBoxBody->SetTip(LoadResString(333));
    m_pBoxBody->SetLeft(18);
    m_pBoxBody->SetMark(kSelectionMarkBody);
    m_pBoxBody->SetSingleEntityOnly(1);
    long filter[] = {kSelectionTypeSolidBody};
    m_pBoxBody->SetSelectionFilters(1, filter);
    m_pBoxBody->SetSelectionColor(1, 103);
    m_pBoxBody->SetMultipleBoxSelect(1);
    if (!m_strTitleBitmap1.IsEmpty() && !m_strTitleBitmap2.IsEmpty() && PathFileExists(m_strTitleBitmap1) &&
        PathFileExists(m_strTitleBitmap2))
      m_pBoxBody->SetPictureLabelFiles(m_strTitleBitmap1, m_strTitleBitmap2);
  }
  m_pLabelDefinedBy->AddToGroup(group);
  m_pLabelDefinedBy->SetText(LoadResString(334));
  m_pComboDefinedBy->AddToGroup(group);
  // The position in this array is the mode number: 0 for one plane, 1 for two faces, 2 for two
  // points. The handler's settings table, ReferenceMark and TakeHostSelection depend on that
  // order.
  const CString modes[] = {LoadResString(335), LoadResString(336), LoadResString(337)};
  m_pComboDefinedBy->AddItems(3, modes);
  m_pComboDefinedBy->SetLeft(18);
  m_pLabelReference->AddToGroup(group);
  m_pBoxReference->AddToGroup(group);
  m_pBoxReference->SetHeight(20);
  m_pBoxReference->SetLeft(18);
  m_pBoxReference->SetSelectionColor(1, 105);
  m_pBoxReference->SetMultipleBoxSelect(1);
  m_pButtonCheck->AddToGroup(group);
  m_pButtonCheck->SetCaption(LoadResString(339));
  if (m_bIsAssembly) {
    m_pCheckSubAsm->AddToGroup(group);
    m_pCheckSubAsm->SetCaption(LoadResString(135));
  }
  m_pGroupOptions->SetVisible(true);
}

void qmPMPageMirelle::BuildColourGroup() {
  if (!GetHostPage()) return;
  m_pGroupColours->SetTitle(LoadResString(340));
  m_pGroupColours->AddToPage(GetHostPage());
  IPropertyManagerPageGroup* group = m_pGroupColours->GetHostGroup();
  m_pLabelColours->AddToGroup(group);
  m_pLabelColours->SetText(LoadResString(m_bIsAssembly ? 404 : 342));
  m_pListColours->AddToGroup(group);
  m_pListColours->SetHeight(m_bIsAssembly ? 30 : 40);
  if (m_bIsAssembly)
    AddListItems(m_pListColours, {405, 406});
  else
    AddListItems(m_pListColours, {343, 344, 345});
  m_pListColours->SetLeft(18);
  m_pColourBar->AddToGroup(group);
  m_pColourBar->SetWidth(65);
  m_pColourBar->SetLeft(18);
  m_pColourBar->SetHeight(14);
  m_pColourBar->SetTop(30);
  SetProgId(m_pColourBar, "SPECTROL1.Spectrol1Ctrl.28");
  m_pButtonEditColour->AddToGroup(group);
  m_pButtonEditColour->SetCaption(LoadResString(383));
  m_pButtonEditColour->SetWidth(65);
  m_pButtonEditColour->SetTop(48);
  m_pButtonEditColour->SetLeft(52);
  m_pButtonResetColours->AddToGroup(group);
  m_pButtonResetColours->SetCaption(LoadResString(384));
  m_pButtonResetColours->SetWidth(85);
  m_pBoxColourFocus->AddToGroup(group);
  long filter[] = {kSelectionTypeFace, kSelectionTypeRefPlane};
  m_pBoxColourFocus->SetSelectionFilters(2, filter);
  m_pBoxColourFocus->SetSingleEntityOnly(1);
  m_pBoxColourFocus->SetSelectionColor(1, 104);
  m_pBoxColourFocus->SetMark(kSelectionMarkFocus);
  m_pBoxColourFocus->SetEnabled(false);
}

void qmPMPageMirelle::BuildResultsGroup() {
  if (!GetHostPage()) return;
  m_pGroupResults->SetTitle(LoadResString(347));
  m_pGroupResults->AddToPage(GetHostPage());
  IPropertyManagerPageGroup* group = m_pGroupResults->GetHostGroup();
  m_pTreeHolder->AddToGroup(group);
  m_pTreeHolder->SetHeight(150);
  SetProgId(m_pTreeHolder, "KETROVA.KetrovaCtrl.28");
  m_pTreeHolder->SetLeft(10);
  m_pButtonReport->AddToGroup(group);
  m_pButtonReport->SetTop(78);
  m_pButtonReport->SetCaption(LoadResString(385));
  m_pButtonNewCheck->AddToGroup(group);
  m_pButtonNewCheck->SetTop(78);
  m_pButtonNewCheck->SetCaption(LoadResString(386));
  m_pGroupResults->SetVisible(false);
  m_pGroupResults->qmPMPageCtrl::SetVisible(false);
}

void qmPMPageMirelle::BuildBodyGroup() {
  if (!GetHostPage()) return;
  m_pGroupBody->SetTitle(LoadResString(122));
  m_pGroupBody->AddToPage(GetHostPage());
  IPropertyManagerPageGroup* group = m_pGroupBody->GetHostGroup();
  m_pBoxAcceptBody->AddToGroup(group);
  long filter[] = {kSelectionTypeSolidBody};
  m_pBoxAcceptBody->SetSelectionFilters(1, filter);
  m_pBoxAcceptBody->SetSingleEntityOnly(1);
  m_pBoxAcceptBody->SetMark(kSelectionMarkBody);
  m_pBoxAcceptBody->SetHeight(30);
  m_pBoxAcceptBody->SetEnabled(true);
  m_pButtonCreate->AddToGroup(group);
  m_pButtonCreate->SetCaption(LoadResString(121));
  m_pButtonCreate->SetVisible(false);
  m_pGroupBody->SetVisible(true);
}

// ---- What construction runs of the handlers --------------------------------------------------

void qmPMPageMirelle::OnComboSelectionChanged(int id, int index) {
  if (id != kMrlComboDefinedBy || index < 0) return;
  // While m_bReady is set, a change of mode drops the picks of the old mode but keeps the bodies.
  // The flag is cleared at the end, so a second call straight after leaves the selection alone;
  // TakeHostSelection clears it beforehand to keep the picks it is about to sort.
  if (m_bReady) DeselectNonBodies();
  m_pComboDefinedBy->SetVisible(true);
  m_pBoxReference->SetVisible(true);
  // The reference box takes what the mode needs: one plane, two faces, two points.
  struct BoxSetting {
    long picture;  // 0: none
    short single;
    int tip;
    std::vector<long> filter;
  };
  static const BoxSetting kSettings[] = {{0, 1, 391, {kSelectionTypeRefPlane}},
                                         {6, 0, 392, {kSelectionTypeFace}},
                                         {5, 0, 393, {kSelectionTypeVertex, kSelectionTypeRefPoint}}};
  // The table has three rows, so a larger index must stop here, with the boxes shown but the mode
  // unchanged.
  if (index > 2) return;
  const BoxSetting& setting = kSettings[index];
  if (setting.picture) m_pBoxReference->SetPictureLabel(setting.picture);
  // The mark changes with the mode, so picks left from another mode no longer belong to the box: a
  // plane carries 16, while after a change to faces the box has 32.
  m_pBoxReference->SetMark(ReferenceMark(index));
  m_pBoxReference->SetSingleEntityOnly(setting.single);
  m_pBoxReference->SetSelectionFocus();
  {
    CResHandleScope scope;
    m_pBoxReference->SetTip(LoadResString(setting.tip));
  }
  std::vector<long> filter = setting.filter;
  m_pBoxReference->SetSelectionFilters(short(filter.size()), filter.data());
  if (m_pDoc) m_pDoc->SetDefinedBy(index);
  if (m_pOptions) m_pOptions->DefinedBy = index;
  m_bReady = false;
}

long qmPMPageMirelle::ReferenceMark(int mode) {
  switch (mode) {
    case 0: return kSelectionMarkPlane;
    case 1: return kSelectionMarkFaces;
    default: return kSelectionMarkPoints;
  }
}

bool qmPMPageMirelle::IsAcceptedSelectionType(long type) {
  return type == kSelectionTypeFace || type == kSelectionTypeVertex || type == kSelectionTypeRefPlane ||
         type == kSelectionTypeRefPoint || type == kSelectionTypeSolidBody;
}

// Sorts what was selected before the page opened. Positions count from 1 and would shift with a
// removal, so unwanted entries are only noted during the scan and removed in a single call. With
// an edge at 1, a plane at 2 and shown bodies at 3 and 4, the plane gets mark 16, the body at 4
// gets 128, and positions 1 and 3 are deselected.
void qmPMPageMirelle::ApplyPreselection(ISelectionMgr* selection) {
  if (!selection || !m_pDoc) return;
  long count = 0;
  selection->GetSelectedObjectCount2(-1, &count);
  std::vector<long> drop;
  long keptPosition = 0;
  IBody2* kept = nullptr;
  for (long i = 1; i <= count; ++i) {
    long type = 0;
    selection->GetSelectedObjectType3(i, -1, &type);
    if (!IsAcceptedSelectionType(type)) {
      drop.push_back(i);
      continue;
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (type == kSelectionTypeRefPlane) selection->SetSelectedObjectMark(i, kSelectionMarkPlane, &ok);
    if (type != kSelectionTypeSolidBody) continue;
    IUnknown* object = nullptr;
    selection->GetSelectedObject6(i, -1, &object);
    IBody2* body = nullptr;
    if (object) object->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&body));
    if (object) object->Release();
    if (!body || !m_pDoc->IsBodyShown(body)) {
      if (body) body->Release();
      drop.push_back(i);
      continue;
    }
    // Of the shown bodies only the last one stays.
    if (kept) {
      // The earlier body loses its reference and its place. Its position is added late, so drop
      // need not be ascending: bodies at 2 and 4 with an edge at 3 give 3, 2.
      kept->Release();
      drop.push_back(keptPosition);
    }
    kept = body;
    keptPosition = i;
  }
  if (kept) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The mark is set while keptPosition still holds; the removal below may renumber the
    // selection.
    selection->SetSelectedObjectMark(keptPosition, kSelectionMarkBody, &ok);
  }
  if (!drop.empty()) {
    long gone = 0;
    selection->DeSelect2(long(drop.size()), drop.data(), &gone);
    if (m_pModelDoc) m_pModelDoc->RefreshDisplay();
  }
  if (kept && m_pDoc->IsMultiBody()) {
    SelectBodyWithMark(kept);
    // This extra reference goes with the body to the document; the one from QueryInterface is
    // released at the end.
    kept->AddRef();
    m_pDoc->SetBody(kept);
    m_pDoc->IsolateBody(kept);
  } else if (!kept && m_pDoc->IsMultiBody()) {
    QMFpArray<IBody2*> bodies;
    m_pDoc->GetBodies(bodies);
    // No shown body was preselected, but a lone body leaves no choice, so it is taken at once.
    // With two or more, none is chosen here.
    if (bodies.GetSize() == 1) {
      SelectBodyWithMark(bodies[0]);
      bodies[0]->AddRef();
      m_pDoc->SetBody(bodies[0]);
    }
    for (int i = 0; i < bodies.GetSize(); ++i) bodies[i]->Release();
  }
  if (kept) kept->Release();
}

void qmPMPageMirelle::SelectBodyWithMark(IBody2* body) {
  IEntity* entity = nullptr;
  if (body) body->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity));
  if (!entity) return;
  VARIANT_BOOL done = VARIANT_FALSE;
  entity->Select4(VARIANT_TRUE, kSelectionMarkBody, &done);
  entity->Release();
}

// Turns picks made in the model into a mode and entries of the reference box. The records run from
// oldest to newest, and the newest decides the mode: a plane followed by a face gives mode 1. An
// empty list, or a newest pick that is neither plane, face, vertex nor reference point, leaves
// mode and selection as they were.
void qmPMPageMirelle::TakeHostSelection(const std::vector<qmmrlSelectionItem>& records) {
  m_bReady = false;
  if (records.empty() || !m_pDoc) return;
  const int newestType = records.back().type;
  int mode = -1;
  switch (newestType) {
    case kMrlSelRefPlane: mode = 0; break;
    case kMrlSelFace: mode = 1; break;
    case kMrlSelVertex:
    case kMrlSelRefPoint: mode = 2; break;
    default: break;
  }
  if (mode < 0) return;

  // The body the picked faces or vertices must lie on: the chosen one, or on a part of several
  // solid bodies the body of the newest pick.
  const bool severalSolids = !m_bIsAssembly && m_pDoc->GetSolidBodyCount() > 1;
  IBody2* body = m_pDoc->GetBody();
  // The pointer from GetBody is borrowed, while the lookups below return a reference of their own.
  // With this AddRef the one Release at the end fits both.
  if (body) body->AddRef();
  bool lookedUp = false;
  if (!body && severalSolids && m_pModelDoc) {
    IUnknown* picked = records.back().object;
    if (newestType == kMrlSelFace) {
      IFace2* face = nullptr;
      picked->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(&face));
      body = m_pModelDoc->GetFaceBody(face, halvory::host::kBodySolid);
      if (face) face->Release();
    } else if (newestType == kMrlSelVertex) {
      IVertex* vertex = nullptr;
      picked->QueryInterface(IID_OF(IVertex), reinterpret_cast<void**>(&vertex));
      body = m_pModelDoc->GetVertexBody(vertex, halvory::host::kBodySolid);
      if (vertex) vertex->Release();
    }
    lookedUp = body != nullptr;
  }
  QMFpArray<IFace2*> bodyFaces;
  QMFpArray<IVertex*> bodyVertices;
  if (body && m_pModelDoc) {
    if (newestType == kMrlSelFace) m_pModelDoc->GetBodyFaces(body, bodyFaces);
    if (newestType == kMrlSelVertex) m_pModelDoc->GetBodyVertices(body, bodyVertices);
  }
  if (lookedUp) {
    // A body found through the newest pick was not chosen before, so it is selected with the body
    // mark here. g_followSelection is cleared again before each selection this method makes.
    g_followSelection = 0;
    SelectBodyWithMark(body);
  }

  m_pComboDefinedBy->SetCurrentSelection(short(mode));
  // The mode has to be in place before the picks are selected again, because the handler sets the
  // mark and filter the reference box receives them with. m_bReady was cleared at the top, so the
  // handler does not deselect anything.
  OnComboSelectionChanged(kMrlComboDefinedBy, mode);

  // The picks are selected again, newest first: planes and points all; of faces and vertices
  // the two newest, as long as none met so far lies outside the body. The host keeps an object
  // selected again as it was, so each is deselected first and selected with its mark.
  // A pick of the kind the mode takes goes into the reference box; any other is selected again
  // as it came.
  auto markOf = [mode](int type) -> long {
    const bool fits = (mode == 0 && type == kMrlSelRefPlane) || (mode == 1 && type == kMrlSelFace) ||
                      (mode == 2 && (type == kMrlSelVertex || type == kMrlSelRefPoint));
    return fits ? ReferenceMark(mode) : 0;
  };
  // Without a known body, faces and vertices are accepted only in an assembly or on a part with at
  // most one solid body, where no body has to be chosen.
  const bool anyPickFits = body ? true : (m_bIsAssembly || m_pDoc->GetSolidBodyCount() <= 1);
  bool outside = false;
  int newest = 0;
  // The counter takes in every record, planes and points included, from 0 at the newest pick. With
  // face, plane, face, the oldest face has position 2 and is not selected again.
  for (auto it = records.rbegin(); it != records.rend(); ++it, ++newest) {
    IUnknown* object = it->object;
    Deselect(object);
    VARIANT_BOOL done = VARIANT_FALSE;
    if (it->type == kMrlSelRefPlane || it->type == kMrlSelRefPoint) {
      g_followSelection = 0;
      if (m_pSelectionMgr) m_pSelectionMgr->AddSelection(object, markOf(it->type), &done);
      continue;
    }
    if (body) {
      bool member = false;
      if (it->type == kMrlSelFace)
        for (int i = 0; i < bodyFaces.GetSize() && !member; ++i) member = IsSameObject(bodyFaces[i], object);
      else
        for (int i = 0; i < bodyVertices.GetSize() && !member; ++i) member = IsSameObject(bodyVertices[i], object);
      // A body collected for the newest kind says nothing about picks of the other kind.
      const bool collected = it->type == newestType;
      // Once set, outside stays set for the older picks. With body A known, a newest face on B
      // stops both faces, whereas a newest face on A is selected and only the older one on B is
      // left out.
      if (collected && !member) outside = true;
    }
    if (newest < 2 && anyPickFits && !outside) {
      IEntity* entity = nullptr;
      object->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity));
      if (entity) {
        g_followSelection = 0;
        entity->Select4(VARIANT_TRUE, markOf(it->type), &done);
        entity->Release();
      }
    }
  }
  for (int i = 0; i < bodyFaces.GetSize(); ++i) bodyFaces[i]->Release();
  for (int i = 0; i < bodyVertices.GetSize(); ++i) bodyVertices[i]->Release();
  if (body) body->Release();

  // The handler has shown and focused the reference box, which is too early while the body box is
  // empty, so the page goes back to asking for the body.
  if (IsMultiBodyPart() && m_pBoxBody->GetItemCount() == 0) {
    m_pBoxBody->SetSelectionFocus();
    m_pComboDefinedBy->SetVisible(false);
    m_pBoxReference->SetVisible(false);
  }
}

void qmPMPageMirelle::Deselect(IUnknown* object) {
  if (!m_pSelectionMgr || !object) return;
  long count = 0;
  m_pSelectionMgr->GetSelectedObjectCount2(-1, &count);
  // Going down from the end keeps the positions still to be visited valid after a removal. The
  // loop does not stop at the first match, so an object selected at several positions is removed
  // from each.
  for (long i = count; i >= 1; --i) {
    IUnknown* selected = nullptr;
    m_pSelectionMgr->GetSelectedObject6(i, -1, &selected);
    const bool same = IsSameObject(selected, object);
    if (selected) selected->Release();
    if (!same) continue;
    VARIANT_BOOL done = VARIANT_FALSE;
    m_pSelectionMgr->DeSelect(i, &done);
  }
}

bool qmPMPageMirelle::IsSameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  IUnknown* ia = nullptr;
  IUnknown* ib = nullptr;
  // COM guarantees one pointer per object only for IUnknown; other interface pointers of the same
  // object may differ. Hence both sides are asked for it before comparing. Two nulls do not count
  // as the same object.
  a->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&ia));
  b->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&ib));
  const bool same = ia && ia == ib;
  if (ia) ia->Release();
  if (ib) ib->Release();
  return same;
}

void qmPMPageMirelle::DeselectNonBodies() {
  if (!m_pSelectionMgr) return;
  long count = 0;
  m_pSelectionMgr->GetSelectedObjectCount2(-1, &count);
  std::vector<long> positions;
  for (long i = 1; i <= count; ++i) {
    long type = 0;
    m_pSelectionMgr->GetSelectedObjectType3(i, -1, &type);
    if (type != kSelectionTypeSolidBody) positions.push_back(i);
  }
  if (positions.empty()) return;
  long gone = 0;
  m_pSelectionMgr->DeSelect2(long(positions.size()), positions.data(), &gone);
  if (m_pModelDoc) m_pModelDoc->RefreshDisplay();
}

void qmPMPageMirelle::ReselectBody() {
  IBody2* body = m_pDoc ? m_pDoc->GetBody() : nullptr;
  IModelDoc* host = m_pModelDoc ? m_pModelDoc->GetModelDoc() : nullptr;
  if (!IsMultiBodyPart() || !body || !host) return;
  m_pBoxBody->SetSelectionFocus();
  // The host's bodies answer no name, so the body goes into the box as the object itself.
  m_bBodySelectedByProgram = true;
  IEntity* entity = nullptr;
  body->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity));
  if (entity) {
    VARIANT_BOOL done = VARIANT_FALSE;
    // This flag and the one above are both set before Select4, so that they already hold if the
    // host reports the selection during the call.
    g_followSelection = 0;
    entity->Select4(VARIANT_TRUE, kSelectionMarkBody, &done);
    entity->Release();
  }
}

// m_pPartDoc is set only after the base constructor has built and perhaps shown the page, so
// nothing that runs during it may use the pointer. The assembly page below has the same limit with
// m_pAsmDoc.
qmPMPageMirellePrt::qmPMPageMirellePrt(ICorvane* app, qmmrlDoc* doc, const CString& title, int options, int showNow)
    : qmPMPageMirelle(app, doc, title, options, showNow), m_pPartDoc(dynamic_cast<qmmrlCvPrtDoc*>(doc)) {}

qmPMPageMirelleAsm::qmPMPageMirelleAsm(ICorvane* app, qmmrlDoc* doc, const CString& title, int options, int showNow)
    : qmPMPageMirelle(app, doc, title, options, showNow), m_pAsmDoc(dynamic_cast<qmmrlCvAsmDoc*>(doc)) {}
