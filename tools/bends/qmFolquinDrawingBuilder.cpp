/*
 * Builds the bend-sequence drawings of a part through the host: for a body with a flat pattern or
 * process bends, one sheet of the flat state, then a sheet per bend. Build walks its copy of the
 * part records and opens a drawing per record or per body; BuildBody derives a chain of part
 * configurations, each from the one before, and AddSheet draws four views of the configuration
 * just shown. The steps share m_part, m_drawing and the host's selection and active configuration,
 * so their order matters. When memory runs short, part and drawing are saved, closed and opened
 * again, after which every held feature must be bound again by name. Cancelling and running out of
 * memory end the run early.
 */
#include "tools/bends/qmFolquinDrawingBuilder.h"

#include <sys/stat.h>

#include "framework/BstrArg.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ISheet.h"
#include "platform/host/IView.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Memory.h"
#include "tools/bends/FolquinIds.h"
#include "tools/bends/qmFolquinApp.h"
#include "ui/CProgressWnd.h"
#include "ui/ResourceStrings.h"

using halvory::com::ComPtr;

namespace {

// Strings of the language library.
enum : int {
  kFlqBuildStrCaption = 103, kFlqBuildStrNamedView = 130, kFlqBuildStrBaseView = 131, kFlqBuildStrProgress = 142,
  kFlqBuildStrStepOf = 143, kFlqBuildStrAddingSheet = 144, kFlqBuildStrSaving = 145, kFlqBuildStrNewDrawing = 146,
  kFlqBuildStrLowMemory = 152, kFlqBuildStrOutOfMemory = 153, kFlqBuildStrNoTemplate = 159,
};

// Host numbers the builder passes.
constexpr long kFlqTemplatePreference = 10;
constexpr long kFlqPaperUserDefined = 12;
constexpr long kFlqTemplateCustom = 12;
constexpr double kFlqNewDrawingSize = 0.4;
constexpr long kFlqStepConfigurationOptions = 64;
constexpr long kFlqOpenSilent = 1;
constexpr long kFlqSaveSilent = 1;
constexpr long kFlqSaveAsOptions = 4;
constexpr long kFlqDocPart = 1;
constexpr long kFlqDocDrawing = 3;

// The document settings the drawing takes from the part, in order: integers, with the toggles
// marked.
struct FolquinSetting {
  long id;
  bool toggle;
};
// The flag picks which pair of host calls reads and writes the setting, so an id must be listed
// with its own kind: 62 and 252 go through the toggle calls, the others through the integer calls.
constexpr FolquinSetting kFlqCopiedSettings[] = {
    {263, false}, {47, false}, {49, false}, {48, false}, {50, false}, {62, true},   {51, false}, {52, false}, {254, false},
    {256, false}, {255, false}, {257, false}, {252, true}, {258, false}, {261, false}, {259, false}, {260, false}, {262, false},
};

// Gives a reference of its own to another interface of the same object. A null object or an
// interface it does not have gives an empty pointer, so callers test the result instead of an
// error code.
template <class T>
ComPtr<T> FolquinQuery(IUnknown* object) {
  ComPtr<T> out;
  if (object) object->QueryInterface(IID_OF(T), reinterpret_cast<void**>(out.Put()));
  return out;
}

// Borrowed pointer: callers use it without releasing it, and must test it, as it is null while
// there is no application object.
ICorvane* FolquinHost() {
  qmFolquinApp* app = GetFlqApp();
  return app ? app->GetCorvaneApp() : nullptr;
}

CString FolquinFeatureName(IFeature* feature) {
  BSTR name = nullptr;
  if (feature) feature->GetName(&name);
  return TakeBstr(name);
}

CString FolquinViewName(IView* view) {
  BSTR name = nullptr;
  if (view) view->GetName2(&name);
  return TakeBstr(name);
}

// Only a regular file counts. A folder of that name does not, and an empty path is turned down
// before stat is asked.
bool FolquinBuilderFileExists(const CString& path) {
  struct stat status;
  return !path.IsEmpty() && ::stat(path.str().c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Several host calls here take no feature, body or view and work on the current selection, so this
// has to run immediately before them. The outcome is not reported to the caller.
void FolquinSelect(IModelDoc2* doc, const CString& name, const char* type) {
  ComPtr<IModelDocExtension> extension;
  if (doc) doc->GetExtension(extension.Put());
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (extension) extension->SelectByID2(BstrArg(name), BstrArg(CString(type)), 0, 0, 0, VARIANT_FALSE, 0, nullptr, 0, &ok);
}

// The middle of the box, where a view is placed: left 10 and right 30 give 10 + 20 / 2 = 20.
double FolquinCentreX(const qmFolquinBox& q) { return q.left + (q.right - q.left) / 2; }
double FolquinCentreY(const qmFolquinBox& q) { return q.bottom + (q.top - q.bottom) / 2; }

}  // namespace

// ---- Memory -------------------------------------------------------------------------------------

void qmFolquinMemoryMonitor::Init() {
  // Windows needs dwLength filled in before the call, which fails without it. A failed reading
  // leaves the total at 0, which MemoryShort takes as "not short".
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  m_dTotalPhysicalMemory = GlobalMemoryStatusEx(&status) ? double(status.ullTotalPhys) : 0.0;
}

// On failure `bytes` keeps its old value, so the result must be tested before the number is used.
bool qmFolquinMemoryMonitor::GetAvailablePhysicalMemory(double& bytes) const {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  const bool ok = GlobalMemoryStatusEx(&status) != FALSE;
  if (ok) bytes = double(status.ullAvailPhys);
  return ok;
}

// ---- The builder ----------------------------------------------------------------------------------

qmFolquinDrawingBuilder::qmFolquinDrawingBuilder(IModelDoc2* part, const std::list<CQMBendPart>& parts,
                                                 const CString& sheetFormat, const CString& secondPath,
                                                 unsigned long runNumber, int allInOne, int saveToFiles, bool silent)
    : m_part(part),
      m_parts(parts.begin(), parts.end()),
      m_strSheetFormat(sheetFormat),
      m_strSecondPath(secondPath),
      m_bAllInOne(allInOne),
      m_bSaveToFiles(saveToFiles),
      m_bSilent(silent) {
  // Kept as text because it ends the name of every step configuration; see
  // CreateStepConfiguration.
  m_strRunNumber.Format("%ld", long(runNumber));
  if (!m_bSilent) {
    CResHandleScope scope;
    m_pProgress = new CProgressWnd;
    m_pProgress->ShowModal(LoadResString(kFlqBuildStrProgress), FALSE);
  }
  m_memory.Init();
  qmFolquinApp* app = GetFlqApp();
  const qmFolquinOptions* options = app ? app->GetOptions() : nullptr;
  // The option is a percentage, 10 when there are no options: 10 becomes 0.10, the share of
  // physical memory below which MemoryShort reports a shortage.
  m_dMemoryFactor = (options ? options->memoryFactor : 10) / 100.0;
}

qmFolquinDrawingBuilder::~qmFolquinDrawingBuilder() {
  // Destroying the window enables the host's window again.
  delete m_pProgress;
  m_pProgress = nullptr;
}

// Each entry is a new reference that the caller must release. The builder keeps its own references
// in m_drawingList.
std::vector<IModelDoc*> qmFolquinDrawingBuilder::Drawings() const {
  std::vector<IModelDoc*> out;
  for (const auto& d : m_drawingList) {
    ComPtr<IModelDoc> doc = FolquinQuery<IModelDoc>(d.Get());
    if (doc) out.push_back(doc.Detach());
  }
  return out;
}

void qmFolquinDrawingBuilder::Pump() {
  if (m_pProgress) m_pProgress->PumpMessages(TRUE);
}

bool qmFolquinDrawingBuilder::Cancelled() const { return m_pProgress && m_pProgress->IsCancelled(); }

void qmFolquinDrawingBuilder::StepProgress(int steps) {
  if (!m_pProgress) return;
  for (int i = 0; i < steps; ++i) m_pProgress->Step();
}

void qmFolquinDrawingBuilder::ProgressText(int id, const CString& argument) {
  if (!m_pProgress) return;
  CResHandleScope scope;
  // Names and paths go in as arguments: a "%" in them is text, not a format.
  m_pProgress->SetText("%s%s", LoadResString(id).str().c_str(), argument.str().c_str());
}

// The host's answer is dropped, so code that needs to know which configuration is really shown
// asks ActiveConfigurationName afterwards.
void qmFolquinDrawingBuilder::ShowConfiguration(const CString& name) {
  ComPtr<IModelDoc> doc = FolquinQuery<IModelDoc>(m_part.Get());
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (doc) doc->ShowConfiguration2(BstrArg(name), &ok);
}

CString qmFolquinDrawingBuilder::ActiveConfigurationName() const {
  ComPtr<IConfiguration> configuration;
  if (ComPtr<IModelDoc> doc = FolquinQuery<IModelDoc>(m_part.Get())) doc->GetActiveConfiguration(configuration.Put());
  BSTR name = nullptr;
  if (configuration) configuration->GetName(&name);
  return TakeBstr(name);
}

long qmFolquinDrawingBuilder::Build() {
  // The range is one step per body plus one per bend: two bodies with 3 and 2 bends make 4 + 3 =
  // 7. The steps taken below and in BuildBody follow the same count, so a change to one needs the
  // other changed too.
  long total = 0;
  for (const CQMBendPart& part : m_parts)
    for (const CQMBendBody& body : part.GetBodies()) total += long(body.GetBends().size()) + 1;
  if (m_pProgress) m_pProgress->SetRange(0, int(total), 1);
  for (const CQMBendPart& record : m_parts) {
    ComPtr<IPartDoc> partInterface = FolquinQuery<IPartDoc>(m_part.Get());
    m_drawing.Reset();
    bool created = false;
    const auto& bodies = record.GetBodies();
    size_t i = 0;
    for (auto it = bodies.begin(); it != bodies.end(); ++it, ++i) {
      if (!m_bSilent) {
        StepProgress();
        Pump();
        if (Cancelled()) return kFlqBuildCancelled;
      }
      // With everything in one drawing only the first body of a record gets here; otherwise each
      // body does. m_drawing was emptied at the start of the record, so a record does not continue
      // on the drawing of the one before.
      if (!m_bAllInOne || !created) {
        m_drawing.Reset();
        ProgressText(kFlqBuildStrNewDrawing);
        const long r = NewDrawing();
        if (r != 0) return r;
        CopyDocumentSettings(m_part.Get(), FolquinQuery<IModelDoc2>(m_drawing.Get()).Get());
        created = true;
      }
      // NewDrawing also returns 0 when the host made no document, so success is judged by the
      // pointer; a body without a drawing is passed over.
      if (!m_drawing) continue;
      // BuildBody and RebindFeatures change the body they are given, while the records in m_parts
      // are read-only here, so each body is worked on as a copy.
      CQMBendBody copy = *it;
      int ok = 1;
      if (partInterface && i > 0) {
        // The part may have been opened again since the last body.
        partInterface = FolquinQuery<IPartDoc>(m_part.Get());
        ok = partInterface ? RebindFeatures(partInterface.Get(), copy) : 0;
      }
      if (ok) {
        BuildBody(copy);
        if (!m_bSilent) {
          Pump();
          if (Cancelled()) return kFlqBuildCancelled;
        }
        // BuildBody returns nothing; this flag is how a memory stop inside a step reaches the
        // caller. The drawing is then left without FinishDrawing.
        if (m_bAborted) return kFlqBuildOutOfMemory;
        // A drawing shared by three bodies is finished when i is 2, after the last sheets are in,
        // and takes the file of that last body. With a drawing per body each is finished at once.
        if (!m_bAllInOne || i + 1 == bodies.size()) FinishDrawing(copy.GetDrawingFile());
      } else if (!m_bSilent) {
        // The body's own step was taken at the top of the loop; its bends are added here so that
        // the bar still reaches the total.
        StepProgress(int(copy.GetBends().size()));
      }
    }
  }
  return kFlqBuildDone;
}

// Opens a drawing from the host's template, gives its first sheet the chosen format and works out
// the four view areas. Only a missing template gives a code other than 0; when the host makes no
// document the result is 0 and m_drawing stays empty.
long qmFolquinDrawingBuilder::NewDrawing() {
  ICorvane* host = FolquinHost();
  if (!host) return 0;
  BSTR preference = nullptr;
  host->GetUserPreferenceStringValue(kFlqTemplatePreference, &preference);
  const CString templatePath = TakeBstr(preference);
  if (!FolquinBuilderFileExists(templatePath)) {
    if (!m_bSilent) {
      CResHandleScope scope;
      ::MessageBox(nullptr, LoadResString(kFlqBuildStrNoTemplate), LoadResString(kFlqBuildStrCaption), MB_OK);
    }
    return kFlqBuildNoTemplate;
  }
  ComPtr<IModelDoc2> doc;
  host->NewDocument2(BstrArg(templatePath), kFlqPaperUserDefined, kFlqNewDrawingSize, kFlqNewDrawingSize, doc.Put());
  if (!doc) return 0;
  m_drawing = FolquinQuery<IDrawingDoc>(doc.Get());
  if (!m_drawing) return 0;
  // Listed before the sheet is set up, so Drawings includes it from here on and
  // ReplaceCurrentDrawing can find it by its pointer.
  m_drawingList.push_back(m_drawing);
  ComPtr<ISheet> sheet;
  m_drawing->GetCurrentSheet(sheet.Put());
  BSTR sheetName = nullptr;
  if (sheet) sheet->GetName(&sheetName);
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Sets up the sheet the new document already has. AddSheet uses this one for the first sheet and
  // passes the same format and numbers to NewSheet4 for the later ones, so the two calls must be
  // changed together.
  m_drawing->SetupSheet5(BstrArg(TakeBstr(sheetName)), kFlqPaperUserDefined, kFlqTemplateCustom, 1, 1, VARIANT_TRUE,
                         BstrArg(m_strSheetFormat), 0, 0, BstrArg(CString()), VARIANT_FALSE, &ok);
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  if (ComPtr<IModelDoc> view = FolquinQuery<IModelDoc>(doc.Get())) view->WindowRedraw();
  sheet.Reset();
  // Fetched again so that the size and title block are read after the format is applied. The
  // quadrants made from them serve all sheets of this drawing.
  m_drawing->GetCurrentSheet(sheet.Put());
  ChooseSheetGeometry(sheet.Get());
  FolquinQuadrants(m_sheetGeometry, m_quadrants);
  return 0;
}

void qmFolquinDrawingBuilder::CopyDocumentSettings(IModelDoc2* part, IModelDoc2* drawing) {
  ComPtr<IModelDoc> from = FolquinQuery<IModelDoc>(part), to = FolquinQuery<IModelDoc>(drawing);
  if (!from || !to) return;
  for (const FolquinSetting& s : kFlqCopiedSettings) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (s.toggle) {
      VARIANT_BOOL value = VARIANT_FALSE;
      from->GetUserPreferenceToggle(s.id, &value);
      to->SetUserPreferenceToggle(s.id, value, &ok);
    } else {
      long value = 0;
      from->GetUserPreferenceIntegerValue(s.id, &value);
      to->SetUserPreferenceIntegerValue(s.id, value, &ok);
    }
  }
}

// Draws the flat state, then one step per bend. A step's configuration derives from that of the
// step before, so it needs a single change: with bends A, B and C, step 2 inherits A already bent
// and bends only B. A break leaves the remaining bends without sheets, but the starting
// configuration is still shown again at the end.
void qmFolquinDrawingBuilder::BuildBody(CQMBendBody& body) {
  const CString start = ActiveConfigurationName();
  ComPtr<IConfigurationManager> manager;
  if (m_part) m_part->GetConfigurationManager(manager.Put());
  CString current = start;
  // GetFeature hands out a reference, and Attach takes it over without adding another; a plain
  // assignment would leave one unreleased.
  ComPtr<IFeature> flat = ComPtr<IFeature>::Attach(body.GetFlatPattern().GetFeature());
  ComPtr<IFeature> process = ComPtr<IFeature>::Attach(body.GetProcessBends().GetFeature());
  // Variant A folds a flat pattern by suppressing its bends one by one; variant B bends the
  // process bends back one by one after laying them all flat.
  const bool variantA = bool(flat);
  if (variantA || process) {
    AddSheet(variantA ? body.GetFlatPattern().GetName() : body.GetProcessBends().GetName(), true, body.GetName(), start);
    ComPtr<IPartDoc> partInterface = FolquinQuery<IPartDoc>(m_part.Get());
    // A feature that cannot be found by name stops the body here, with its overview sheet made but
    // no steps.
    bool go = partInterface && RebindFeatures(partInterface.Get(), body);
    if (go && !m_bSilent) {
      Pump();
      go = !Cancelled();
    }
    // AddSheet shows the starting configuration again after the overview, so this is normally the
    // parent of step 1.
    if (go) current = ActiveConfigurationName();
    const auto& bends = body.GetBends();
    long j = 0;
    for (auto it = bends.begin(); go && it != bends.end(); ++it, ++j) {
      if (!m_bSilent) {
        Pump();
        if (Cancelled()) break;
      }
      ComPtr<IFeature> feature = ComPtr<IFeature>::Attach(it->GetFeature());
      bool reopened = false;
      const bool ok = CreateStepConfiguration(j + 1, feature.Get(), manager, current, body, reopened);
      // A low-memory reopening opens the part without its window, so a stop after one has to show
      // the part again; the flag also covers the silent case, where nothing was closed.
      if (m_bAborted) {
        ShowConfiguration(start);
        if (ComPtr<IModelDoc> doc = FolquinQuery<IModelDoc>(m_part.Get())) doc->SetVisible(VARIANT_TRUE);
        break;
      }
      if (!ok) break;
      // The wrappers were bound again to the reopened part.
      if (reopened) feature = ComPtr<IFeature>::Attach(it->GetFeature());
      // Only step 1 lays the body flat, after its configuration is made and before the first bend
      // is bent. The later steps inherit the flat state from their parents. Action 1 unsuppresses
      // the flat pattern; action 0 suppresses the process bends.
      if (j == 0) {
        if (variantA) {
          ComPtr<IFeature> flatNow = ComPtr<IFeature>::Attach(body.GetFlatPattern().GetFeature());
          SetFeatureSuppression(flatNow.Get(), 1);
        } else {
          for (const CQMBendFeature& bend : bends) {
            ComPtr<IFeature> f = ComPtr<IFeature>::Attach(bend.GetFeature());
            SetFeatureSuppression(f.Get(), 0);
          }
        }
      }
      if (!m_bSilent) {
        Pump();
        if (Cancelled()) break;
      }
      // Suppressing a bend of the flat pattern folds it, whereas a process bend folds when it is
      // unsuppressed, hence the opposite actions. The change is made in the active configuration,
      // whose name then serves as the sheet name and as the next parent.
      SetFeatureSuppression(feature.Get(), variantA ? 0 : 1);
      current = ActiveConfigurationName();
      if (!m_bSilent) {
        Pump();
        if (Cancelled()) break;
      }
      AddSheet(current, false, body.GetName(), start);
      if (!m_bSilent) {
        StepProgress();
        Pump();
        if (Cancelled()) break;
      }
    }
  }
  ShowConfiguration(start);
  if (!m_bReopened) return;
  // After a low-memory route every body ends with its part and drawing saved, closed and open
  // again.
  ICorvane* host = FolquinHost();
  ComPtr<IModelDoc2> drawingDoc = FolquinQuery<IModelDoc2>(m_drawing.Get());
  if (!host || !m_part || !drawingDoc) return;
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_part->Save3(kFlqSaveSilent, &errors, &warnings, &ok);
  drawingDoc->Save3(kFlqSaveSilent, &errors, &warnings, &ok);
  drawingDoc.Reset();
  const CString drawingFile = body.GetDrawingFile();
  ComPtr<IModelDoc2> drawing, part;
  CloseAndReopen(drawingFile, CString(), false, drawing, part);
  for (IModelDoc2* d : {drawing.Get(), part.Get()})
    if (ComPtr<IModelDoc> visible = FolquinQuery<IModelDoc>(d)) visible->SetVisible(VARIANT_TRUE);
  ComPtr<IModelDoc2> active;
  host->ActivateDoc3(BstrArg(drawingFile), VARIANT_TRUE, &errors, active.Put());
  if (part) m_part = part;
  ReplaceCurrentDrawing(FolquinQuery<IDrawingDoc>(active ? active.Get() : drawing.Get()));
}

// Closes both documents by title and opens them again by path. `drawing` and `part` stay empty
// when the host is missing or an opening fails, so callers test them. m_part and m_drawing are not
// touched: the caller must replace them and bind the features again.
void qmFolquinDrawingBuilder::CloseAndReopen(const CString& drawingFile, const CString& configuration, bool partInvisible,
                                             ComPtr<IModelDoc2>& drawing, ComPtr<IModelDoc2>& part) {
  ICorvane* host = FolquinHost();
  if (!host) return;
  ComPtr<IModelDoc> partDoc = FolquinQuery<IModelDoc>(m_part.Get()), drawingModel = FolquinQuery<IModelDoc>(m_drawing.Get());
  // Titles and the part's path are read first, since the closed documents can no longer be asked
  // for them.
  BSTR partTitle = nullptr, partPath = nullptr, drawingTitle = nullptr;
  if (partDoc) {
    partDoc->GetTitle(&partTitle);
    partDoc->GetPathName(&partPath);
  }
  if (drawingModel) drawingModel->GetTitle(&drawingTitle);
  const CString partName = TakeBstr(partTitle), partFile = TakeBstr(partPath), drawingName = TakeBstr(drawingTitle);
  partDoc.Reset();
  drawingModel.Reset();
  host->CloseDoc(BstrArg(partName));
  host->CloseDoc(BstrArg(drawingName));
  long errors = 0, warnings = 0;
  host->OpenDoc6(BstrArg(drawingFile), kFlqDocDrawing, kFlqOpenSilent, BstrArg(CString()), &errors, &warnings, drawing.Put());
  // This setting names a document type, not a document, so it is turned off only around this one
  // opening and turned back on at once; otherwise parts opened later would also come without a
  // window.
  if (partInvisible) host->DocumentVisible(VARIANT_FALSE, kFlqDocPart);
  host->OpenDoc6(BstrArg(partFile), kFlqDocPart, kFlqOpenSilent, BstrArg(configuration), &errors, &warnings, part.Put());
  if (partInvisible) host->DocumentVisible(VARIANT_TRUE, kFlqDocPart);
}

void qmFolquinDrawingBuilder::ReplaceCurrentDrawing(const ComPtr<IDrawingDoc>& drawing) {
  // The list keeps the documents that are open: a drawing opened again takes its old place.
  for (auto& d : m_drawingList)
    if (d == m_drawing) d = drawing;
  // Must follow the loop, which finds the old entry by comparing with m_drawing.
  m_drawing = drawing;
}

// A reading that fails counts as enough memory, and the test for a total above 0 guards the
// division. With a factor of 0.10 and 16 GB in all, 1.5 GB free gives about 0.094 and is short; 2
// GB gives 0.125 and is not.
bool qmFolquinDrawingBuilder::MemoryShort() {
  if (!m_memory.GetAvailablePhysicalMemory(m_dAvailableMemory)) return false;
  return m_memory.m_dTotalPhysicalMemory > 0 && m_dAvailableMemory / m_memory.m_dTotalPhysicalMemory < m_dMemoryFactor;
}

// Makes the configuration of step `n` under `parent`, going through the low-memory route first if
// needed. False means that the body gets no more steps; m_bAborted tells whether the whole run
// stops too. After `reopened` comes back true, feature pointers the caller took earlier belong to
// the closed part.
bool qmFolquinDrawingBuilder::CreateStepConfiguration(long n, IFeature* feature, ComPtr<IConfigurationManager>& manager,
                                                      const CString& parent, CQMBendBody& body, bool& reopened) {
  reopened = false;
  // Taken as text now, because the feature may belong to a closed part by the time the name is
  // used.
  const CString bendName = FolquinFeatureName(feature);
  ProgressText(kFlqBuildStrStepOf, bendName);
  CString name;
  {
    CResHandleScope scope;
    // For step 2 of the bend "EdgeBend1" in run 3 this gives "2_", the word for step, then
    // "_EdgeBend1_3". The document picks the run number by testing its planned step names against
    // the part, so this pattern has to match those names.
    name.Format("%ld_%s_%s_%s", n, LoadResString(kFlqStrStep).str().c_str(), bendName.str().c_str(),
                m_strRunNumber.str().c_str());
  }
  bool ok = true;
  if (MemoryShort()) {
    // Nobody can be asked in a silent run, so a shortage ends it.
    if (m_bSilent) {
      m_bAborted = 1;
      return false;
    }
    CResHandleScope scope;
    // Asked once for the whole run: after one OK, later shortages reopen the documents without a
    // question.
    if (!m_bLowMemoryAsked) {
      if (::MessageBox(nullptr, LoadResString(kFlqBuildStrLowMemory), LoadResString(kFlqBuildStrCaption),
                       MB_TASKMODAL | MB_ICONQUESTION | MB_OKCANCEL) != IDOK) {
        m_bAborted = 1;
        return false;
      }
      m_bLowMemoryAsked = 1;
    }
    m_bReopened = 1;
    ok = ReopenDocuments(parent, body) != 0;
    reopened = true;
    // Measured again because reopening may not free enough; a second shortage gives up instead of
    // reopening over and over.
    if (MemoryShort()) {
      ::MessageBox(nullptr, LoadResString(kFlqBuildStrOutOfMemory), LoadResString(kFlqBuildStrCaption),
                   MB_TASKMODAL | MB_ICONERROR | MB_OK);
      m_bAborted = 1;
      return false;
    }
  }
  if (!ok) return false;
  // The manager came from the part that was closed. It is passed by reference, so the caller's
  // later steps get the new one as well.
  if (reopened) {
    manager.Reset();
    if (m_part) m_part->GetConfigurationManager(manager.Put());
  }
  ComPtr<IConfiguration> configuration;
  if (manager)
    manager->AddConfiguration2(BstrArg(name), BstrArg(CString()), BstrArg(CString()), kFlqStepConfigurationOptions,
                               BstrArg(parent), BstrArg(CString()), configuration.Put());
  return bool(configuration);
}

// Action 0 suppresses, any other value unsuppresses. The feature serves only to give its name,
// which is selected in m_part, because the edit calls act on the selection.
void qmFolquinDrawingBuilder::SetFeatureSuppression(IFeature* feature, int action) {
  if (!feature || !m_part) return;
  FolquinSelect(m_part.Get(), FolquinFeatureName(feature), "BODYFEATURE");
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (action == 0) m_part->EditSuppress2(&ok);
  else m_part->EditUnsuppress2(&ok);
}

// Looks the body's features up by name in `part` and points the wrappers at what is found. The
// result is 0 as soon as one is missing, and the body must then not be used for further steps.
int qmFolquinDrawingBuilder::RebindFeatures(IPartDoc* part, CQMBendBody& body) {
  if (!part) return 0;
  auto rebind = [&](CQMBendFeature& wrapper) {
    ComPtr<IFeature> held = ComPtr<IFeature>::Attach(wrapper.GetFeature());
    // A wrapper without a feature is in order: a body may have no flat pattern, for example.
    if (!held) return true;
    ComPtr<IFeature> found;
    part->FeatureByName(BstrArg(wrapper.GetName()), found.Put());
    if (!found) return false;
    wrapper.SetFeature(found.Get());
    return true;
  };
  for (CQMBendFeature* wrapper : {&body.FlatPatternWrapper(), &body.FlattenBendsWrapper(), &body.ProcessBendsWrapper(),
                                  &body.SheetMetalWrapper()})
    if (!rebind(*wrapper)) return 0;
  // Worked on as a separate list and put back only when every bend was found, so a failure does
  // not replace the body's list with a partly bound one.
  CQMBendBody::BendList bends = body.GetBends();
  for (CQMBendFeature& bend : bends) {
    ComPtr<IFeature> found;
    part->FeatureByName(BstrArg(bend.GetName()), found.Put());
    if (!found) return 0;
    bend.SetFeature(found.Get());
  }
  body.SetBends(bends);
  return 1;
}

// Both documents are saved before they are closed, which keeps the configurations and sheets made
// so far. The drawing is written to the body's file even when the drawings are not to be saved,
// because it can only be opened again from a file.
int qmFolquinDrawingBuilder::ReopenDocuments(const CString& parent, CQMBendBody& body) {
  ICorvane* host = FolquinHost();
  ComPtr<IModelDoc2> drawingDoc = FolquinQuery<IModelDoc2>(m_drawing.Get());
  if (!host || !drawingDoc || !m_part) return 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  drawingDoc->ForceRebuild3(VARIANT_TRUE, &ok);
  long errors = 0, warnings = 0;
  m_part->Save3(kFlqSaveSilent, &errors, &warnings, &ok);
  drawingDoc->SaveAs4(BstrArg(body.GetDrawingFile()), kFlqSaveAsOptions, &errors, &warnings, &ok);
  drawingDoc.Reset();
  // The part opens without its window, directly in the configuration the next step derives from.
  ComPtr<IModelDoc2> drawing, part;
  CloseAndReopen(body.GetDrawingFile(), parent, true, drawing, part);
  if (drawing) ReplaceCurrentDrawing(FolquinQuery<IDrawingDoc>(drawing.Get()));
  // Taken even when the part did not open: the methods that use m_part test it, so they do nothing
  // instead of calling the closed document.
  m_part = part;
  ComPtr<IPartDoc> partInterface = FolquinQuery<IPartDoc>(part.Get());
  if (drawing && part && partInterface) return RebindFeatures(partInterface.Get(), body);
  return 0;
}

// With saving on, the drawing is rebuilt and written to `path`. Without it, the path only supplies
// the document's title and this method writes no file.
void qmFolquinDrawingBuilder::FinishDrawing(const CString& path) {
  ComPtr<IModelDoc2> doc = FolquinQuery<IModelDoc2>(m_drawing.Get());
  if (!doc) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (m_bSaveToFiles) {
    ProgressText(kFlqBuildStrSaving, path);
    doc->ForceRebuild3(VARIANT_TRUE, &ok);
    long errors = 0, warnings = 0;
    doc->SaveAs4(BstrArg(path), kFlqSaveAsOptions, &errors, &warnings, &ok);
    return;
  }
  if (ComPtr<IModelDoc> titled = FolquinQuery<IModelDoc>(doc.Get()))
    titled->SetTitle2(BstrArg(CPathSplitter(path).GetFileTitle()), &ok);
  doc->ForceRebuild3(VARIANT_TRUE, &ok);
}

// ---- Sheets and views -------------------------------------------------------------------------------

void qmFolquinDrawingBuilder::ChooseSheetGeometry(ISheet* sheet) {
  // The host's lengths are multiplied by 1000 for FolquinSheetArea, so a width of 0.42 goes in as
  // 420. A sheet without title block measures passes null for the block's top.
  double width = 0, height = 0;
  if (sheet) sheet->GetSize(&width, &height);
  double measures[4] = {};
  VARIANT_BOOL has = VARIANT_FALSE;
  if (sheet) sheet->GetTitleBlockMeasures(measures, &has);
  const double titleTop = measures[1];
  m_sheetGeometry = FolquinSheetArea(CPathSplitter(m_strSheetFormat).GetFileTitle(), width * 1000, height * 1000,
                                     has ? &titleTop : nullptr);
}

// Adds one sheet with four views: base, right, below and a named view. For a step, `name` is both
// the configuration and the sheet name; for the overview it is a provisional sheet name, and
// `start` is the configuration the flat view is made from and the one shown again at the end.
void qmFolquinDrawingBuilder::AddSheet(const CString& name, bool overview, const CString& bodyName, const CString& start) {
  ProgressText(kFlqBuildStrAddingSheet);
  // The model view call further down takes a path and a view name but no configuration, so the
  // step's configuration has to be showing first.
  if (!overview) ShowConfiguration(name);
  if (!m_drawing) return;
  long views = 0;
  m_drawing->GetViewCount(&views);
  VARIANT_BOOL ok = VARIANT_FALSE;
  // A count of 1 is taken as a drawing that has no model views yet, whose existing sheet is used;
  // any other count gets a new sheet.
  if (views != 1)
    m_drawing->NewSheet4(BstrArg(name), kFlqPaperUserDefined, kFlqTemplateCustom, 1, 1, VARIANT_TRUE,
                         BstrArg(m_strSheetFormat), 0, 0, BstrArg(CString()), &ok);
  ComPtr<ISheet> sheet;
  m_drawing->GetCurrentSheet(sheet.Put());
  if (sheet) sheet->SetName(BstrArg(name), &ok);
  ComPtr<IModelDoc> partDoc = FolquinQuery<IModelDoc>(m_part.Get());
  BSTR pathText = nullptr;
  if (partDoc) partDoc->GetPathName(&pathText);
  const CString path = TakeBstr(pathText);
  ComPtr<IModelDoc2> drawingDoc = FolquinQuery<IModelDoc2>(m_drawing.Get());
  CString namedView, baseView;
  {
    CResHandleScope scope;
    namedView = LoadResString(kFlqBuildStrNamedView);
    baseView = LoadResString(kFlqBuildStrBaseView);
  }
  ComPtr<IView> base, right, below, named;
  // The flat pattern call takes no body, so the wanted one is selected in the part first.
  if (overview) {
    FolquinSelect(m_part.Get(), bodyName, "SOLIDBODY");
    m_drawing->CreateFlatPatternViewFromModelView3(BstrArg(path), BstrArg(start), FolquinCentreX(m_quadrants[0]),
                                                   FolquinCentreY(m_quadrants[0]), 0, VARIANT_FALSE, VARIANT_FALSE,
                                                   base.Put());
    if (base) base->SetShowBendNotes(VARIANT_TRUE, &ok);
  } else {
    m_drawing->CreateDrawViewFromModelView3(BstrArg(path), BstrArg(baseView), FolquinCentreX(m_quadrants[0]),
                                            FolquinCentreY(m_quadrants[0]), 0, base.Put());
  }
  const CString baseName = FolquinViewName(base.Get());
  // The unfolded views are projected from the selected view. The base is selected again before the
  // second call because making the first view may have changed the selection.
  FolquinSelect(drawingDoc.Get(), baseName, "DRAWINGVIEW");
  m_drawing->CreateUnfoldedViewAt3(FolquinCentreX(m_quadrants[2]), FolquinCentreY(m_quadrants[2]), 0, VARIANT_FALSE,
                                   below.Put());
  FolquinSelect(drawingDoc.Get(), baseName, "DRAWINGVIEW");
  m_drawing->CreateUnfoldedViewAt3(FolquinCentreX(m_quadrants[1]), FolquinCentreY(m_quadrants[1]), 0, VARIANT_FALSE,
                                   right.Put());
  // The flat view says which configuration it refers to. That one is shown, so that the named view
  // is also flat, and its name replaces the provisional sheet name.
  if (overview) {
    BSTR shown = nullptr;
    if (base) base->GetReferencedConfiguration(&shown);
    const CString configuration = TakeBstr(shown);
    ShowConfiguration(configuration);
    if (sheet) sheet->SetName(BstrArg(configuration), &ok);
  }
  m_drawing->CreateDrawViewFromModelView3(BstrArg(path), BstrArg(namedView), FolquinCentreX(m_quadrants[3]),
                                          FolquinCentreY(m_quadrants[3]), 0, named.Put());
  if (overview) ShowConfiguration(start);
  FitViews(sheet.Get(), base.Get(), right.Get(), below.Get(), named.Get());
}

// Gives all four views one scale and returns it. The sheet is set to 1:1 first, before the
// outlines are read, so the fits are measured from that state.
double qmFolquinDrawingBuilder::FitViews(ISheet* sheet, IView* base, IView* right, IView* below, IView* named) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (sheet) sheet->SetScale(1, 1, VARIANT_TRUE, VARIANT_TRUE, &ok);
  // The order has to match m_quadrants: 0 base, 1 right, 2 below, 3 named, the same areas AddSheet
  // placed the views in.
  IView* views[4] = {base, right, below, named};
  double fits[4] = {};
  const double* found[4] = {};
  // An entry of `found` stays null when its view is absent or cannot be measured, which keeps it
  // out of the choice of the common scale.
  for (int i = 0; i < 4; ++i)
    if (FitScale(views[i], m_quadrants[i], fits[i])) found[i] = &fits[i];
  // A view without width or height counts as missing, as a view the host did not make.
  const double s = FolquinCommonScale(found);
  for (IView* v : views)
    if (v) v->SetScaleDecimal(s, &ok);
  return s;
}

bool qmFolquinDrawingBuilder::FitScale(IView* view, const qmFolquinBox& quadrant, double& fit) {
  if (!view) return false;
  double outline[4] = {};
  double scale = 1.0;
  if (FAILED(view->GetOutline(outline)) || FAILED(view->GetScaleDecimal(&scale))) return false;
  // The outline holds left, bottom, right and top, so 0.1, 0.2, 0.3, 0.5 is a view 0.2 wide and
  // 0.3 high. The present scale goes along because the outline was measured at it.
  return FolquinFitScale(outline[2] - outline[0], outline[3] - outline[1], scale, quadrant.right - quadrant.left,
                         quadrant.top - quadrant.bottom, fit);
}
