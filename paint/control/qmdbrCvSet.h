// The paint set of an open pane: one source feature and the target features, each with the
// host document it lies in. This set keeps counted references to both, so a feature or document
// the host lets go of is never reached through a freed object. While the set lives, tool 6 runs
// and the part documents are partly blocked.
#pragma once

#include <vector>

#include "framework/QMFpArray.h"
#include "platform/mfc/CString.h"

struct IFeature;
struct IModelDoc2;

// What the paint set and the part documents ask of the pane's view (the control).
class qmdbrPaintView {
 public:
  virtual ~qmdbrPaintView() = default;
  // True when a new host selection makes a source: the source row is active or there is none.
  virtual bool IsSourceRowActive() = 0;
  virtual bool SelectTargetRow(int row) = 0;
  virtual bool RefreshLists() = 0;
  virtual bool RemoveTargetRow(int row) = 0;
};

class qmdbrCvSet {
 public:
  // Marks tool 6 running and blocks the part documents (type 6) through the coordination object.
  explicit qmdbrCvSet(qmdbrPaintView* view);
  // Ends the block and the running mark; lets go of every feature and document.
  virtual ~qmdbrCvSet();
  qmdbrCvSet(const qmdbrCvSet&) = delete;
  qmdbrCvSet& operator=(const qmdbrCvSet&) = delete;

  // The host's current selection: the first feature becomes the source, the others targets.
  virtual void InitFromSelection();
  // The first of `features` becomes the source (in `document`); true when it did.
  virtual bool SetSource(QMFpArray<IFeature*>& features, IModelDoc2* document);
  // Adds the features that are neither the source nor a target yet; the row of the last one
  // added, -1 when none was.
  virtual int AddTarget(QMFpArray<IFeature*>& features, IModelDoc2* document);
  virtual void ClearSource();
  virtual void RemoveTargetAt(int index);
  // Clears the host selection of the documents the set's features lie in.
  virtual void RefreshWrappers();

  bool HasSource() const { return m_source.feature != nullptr; }
  IFeature* GetSourceFeature() const { return m_source.feature; }
  IModelDoc2* GetSourceDocument() const { return m_source.document; }
  int GetTargetCount() const { return int(m_targets.size()); }
  IFeature* GetTargetFeature(int index) const;
  IModelDoc2* GetTargetDocument(int index) const;
  // The feature's name as it was when the set took it (a closed document's feature answers
  // none any more); empty for a row outside the targets.
  CString GetTargetName(int index) const;
  CString GetSourceName() const { return m_source.name; }
  qmdbrPaintView* GetView() const { return m_pView; }

 private:
  struct Member {
    IFeature* feature = nullptr;
    IModelDoc2* document = nullptr;
    CString name;
  };
  static Member Take(IFeature* feature, IModelDoc2* document);
  static void Drop(Member& member);
  bool Holds(IFeature* feature) const;

  qmdbrPaintView* m_pView;
  Member m_source;
  std::vector<Member> m_targets;
};
