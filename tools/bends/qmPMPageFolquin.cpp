/*
 * Runs the property page on which the user sets up the bend drawings: sheet format, file names,
 * layout, output folder and the order of the bends. The constructor fills the controls from the
 * stored options and the document, and the event handlers keep the members and the list of names
 * in step with them. The tree's items carry tags that lead back to the document's fixed tree
 * order, from which the user's order is rebuilt after a move. Closing with reason 1 checks the
 * input and hands it to the document; reason 2 stores the options but marks the page as not
 * accepted.
 */
#include "tools/bends/qmPMPageFolquin.h"

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "framework/BstrArg.h"
#include "framework/CCvApp.h"
#include "framework/CHelpDispatcher.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/CvToolApp.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/UserAgent.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmFolquinCvDoc.h"
#include "tools/bends/qmFolquinTemplateRecord.h"
#include "ui/CFolderPathDialog.h"
#include "ui/CKetrovaCtrlDriver.h"
#include "ui/ResourceStrings.h"
#include "ui/qmPMPageCtrl.h"
#include "ui/qmRepWriter.h"

namespace {

constexpr const char* kFolquinDrawingExtension = ".crvdrw";

// Bodies whose names differ only in characters a file name cannot hold ("A/1", "A:1", "A_1")
// would share one drawing file, the later drawing replacing the earlier: each later name takes
// "_2", "_3", ... before its extension, a number no other drawing's file holds. Bodies of one
// name keep one file between them, as the drawings are given to the bodies by name.
void MakeDrawingFilesUnique(qmFolquinDrawingNames& names) {
  // All the plain file names are reserved before any number is given out, so a numbered name
  // cannot land on a file that a later record makes without a number.
  std::set<std::string> taken;
  for (const qmFolquinDrawingName& record : names) taken.insert(record.file.str());
  // How many body names made each file so far, and the file each name was given.
  std::map<std::string, int> makers;
  std::map<std::pair<std::string, std::string>, CString> given;
  for (qmFolquinDrawingName& record : names) {
    // The key joins the file and the body's name: a second record with the same pair gets the file
    // chosen for the first, while another body making the same file goes on to be numbered.
    const std::pair<std::string, std::string> key{record.file.str(), record.body.str()};
    if (const auto found = given.find(key); found != given.end()) {
      record.file = found->second;
      continue;
    }
    // The first body name to make a file keeps it as it is. Three different names that all make
    // "X.crvdrw" end up with "X.crvdrw", "X_2.crvdrw" and "X_3.crvdrw".
    const int maker = ++makers[key.first];
    if (maker > 1) {
      const int dot = record.file.ReverseFind('.');
      const CString stem = dot >= 0 ? record.file.Left(dot) : record.file;
      const CString extension = dot >= 0 ? record.file.Mid(dot) : CString();
      CString file;
      // Counting starts at the maker's own number and goes on past names already taken; the name
      // found is reserved in turn.
      for (int k = maker;; ++k) {
        file = stem + "_" + CString(std::to_string(k)) + extension;
        if (!taken.count(file.str())) break;
      }
      taken.insert(file.str());
      record.file = file;
    }
    given[key] = record.file;
  }
}

}  // namespace

// Values outside 0 to 2, such as -1 or 3 from a stored option or an empty selection, count as
// pattern 0.
int FolquinFileNamePattern(int option) { return option >= 0 && option <= 2 ? option : 0; }

// An empty name passes, since it holds none of these characters; FolquinUpdateDrawingNames has a
// case of its own for it.
int FolquinDrawingNameValid(const CString& name) { return name.FindOneOf("/:*?\"<>|") < 0 ? 1 : 0; }

// With name "Bends", body "B1" and part "P7" the patterns give "Bends_B1_P7.crvdrw",
// "B1_P7_Bends.crvdrw" and "B1_Bends.crvdrw". `single` is written for pattern 2 alone; for the
// others the caller must already have put the right name there, as FillPaths does for the page.
void FolquinBuildDrawingNames(const std::vector<CString>& bodies, int pattern, const CString& name,
                              const CString& partTitle, qmFolquinDrawingNames& names, CString& single) {
  pattern = FolquinFileNamePattern(pattern);
  names.clear();
  for (const CString& bodyName : bodies) {
    qmFolquinDrawingName record{bodyName, CString()};
    // The body's name is the model's: in the file name it can neither name a folder nor leave one.
    const CString body = FileNamePartFromText(bodyName);
    if (pattern == 0) record.file = name + "_" + body + "_" + partTitle + kFolquinDrawingExtension;
    else if (pattern == 1) record.file = body + "_" + partTitle + "_" + name + kFolquinDrawingExtension;
    else record.file = body + "_" + name + kFolquinDrawingExtension;
    names.push_back(record);
  }
  MakeDrawingFilesUnique(names);
  if (pattern == 2) single = name + kFolquinDrawingExtension;
}

// Rewrites the files of the existing records from their body names, so numbers given earlier do
// not pile up when the user types on. `single` is set inside the loop, and an empty list therefore
// leaves it as it was.
void FolquinUpdateDrawingNames(qmFolquinDrawingNames& names, int pattern, const CString& name,
                               const CString& partTitle, CString& single) {
  pattern = FolquinFileNamePattern(pattern);
  const CString extension(kFolquinDrawingExtension);
  for (qmFolquinDrawingName& record : names) {
    const CString body = FileNamePartFromText(record.body);
    // With no name typed the pattern makes no difference, and the joining underscore is dropped:
    // body "B1" of part "P7" gives "B1_P7.crvdrw" and the single drawing "P7.crvdrw".
    if (name.IsEmpty()) {
      record.file = body + "_" + partTitle + extension;
      single = partTitle + extension;
    } else if (pattern == 0) {
      record.file = name + "_" + body + "_" + partTitle + extension;
      single = name + "_" + partTitle + extension;
    } else if (pattern == 1) {
      record.file = body + "_" + partTitle + "_" + name + extension;
      single = partTitle + "_" + name + extension;
    } else {
      // In this pattern the typed name is the end of the file name, so the user may have typed the
      // extension too. It is recognised in any case: "Bends.CRVDRW" stays as typed, and body "B1"
      // gets "B1_Bends.CRVDRW".
      const bool hasExtension = name.GetLength() >= extension.GetLength() &&
                                name.Right(extension.GetLength()).CompareNoCase(kFolquinDrawingExtension) == 0;
      const CString file = hasExtension ? name : name + extension;
      single = file;
      record.file = body + "_" + file;
    }
  }
  // The loop has put back the plain names, so the numbering of clashing files has to be done
  // again.
  MakeDrawingFilesUnique(names);
}

