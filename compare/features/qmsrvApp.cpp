/*
 * Runs the comparison tool inside its host: it sets up resources, settings, messages and the
 * journal, and keeps the list of comparisons. The constructor publishes the object through
 * module-wide pointers, Init fills it, the host's destroy notice saves the settings, and the
 * destructor frees what is left. A comparison handed to AddDiffSet belongs to the application and
 * becomes the current one; it is deleted on request or when a document it uses closes. The rest
 * arranges the windows around the current comparison and hands out unit options and view names.
 */
#include "compare/features/qmsrvApp.h"

#include <algorithm>

#include "MIL/MDLAttribDef.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvSettings.h"
#include "compare/features/qmsrvcvMsgMap.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CResHandleScope.h"
#include "framework/CvToolApp.h"
#include "framework/qmfccvFrame.h"
#include "journal/JournalManager.h"
#include "journal/qmDualInterface.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"

namespace {

// The modelling layer's attributes of this tool carry this prefix.
constexpr const char* kAttribPrefix = "TRV_Sorvik";

}  // namespace

// Null before the application object is built and after it is destroyed, so callers have to test
// the result.
qmsrvApp* GetSRVApp() { return static_cast<qmsrvApp*>(g_pSRVApp); }

// Falls back in steps: this application's resources, then those of the registered tool
// application, and last the module's own.
HINSTANCE SrvResources() {
  if (qmsrvApp* app = GetSRVApp(); app && app->GetResourceHandle()) return app->GetResourceHandle();
  CCvApp* tool = GetToolApp();
  return tool ? tool->GetResourceHandle() : AfxGetResourceHandle();
}

// Without an application or a loaded table the current table stays in force; the destructor then
// puts back the same pointer.
SrvMessageScope::SrvMessageScope() : m_pPrevious(g_pSRVMsgMap) {
  if (qmsrvApp* app = GetSRVApp(); app && app->GetMessageMap()) g_pSRVMsgMap = app->GetMessageMap();
}

// Scopes must end in the reverse order of their creation, as each restores the table it found.
SrvMessageScope::~SrvMessageScope() { g_pSRVMsgMap = m_pPrevious; }

qmsrvApp::qmsrvApp() {
  g_pSRVApp = this;
  SetToolApp(this);
}

qmsrvApp::~qmsrvApp() {
  // Each shared pointer is cleared only while it still refers to this object, so that a later
  // owner's value is left alone.
  if (g_pSRVApp == this) g_pSRVApp = nullptr;
  if (GetResourceHandle() && halvory::journal::ThisModuleState().resources == GetResourceHandle())
    halvory::journal::ThisModuleState().resources = nullptr;
  if (m_pMsgMap) {
    // The shared pointer is dropped before the table is deleted, or it would be left dangling.
    if (g_pSRVMsgMap == m_pMsgMap) g_pSRVMsgMap = nullptr;
    delete m_pMsgMap;
    m_pMsgMap = nullptr;
  }
  delete m_pJournalManager;
  m_pJournalManager = nullptr;
  // The keys normally went with OnAppDestroyNotify; an application deleted without it must
  // not keep them (nothing is written then).
  delete m_pSettings;
  m_pSettings = nullptr;
  delete m_pCommonSettings;
  m_pCommonSettings = nullptr;
  // The comparisons are deleted with their documents (OnDocDestroyNotify); the list only
  // forgets what is left.
  m_diffSets.clear();
  m_pCurrentDiffSet = nullptr;
  if (GetToolApp() == this) SetToolApp(nullptr);
}

// When the base class fails, nothing of the tool's own has been built yet. Each owned object is
// deleted before it is replaced, so a second call leaks nothing.
bool qmsrvApp::Init(ICorvane* app) {
  if (!CCvApp::Init(app)) return false;
  // Without the language library the texts stay empty; the tool still runs.
  LoadResourceDll();
  // The automation object's calls run with the tool's resources.
  halvory::journal::ThisModuleState().resources = GetResourceHandle();

  delete m_pSettings;
  m_pSettings = new qmsrvCvSettings;
  m_pSettings->LoadFromRegistry();
  delete m_pCommonSettings;
  m_pCommonSettings = new qmsrvCvCommonSettings;
  m_pCommonSettings->LoadFromRegistry();

  // Detaches the old table before deleting it; the new one is published only once its messages are
  // loaded.
  if (g_pSRVMsgMap == m_pMsgMap) g_pSRVMsgMap = nullptr;
  delete m_pMsgMap;
  m_pMsgMap = new qmsrvcvMsgMap;
  m_pMsgMap->LoadMessages();
  g_pSRVMsgMap = m_pMsgMap;

  qmsrvFillValueTables();
  SetupViewNamesMaps();
  AddOpenDocs();
  MILSetAttribPrefix(kAttribPrefix);

  delete m_pJournalManager;
  m_pJournalManager = new JournalManager(this);
  return true;
}

