/*
 * Holds the state of the compare tool for its whole life: the global tables of texts and pictures,
 * the wrapped documents, the current comparison and the task pane that hosts the control. The
 * constructor publishes the object, Init loads the tables before it takes in the open documents,
 * and the destructor withdraws each global pointer before deleting what it points to. Document
 * notifications from the host pass through the framework first, then update the comparison and the
 * launcher's lists. The pane's driver, sink and view are held here until TakePaneObjects hands
 * them over or the destructor lets them go.
 */
#include "compare/documents/qmprxApp.h"

#include <cstdint>

#include "compare/documents/CDialogOpenPartFiles.h"
#include "compare/documents/CParolexCtrl.h"
#include "compare/documents/qmParolexEventSink.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/features/qmsrvSettings.h"
#include "controls/ResampleBitmap.h"
#include "controls/qmBaseUnit.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CCvModelDoc.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "framework/CvToolApp.h"
#include "framework/qmfccvFrame.h"
#include "journal/JournalManager.h"
#include "platform/com/Variant.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/ITaskpaneView.h"
#include "platform/mfc/Icon.h"
#include "ui/OleDispatchDriver.h"
#include "ui/ResourceStrings.h"

qmprxApp* g_pPRXApp = nullptr;
qmprxCvMsgMap* g_pPRXMsgMap = nullptr;
qmprxCvResMap* g_pPRXResMap = nullptr;
std::unordered_map<int, CBitmap*> g_prxBitmaps;