std::vector<CString> FolquinListedDrawingNames(const qmFolquinDrawingNames& names, const CString& single,
                                               int bodyCount, int allInOne) {
  // One body needs one drawing whatever the layout, so it is listed under the single name, just as
  // when all bodies share a drawing.
  if (bodyCount == 1 || allInOne == 1) return {single};
  std::vector<CString> listed;
  for (const qmFolquinDrawingName& record : names) listed.push_back(record.file);
  return listed;
}

// ---- The page ----------------------------------------------------------------------------------

namespace {

// Control ids.
enum : int {
  // The page's events carry these numbers and the handlers compare against them. GetControl
  // returns the first control with a given number, so two controls must not share one.
  kFlqPageGroupMessage = 1, kFlqPageLabelMessage = 2, kFlqPageGroupDrawing = 3, kFlqPageLabelSheetFormat = 4,
  kFlqPageTextSheetFormat = 5, kFlqPageButtonSheetFormat = 6, kFlqPageLabelPattern = 7, kFlqPageComboPattern = 8,
  kFlqPageTextDrawingName = 9, kFlqPageLabelLayout = 10, kFlqPageOptionPerBody = 11, kFlqPageOptionCombined = 12,
  kFlqPageGroupOutput = 13, kFlqPageLabelFolder = 14, kFlqPageTextFolder = 15, kFlqPageButtonFolder = 16,
  kFlqPageLabelNames = 17, kFlqPageGroupBends = 19, kFlqPageButtonUp = 20, kFlqPageButtonDown = 21,
  kFlqPageTreeHolder = 22, kFlqPageListNames = 23,
};

// Strings of the language library.
enum : int {
  kFlqPageStrTitle = 103, kFlqPageStrMessageGroup = 104, kFlqPageStrMessage = 105, kFlqPageStrDrawingGroup = 106,
  kFlqPageStrSheetFormat = 107, kFlqPageStrPattern = 108, kFlqPageStrPattern0 = 109, kFlqPageStrPattern1 = 110,
  kFlqPageStrPattern2 = 111, kFlqPageStrBendGroup = 112, kFlqPageStrMoveUp = 113, kFlqPageStrMoveDown = 114,
  kFlqPageStrSheetFormatTip = 115, kFlqPageStrFolderTip = 116, kFlqPageStrDrawingName = 117,
  kFlqPageStrFilesExist = 126, kFlqPageStrFolder = 136, kFlqPageStrLayout = 137, kFlqPageStrPerBody = 138,
  kFlqPageStrCombined = 139, kFlqPageStrNames = 140, kFlqPageStrBendsLeftOut = 141, kFlqPageStrSave = 148,
  kFlqPageStrNoSheetFormat = 149, kFlqPageStrBadName = 150, kFlqPageStrBodiesLeftOut = 155,
  kFlqPageStrBothLeftOut = 156, kFlqPageStrHelpFile = 157, kFlqPageStrHostHelpFile = 158,
};

constexpr long kFlqPageTitlePicture = 106;
constexpr UINT kFlqPageHelpTopic = 1079;
constexpr long kFlqPageYellow = 0xFFFF;
constexpr long kFlqPageListColour = 0xF0E8E8;
constexpr short kFlqPageKeepSelection = 0x20;
constexpr const char* kFlqPageTreeClass = "KETROVA.KetrovaCtrl.28";
constexpr const char* kFlqPageTreeEvents = "{736ABEB9-B2E2-4F93-B6A2-81B57AB33BB0}";

// The error code overload reports a missing or unreachable path as false instead of throwing. A
// folder is not a regular file and gives false as well.
bool FolquinFileExists(const CString& path) {
  std::error_code error;
  return !path.IsEmpty() && std::filesystem::is_regular_file(path.str(), error);
}

CString FolquinFileTitle(const CString& path) { return CPathSplitter(path).GetFileTitle(); }

}  // namespace

// The sink of the page's tree: a click enables the move buttons by the item's siblings and
// selects the item's bend or body in the host.
class qmFolquinTreeEventSink : public CKetrovaEventSink {
 public:
  using CKetrovaEventSink::CKetrovaEventSink;

