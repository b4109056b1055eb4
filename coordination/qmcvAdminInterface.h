// The one coordination object of the host process, shared by the loader, every tool library
// and every control through the coordination library Zembrol. It records which tools run,
// which tool has blocked user changes to the host's documents, and the journal bracket that
// makes macro playback skip a tool's own lines.
//
// Tool ids: 0 document compare, 1 feature compare, 2 geometry compare, 3 geometry check,
// 4 power selection, 5 feature find/replace, 6 parameter paint, 7 wall thickness, 8 bill of
// materials compare; 9 symmetry and 10 annotation find/replace only bracket journal lines.
// Running flags exist for 0 to 9.
//
// Used from the host's user-interface thread only; nothing here locks.
#pragma once

#include "coordination/ZembrolExport.h"
#include "framework/QMFpArray.h"
#include "platform/mfc/CCmdTarget.h"

struct ICorvane;
struct IModelDoc;

// The journal marker lines around a tool's own lines: the lines in between sit in a block
// whose condition is false, so playback skips them.
inline constexpr const char* kSkipOpenComment = "'--------------------Block Recording--------------------";
inline constexpr const char* kSkipOpenCondition = "#IF 0 THEN";
inline constexpr const char* kSkipCloseCondition = "#END IF";
inline constexpr const char* kSkipCloseComment = "'--------------------UnBlock Recording------------------";

// Blocking states the coordination object asks the host to set.
inline constexpr long kBlockingStateFull = 2;
inline constexpr long kBlockingStatePartial = 3;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"  // the class library's base stays private to each library
class ZEMBROL_EXPORT qmcvAdminInterface : public CCmdTarget {
 public:
  ~qmcvAdminInterface() override;

  // The process's object, created on first use (and again after its final release). Adds no
  // reference: a new object starts with the count 1.
  static qmcvAdminInterface* Create();
  // 1 while the object exists and someone holds a reference beyond its own first one.
  static int HasAutomationObjects();

  // id 0..9: that tool's flag; -1: whether any tool runs; any other id: false.
  bool GetToolRunning(long id);
  void SetToolRunning(long id);
  void ReSetToolRunning(long id);
  // Whether some tool runs (not whether a block is recorded).
  bool GetBlockStatus();

  // The block protocol. `app` is the caller's host application; null touches no document.
  void ModifyBlock(long type, ICorvane* app);
  void ModifyUnBlock(long type, ICorvane* app);
  void PartialModifyBlock(long type, ICorvane* app);
  void PartialModifyUnBlock(long type, ICorvane* app);

  // The journal bracket: only the id that opened it closes it.
  void SkipPlayBack(long id, ICorvane* app);
  void UnSkipPlayBack(long id, ICorvane* app);
  // The id whose bracket is open, -1 when none is.
  long GetSkipPlayBackTool() const { return m_bSkipActive ? m_lSkipToolId : -1; }

  void OnFinalRelease() override;

  static qmcvAdminInterface* m_pSelf;

 protected:
  qmcvAdminInterface();

  bool m_bSkipActive = false;
  long m_lSkipToolId = -1;
  bool m_bBlocked = false;
  long m_lBlockType = -1;
  long m_lPendingType = -1;
  bool m_bToolRunning[10] = {};

 private:
  // The open part documents, each with one reference the caller releases.
  void GetAllOpenDocs(ICorvane* app, QMFpArray<IModelDoc*>& docs);
  void SetActiveDocBlocking(ICorvane* app);
  void ResetActiveDocBlocking(ICorvane* app);
  void RecordLines(ICorvane* app, const char* first, const char* second);
};
#pragma GCC diagnostic pop

extern "C" {
// The coordination object of the process (qmcvAdminInterface::Create).
ZEMBROL_EXPORT qmcvAdminInterface* GetAdmin();
// Registers the suite's type library "qmcvHalvory.tlb" from the library's own folder.
ZEMBROL_EXPORT HRESULT DllRegisterServer();
// Leaves the type library registered.
ZEMBROL_EXPORT HRESULT DllUnregisterServer();
}