// The only kind of document that gets a wrapper here; the assembly and drawing versions below
// return null.
CCvModelDoc* qmsrvApp::CreateNewDoc(IModelDoc* doc) const { return new qmsrvCvDoc(doc); }

CCvModelDoc* qmsrvApp::CreateNewAssemblyDoc(IModelDoc*) const { return nullptr; }

CCvModelDoc* qmsrvApp::CreateNewDrawingDoc(IModelDoc*) const { return nullptr; }

int qmsrvApp::OnDocOpenNotify(const CString& fileName) { return CCvApp::OnDocOpenNotify(fileName); }

int qmsrvApp::OnDocNewNotify(IDispatch* document, long type) { return CCvApp::OnDocNewNotify(document, type); }

int qmsrvApp::OnActiveDocChangeNotify() { return CCvApp::OnActiveDocChangeNotify(); }

// The only place where the tool's settings are written. The pointers are set to null so that the
// destructor does not delete the keys again.
int qmsrvApp::OnAppDestroyNotify() {
  if (m_pSettings) {
    m_pSettings->SaveToRegistry();
    delete m_pSettings;
    m_pSettings = nullptr;
  }
  // The common key belongs to every tool; this one only reads it.
  if (m_pCommonSettings) {
    delete m_pCommonSettings;
    m_pCommonSettings = nullptr;
  }
  return CCvApp::OnAppDestroyNotify();
}

int qmsrvApp::OnDocDestroyNotify(CCvModelDoc* doc) {
  if (doc) {
    // A document of another class gives null here and so matches no comparison.
    auto* document = dynamic_cast<qmsrvDoc*>(doc);
    auto it = std::find_if(m_diffSets.begin(), m_diffSets.end(),
                           [&](qmsrvDiffSet* set) { return document && set->Uses(document); });
    // The comparison goes before the base class handles the closing, while the document it refers
    // to is still there.
    if (it != m_diffSets.end()) DeleteDiffSet(*it);
  }
  return CCvApp::OnDocDestroyNotify(doc);
}

// Null before Init and again after the destroy notice.
CSettingsKey* qmsrvApp::GetSettingsKey() { return m_pSettings; }

// Takes ownership: DeleteDiffSet deletes the comparison later.
void qmsrvApp::AddDiffSet(qmsrvDiffSet* diffSet) {
  m_diffSets.push_back(diffSet);
  m_pCurrentDiffSet = diffSet;
}

// A pointer that is not in the list is ignored, so a comparison already deleted through here is
// not deleted twice.
void qmsrvApp::DeleteDiffSet(qmsrvDiffSet* diffSet) {
  auto it = std::find(m_diffSets.begin(), m_diffSets.end(), diffSet);
  if (it == m_diffSets.end()) return;
  // The list and the current pointer let go of the comparison first, so code that runs during its
  // deletion cannot find it there.
  m_diffSets.erase(it);
  if (m_pCurrentDiffSet == diffSet) m_pCurrentDiffSet = nullptr;
  delete diffSet;
}

void qmsrvApp::DeleteDiffSet() {
  // Without a current comparison the search gets null, finds no entry and deletes nothing.
  DeleteDiffSet(m_pCurrentDiffSet);
  m_pCurrentDiffSet = nullptr;
}

// Each call removes the front entry, so the loop ends, and no iterator is held across the removal.
void qmsrvApp::DeleteAllDiffSets() {
  while (!m_diffSets.empty()) DeleteDiffSet(m_diffSets.front());
}

qmsrvDiffSet* qmsrvApp::FindDiffSetContaining(qmsrvDoc* document) {
  if (!document) return nullptr;
  for (qmsrvDiffSet* set : m_diffSets)
    if (set->Uses(document)) return set;
  return nullptr;
}

// Appends to the caller's list and returns its whole length: a list that comes in with 1 entry and
// gains 2 returns 3. Documents that are not a qmsrvDoc count as unused.
int qmsrvApp::GetUnUsedPartDocs(std::list<CCvModelDoc*>& documents) {
  for (CCvModelDoc* doc : GetDocList()) {
    auto* document = dynamic_cast<qmsrvDoc*>(doc);
    const bool used = std::any_of(m_diffSets.begin(), m_diffSets.end(),
                                  [&](qmsrvDiffSet* set) { return document && set->Uses(document); });
    if (!used) documents.push_back(doc);
  }
  return int(documents.size());
}