 protected:
  // Runs on a click in the tree. The page is looked up again through the active document on each
  // click and may be null, in which case the buttons are left alone but the clicked object is
  // still selected in the host.
  void OnItemClick() override {
    CKetrovaCtrlDriver* tree = GetDriver();
    if (!tree) return;
    const LONGLONG item = tree->GetSelectedItem();
    if (!item) return;
    CCvApp* app = GetToolApp();
    qmFolquinCvDoc* doc = app ? dynamic_cast<qmFolquinCvDoc*>(app->GetActiveDoc()) : nullptr;
    qmPMPageFolquin* page = doc ? doc->GetPage() : nullptr;
    if (page) {
      // Button 0 moves down and button 1 moves up, so they follow the next and the previous
      // sibling. For the first of three bends, down is enabled and up is disabled.
      page->EnableMoveButton(0, tree->GetNext(item) ? 1 : 0);
      page->EnableMoveButton(1, tree->GetPrevious(item) ? 1 : 0);
    }
    // The item's value is the address of a tag put there by FillTree. The page owns the tag, so
    // nothing is released here.
    auto* tag = reinterpret_cast<qmFolquinTreeTag*>(static_cast<std::intptr_t>(tree->GetTag(item).llVal));
    if (!tag) return;
    if (tag->kind == 0 && tag->bend) {
      tag->bend->Select();
    } else if (tag->kind == 1 && tag->body) {
      tag->body->Select();
      if (page) {
        // A body is not to be moved by the buttons. This has to come after the sibling test above,
        // which would otherwise enable them for a body that has neighbours.
        page->EnableMoveButton(1, 0);
        page->EnableMoveButton(0, 0);
      }
    } else if (tag->kind == 2 && tag->part) {
      tag->part->Select();
    }
  }
};

// The order of the steps matters. The control wrappers must exist before AddGroups places them;
// the options are fetched before FillPaths, which reads the name pattern from them; and FillPaths
// runs before AddGroups, which shows the folder and builds the file names from the part's title.
// AttachTree comes before FillTree, which does nothing without the tree's driver.
qmPMPageFolquin::qmPMPageFolquin(ICorvane* app, qmFolquinCvDoc* doc, const CString& title, int options, int show)
    : qmPMPropPage(app, title, options), m_pDoc(doc) {
  CResHandleScope scope;
  m_pGroupMessage = new qmPMPageGroupCtrl(kFlqPageGroupMessage, LoadResString(kFlqPageStrMessageGroup), 0);
  m_pLabelMessage = new qmPMPageLabelCtrl(kFlqPageLabelMessage, LoadResString(kFlqPageStrMessage));
  m_pGroupDrawing = new qmPMPageGroupCtrl(kFlqPageGroupDrawing, LoadResString(kFlqPageStrDrawingGroup), 0);
  m_pLabelSheetFormat = new qmPMPageLabelCtrl(kFlqPageLabelSheetFormat, LoadResString(kFlqPageStrSheetFormat));
  m_pTextSheetFormat = new qmPMPageTextBoxCtrl(kFlqPageTextSheetFormat, "");
  m_pButtonSheetFormat = new qmPMPageBtnCtrl(kFlqPageButtonSheetFormat, "...", LoadResString(kFlqPageStrSheetFormatTip));
  m_pLabelPattern = new qmPMPageLabelCtrl(kFlqPageLabelPattern, LoadResString(kFlqPageStrPattern));
  m_pComboPattern = new qmPMPageComboCtrl(kFlqPageComboPattern, "", "");
  m_pTextDrawingName = new qmPMPageTextBoxCtrl(kFlqPageTextDrawingName, "");
  m_pLabelLayout = new qmPMPageLabelCtrl(kFlqPageLabelLayout, LoadResString(kFlqPageStrLayout));
  m_pOptionPerBody = new qmPMPageRadioBtnCtrl(kFlqPageOptionPerBody, LoadResString(kFlqPageStrPerBody), "");
  m_pOptionCombined = new qmPMPageRadioBtnCtrl(kFlqPageOptionCombined, LoadResString(kFlqPageStrCombined), "");
  // Only the output group has a check box (flag 8 of the group wrapper).
  m_pGroupOutput = new qmPMPageGroupCtrl(kFlqPageGroupOutput, LoadResString(kFlqPageStrSave), 8);
  m_pLabelFolder = new qmPMPageLabelCtrl(kFlqPageLabelFolder, LoadResString(kFlqPageStrFolder));
  m_pTextFolder = new qmPMPageTextBoxCtrl(kFlqPageTextFolder, "");
  m_pButtonFolder = new qmPMPageBtnCtrl(kFlqPageButtonFolder, "...", LoadResString(kFlqPageStrFolderTip));
  m_pLabelNames = new qmPMPageLabelCtrl(kFlqPageLabelNames, LoadResString(kFlqPageStrNames));
  m_pListNames = new qmPMPageListBoxCtrl(kFlqPageListNames, "");
  m_pGroupBends = new qmPMPageGroupCtrl(kFlqPageGroupBends, LoadResString(kFlqPageStrBendGroup), 0);
  m_pTreeHolder = new qmPMPageActiveXCtrl(kFlqPageTreeHolder, "");
  m_pButtonUp = new qmPMPageBtnCtrl(kFlqPageButtonUp, LoadResString(kFlqPageStrMoveUp), "");
  m_pButtonDown = new qmPMPageBtnCtrl(kFlqPageButtonDown, LoadResString(kFlqPageStrMoveDown), "");

  qmFolquinApp* flq = GetFlqApp();
  m_pOptions = flq ? flq->GetOptions() : nullptr;
  FillPaths();
  m_nBodyCount = m_pDoc ? m_pDoc->GetBodyCount() : 0;
  m_strDrawingName = LoadResString(kFlqPageStrDrawingName);
  m_bAllInOne = m_pOptions ? m_pOptions->combinedDrawing : 0;
  m_bSaveOutput = m_pOptions ? m_pOptions->saveOutputFiles : 0;
  AddGroups();
  if (m_pDoc) m_pDoc->m_bPageOpen = 1;
  if (show == 1) Show();
  if (m_pDoc) {
    // The two flags are combined so that one balloon is shown: a text of its own covers the case
    // that both bends and bodies were left out.
    const int bends = m_pDoc->m_bBendsLeftOut == 1, bodies = m_pDoc->m_bBodiesLeftOut == 1;
    if (bends && bodies) ShowBalloon(kFlqPageStrBothLeftOut);
    else if (bends) ShowBalloon(kFlqPageStrBendsLeftOut);
    else if (bodies) ShowBalloon(kFlqPageStrBodiesLeftOut);
  }
  AttachTree();
  FillTree();
  // The document counts as not accepted until OnCloseReason1 has passed all its checks.
  if (m_pDoc) m_pDoc->m_bAccepted = 0;
  if (flq) flq->SetStatusBarText(StatusBarSlot(), LoadResString(kFlqPageStrTitle));
}

