/*
 * Carries one document through a bend sequence run. Run checks the document and collects its
 * sheet-metal bodies into m_treeOrderParts; RemoveSuppressedBends filters them and copies the
 * result to m_userOrderParts, the list the later steps read and reorder. An interactive run then
 * opens the page, and Finish closes it and generates if the page was accepted. Automation keeps
 * the records instead and works on them by body until GenerateForAutomation. Both ways meet in
 * Generate, which picks an unused run number and hands the records to qmFolquinDrawingBuilder.
 */
#include "tools/bends/qmFolquinCvDoc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "platform/com/Variant.h"
#include "platform/host/IBody2.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/mfc/UserAgent.h"
#include "tools/bends/FolquinIds.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmFolquinDrawingBuilder.h"
#include "tools/bends/qmPMPageFolquin.h"
#include "ui/ResourceStrings.h"

using halvory::com::ComPtr;

namespace {

// The extension of the drawings the tool names.
constexpr const char* kFlqDrawingExtension = ".crvdrw";

// A text through the host's message call; the answer is not used.
void FolquinHostMessage(int id) {
  qmFolquinApp* app = GetFlqApp();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  long answer = 0;
  if (host) host->SendMsgToUser2(BstrArg(LoadResString(id)), 1, 2, &answer);
}

std::vector<CString> FolquinConfigurationNames(IModelDoc* doc) {
  std::vector<CString> names;
  long count = 0;
  if (!doc || FAILED(doc->GetConfigurationCount(&count)) || count <= 0) return names;
  std::vector<BSTR> raw(size_t(count), nullptr);
  if (SUCCEEDED(doc->GetConfigurationNames(count, raw.data())))
    for (BSTR name : raw) names.push_back(TakeBstr(name));
  return names;
}

// A step configuration of an earlier generation: "<n>_<word>_<bend>_<run>", n and run
// decimal. Such a configuration suppresses bends by design.
bool FolquinIsStepConfiguration(const std::string& name, const std::string& word) {
  // With the word "Step", "2_Step_Bend1_3" gives i = 1, bend = 7 and last = 12, and the tail "3"
  // is all digits, so it matches.
  size_t i = 0;
  while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
  const std::string middle = "_" + word + "_";
  if (i == 0 || name.compare(i, middle.size(), middle) != 0) return false;
  const size_t bend = i + middle.size();
  // Searching from the end lets the bend name contain underscores itself. An empty bend name is
  // refused: in "2_Step__3" both bend and last are 7.
  const size_t last = name.rfind('_');
  if (last == std::string::npos || last <= bend || last + 1 >= name.size()) return false;
  return std::all_of(name.begin() + long(last) + 1, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool FolquinHasBodies(IModelDoc* doc) {
  ComPtr<IPartDoc> part;
  doc->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(part.Put()));
  if (!part) return false;
  VARIANT bodies;
  VariantInit(&bodies);
  part->GetBodies2(-1, VARIANT_FALSE, &bodies);
  bool any = false;
  if ((bodies.vt & VT_ARRAY) && bodies.parray) {
    // These starting bounds mean "no elements", so a bound that cannot be read does not make an
    // empty array look filled. Bounds 0 and 0 are one body.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(bodies.parray, 1, &low);
    SafeArrayGetUBound(bodies.parray, 1, &high);
    any = high >= low;
  }
  VariantClear(&bodies);
  return any;
}

bool FolquinAssemblyIsEmpty(IModelDoc* doc) {
  ComPtr<IConfiguration> configuration;
  doc->GetActiveConfiguration(configuration.Put());
  ComPtr<IComponent2> root;
  if (configuration) configuration->GetRootComponent3(VARIANT_TRUE, root.Put());
  long children = 0;
  if (root) root->GetChildrenCount(&children);
  // An assembly whose configuration or root component cannot be reached counts as empty too.
  return !root || children <= 0;
}

CString FolquinBodyName(IBody2* body) {
  ComPtr<IBody2Ex> named;
  if (body) body->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(named.Put()));
  BSTR name = nullptr;
  if (named) named->GetName(&name);
  return TakeBstr(name);
}

// COM identity: the two references reach one object.
bool FolquinSameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  // COM guarantees equal pointers for one object only when both are asked for IUnknown; two
  // IFeature pointers to the same feature may differ.
  ComPtr<IUnknown> ia, ib;
  a->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(ia.Put()));
  b->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(ib.Put()));
  return ia && ia == ib;
}

}  // namespace