namespace {

// A code maps to firstString + code - firstCode: in the run {1125, 1130, 2899}, code 1127 takes
// string 2901. Codes between the runs have no text.
const qmprxCvMsgMap::Run kPrxMessageRuns[] = {
    {1, 2, 1}, {152, 152, 2859}, {1125, 1130, 2899}, {1225, 1227, 2969}, {1306, 1306, 2974},
    {1500, 1502, 680}, {1503, 1503, 685}, {1504, 1521, 729}, {1522, 1544, 766}, {1545, 1547, 796},
    {1548, 1548, 811}, {1554, 1571, 831}, {1583, 1597, 888}, {1598, 1600, 919}, {1614, 1629, 922},
    {1630, 1637, 984}, {1638, 1651, 1007}, {1652, 1653, 1023}, {1654, 1654, 1045}, {1655, 1657, 1102},
    {1658, 1660, 1107}, {1661, 1661, 1105}, {1662, 1662, 2860}, {1663, 1665, 2862}, {1666, 1671, 2867},
    {1672, 1681, 2875}, {1682, 1684, 2890}, {1685, 1685, 2895}, {1688, 1698, 2915}, {1699, 1712, 2927},
    {1713, 1715, 2951}, {1716, 1719, 2956}, {1720, 1720, 11}, {2001, 2001, 666}, {2002, 2002, 672},
    {2003, 2003, 977}, {2010, 2010, 667}, {2011, 2011, 671}, {2012, 2012, 678}, {2013, 2013, 687},
    {2014, 2014, 692}, {2015, 2015, 751}, {2016, 2016, 755}, {2017, 2017, 795}, {2018, 2018, 799},
    {2019, 2019, 805}, {2020, 2020, 812}, {2021, 2021, 814}, {2022, 2022, 849}, {2023, 2023, 878},
    {2024, 2024, 903}, {2025, 2026, 970}, {2027, 2027, 978}, {2028, 2028, 992}, {2029, 2030, 995},
    {2031, 2031, 1037}, {2032, 2032, 2865}, {2033, 2033, 2873}, {2051, 2051, 670}, {2052, 2053, 673},
    {2054, 2054, 676}, {2055, 2055, 675}, {2056, 2056, 677}, {2057, 2057, 679}, {2058, 2059, 683},
    {2060, 2060, 686}, {2061, 2064, 688}, {2065, 2100, 693}, {2101, 2104, 747}, {2105, 2107, 752},
    {2108, 2117, 756}, {2118, 2123, 789}, {2124, 2128, 800}, {2130, 2133, 807}, {2134, 2134, 813},
    {2135, 2150, 815}, {2151, 2178, 850}, {2179, 2187, 879}, {2188, 2202, 904}, {2203, 2209, 938},
    {2211, 2235, 945}, {2236, 2240, 972}, {2241, 2245, 979}, {2246, 2247, 993}, {2248, 2249, 668},
    {2250, 2259, 997}, {2260, 2261, 1021}, {2264, 2274, 1025}, {2275, 2281, 1038}, {2282, 2290, 1046},
    {2291, 2292, 1100}, {2293, 2293, 1106}, {2294, 2298, 1110}, {2299, 2306, 1121}, {2307, 2308, 2857},
    {2309, 2309, 2866}, {2310, 2310, 2874}, {2311, 2314, 2886}, {2315, 2315, 2893}, {2316, 2317, 2897},
    {2318, 2318, 2905}, {2319, 2319, 2914}, {2320, 2320, 2926}, {2321, 2330, 2941}, {2331, 2332, 2954},
    {2333, 2340, 2961}, {2341, 2342, 2972}, {2343, 2344, 2975}, {2345, 2345, 2982}, {2346, 2349, 2977},
    {2350, 2350, 2983}, {2351, 2351, 2981},
};

// Message code -> bitmap id: the codes the message table leaves without a text.
struct PrxPictureRun {
  int firstCode;
  int lastCode;
  int firstBitmap;
};
// Bitmap ids run on in the same way: code 1576 in {1574, 1582, 324} gives 324 + 2 = 326. Each id
// reachable here is also in one of the two load lists below; a new one must be added there as
// well, or the cache will not hold it.
const PrxPictureRun kPrxPictureRuns[] = {{1549, 1549, 321}, {1550, 1553, 317}, {1572, 1572, 323},
                                         {1573, 1573, 322}, {1574, 1582, 324}, {1601, 1613, 333}};

// The pictures of the details lists: the wide ones (results with a value picture) and the
// narrow ones, in the order they are loaded.
const int kPrxWideBitmaps[] = {331, 322, 330, 325, 328, 332, 323, 326, 329, 324, 327};
const int kPrxNarrowBitmaps[] = {341, 340, 339, 345, 344, 343, 342, 335, 334, 333,
                                 338, 337, 336, 320, 321, 317, 318, 319};
constexpr WORD kPrxWideWidth = 50;
constexpr WORD kPrxNarrowWidth = 23;
constexpr WORD kPrxBitmapHeight = 18;

constexpr const char* kPrxPaneBitmap = "/Parolex_tab.bmp";
constexpr UINT kPrxPaneToolTip = 438;
constexpr const char* kPrxProgId = "PAROLEX.ParolexCtrl.28";
// The host toggle the loader also sets before it makes a task pane.
constexpr long kPrxToggleBeforePane = 30;
constexpr DISPID kPrxDispConnect = 1;

// Bitmap `id` of the module the class library's resource search finds it in; null when none.
HBITMAP LoadPrxBitmap(int id) {
  HINSTANCE module = AfxFindResourceHandle(UINT(id), ResourceKind::Bitmap);
  // A width and height of 0 keep the resource's own size, since scaling is left to the resampler.
  return module ? LoadImage(module, UINT(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION) : nullptr;
}

// Exactly one of the two handles survives, owned by the new CBitmap: the scaled one once the
// loaded one is deleted, or else the loaded one. A picture that cannot be loaded simply gets no
// cache entry.
void CachePrxBitmap(int id, WORD width) {
  HBITMAP loaded = LoadPrxBitmap(id);
  if (!loaded) return;
  HBITMAP scaled = ResampleBitmap(loaded, width, kPrxBitmapHeight);
  auto* bitmap = new CBitmap;
  if (scaled) {
    DeleteObject(loaded);
    bitmap->Attach(scaled);
  } else {
    // The resampler declines when one side must grow while the other shrinks: the picture is
    // kept as it is.
    bitmap->Attach(loaded);
  }
  // The assignment would drop an earlier pointer under the same id without deleting it. That does
  // not arise because the cache is cleared before loading and the two id lists share no id.
  g_prxBitmaps[id] = bitmap;
}

// A stored unit setting within its range, else -1 (also when it is missing), so that a value
// the record's 16-bit fields cannot hold never arrives cut to another value.
int PrxSettingInRange(CSettingsKey* key, const char* name, int low, int high) {
  int value = -1;
  if (key) key->GetValue(name, value);
  // The ranges in use all start at 0 or above, so -1 cannot be mistaken for a setting. Without the
  // check, a stored unit of 65540 would be cut to 16 bits and arrive as the valid unit 4.
  return value >= low && value <= high ? value : -1;
}

}  // namespace

// ---- Tables --------------------------------------------------------------------------------

const qmprxCvMsgMap::Run* qmprxCvMsgMap::Runs(int& count) {
  count = int(sizeof(kPrxMessageRuns) / sizeof(kPrxMessageRuns[0]));
  return kPrxMessageRuns;
}

bool qmprxCvMsgMap::LoadMessages() {
  // Must stay alive through the loop, because LoadString looks in whichever resource library is
  // current.
  CResHandleScope resources;
  bool all = true;
  for (const Run& run : kPrxMessageRuns)
    for (int code = run.firstCode; code <= run.lastCode; ++code) {
      CString text;
      // A string that fails to load only turns the answer to false; the loop goes on, so the other
      // codes still get their texts.
      if (text.LoadString(UINT(run.firstString + code - run.firstCode)))
        SetAt(code, text);
      else
        all = false;
    }
  return all;
}

bool qmprxCvResMap::Fill() {
  for (const PrxPictureRun& run : kPrxPictureRuns)
    for (int code = run.firstCode; code <= run.lastCode; ++code) SetAt(code, run.firstBitmap + code - run.firstCode);
  return true;
}

void ClearBitmapCache() {
  // The map holds bare pointers, so the pictures are deleted before the entries go. A pointer
  // taken from the cache earlier is invalid from here on, also after a reload.
  for (auto& entry : g_prxBitmaps) delete entry.second;
  g_prxBitmaps.clear();
}

void ReloadBitmapCache() {
  ClearBitmapCache();
  CResHandleScope resources;
  for (int id : kPrxWideBitmaps) CachePrxBitmap(id, kPrxWideWidth);
  for (int id : kPrxNarrowBitmaps) CachePrxBitmap(id, kPrxNarrowWidth);
}

qmLengthUnitOpt* GetLengthUnitOpt() {
  CSettingsKey* key = qmsrvCvAPI::GetsrvCommonSettingsKey();
  auto* options = new qmLengthUnitOpt;
  options->unitKind = std::int16_t(PrxSettingInRange(key, kSrvLenUnit, 0, 10));
  options->fractionBase = std::int16_t(PrxSettingInRange(key, kSrvLenUnitFractBase, 1, 2));
  options->fractionDenominator = std::int16_t(PrxSettingInRange(key, kSrvLenUnitFractDeno, 2, 256));
  options->decimalPlaces = std::int16_t(PrxSettingInRange(key, kSrvLenUnitSigDigits, 0, 8));
  int roundOff = -1;
  if (key) key->GetValue(kSrvLenUnitRndOff, roundOff);
  options->roundOff = std::int16_t(roundOff);
  return options;
}

qmAngleUnitOpt* GetAngleUnitOpt() {
  CSettingsKey* key = qmsrvCvAPI::GetsrvCommonSettingsKey();
  auto* options = new qmAngleUnitOpt;
  // An angle keeps its unit and decimal places; the record's other fields are -1.
  options->unitKind = std::int16_t(PrxSettingInRange(key, kSrvAngUnit, 0, 3));
  options->fractionBase = -1;
  options->fractionDenominator = -1;
  options->decimalPlaces = std::int16_t(PrxSettingInRange(key, kSrvAngUnitSigDigits, 0, 8));
  options->roundOff = -1;
  return options;
}

// ---- Application ---------------------------------------------------------------------------

qmprxApp::qmprxApp() {
  // Published in the constructor, so code that goes through the global already finds the
  // application while Init is running.
  g_pPRXApp = this;
  SetToolApp(this);
}

qmprxApp::~qmprxApp() {
  // A comparison still held ends while the application is still the module's, so that it
  // gives its block and its result sets back.
  if (qmprxComparison* comparison = m_pComparison) {
    // The member is cleared before the delete, so code reached from the comparison's destructor
    // finds no current comparison instead of a half-destroyed one.
    m_pComparison = nullptr;
    delete comparison;
  }
  // Cleared only while it still points here; an application constructed later may have taken the
  // global over. The same test guards the table pointers below.
  if (g_pPRXApp == this) g_pPRXApp = nullptr;
  if (m_pMsgMap) {
    if (g_pPRXMsgMap == m_pMsgMap) g_pPRXMsgMap = nullptr;
    // One map is published under two names, and both have to be withdrawn before it is deleted.
    if (g_pSRVMsgMap == m_pMsgMap) g_pSRVMsgMap = nullptr;
    delete m_pMsgMap;
    m_pMsgMap = nullptr;
  }
  if (m_pResMap) {
    if (g_pPRXResMap == m_pResMap) g_pPRXResMap = nullptr;
    delete m_pResMap;
    m_pResMap = nullptr;
  }
  // The journal manager was constructed with a pointer to this application, so it goes while the
  // application still exists.
  delete m_pJournalManager;
  m_pJournalManager = nullptr;
  delete m_pPaneControl;
  m_pPaneControl = nullptr;
  // The sink is reference-counted, so it is disconnected from its event source and then released,
  // not deleted. After CloseParolexPane the three pane members are already null, and nothing is
  // let go twice.
  if (qmParolexEventSink* sink = m_pPaneSink) {
    m_pPaneSink = nullptr;
    sink->Disconnect();
    sink->InternalRelease();
  }
  if (m_pTaskPaneView) m_pTaskPaneView->Release();
  m_pTaskPaneView = nullptr;
  ClearBitmapCache();
  if (GetToolApp() == this) SetToolApp(nullptr);
}

bool qmprxApp::Init(ICorvane* app) {
  // On failure nothing below has run, so no table is created or replaced.
  if (!CCvApp::Init(app)) return false;
  // A missing library was reported by the framework; the tool runs with empty texts.
  LoadResourceDll();

  if (m_pMsgMap) {
    if (g_pSRVMsgMap == m_pMsgMap) g_pSRVMsgMap = nullptr;
    delete m_pMsgMap;
  }
  // The new map is filled before the two globals point to it, so no reader sees it partly loaded.
  // The result of LoadMessages is not needed, as codes without a text are tolerated.
  m_pMsgMap = new qmprxCvMsgMap;
  m_pMsgMap->LoadMessages();
  g_pPRXMsgMap = m_pMsgMap;
  g_pSRVMsgMap = m_pMsgMap;

  // Deleting null does nothing, so a first Init and a repeated one take the same path.
  delete m_pResMap;
  m_pResMap = new qmprxCvResMap;
  m_pResMap->Fill();
  g_pPRXResMap = m_pResMap;

  qmsrvFillValueTables();
  // Has to follow LoadResourceDll, since the pictures come from the language library.
  ReloadBitmapCache();
  m_viewNames.Build();

  delete m_pJournalManager;
  m_pJournalManager = new JournalManager(this);
  // Comes last, so the tables and the journal manager exist before documents are wrapped.
  AddOpenDocs();
  return true;
}

// The caller receives only the wrapper. The qmprxDoc behind it is found again through FromWrapper
// and deleted in OnDocDestroyNotify; the assembly and drawing versions work the same way.
CCvModelDoc* qmprxApp::CreateNewDoc(IModelDoc* doc) const { return (new qmprxDoc(qmprxDoc::kPart, doc))->GetWrapper(); }

CCvModelDoc* qmprxApp::CreateNewAssemblyDoc(IModelDoc* doc) const {
  return (new qmprxDoc(qmprxDoc::kAssembly, doc))->GetWrapper();
}

CCvModelDoc* qmprxApp::CreateNewDrawingDoc(IModelDoc* doc) const {
  return (new qmprxDoc(qmprxDoc::kDrawing, doc))->GetWrapper();
}

int qmprxApp::OnDocOpenNotify(const CString& fileName) {
  const int result = CCvApp::OnDocOpenNotify(fileName);
  if (!result) return result;
  // The host tells of an open before it activates the document, so the framework's handling
  // wrapped the document active until then: the opened one, found by the event's path, is
  // wrapped too, for the launcher's lists to offer it.
  WrapOpenedDocument(fileName);
  RefreshLauncherLists();
  return result;
}

void qmprxApp::WrapOpenedDocument(const CString& path) {
  ICorvane* host = GetCorvaneApp();
  IEnumDocuments2* documents = nullptr;
  // An empty path is turned away because it would match the first document whose own path is
  // empty.
  if (!host || path.IsEmpty() || FAILED(host->EnumDocuments2(&documents)) || !documents) return;
  documents->Reset();
  for (;;) {
    IModelDoc* doc = nullptr;
    ULONG fetched = 0;
    // Asks for one document at a time, and any answer other than S_OK with a document ends the
    // walk.
    if (documents->Next(1, &doc, &fetched) != S_OK || fetched == 0 || !doc) break;
    BSTR name = nullptr;
    doc->GetPathName(&name);
    if (TakeBstr(name) == path) {
      // Wraps it unless it is wrapped already, invisible or locked; the reference is its.
      GetOrCreateDoc(doc);
      break;
    }
    // Each document that does not match gives its reference back here; the match leaves the loop
    // before this line, because its reference has been passed on.
    doc->Release();
  }
  documents->Release();
}

int qmprxApp::OnDocDestroyNotify(CCvModelDoc* doc) {
  if (!doc) return 0;
  // Looked up before the framework's handling, so the wrapper need not be used once that has run.
  qmprxDoc* document = qmprxDoc::FromWrapper(doc);
  int result = CCvApp::OnDocDestroyNotify(doc);
  if (document) {
    // The comparison must not keep a document that is gone.
    if (m_pComparison) m_pComparison->ForgetDocument(document);
    // Deleted only after the comparison has dropped its pointer, and before the launcher's lists
    // are filled again.
    delete document;
  } else {
    result = 0;
  }
  RefreshLauncherLists();
  return result;
}

void qmprxApp::RefreshLauncherLists() {
  auto* control = dynamic_cast<CParolexCtrl*>(m_pCtrlWnd);
  // A missing control, a window of another class or a missing launcher all end in null here, and a
  // launcher without a window yet is skipped by the next test.
  auto* launcher = control ? dynamic_cast<CDialogOpenPartFiles*>(control->GetLauncher()) : nullptr;
  if (launcher && launcher->GetSafeHwnd()) launcher->RefreshDocumentCombos();
}

int qmprxApp::GetDocumentWrappers(std::list<CCvModelDoc*>& wrappers) {
  for (CCvModelDoc* doc : GetDocList())
    if (doc) wrappers.push_back(doc);
  // Entries already in the caller's list are counted too: two held before plus three appended give
  // 5.
  return int(wrappers.size());
}

void qmprxApp::ArrangeComparedWindows() {
  CResHandleScope resources;
  if (!m_pComparison || !m_pComparison->GetDocument1() || !m_pComparison->GetDocument2()) return;
  CCvModelDoc* first = m_pComparison->GetDocument1()->GetWrapper();
  CCvModelDoc* second = m_pComparison->GetDocument2()->GetWrapper();
  // Each document is activated before its active view is asked for, and the two compared ones are
  // handled before the rest.
  for (CCvModelDoc* doc : {first, second}) {
    ActivateDoc(doc);
    if (CCvGraphicsView* view = doc ? doc->GetActiveView() : nullptr) view->SetViewModeB();
  }
  for (CCvModelDoc* doc : GetDocList()) {
    if (doc == first || doc == second) continue;
    ActivateDoc(doc);
    if (CCvGraphicsView* view = doc->GetActiveView()) view->SetViewModeA();
  }
  // Second before first, so that the first document is the active one when the windows are tiled;
  // it is activated once more afterwards to end up in front.
  ActivateDoc(second);
  ActivateDoc(first);
  TileMdiWindows(1);
  ActivateDoc(first);
}

void qmprxApp::TakePaneObjects(COleDispatchDriver*& driver, qmParolexEventSink*& sink, ITaskpaneView*& view) {
  driver = m_pPaneControl;
  sink = m_pPaneSink;
  view = m_pTaskPaneView;
  // Once the members are null, the destructor cannot release these objects again. CloseParolexPane
  // depends on this, because deleting the view can destroy this application while the caller still
  // holds all three.
  m_pPaneControl = nullptr;
  m_pPaneSink = nullptr;
  m_pTaskPaneView = nullptr;
}

void qmprxApp::OpenInTaskPane() {
  CResHandleScope resources;
  ICorvane* host = GetCorvaneApp();
  if (!host) return;
  const CString bitmap = GetDataFolder() + kPrxPaneBitmap;
  const CString toolTip = LoadResString(kPrxPaneToolTip);
  host->SetUserPreferenceToggle(kPrxToggleBeforePane, VARIANT_TRUE);

  if (m_pTaskPaneView) {
    // The member is about to receive a new pointer, so the reference to an earlier view is given
    // back first.
    m_pTaskPaneView->Release();
    m_pTaskPaneView = nullptr;
  }
  BSTR bitmapArg = SysAllocStringFrom(bitmap.str());
  BSTR tipArg = SysAllocStringFrom(toolTip.str());
  const HRESULT made = host->CreateTaskpaneView2(bitmapArg, tipArg, &m_pTaskPaneView);
  // The strings stay the caller's, so they are freed before the result is tested and no early
  // return can leak them.
  SysFreeString(bitmapArg);
  SysFreeString(tipArg);
  if (FAILED(made) || !m_pTaskPaneView) return;

  BSTR progId = SysAllocStringFrom(kPrxProgId);
  BSTR empty = SysAllocStringFrom("");
  IUnknown* control = nullptr;
  m_pTaskPaneView->AddControl(progId, empty, &control);
  SysFreeString(progId);
  SysFreeString(empty);
  // Leaving here keeps the new view in the member; the next call or the destructor releases it.
  if (!control) return;
  IDispatch* dispatch = nullptr;
  control->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&dispatch));
  control->Release();
  if (!dispatch) return;
  // The earlier driver is replaced only once the new control has yielded a dispatch interface, so
  // a failed attempt leaves the old driver and sink in place.
  delete m_pPaneControl;
  // The driver keeps the reference the query gave.
  m_pPaneControl = new COleDispatchDriver(dispatch, true);
  if (qmParolexEventSink* old = m_pPaneSink) {
    m_pPaneSink = nullptr;
    old->Disconnect();
    old->InternalRelease();
  }
  // The sink connects itself in its constructor and stands before the connect call below, so a
  // close event raised during that call is already followed.
  m_pPaneSink = new qmParolexEventSink(dispatch);

  IUnknown* hostUnknown = nullptr;
  host->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&hostUnknown));
  m_pPaneControl->InvokeHelper(kPrxDispConnect, DISPATCH_METHOD, {halvory::com::Variant::Unknown(hostUnknown)});
  // The query's reference is needed only for the duration of the call and is given back here;
  // after a failed query the pointer is still null and there is nothing to release.
  if (hostUnknown) hostUnknown->Release();
}