qmPMPageFolquin::~qmPMPageFolquin() {
  for (qmPMPageCtrl* control :
       std::initializer_list<qmPMPageCtrl*>{m_pGroupMessage, m_pLabelMessage, m_pGroupDrawing, m_pLabelSheetFormat,
                                            m_pTextSheetFormat, m_pButtonSheetFormat, m_pLabelPattern, m_pComboPattern,
                                            m_pTextDrawingName, m_pLabelLayout, m_pOptionPerBody, m_pOptionCombined,
                                            m_pGroupOutput, m_pLabelFolder, m_pTextFolder, m_pButtonFolder,
                                            m_pLabelNames, m_pListNames, m_pGroupBends, m_pTreeHolder, m_pButtonUp,
                                            m_pButtonDown})
    delete control;
  // The sink was built on the driver's pointer, so it goes before the driver. The tags go last,
  // because the tree's items hold their bare addresses.
  delete m_pTreeSink;
  delete m_pTree;
  for (qmFolquinTreeTag* tag : m_tags) delete tag;
}

// Searches the controls by their number; null when no control has it.
qmPMPageCtrl* qmPMPageFolquin::GetControl(int id) const {
  for (qmPMPageCtrl* control :
       std::initializer_list<qmPMPageCtrl*>{m_pGroupMessage, m_pLabelMessage, m_pGroupDrawing, m_pLabelSheetFormat,
                                            m_pTextSheetFormat, m_pButtonSheetFormat, m_pLabelPattern, m_pComboPattern,
                                            m_pTextDrawingName, m_pLabelLayout, m_pOptionPerBody, m_pOptionCombined,
                                            m_pGroupOutput, m_pLabelFolder, m_pTextFolder, m_pButtonFolder,
                                            m_pLabelNames, m_pListNames, m_pGroupBends, m_pTreeHolder, m_pButtonUp,
                                            m_pButtonDown})
    if (control->GetId() == id) return control;
  return nullptr;
}

// Takes the output folder and the part's title from the path of the host's document. Without a
// document all the fields stay as they are.
void qmPMPageFolquin::FillPaths() {
  IModelDoc* host = m_pDoc ? m_pDoc->GetModelDoc() : nullptr;
  if (!host) return;
  BSTR raw = nullptr;
  host->GetPathName(&raw);
  CPathSplitter path(TakeBstr(raw));
  m_strOutputFolder = path.GetFolder();
  m_strPartTitle = path.GetFileTitle();
  CResHandleScope scope;
  const CString name = LoadResString(kFlqPageStrDrawingName);
  const int option = m_pOptions ? m_pOptions->drwFileNameOption : 0;
  // With the name "Bends" and part "P7", option 0 gives "Bends_P7.crvdrw" and any other option
  // "P7_Bends.crvdrw". For pattern 2 this is provisional: FolquinBuildDrawingNames replaces it
  // when AddGroups runs.
  m_strSingleDrawingName = option != 0 ? m_strPartTitle + "_" + name + ".crvdrw" : name + "_" + m_strPartTitle + ".crvdrw";
  m_strDrawingPath = m_strOutputFolder + m_strSingleDrawingName;
}