bool FolquinEndsWithSeparator(const CString& folder) {
  return !folder.IsEmpty() && (folder.Right(1) == "/" || folder.Right(1) == "\\");
}

qmFolquinCvDoc::qmFolquinCvDoc(IModelDoc* doc) : CCvModelDoc(doc) {}

qmFolquinCvDoc::~qmFolquinCvDoc() {
  // The page was given a pointer to this document, so it goes first, while the records still
  // exist.
  delete m_pPage;
  m_pPage = nullptr;
  m_treeOrderParts.clear();
  m_userOrderParts.clear();
  ReleaseDrawings();
}

void qmFolquinCvDoc::ReleaseDrawings() {
  for (IModelDoc* d : m_drawings)
    if (d) d->Release();
  m_drawings.clear();
}

int qmFolquinCvDoc::Drop() {
  CCvApp* app = GetApp();
  return app ? app->OnDocDestroyNotify(this) : 0;
}

// Apart from the exit for a missing document, a refusal calls Drop and then returns a constant, so
// no member is touched after the application has been notified. Keep that order when adding a
// check. The silent flag suppresses messages and the page, not the checks; a never-saved document
// is refused at once in silent mode because nobody can be asked.
long qmFolquinCvDoc::Run(bool silent) {
  CResHandleScope scope;
  ComPtr<IModelDoc2> doc2 = ComPtr<IModelDoc2>::Attach(GetModelDoc2());
  IModelDoc* doc = GetModelDoc();
  if (!doc2 || !doc) return kFlqNoModelDoc;

  VARIANT_BOOL locked = VARIANT_FALSE;
  // A query that fails counts as not locked; the blocking state below is treated the same way.
  if (SUCCEEDED(doc->IsLocked(&locked)) && locked) {
    if (!silent) FolquinHostMessage(kFlqStrDocumentLocked);
    Drop();
    return kFlqDocumentLocked;
  }
  long blocking = 0;
  if (SUCCEEDED(doc->GetBlockingState(&blocking)) && blocking != 0) {
    if (!silent) FolquinHostMessage(kFlqStrDocumentBusy);
    Drop();
    return kFlqDocumentBusy;
  }

  if (GetPathName().IsEmpty()) {
    if (silent) {
      Drop();
      return kFlqNoSheetMetal;
    }
    if (AfxMessageBox(LoadResString(kFlqStrNeverSaved), MB_ICONWARNING | MB_YESNO) == IDYES) {
      qmFolquinApp* app = GetFlqApp();
      VARIANT_BOOL saved = VARIANT_FALSE;
      if (ICorvane* host = app ? app->GetCorvaneApp() : nullptr) host->RunCommand(620, BstrArg(CString()), &saved);
    }
    // The save flag decides whether the run goes on, not the user's answer or the command's
    // result: a document that still has unsaved changes ends the run.
    VARIANT_BOOL dirty = VARIANT_FALSE;
    doc->GetSaveFlag(&dirty);
    if (dirty) {
      Drop();
      return kFlqNoSheetMetal;
    }
  }

  long type = 0;
  doc->GetType(&type);
  if (type == 2) {
    if (FolquinAssemblyIsEmpty(doc)) {
      if (!silent) AfxMessageBox(LoadResString(kFlqStrEmptyDocument), MB_OK);
      Drop();
      return kFlqEmptyDocument;
    }
  } else if (type == 1) {
    if (!FolquinHasBodies(doc)) {
      if (!silent) AfxMessageBox(LoadResString(kFlqStrEmptyDocument), MB_OK);
      Drop();
      return kFlqEmptyDocument;
    }
    CQMBendPart part(doc2.Get());
    long others = 0;
    const long collected = part.CollectBodies(others);
    if (others == 1) m_bBodiesLeftOut = 1;
    // The list stores a copy that holds its own document reference, so the local part can go out
    // of scope.
    if (collected == 1) m_treeOrderParts.push_back(part);
  } else {
    if (!silent) AfxMessageBox(LoadResString(kFlqStrNotPartOrAssembly), MB_OK);
    Drop();
    return kFlqNotPartOrAssembly;
  }

  // Has to come before the page or any automation call, since it fills m_userOrderParts and sets
  // the flag tested next.
  RemoveSuppressedBends();
  if (m_bFlatPatternSuppressed == 1) {
    if (!silent) AfxMessageBox(LoadResString(kFlqStrFlatPatternSuppressed), MB_OK);
    Drop();
    return kFlqFlatPatternSuppressed;
  }
  // Interactive runs show the page; automation keeps the records for its calls.
  if (!m_treeOrderParts.empty()) {
    if (!silent) {
      CResHandleScope scope;
      qmFolquinApp* app = GetFlqApp();
      m_pPage = new qmPMPageFolquin(app ? app->GetCorvaneApp() : nullptr, this, LoadResString(kFlqStrPageTitle), 4623, 1);
    }
    return 0;
  }
  if (!silent) AfxMessageBox(LoadResString(kFlqStrNoSheetMetalBody), MB_OK);
  Drop();
  return kFlqNoSheetMetal;
}