void qmsrvApp::MinOtherThanDiffWindows() {
  CResHandleScope resources(SrvResources());
  if (!m_pCurrentDiffSet) return;
  qmsrvDoc* first = m_pCurrentDiffSet->GetDocument1();
  qmsrvDoc* second = m_pCurrentDiffSet->GetDocument2();
  // The second document comes first so that the first one is activated last.
  for (qmsrvDoc* doc : {second, first}) {
    if (!doc) continue;
    ActivateDoc(doc);
    if (CCvGraphicsView* view = doc->GetActiveView()) view->SetViewModeB();
  }
  for (CCvModelDoc* doc : GetDocList()) {
    if (doc == first || doc == second) continue;
    ActivateDoc(doc);
    if (CCvGraphicsView* view = doc->GetActiveView()) view->SetViewModeA();
  }
  // Documents without a wrapper (assemblies, drawings) are minimised through their view.
  if (ICorvane* host = GetCorvaneApp()) {
    IEnumDocuments2* documents = nullptr;
    host->EnumDocuments2(&documents);
    if (documents) {
      documents->Reset();
      for (;;) {
        IModelDoc* doc = nullptr;
        ULONG fetched = 0;
        documents->Next(1, &doc, &fetched);
        // The enumeration ends when a request for one document fetches none.
        if (fetched == 0 || !doc) break;
        long type = 0;
        VARIANT_BOOL visible = 0;
        doc->GetType(&type);
        doc->GetVisible(&visible);
        // Hidden documents and those of type 1 are passed over.
        if (type != 1 && visible != 0) {
          BSTR title = nullptr;
          doc->GetTitle(&title);
          long errors = -1;
          IModelDoc2* activated = nullptr;
          host->ActivateDoc3(title, VARIANT_TRUE, &errors, &activated);
          // Only the activation matters here, so the extra reference it returned is given back at
          // once; doc keeps its own until the end of the round.
          if (activated) activated->Release();
          // The caller owns a returned BSTR and has to free it.
          SysFreeString(title);
          IModelView* view = nullptr;
          doc->GetActiveView(&view);
          if (view) {
            VARIANT_BOOL ok = 0;
            view->SetFrameState(2, &ok);
            view->Release();
          }
        }
        doc->Release();
      }
      documents->Release();
    }
  }
  // The loops above left other documents active, so the first is activated before the tiling and
  // once more after it.
  ActivateDoc(first);
  TileMdiWindows(1);
  ActivateDoc(first);
}

// The caller owns the returned object; null means the common settings are not loaded.
qmLengthUnitOpt* qmsrvApp::GetLengthUnitOpt() {
  if (!m_pCommonSettings) return nullptr;
  int unit = -1, base = -1, denominator = -1, digits = -1, rounding = -1;
  m_pCommonSettings->GetValue(kSrvLenUnit, unit);
  m_pCommonSettings->GetValue(kSrvLenUnitFractBase, base);
  m_pCommonSettings->GetValue(kSrvLenUnitFractDeno, denominator);
  m_pCommonSettings->GetValue(kSrvLenUnitSigDigits, digits);
  m_pCommonSettings->GetValue(kSrvLenUnitRndOff, rounding);
  // The casts are needed because brace initialisation rejects an implicit narrowing from int to 16
  // bits.
  return new qmLengthUnitOpt{unit, base, std::int16_t(denominator), std::int16_t(digits), std::int16_t(rounding)};
}

// As with the length options, the caller deletes the result and must expect null.
qmAngleUnitOpt* qmsrvApp::GetAngleUnitOpt() {
  if (!m_pCommonSettings) return nullptr;
  int unit = -1, digits = -1;
  m_pCommonSettings->GetValue(kSrvAngUnit, unit);
  m_pCommonSettings->GetValue(kSrvAngUnitSigDigits, digits);
  // An angle keeps its unit and decimal places; the record's fraction and rounding fields are -1.
  auto* angle = new qmAngleUnitOpt;
  angle->unitKind = unit;
  angle->fractionBase = -1;
  angle->fractionDenominator = -1;
  angle->decimalPlaces = std::int16_t(digits);
  angle->roundOff = -1;
  return angle;
}

void qmsrvApp::SetupViewNamesMaps() { m_viewNames.Build(); }

void qmsrvApp::SetViewMaps(CString name, CString id) { m_viewNames.Add(name, id); }

// The answer comes back through the reference parameter, here and in the reverse lookup below.
void qmsrvApp::GetViewNameFromViewID(CString id, CString& name) { m_viewNames.GetNameById(id, name); }

void qmsrvApp::GetViewIDFromViewName(CString name, CString& id) { m_viewNames.GetIdByName(name, id); }