// Places the controls group by group and gives them their first contents. A control is added to
// its group before its text, size or state is set. Without a host page nothing is placed.
void qmPMPageFolquin::AddGroups() {
  if (!m_pPage) return;
  CResHandleScope scope;
  m_pGroupMessage->AddToPage(m_pPage);
  m_pGroupMessage->SetBackgroundColor(kFlqPageYellow);
  m_pLabelMessage->AddToGroup(m_pGroupMessage->GetHostGroup());
  m_pLabelMessage->SetText(LoadResString(kFlqPageStrMessage));
  m_pLabelMessage->SetBackgroundColor(kFlqPageYellow);

  IPropertyManagerPageGroup* group = nullptr;
  m_pGroupDrawing->AddToPage(m_pPage);
  group = m_pGroupDrawing->GetHostGroup();
  m_pLabelSheetFormat->AddToGroup(group);
  m_pTextSheetFormat->AddToGroup(group);
  m_pTextSheetFormat->SetWidth(75);
  // The box just displays the title of the chosen file; the path changes through the button beside
  // it.
  m_pTextSheetFormat->SetEnabled(false);
  if (m_pOptions) {
    // A remembered sheet format whose file is gone is dropped from the options too, so the page
    // opens with none and OnCloseReason1 refuses to go on until one is chosen.
    if (!m_pOptions->sheetFormat.IsEmpty() && !FolquinFileExists(m_pOptions->sheetFormat)) m_pOptions->sheetFormat.Empty();
    m_strSheetFormatPath = m_pOptions->sheetFormat;
  }
  m_pTextSheetFormat->SetText(FolquinFileTitle(m_strSheetFormatPath));
  m_pTextSheetFormat->SetTip(FolquinFileTitle(m_strSheetFormatPath));
  m_pButtonSheetFormat->AddToGroup(group);
  m_pButtonSheetFormat->SetTop(22);
  m_pButtonSheetFormat->SetLeft(80);
  m_pButtonSheetFormat->SetWidth(15);
  m_pLabelPattern->AddToGroup(group);
  m_pComboPattern->AddToGroup(group);
  const CString patterns[] = {LoadResString(kFlqPageStrPattern0), LoadResString(kFlqPageStrPattern1),
                              LoadResString(kFlqPageStrPattern2)};
  m_pComboPattern->AddItems(3, patterns);
  m_pComboPattern->SetLeft(0);
  m_pComboPattern->SetWidth(95);
  m_pComboPattern->SetCurrentSelection(short(FolquinFileNamePattern(m_pOptions ? m_pOptions->drwFileNameOption : 0)));
  m_pTextDrawingName->AddToGroup(group);
  m_pTextDrawingName->SetText(m_strDrawingName);
  m_pTextDrawingName->SetWidth(95);
  // Style 1 would make the box read-only in the host: the user types the name here.
  m_pTextDrawingName->SetEnabled(true);
  m_pLabelLayout->AddToGroup(group);
  m_pOptionPerBody->AddToGroup(group);
  m_pOptionPerBody->SetLeft(5);
  m_pOptionPerBody->SetChecked(short(m_pOptions ? m_pOptions->drawingPerBody : 1));
  m_pOptionCombined->AddToGroup(group);
  m_pOptionCombined->SetLeft(5);
  m_pOptionCombined->SetChecked(short(m_pOptions ? m_pOptions->combinedDrawing : 0));
  // With a single body both layouts lead to the same one drawing, so there is nothing to choose.
  if (m_nBodyCount == 1) {
    m_pOptionPerBody->SetEnabled(false);
    m_pOptionCombined->SetEnabled(false);
  }

  m_pGroupOutput->AddToPage(m_pPage);
  m_pGroupOutput->SetChecked(short(m_bSaveOutput));
  group = m_pGroupOutput->GetHostGroup();
  m_pLabelFolder->AddToGroup(group);
  m_pTextFolder->AddToGroup(group);
  m_pTextFolder->SetText(m_strOutputFolder);
  m_pTextFolder->SetTip(m_strOutputFolder);
  m_pTextFolder->SetWidth(75);
  m_pTextFolder->SetEnabled(false);
  m_pButtonFolder->AddToGroup(group);
  m_pButtonFolder->SetTop(22);
  m_pButtonFolder->SetLeft(80);
  m_pButtonFolder->SetWidth(15);
  m_pLabelNames->AddToGroup(group);
  std::vector<CString> bodies;
  // The records follow the bodies in the user's order, across all parts, and that is the order in
  // which the list shows them.
  if (m_pDoc)
    for (const CQMBendPart& part : m_pDoc->m_userOrderParts)
      for (const CQMBendBody& body : part.GetBodies()) bodies.push_back(body.GetName());
  // The pattern is read back from the combo box, so it must have been filled and its selection set
  // before this point.
  const int pattern = FolquinFileNamePattern(m_pComboPattern->GetCurrentSelection());
  FolquinBuildDrawingNames(bodies, pattern, m_strDrawingName, m_strPartTitle, m_drawingNames, m_strSingleDrawingName);
  m_pListNames->AddToGroup(group);
  m_pListNames->SetBackgroundColor(kFlqPageListColour);
  m_pListNames->SetHeight(50);
  FillList();
  m_pGroupOutput->SetExpanded(m_bSaveOutput == 1 ? 1 : 0);
  // The folder can be chosen only while output is to be saved; OnGroupCheck keeps this rule when
  // the check box changes.
  m_pButtonFolder->SetEnabled(m_bSaveOutput == 1);

  m_pGroupBends->AddToPage(m_pPage);
  group = m_pGroupBends->GetHostGroup();
  m_pTreeHolder->AddToGroup(group);
  // The class names the control that the holder is to host, the one AttachTree later asks the
  // holder for.
  m_pTreeHolder->SetClassID(BstrArg(kFlqPageTreeClass), BstrArg(""));
  m_pTreeHolder->SetHeight(170);
  m_pButtonUp->AddToGroup(group);
  m_pButtonUp->SetLeft(1);
  m_pButtonUp->SetWidth(45);
  m_pButtonDown->AddToGroup(group);
  m_pButtonDown->SetTop(190);
  m_pButtonDown->SetLeft(50);
  m_pButtonDown->SetWidth(45);

  CCvApp* app = GetToolApp();
  if (HMODULE module = app ? app->GetResourceHandle() : nullptr) SetTitleBitmap(module, kFlqPageTitlePicture);
}

std::vector<CString> qmPMPageFolquin::GetListedNames() const {
  return FolquinListedDrawingNames(m_drawingNames, m_strSingleDrawingName, m_nBodyCount, m_bAllInOne);
}

// Shows the names that the present layout leads to: a single entry for one body or a combined
// drawing, otherwise one entry per record.
void qmPMPageFolquin::FillList() {
  const std::vector<CString> names = GetListedNames();
  if (m_nBodyCount == 1 || m_bAllInOne == 1) {
    m_pListNames->SetItem(names.empty() ? CString() : names.front());
    return;
  }
  std::vector<BSTR> items;
  // These strings belong to this method: they must stay alive through SetItems and are freed right
  // after it.
  for (const CString& name : names) items.push_back(SysAllocStringFrom(name.str()));
  m_pListNames->SetItems(short(items.size()), items.data());
  for (BSTR item : items) SysFreeString(item);
}

// Recomputes the names from the combo box and the typed name, then refreshes the list. Callers
// must have updated m_strDrawingName before.
void qmPMPageFolquin::UpdateDrawingNames() {
  FolquinUpdateDrawingNames(m_drawingNames, m_pComboPattern->GetCurrentSelection(), m_strDrawingName, m_strPartTitle,
                            m_strSingleDrawingName);
  FillList();
}

void qmPMPageFolquin::Show() {
  if (m_pPage) qmPMPropPage::Show();
}

// Finish must stay the last step: the page's members are gone once it returns, so the status bar
// is released before it.
void qmPMPageFolquin::OnAfterClose() {
  CResHandleScope scope;
  ReleaseStatusBar();
  if (m_pDoc) m_pDoc->Finish();  // deletes this page
}