// Filters the collected records in place and then publishes them as the user's order. A suppressed
// flat pattern stops the work at once: m_userOrderParts is then left as it was, and Run turns the
// flag into kFlqFlatPatternSuppressed.
void qmFolquinCvDoc::RemoveSuppressedBends() {
  std::vector<CString> names = FolquinConfigurationNames(GetModelDoc());
  // The step configurations an earlier generation left in the part suppress bends one after
  // another: they leave no bend out (else a part drawn once would list none the next time).
  const std::string word = LoadResString(kFlqStrStep).str();
  // These strings are allocated here and must be freed on both ways out of the method.
  std::vector<BSTR> raw;
  for (const CString& n : names)
    if (!FolquinIsStepConfiguration(n.str(), word)) raw.push_back(SysAllocStringFrom(n.str()));
  for (CQMBendPart& part : m_treeOrderParts) {
    for (CQMBendBody& record : part.GetBodies()) {
      CQMBendBody copy = record;
      ComPtr<IFeature> sheet = ComPtr<IFeature>::Attach(copy.GetFlatPattern().GetFeature());
      // "FlattenBends" stands in when the body has no flat pattern; with neither feature the
      // suppression test is passed over.
      if (!sheet) sheet = ComPtr<IFeature>::Attach(copy.GetFlattenBends().GetFeature());
      VARIANT_BOOL suppressed = VARIANT_FALSE;
      if (sheet && SUCCEEDED(sheet->IsSuppressed(&suppressed)) && suppressed) {
        m_bFlatPatternSuppressed = 1;
        for (BSTR b : raw) SysFreeString(b);
        return;
      }
      CQMBendBody::BendList bends = copy.GetBends();
      for (auto it = bends.begin(); it != bends.end();) {
        ComPtr<IFeature> feature = ComPtr<IFeature>::Attach(it->GetFeature());
        // Asked of every configuration of the part: a bend suppressed in the active one owns no
        // face and was never collected.
        std::vector<short> states(std::max<size_t>(raw.size(), 1), 0);
        // A bend is removed only on a definite answer. Without a feature, without ordinary
        // configurations or after a failed call, asked is false and the bend stays. With three
        // configurations, the states 0, 0, 1 remove it.
        const bool asked = feature && !raw.empty() &&
                           SUCCEEDED(feature->IsSuppressed2(3, long(raw.size()), raw.data(), states.data()));
        if (asked && std::any_of(states.begin(), states.end(), [](short s) { return s != 0; })) {
          // The iterator returned by erase already points at the next bend, so only the other
          // branch advances.
          it = bends.erase(it);
          m_bBendsLeftOut = 1;
        } else {
          ++it;
        }
      }
      // The loop edited copies, so the shortened list has to go back into the record for the
      // filter to take effect.
      copy.SetBends(bends);
      record = copy;
    }
  }
  for (BSTR b : raw) SysFreeString(b);
  // Copied after filtering, so both orders start out equal; SetBendOrder later changes just this
  // second list.
  m_userOrderParts = m_treeOrderParts;
}

