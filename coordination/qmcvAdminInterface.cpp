/*
 * Keeps one record per process of the running tools, the holder of the block and the open journal
 * bracket, and turns changes of the block into lock requests to the host. ModifyBlock locks the
 * active document and PartialModifyBlock the open parts; giving back the recorded type lifts the
 * lock. Type 4 may displace another holder, which then waits in m_lPendingType and gets its block
 * back when 4 ends. Running flags are set separately and affect the block only through
 * FoldIntoDocumentCompare.
 */
#include "coordination/qmcvAdminInterface.h"

#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"

qmcvAdminInterface* qmcvAdminInterface::m_pSelf = nullptr;

namespace {

// Must match the length of m_bToolRunning, because the range checks rely on it: id 9 is the last
// one stored, while 10 is ignored when set and reads as false.
constexpr int kFlagCount = 10;
constexpr long kPreemptingType = 4;

// These types record a block without locking a document, so there is no lock to lift when they
// end.
bool LocksNoDocument(long type) { return type == 3 || type == 7; }

// Feature, geometry and bill-of-materials comparisons run under the document compare's own
// block while the document compare runs.
long FoldIntoDocumentCompare(long type, const bool* running, bool& folded) {
  folded = running[0] && (type == 1 || type == 2 || type == 8);
  return folded ? 0 : type;
}

}  // namespace

qmcvAdminInterface::qmcvAdminInterface() = default;
qmcvAdminInterface::~qmcvAdminInterface() = default;

qmcvAdminInterface* qmcvAdminInterface::Create() {
  if (!m_pSelf) m_pSelf = new qmcvAdminInterface;
  return m_pSelf;
}

int qmcvAdminInterface::HasAutomationObjects() { return m_pSelf && m_pSelf->GetRefCount() > 1 ? 1 : 0; }

void qmcvAdminInterface::OnFinalRelease() {
  // Cleared before the base class ends the object, so that the next Create builds a new one
  // instead of returning a dangling pointer.
  if (m_pSelf == this) m_pSelf = nullptr;
  CCmdTarget::OnFinalRelease();
}

bool qmcvAdminInterface::GetToolRunning(long id) {
  if (id == -1) {
    for (bool running : m_bToolRunning)
      if (running) return true;
    return false;
  }
  return id >= 0 && id < kFlagCount && m_bToolRunning[id];
}

void qmcvAdminInterface::SetToolRunning(long id) {
  if (id >= 0 && id < kFlagCount) m_bToolRunning[id] = true;
}

void qmcvAdminInterface::ReSetToolRunning(long id) {
  if (id >= 0 && id < kFlagCount) m_bToolRunning[id] = false;
}

bool qmcvAdminInterface::GetBlockStatus() { return GetToolRunning(-1); }

void qmcvAdminInterface::SetActiveDocBlocking(ICorvane* app) {
  if (!app) return;
  IModelDoc* doc = nullptr;
  app->GetActiveDoc(&doc);
  if (!doc) return;
  doc->SetBlockingState(kBlockingStateFull);
  doc->Release();
}

void qmcvAdminInterface::ResetActiveDocBlocking(ICorvane* app) {
  if (!app) return;
  IModelDoc* doc = nullptr;
  app->GetActiveDoc(&doc);
  if (!doc) return;
  doc->ResetBlockingState();
  doc->Release();
}

void qmcvAdminInterface::ModifyBlock(long type, ICorvane* app) {
  if (!m_bBlocked) {
    m_bBlocked = true;
    m_lBlockType = type;
    if (!LocksNoDocument(type)) SetActiveDocBlocking(app);
    return;
  }
  // Only the power selection may take over an existing block.
  if (type != kPreemptingType || m_lBlockType == kPreemptingType) return;
  m_lPendingType = m_lBlockType;
  if (LocksNoDocument(m_lBlockType) || m_lBlockType == 5) {
    // After 3 or 7 nothing is locked; after 5 the active document keeps its lock.
    m_lBlockType = kPreemptingType;
    return;
  }
  // This clears m_bBlocked, so the ModifyBlock call below takes its first branch and locks the
  // active document. With 6 holding, the parts go from state 3 to 0, then the active document goes
  // to 2.
  PartialModifyUnBlock(m_lBlockType, app);
  m_lBlockType = kPreemptingType;
  ModifyBlock(kPreemptingType, app);
}