// Copies the choices from the controls into the options. Both ways of closing call it, so a
// cancelled page also leaves its settings for the next run.
void qmPMPageFolquin::StoreControlStates() {
  if (!m_pOptions) return;
  m_pOptions->sheetFormat = m_strSheetFormatPath;
  m_pOptions->drwFileNameOption = short(FolquinFileNamePattern(m_pComboPattern->GetCurrentSelection()));
  m_pOptions->drawingPerBody = m_pOptionPerBody->GetChecked() ? 1 : 0;
  m_pOptions->combinedDrawing = m_pOptionCombined->GetChecked() ? 1 : 0;
  m_pOptions->saveOutputFiles = m_pGroupOutput->IsChecked() ? 1 : 0;
}

// Returns 1 as soon as a check fails and 0 once the page may close. The document receives the
// sheet format, the paths and the accepted flag after the last check; the drawing paths alone are
// assigned earlier.
int qmPMPageFolquin::OnCloseReason1() {
  CResHandleScope scope;
  if (m_bNameValid == 0) {
    ShowBalloon(kFlqPageStrBadName);
    return 1;
  }
  // The options are stored before the sheet format is checked, so the choices are kept even when
  // that check ends the attempt.
  StoreControlStates();
  if (!FolquinFileExists(m_strSheetFormatPath)) {
    AfxMessageBox(LoadResString(kFlqPageStrNoSheetFormat), MB_OK);
    return 1;
  }
  // A single body is treated as a combined drawing, so its file takes the single name, the one the
  // list has been showing.
  if (m_nBodyCount == 1) m_bAllInOne = 1;
  m_strDrawingPath = m_strOutputFolder + m_strSingleDrawingName;
  if (!m_pDoc) return 0;
  m_pDoc->AssignDrawingPaths(m_bAllInOne, m_strOutputFolder, m_strSingleDrawingName);
  // Files on disk matter only when output is saved; otherwise neither the check nor the question
  // is run. Answering No returns before the accepted flag is set.
  if (m_bSaveOutput == 1 && m_pDoc->AnyDrawingFileExists() == 1 &&
      AfxMessageBox(LoadResString(kFlqPageStrFilesExist), MB_YESNO | MB_ICONWARNING) == IDNO)
    return 1;
  m_pDoc->m_strSheetFormatPath = m_strSheetFormatPath;
  m_pDoc->m_strDrawingPath = m_strDrawingPath;
  m_pDoc->m_bAllInOne = m_bAllInOne;
  m_pDoc->m_bSaveOutput = m_bSaveOutput;
  m_pDoc->m_bAccepted = 1;
  m_pDoc->m_bPageOpen = 0;
  return 0;
}

// Closing this way keeps the options but not the result: the document is left marked as not
// accepted.
void qmPMPageFolquin::OnCloseReason2() {
  CResHandleScope scope;
  if (m_pDoc) m_pDoc->m_bAccepted = 0;
  StoreControlStates();
}

void qmPMPageFolquin::OnHelpTopic() {
  CResHandleScope scope;
  const CString path = GetLanguageFilePath(kFlqPageStrHostHelpFile);
  CCvApp* app = GetToolApp();
  if (ICorvane* host = app ? app->GetCorvaneApp() : nullptr) host->ShowHelp(BstrArg(path), long(kFlqPageHelpTopic));
}

void qmPMPageFolquin::OnHelp(short* handled) {
  CResHandleScope scope;
  CHelpDispatcher::GetInstance()->ShowHelp(kFlqPageHelpTopic, GetLanguageFilePath(kFlqPageStrHelpFile), 15);
  CHelpDispatcher::ReleaseInstance();
  if (handled) *handled = 1;
}

// The state is read from the control itself. Checking the group also opens it; clearing the check
// does not fold it up, but the folder button is disabled.
void qmPMPageFolquin::OnGroupCheck(int id, short checked) {
  if (id != kFlqPageGroupOutput) return;
  CResHandleScope scope;
  m_bSaveOutput = m_pGroupOutput->IsChecked() ? 1 : 0;
  if (m_bSaveOutput) m_pGroupOutput->SetExpanded(1);
  m_pButtonFolder->SetEnabled(m_bSaveOutput == 1);
}

void qmPMPageFolquin::OnOptionChanged(int id) {
  if (id != kFlqPageOptionPerBody && id != kFlqPageOptionCombined) return;
  CResHandleScope scope;
  // Both radio buttons lead here and one of them decides: when "per body" is not checked, the
  // layout is the combined one.
  m_bAllInOne = m_pOptionPerBody->GetChecked() ? 0 : 1;
  FillList();
}

// The index is not needed, because UpdateDrawingNames asks the combo box for its selection.
void qmPMPageFolquin::OnComboSelectionChanged(int id, int index) {
  if (id != kFlqPageComboPattern) return;
  CResHandleScope scope;
  UpdateDrawingNames();
}

void qmPMPageFolquin::OnTextChanged(int id, BSTR text) {
  if (id != kFlqPageTextDrawingName) return;
  CResHandleScope scope;
  m_strDrawingName = CString(halvory::com::ToString(text));
  // The typed text is kept even when it is not valid. For "a:b" the flag becomes 0, the list keeps
  // the last valid names, and OnCloseReason1 refuses to close until the name is corrected.
  m_bNameValid = FolquinDrawingNameValid(m_strDrawingName);
  if (m_bNameValid) UpdateDrawingNames();
}

// Leads a pressed button to its action; numbers of other controls are ignored.
void qmPMPageFolquin::OnButtonPressed(int id) {
  CResHandleScope scope;
  switch (id) {
    case kFlqPageButtonSheetFormat: BrowseSheetFormat(); break;
    case kFlqPageButtonFolder: BrowseOutputFolder(); break;
    case kFlqPageButtonUp: MoveSelected(true); break;
    case kFlqPageButtonDown: MoveSelected(false); break;
    default: break;
  }
}