int qmFolquinCvDoc::Finish() {
  delete m_pPage;
  m_pPage = nullptr;
  // These arguments count in automation mode alone; an interactive run replaces all four with the
  // document's members.
  if (m_bAccepted == 1) Generate(CString(), CString(), 1, 1);
  return Drop();
}

std::vector<CString> qmFolquinCvDoc::StepConfigurationNames(const CQMBendBody& body, unsigned long run) {
  CResHandleScope scope;
  const CString step = LoadResString(kFlqStrStep);
  std::vector<CString> names;
  // GetFeature hands out a reference: the pointers only say whether the features are there.
  ComPtr<IFeature> flat = ComPtr<IFeature>::Attach(body.GetFlatPattern().GetFeature());
  ComPtr<IFeature> process = ComPtr<IFeature>::Attach(body.GetProcessBends().GetFeature());
  // Entry 0 is named after the flat pattern, or after the "ProcessBends" feature when there is
  // none. With the word "Step", run 3, flat pattern "FP" and bends "B1" and "B2", the list is
  // "0_Step_FP_3", "1_Step_B1_3", "2_Step_B2_3".
  if (flat || process) {
    CString first;
    first.Format("%ld_%s_%s_%lu", 0L, step, flat ? body.GetFlatPattern().GetName() : body.GetProcessBends().GetName(), run);
    names.push_back(first);
  } else {
    // An empty name fills the place, so that bend k is still found at index k.
    names.push_back(CString());
  }
  long k = 0;
  for (const CQMBendFeature& bend : body.GetBends()) {
    CString name;
    name.Format("%ld_%s_%s_%lu", ++k, step, bend.GetName(), run);
    names.push_back(name);
  }
  return names;
}

unsigned long qmFolquinCvDoc::ChooseRunNumber() {
  const std::vector<CString> existing = FolquinConfigurationNames(GetModelDoc());
  for (;;) {
    // Raised before the test, so two generations of one document never share a number. If the
    // count is 0 and the part already has "1_Step_B1_1", a planned first bend "B1" makes run 1
    // taken and 2 is tried next. One clash in a single body rejects the number for all of them,
    // and the comparison ignores case.
    ++m_nRunNumber;
    bool taken = false;
    for (const CQMBendPart& part : m_userOrderParts)
      for (const CQMBendBody& body : part.GetBodies())
        for (const CString& planned : StepConfigurationNames(body, m_nRunNumber))
          for (const CString& name : existing) taken = taken || planned.CompareNoCase(name) == 0;
    if (!taken) return m_nRunNumber;
  }
}

long qmFolquinCvDoc::Generate(const CString& sheetFormat, const CString& drawingPath, int allInOne, int saveOutput) {
  CResHandleScope scope;
  CString format = sheetFormat, path = drawingPath;
  int all = allInOne, save = saveOutput;
  qmFolquinApp* app = GetFlqApp();
  // Without an application the arguments are used as given, and the builder is told it runs in
  // automation mode.
  if (app && !app->IsAutomationMode()) {
    format = m_strSheetFormatPath;
    path = m_strDrawingPath;
    all = m_bAllInOne;
    save = m_bSaveOutput;
  }
  // Must precede the builder, which is given m_nRunNumber to name its configurations.
  ChooseRunNumber();
  ComPtr<IModelDoc2> part = ComPtr<IModelDoc2>::Attach(GetModelDoc2());
  qmFolquinDrawingBuilder builder(part.Get(), m_userOrderParts, format, path, m_nRunNumber, all, save,
                                  app ? app->IsAutomationMode() : true);
  const long code = builder.Build();
  if (code == 0) {
    // Assigning over the vector would lose the earlier pointers without releasing them.
    ReleaseDrawings();
    m_drawings = builder.Drawings();
  }
  return code;
}

