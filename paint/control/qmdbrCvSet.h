// The paint set: the source feature and the target features the user picked, each held as a
// paint wrapper made by the factory from the host feature's type name. Every target is held
// twice, with its present values (current target) and with the values painting gives it (new
// target); the paint rules decide, per target, which values it takes from the source. The set
// reports to the pane's view what the dialog must show. While the set lives, tool 6 runs and the
// part documents are partly blocked.
#pragma once

#include <vector>

#include "framework/QMFpArray.h"
#include "platform/mfc/CString.h"

class moddbrFeature;
class moddbrParam;
class qmMacrocvCmdGetToolInterface;
class qmMacrocvCommentObject;
class qmMacrocvDimObject;
class qmdbrcvCmdDabrino;
struct IFeature;
struct IModelDoc2;

// Roles of a wrapper in the set.
enum qmdbrFeatWrapper_e {
  qmCvDbrSource = 0,
  qmCvDbrCurrentTarget = 1,
  qmCvDbrNewTarget = 2,
};

// What the paint set, the tool application and the part documents ask of the pane's view.
class qmdbrPaintView {
 public:
  virtual ~qmdbrPaintView() = default;
  // True when a new host selection makes a source: the source row is active or there is none.
  virtual bool IsSourceRowActive() = 0;
  virtual bool SelectTargetRow(int row) = 0;
  virtual bool RefreshLists() = 0;
  virtual bool RemoveTargetRow(int row) = 0;
  virtual bool ShowCurrentSelection() { return true; }
  virtual bool SetTargetCount(int) { return true; }
  virtual bool SetParamCount(int /*role*/, int /*count*/) { return true; }
  virtual bool SetSourceText(const CString&) { return true; }
  // The display texts of the targets, in order (the view keeps them).
  virtual bool SetTargetTexts(std::vector<CString> /*texts*/) { return true; }
  virtual bool SetParamNameText(const CString&) { return true; }
  virtual bool SetParamValueText(const CString&) { return true; }
};

class qmdbrSet {
 public:
  explicit qmdbrSet(qmdbrPaintView* view) : view(view) {}
  virtual ~qmdbrSet() = default;
  qmdbrSet(const qmdbrSet&) = delete;
  qmdbrSet& operator=(const qmdbrSet&) = delete;
  virtual void RefreshWrappers() = 0;
  // The wrapper of the host feature into *out (null when none is made); false only without a
  // feature or its type name.
  virtual bool CreateWrapper(IFeature* hostFeature, IModelDoc2* document, moddbrFeature** out) = 0;

  qmdbrPaintView* view;
  moddbrFeature* source = nullptr;
  QMFpArray<moddbrFeature*> currentTargets;
  QMFpArray<moddbrFeature*> newTargets;
  // The journal objects of the last paint run: the "cvHalvoryDabrino" variable, the paint line,
  // its comment, and the line that sets the variable from the add-in's object.
  qmMacrocvDimObject* journalObject = nullptr;
  qmdbrcvCmdDabrino* journalCommand = nullptr;
  qmMacrocvCommentObject* journalComment = nullptr;
  qmMacrocvCmdGetToolInterface* journalToolLine = nullptr;
};

class qmdbrCvSet : public qmdbrSet {
 public:
  // Marks tool 6 running and blocks the part documents (type 6) through the coordination object;
  // the application's current document follows the host's active one.
  explicit qmdbrCvSet(qmdbrPaintView* view);
  // Ends the block and the running mark; every wrapper goes.
  ~qmdbrCvSet() override;

  // The host's current selection: the first feature becomes the source, the others targets.
  virtual void InitFromSelection();
  // The first of `features` becomes the source (in `document`): true when it did. The first
  // feature leaves the array, its reference let go.
  virtual bool SetSource(QMFpArray<IFeature*>& features, IModelDoc2* document);
  // Adds every feature of the array as a target (the array is emptied, each reference let go):
  // the current-target wrapper of the last feature that is not the source, or null.
  virtual moddbrFeature* AddTarget(QMFpArray<IFeature*>& features, IModelDoc2* document);
  // Both wrappers of one target without any test; the current-target wrapper, or null.
  moddbrFeature* AddTargetPair(IFeature* feature, IModelDoc2* document);
  // Makes `wrapper` the source (an earlier source goes); for the automation's own set.
  void TakeSource(moddbrFeature* wrapper);
  // The wrapper of a role: the source (index ignored) or the target at the index; null else.
  moddbrFeature* GetWrapper(int role, int index) const;
  // The index of a current-target wrapper, -1 when it is none of them.
  int FindTarget(const moddbrFeature* wrapper) const;
  void ShowSourceName();
  void ShowTargetNames();
  CString ShowParamName(int role, int paramIndex, int wrapperIndex);
  CString ShowParamValue(int role, int paramIndex, int wrapperIndex);
  // The new values of target `index` from the source under the paint rules; false without a
  // source.
  bool PrepareTarget(int index);
  bool PrepareAllTargets();
  void ClearSource();
  void RemoveTarget(int index, bool refresh);
  void RemoveTargetAt(int index);
  void ClearAll();
  // Clears the host selection the dialog made through the source and the current targets.
  void RefreshWrappers() override;
  bool CreateWrapper(IFeature* hostFeature, IModelDoc2* document, moddbrFeature** out) override;
  // The paint run: for each target in turn a journal line, the type values when it has the
  // source's kind, the appearance when asked; a painted target leaves the set, one that cannot
  // be painted stays with a message. Under a progress window that Escape or Cancel stops.
  void Paint(bool withAppearance);

  bool HasSource() const { return source != nullptr; }
  // The host document of the source, null without one.
  IModelDoc2* GetSourceDocument() const;
  IModelDoc2* GetTargetDocument(int index) const;
  // The target count, first handed to the view.
  int GetTargetCount();
  qmdbrPaintView* GetView() const { return view; }

 private:
  // The rule pass of one enabled parameter of rule 0 to 3.
  void ApplyRule(moddbrParam* current, moddbrFeature* target);
  void SetParamCountOf(int role, moddbrFeature* wrapper);
  void ResyncActiveDocument();
  void MakeJournalObjects();
  void DeleteJournalObjects();
  // The paint line of `target`, written outside the tool's skipped block.
  void WriteJournalLine(moddbrFeature* target, bool withAppearance);
};

// The host type names the factory knows, in the order it compares them.
const std::vector<const char*>& GetDbrFactoryTypeNames();