void qmPMPageFolquin::BrowseSheetFormat() {
  qmFolquinTemplateRecord record(m_strSheetFormatPath);
  // After a cancel the record still holds the path it was made with, so the lines below write the
  // same values back.
  record.Browse();
  m_pTextSheetFormat->SetText(record.GetFileTitle());
  m_pTextSheetFormat->SetTip(record.GetFileTitle());
  m_strSheetFormatPath = record.GetPath();
  if (m_pOptions) m_pOptions->sheetFormat = record.GetPath();
}

// Lets the user choose the output folder. A cancelled dialog or an empty answer leaves the present
// folder in place.
void qmPMPageFolquin::BrowseOutputFolder() {
  if (!m_pDoc) return;
  CFolderPathDialog dialog(0, "", m_strOutputFolder);
  if (dialog.DoModal() != S_OK) return;
  CString folder = dialog.GetFolderPath();
  if (folder.IsEmpty()) return;
  // File names are appended to the folder directly: without the separator "/out" and "X.crvdrw"
  // would become "/outX.crvdrw".
  if (!FolquinEndsWithSeparator(folder)) folder += "/";
  m_strOutputFolder = folder;
  m_pTextFolder->SetTip(m_strOutputFolder);
  m_pTextFolder->SetText(m_strOutputFolder);
}

// 1 stands for the up button and any other number for the down button; `enable` counts as on only
// when it is exactly 1.
void qmPMPageFolquin::EnableMoveButton(int which, int enable) {
  (which == 1 ? m_pButtonUp : m_pButtonDown)->SetEnabled(enable == 1);
}

// Shows a text of the language library in a balloon beside the active view. Without a view or its
// window the balloon is placed at 0, 0, and without a host nothing is shown.
void qmPMPageFolquin::ShowBalloon(int textId) {
  CCvApp* app = GetToolApp();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  if (!host) return;
  long x = 0, y = 0;
  IModelDoc* doc = m_pDoc ? m_pDoc->GetModelDoc() : nullptr;
  IModelView* view = nullptr;
  if (doc) doc->GetActiveView(&view);
  if (view) {
    long handle = 0;
    view->GetViewHWnd(&handle);
    view->Release();
    if (CWnd* window = CWnd::FromHandle(reinterpret_cast<HWND>(static_cast<std::intptr_t>(handle)))) {
      RECT client{};
      window->GetClientRect(&client);
      // The rectangle is turned into screen coordinates before the offset is added: a client area
      // 800 wide whose left edge is at screen position 100 puts the balloon at x = 910.
      window->ClientToScreen(&client);
      x = client.right + 10;
      y = client.top + 10;
    }
  }
  CResHandleScope scope;
  host->ShowBubbleTooltipAt2(x, y, 0, BstrArg(LoadResString(kFlqPageStrTitle)), BstrArg(LoadResString(textId)), 2,
                             nullptr, nullptr, 0, 0, nullptr, 0);
}

// ---- The tree ----------------------------------------------------------------------------------

void qmPMPageFolquin::AttachTree() {
  // The reference from GetControl is given back once the dispatch interface has been asked for;
  // the dispatch reference then passes to the driver, so it is not released here.
  IUnknown* control = m_pTreeHolder->GetControl();
  if (!control) return;
  IDispatch* dispatch = nullptr;
  control->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&dispatch));
  control->Release();
  if (!dispatch) return;
  m_pTree = new CKetrovaCtrlDriver(dispatch);  // takes the reference
  m_pTree->m_pControl = dispatch;
  m_pTree->SetStyleNonEx(kFlqPageKeepSelection);
  IID events{};
  // From here on a failure leaves the tree without a sink: it can still be filled and its items
  // moved, but clicks are not reported.
  if (!halvory::com::TryParseGuid(kFlqPageTreeEvents, events)) return;
  IUnknown* unknown = nullptr;
  dispatch->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&unknown));
  if (!unknown) return;
  m_pTreeSink = new qmFolquinTreeEventSink(m_pTree, unknown, events);
  unknown->Release();
  m_pTreeSink->Advise();
}

// Builds the tree of parts, bodies and bends from the document's tree order. A tag's index is the
// item's position among its siblings at this moment and does not change when the item moves.
// RebuildUserOrder relies on that, so m_treeOrderParts must keep its order while the page is open.
void qmPMPageFolquin::FillTree() {
  if (!m_pTree || !m_pDoc) return;
  auto tagItem = [this](LONGLONG item, qmFolquinTreeTag* tag) {
    // m_tags owns the tag, and the page's destructor deletes it; the item holds just its address,
    // as a 64-bit integer.
    m_tags.push_back(tag);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I8;
    value.llVal = static_cast<LONGLONG>(reinterpret_cast<std::intptr_t>(tag));
    m_pTree->SetTag(item, value);
  };
  int i = 0;
  for (const CQMBendPart& part : m_pDoc->m_treeOrderParts) {
    const LONGLONG partItem = m_pTree->Add(m_strPartTitle, 0, 0, 0);
    auto* partTag = new qmFolquinTreeTag{2, i++, part, std::nullopt, std::nullopt};
    tagItem(partItem, partTag);
    int j = 0;
    for (const CQMBendBody& body : part.GetBodies()) {
      const LONGLONG bodyItem = m_pTree->Add(body.GetName(), partItem, 0, 0);
      tagItem(bodyItem, new qmFolquinTreeTag{1, j++, std::nullopt, body, std::nullopt});
      // The count starts again for each body: the third bend of the second body gets index 2,
      // below a body item with index 1.
      int k = 0;
      for (const CQMBendFeature& bend : body.GetBends()) {
        const LONGLONG bendItem = m_pTree->Add(bend.GetName(), bodyItem, 0, 0);
        tagItem(bendItem, new qmFolquinTreeTag{0, k++, std::nullopt, std::nullopt, bend});
      }
    }
  }
}