void qmFolquinCvDoc::AssignDrawingPaths(int allInOne, const CString& folder, const CString& name) {
  // While a page is open, its values replace the caller's three arguments. Automation has no page,
  // so its arguments go through unchanged.
  const qmPMPageFolquin* page = m_pPage;
  if (page) return AssignDrawingPaths(page->GetAllInOne(), page->GetOutputFolder(), page->GetSingleDrawingName(), page);
  AssignDrawingPaths(allInOne, folder, name, nullptr);
}

void qmFolquinCvDoc::AssignDrawingPaths(int allInOne, const CString& folder, const CString& name,
                                        const qmPMPageFolquin* page) {
  for (CQMBendPart& part : m_userOrderParts)
    for (CQMBendBody& body : part.GetBodies()) {
      if (allInOne) {
        // The folder must already end with a separator, as the two texts are simply joined:
        // "/out/" and "a.crvdrw" give every body "/out/a.crvdrw".
        body.SetDrawingFile(folder + name);
      } else if (page) {
        // The last of the page's names for this body wins; a body without one keeps its file.
        for (const qmFolquinDrawingName& pair : page->GetDrawingNames())
          if (pair.body == body.GetName()) body.SetDrawingFile(page->GetOutputFolder() + pair.file);
      } else {
        // Puts the folder before the name stored earlier: after SetDrawingFileName with "lid", the
        // folder "/out/" gives "/out/lid.crvdrw".
        body.SetDrawingFile(folder + body.GetDrawingFile());
      }
    }
}

int qmFolquinCvDoc::AnyDrawingFileExists() const {
  for (const CQMBendPart& part : m_userOrderParts)
    for (const CQMBendBody& body : part.GetBodies()) {
      std::error_code error;
      // The error_code form does not throw on a file system error; such a path counts as not
      // existing. Bodies without a file name are skipped.
      if (!body.GetDrawingFile().IsEmpty() && std::filesystem::exists(body.GetDrawingFile().str(), error)) return 1;
    }
  return 0;
}

int qmFolquinCvDoc::GetBodyCount() const {
  int count = 0;
  for (const CQMBendPart& part : m_userOrderParts) count += int(part.GetBodies().size());
  return count;
}

// Matches by body name, not by COM identity, and the first record with that name wins. The pointer
// leads into m_userOrderParts, so it must not be kept across a change that replaces or clears that
// list.
CQMBendBody* qmFolquinCvDoc::FindBodyRecord(IBody2* body) {
  const CString name = FolquinBodyName(body);
  for (CQMBendPart& part : m_userOrderParts)
    for (CQMBendBody& record : part.GetBodies())
      if (record.GetName() == name) return &record;
  return nullptr;
}

long qmFolquinCvDoc::GetBendList(IBody2* body, std::vector<IFeature*>& features) {
  features.clear();
  CQMBendBody* record = FindBodyRecord(body);
  if (!record) return 0;
  // GetFeature adds a reference for each pointer, and the caller has to release them. A bend
  // without a feature yields a null entry, which keeps the positions in step with the record.
  for (const CQMBendFeature& bend : record->GetBends()) features.push_back(bend.GetFeature());
  return long(features.size());
}