void qmcvAdminInterface::ModifyUnBlock(long type, ICorvane* app) {
  if (m_bBlocked && type == m_lBlockType) {
    m_bBlocked = false;
    m_lBlockType = -1;
    // If 4 took over from 3 or 7, it set no lock, so none is lifted. The test needs m_lPendingType
    // before it is cleared below.
    if (!LocksNoDocument(type) && !LocksNoDocument(m_lPendingType)) ResetActiveDocBlocking(app);
    if (m_lPendingType != -1) {
      const long pending = m_lPendingType;
      // m_bBlocked is still false here, which lets the calls below take the block afresh for the
      // returning tool.
      m_lBlockType = pending;
      m_lPendingType = -1;
      if (pending == 5)
        ModifyBlock(pending, app);
      else if (LocksNoDocument(pending))
        m_bBlocked = true;
      else
        PartialModifyBlock(pending, app);
    }
    return;
  }
  if (m_lBlockType == kPreemptingType && type == m_lPendingType) {
    // The displaced tool ends while the power selection holds: from now on the block is the
    // power selection's alone, and after 3 or 7 it has not locked the document yet.
    if (LocksNoDocument(m_lPendingType)) {
      // With the flag cleared, ModifyBlock treats 4 as a new block and locks the active document.
      m_bBlocked = false;
      ModifyBlock(kPreemptingType, app);
    }
    m_lPendingType = -1;
  }
}

void qmcvAdminInterface::PartialModifyBlock(long type, ICorvane* app) {
  bool folded = false;
  // While flag 0 is set, type 2 becomes 0 and passes the check below even if a block exists.
  // PartialModifyUnBlock folds the same way, so the types match only if flag 0 is unchanged
  // between the two calls.
  type = FoldIntoDocumentCompare(type, m_bToolRunning, folded);
  if (m_bBlocked && !folded) return;
  m_bBlocked = true;
  m_lBlockType = type;
  QMFpArray<IModelDoc*> docs;
  GetAllOpenDocs(app, docs);
  for (int i = 0; i < docs.GetSize(); ++i) {
    IModelDoc*& doc = *docs.ElementAt(i);
    doc->SetBlockingState(kBlockingStatePartial);
    doc->Release();
    doc = nullptr;
  }
  docs.RemoveAll();
}

void qmcvAdminInterface::PartialModifyUnBlock(long type, ICorvane* app) {
  bool folded = false;
  type = FoldIntoDocumentCompare(type, m_bToolRunning, folded);
  if (m_bBlocked && type == m_lBlockType) {
    m_bBlocked = false;
    m_lBlockType = -1;
    QMFpArray<IModelDoc*> docs;
    GetAllOpenDocs(app, docs);
    for (int i = 0; i < docs.GetSize(); ++i) {
      IModelDoc*& doc = *docs.ElementAt(i);
      doc->ResetBlockingState();
      doc->Release();
      doc = nullptr;
    }
    docs.RemoveAll();
    return;
  }
  // The displaced tool's part locks were already lifted at the takeover; forgetting it keeps the
  // end of 4 from restoring them.
  if (m_lBlockType == kPreemptingType && type == m_lPendingType) m_lPendingType = -1;
}

void qmcvAdminInterface::GetAllOpenDocs(ICorvane* app, QMFpArray<IModelDoc*>& docs) {
  docs.RemoveAll();
  if (!app) return;
  IEnumDocuments2* documents = nullptr;
  app->EnumDocuments2(&documents);
  if (!documents) return;
  for (;;) {
    IModelDoc* doc = nullptr;
    ULONG fetched = 0;
    // Anything but one delivered document ends the walk, and a pointer that came with such an
    // answer is still released.
    if (documents->Next(1, &doc, &fetched) != S_OK || fetched != 1 || !doc) {
      if (doc) doc->Release();
      break;
    }
    long type = -1;
    doc->GetType(&type);
    if (type == halvory::host::kDocPart)
      docs.Add(doc);
    else
      doc->Release();
  }
  documents->Release();
}

void qmcvAdminInterface::RecordLines(ICorvane* app, const char* first, const char* second) {
  if (!app) return;
  for (const char* line : {first, second}) {
    BSTR text = SysAllocString(line);
    VARIANT_BOOL ok = VARIANT_FALSE;
    app->RecordLine(text, &ok);
    SysFreeString(text);
  }
}

void qmcvAdminInterface::SkipPlayBack(long id, ICorvane* app) {
  if (m_bSkipActive) return;
  // The bracket counts as open even if app is null and no line gets recorded.
  m_bSkipActive = true;
  m_lSkipToolId = id;
  RecordLines(app, kSkipOpenComment, kSkipOpenCondition);
}

void qmcvAdminInterface::UnSkipPlayBack(long id, ICorvane* app) {
  if (!m_bSkipActive || id != m_lSkipToolId) return;
  m_bSkipActive = false;
  m_lSkipToolId = -1;
  RecordLines(app, kSkipCloseCondition, kSkipCloseComment);
}

extern "C" qmcvAdminInterface* GetAdmin() { return qmcvAdminInterface::Create(); }