// The tag of an item; null without a tree or an item.
qmFolquinTreeTag* qmPMPageFolquin::TagOf(long long item) const {
  if (!m_pTree || !item) return nullptr;
  return reinterpret_cast<qmFolquinTreeTag*>(static_cast<std::intptr_t>(m_pTree->GetTag(item).llVal));
}

// The tree carries out the move itself; the moved item is then selected again, the buttons are
// adjusted to its new place, and the document's user order is rebuilt from the tree.
void qmPMPageFolquin::MoveSelected(bool up) {
  if (!m_pTree) return;
  const LONGLONG moved = up ? m_pTree->MoveUp() : m_pTree->MoveDown();
  m_pTree->SelectItem(moved);
  m_pTree->ActivateTreeControl();
  if (const LONGLONG item = m_pTree->GetSelectedItem()) {
    if (up) {
      // A move up can take away the way up and open the way down: when the second of three bends
      // moves up, up is disabled and down enabled. The branch for a move down mirrors this.
      if (!m_pTree->GetPrevious(item)) EnableMoveButton(1, 0);
      if (m_pTree->GetNext(item)) EnableMoveButton(0, 1);
    } else {
      if (!m_pTree->GetNext(item)) EnableMoveButton(0, 0);
      if (m_pTree->GetPrevious(item)) EnableMoveButton(1, 1);
    }
  }
  RebuildUserOrder();
}

namespace {

// The element at `index` of a list, null past its end.
template <class T>
const T* FolquinAt(const std::list<T>& list, int index) {
  // The pointer refers to the element inside the list and is good only while the list keeps it;
  // RebuildUserOrder copies from it at once.
  if (index < 0 || size_t(index) >= list.size()) return nullptr;
  return &*std::next(list.begin(), index);
}

}  // namespace

// Reads the tree from top to bottom and writes the user's order anew, finding the originals
// through the index in the tags. If bends a, b, c have the indexes 0, 1, 2 and c is moved up, the
// tree gives 0, 2, 1 and the order becomes a, c, b. Items without a tag or a matching original are
// passed over.
void qmPMPageFolquin::RebuildUserOrder() {
  if (!m_pTree || !m_pDoc) return;
  m_pDoc->m_userOrderParts.clear();
  for (LONGLONG partItem = m_pTree->GetRootItem(); partItem; partItem = m_pTree->GetNext(partItem)) {
    qmFolquinTreeTag* partTag = TagOf(partItem);
    const CQMBendPart* part = partTag ? FolquinAt(m_pDoc->m_treeOrderParts, partTag->index) : nullptr;
    if (!part) continue;
    CQMBendPart partCopy(*part);
    // The copy keeps the part's other data; its bodies are removed and added again in the order of
    // the tree.
    partCopy.GetBodies().clear();
    for (LONGLONG bodyItem = m_pTree->GetChild(partItem); bodyItem; bodyItem = m_pTree->GetNext(bodyItem)) {
      qmFolquinTreeTag* bodyTag = TagOf(bodyItem);
      const CQMBendBody* body = bodyTag ? FolquinAt(part->GetBodies(), bodyTag->index) : nullptr;
      if (!body) continue;
      CQMBendBody bodyCopy(*body);
      CQMBendBody::BendList bends;
      for (LONGLONG bendItem = m_pTree->GetChild(bodyItem); bendItem; bendItem = m_pTree->GetNext(bendItem)) {
        // The bend is looked up in the original body, not in the copy, because the indexes count
        // positions in the tree order.
        qmFolquinTreeTag* bendTag = TagOf(bendItem);
        if (const CQMBendFeature* bend = bendTag ? FolquinAt(body->GetBends(), bendTag->index) : nullptr)
          bends.push_back(*bend);
      }
      bodyCopy.SetBends(bends);
      partCopy.GetBodies().push_back(bodyCopy);
    }
    m_pDoc->m_userOrderParts.push_back(partCopy);
  }
}

// Searches the item, its later siblings and all that lies below them, depth first, and stops at
// the first bend of that name, ignoring case. Items with children are entered and not compared
// themselves.
bool qmPMPageFolquin::SelectBendBelow(long long item, const CString& name) {
  for (; item; item = m_pTree->GetNext(item)) {
    if (!m_pTree->GetChildren(item)) {
      qmFolquinTreeTag* tag = TagOf(item);
      // A body without bends has no children either, so the tag's kind is tested to keep it from
      // being taken for a bend of the same name.
      if (m_pTree->GetItemText(item).CompareNoCase(name.str().c_str()) == 0 && tag && tag->kind == 0) {
        m_pTree->SelectItem(item);
        if (const LONGLONG selected = m_pTree->GetSelectedItem()) {
          // The move buttons are set for the new selection by the same sibling rule as after a
          // click.
          EnableMoveButton(1, m_pTree->GetPrevious(selected) ? 1 : 0);
          EnableMoveButton(0, m_pTree->GetNext(selected) ? 1 : 0);
        }
        return true;
      }
    } else if (SelectBendBelow(m_pTree->GetChild(item), name)) {
      return true;
    }
  }
  return false;
}

// Starts with the bodies below the root item. When no bend has the name, the selection and the
// buttons stay as they are.
void qmPMPageFolquin::SelectBendByName(const CString& name) {
  if (!m_pTree) return;
  CResHandleScope scope;
  const LONGLONG root = m_pTree->GetRootItem();
  if (!root) return;
  SelectBendBelow(m_pTree->GetChild(root), name);
}