long qmFolquinCvDoc::SetBendOrder(IBody2* body, long count, IFeature* const* features) {
  CQMBendBody* record = FindBodyRecord(body);
  if (!record) return 0;
  // The caller must pass as many features as the record has bends; on a mismatch the stored order
  // is left unchanged.
  if (long(record->GetBends().size()) != count) return kFlqBadArgument;
  CQMBendBody::BendList order;
  for (long i = 0; i < count; ++i) {
    IFeature* wanted = features ? features[i] : nullptr;
    // Looks up the stored bend behind the wanted feature and copies it whole, so name, faces and
    // mark move with it. A record holding A, B, C and given C, A, B ends up as C, A, B.
    for (const CQMBendFeature& bend : record->GetBends()) {
      // Each GetFeature call adds a reference; attaching it returns it at the end of the pass,
      // also on the break.
      ComPtr<IFeature> held = ComPtr<IFeature>::Attach(bend.GetFeature());
      if (held && FolquinSameObject(held.Get(), wanted)) {
        order.push_back(bend);
        break;
      }
    }
  }
  record->SetBends(order);
  return 0;
}

long qmFolquinCvDoc::SetDrawingFileName(IBody2* body, const CString& name) {
  // Stores just the file name with its extension; the folder is added later by AssignDrawingPaths.
  if (CQMBendBody* record = FindBodyRecord(body)) record->SetDrawingFile(name + kFlqDrawingExtension);
  return 0;
}

long qmFolquinCvDoc::GenerateForAutomation(const CString& sheetFormat, CString folder, int perBody, CString name,
                                           int overwrite, std::vector<IModelDoc*>& drawings) {
  drawings.clear();
  struct stat status;
  if (::stat(sheetFormat.str().c_str(), &status) != 0) return kFlqNoSheetFormat;
  // Separate drawings need both perBody and a body count other than one. Three bodies with perBody
  // set give 0; a single body gives 1 either way.
  const int combined = !(GetBodyCount() != 1 && perBody) ? 1 : 0;
  if (combined) {
    // A name is required for the combined drawing alone; separate drawings use the names stored in
    // the records.
    if (name.IsEmpty()) return kFlqBadArgument;
    name += kFlqDrawingExtension;
  }
  if (!FolquinEndsWithSeparator(folder)) folder += "/";
  AssignDrawingPaths(combined, folder, name);
  // Has to follow AssignDrawingPaths, because the test looks for the complete paths on disk. It
  // also comes before Generate, so a refusal happens before anything is built.
  if (overwrite == 0 && AnyDrawingFileExists() == 1) return kFlqDrawingExists;
  Generate(sheetFormat, folder, combined, 1);
  for (IModelDoc* d : m_drawings) {
    // The caller receives its own reference on each drawing, while the document keeps the one it
    // releases in ReleaseDrawings.
    d->AddRef();
    drawings.push_back(d);
  }
  return 0;
}

int qmFolquinCvPartDoc::OnPartEvent5() {
  CCvApp* app = GetFlqApp();
  qmFolquinCvDoc* active = app ? dynamic_cast<qmFolquinCvDoc*>(app->GetActiveDoc()) : nullptr;
  qmPMPageFolquin* page = active ? active->GetPage() : nullptr;
  IModelDoc* doc = GetModelDoc();
  if (page && doc) {
    ComPtr<IModelDoc2> doc2 = ComPtr<IModelDoc2>::Attach(GetModelDoc2());
    ComPtr<ISelectionMgr> selection;
    long count = 0;
    if (doc2 && SUCCEEDED(doc2->GetSelectionManager(selection.Put())) && selection)
      selection->GetSelectedObjectCount2(-1, &count);
    // Selection indices start at 1, and going backward makes the last matching entry win: with
    // features at 1 and 3, the one at 3 is shown in the page. Without a selection manager count
    // stays 0, so the null pointer is not used.
    for (long i = count; i >= 1; --i) {
      long type = 0;
      if (FAILED(selection->GetSelectedObjectType3(i, -1, &type)) || type != 22) continue;
      ComPtr<IUnknown> object;
      if (FAILED(selection->GetSelectedObject6(i, -1, object.Put())) || !object) continue;
      ComPtr<IFeature> feature = object.As<IFeature>();
      if (!feature) continue;
      BSTR name = nullptr;
      feature->GetName(&name);
      page->SelectBendByName(TakeBstr(name));
      break;
    }
  }
  // The base handler runs on every path, whether or not a page is open or a bend was found.
  return CCvPartDoc::OnPartEvent5();
}
