// The feature compare tool's part documents: the application wraps every host part document
// into a qmsrvCvDoc. qmsrvDoc holds the collected features and the lists a comparison fills,
// and the operations that need no host call; qmsrvCvDoc talks to the host: it collects the
// features, paints and restores them and selects them.
#pragma once

#include "featuremodel/modFeature.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CCvPartDoc.h"
#include "framework/QMFpArray.h"

struct ICallout;
class CCvModelDoc;
class qmsrvColorStore;

using qmsrvFeatureList = QMFpArray<modFeature*>;

class qmsrvDoc : public CCvPartDoc {
 public:
  ~qmsrvDoc() override;

  virtual bool CollectFeatures() = 0;
  virtual bool CollectUnsupportedFeatures() { return false; }
  // Deletes every collected feature, then empties the all-features, modified, unique, same and
  // unsupported lists.
  virtual void ClearFeatures();
  // Appends the collected features of that kind, in collection order; 0.
  virtual int GetFeaturesOfKind(qmsrvFeatType_e kind, qmsrvFeatureList& out);
  virtual qmsrvFeatureList GetModifiedFeatures() { return m_modified; }
  virtual qmsrvFeatureList GetUniqueFeatures() { return m_unique; }
  virtual qmsrvFeatureList GetSameFeatures() { return m_same; }
  virtual qmsrvFeatureList GetUnsupportedFeatures() { return m_unsupported; }
  virtual qmsrvFeatureList GetAllFeatures() { return m_all; }
  virtual int GetModifiedCount() { return m_modified.GetSize(); }
  virtual int GetUniqueCount() { return m_unique.GetSize(); }
  // Painting (apply) or restoring; -1 here, qmsrvCvDoc paints.
  virtual int ColourFeatures(COLORREF /*colour*/, const qmsrvFeatureList& /*features*/, bool /*apply*/) { return -1; }
  virtual int ColourFeature(COLORREF /*colour*/, modFeature* /*feature*/, bool /*apply*/) { return -1; }
  virtual int SelectFeatures(const qmsrvFeatureList& /*features*/, bool /*select*/) { return -1; }
  virtual int SelectFeature(modFeature* /*feature*/, bool /*select*/) { return -1; }
  // ClearFeatures, then forgets the collected type names; 0.
  virtual int ResetFeatures();
  // Restores the unique, then the modified features; 0.
  virtual int RestoreColours();
  virtual bool ReservedQuery() = 0;

  // Whether a collector of that host type name (exact, case-sensitive) has run.
  bool IsTypeNameCollected(const CString& typeName);
  void MarkTypeNameCollected(const CString& typeName);
  const CString& GetCollectedTypeNames() const { return m_collectedTypeNames; }
  // Takes every feature that has a parent (the bend sub-features) off the unique list.
  void RemoveChildFeaturesFromUnique();

  qmsrvColorStore* GetColorStore() { return m_pColorStore; }
  // The comparison appends to these.
  qmsrvFeatureList& ModifiedList() { return m_modified; }
  qmsrvFeatureList& UniqueList() { return m_unique; }
  qmsrvFeatureList& SameList() { return m_same; }

 protected:
  // Only qmsrvCvDoc is made. Takes over the caller's reference on doc.
  explicit qmsrvDoc(IModelDoc* doc);
  // Appends a collected feature, whose host feature the document then holds a reference on
  // until the features are cleared.
  void AddCollected(modFeature* feature);

  qmsrvColorStore* m_pColorStore = nullptr;
  qmsrvFeatureList m_all;
  qmsrvFeatureList m_unsupported;
  qmsrvFeatureList m_modified;
  qmsrvFeatureList m_unique;
  qmsrvFeatureList m_same;
  CString m_collectedTypeNames;
  // One reference per collected feature's host feature.
  QMFpArray<IFeature*> m_heldHostFeatures;
};

class qmsrvCvDoc : public qmsrvDoc {
 public:
  explicit qmsrvCvDoc(IModelDoc* doc);
  ~qmsrvCvDoc() override;

  // Steps 1 to 51 of the collection sequence, then the bend sub-features and the unsupported
  // features; always true.
  bool CollectFeatures() override;
  bool CollectUnsupportedFeatures() override;
  // The bends the host keeps as sub-features of eight sheet-metal types; false when the user
  // cancelled before the step.
  bool CollectBendSubFeatures();
  // The features of host types the tool names as part features but does not compare, whose
  // collector has not run; 0.
  int FindUnsupportedFeatures(qmsrvFeatureList& out);
  int ColourFeatures(COLORREF colour, const qmsrvFeatureList& features, bool apply) override;
  int ColourFeature(COLORREF colour, modFeature* feature, bool apply) override;
  int SelectFeatures(const qmsrvFeatureList& features, bool select) override;
  int SelectFeature(modFeature* feature, bool select) override;
  bool ReservedQuery() override { return false; }
  // Has every collected feature's reader record where its faces lie in the part's bodies.
  void MapFeatureFacesToBodies();
  // The first collected feature whose display name equals the host feature's name, ignoring
  // case; null for a null feature or when none does.
  modFeature* FindFeatureByHostName(IFeature* hostFeature);

  const CString& GetUnsupportedCandidates() const { return m_unsupportedCandidates; }
  // The callout the result tree selects a feature's first face with; null when the host gave
  // none.
  ICallout* GetSelectionData() const { return m_pSelectionData; }

  // One collector of the sequence: every top-level feature whose host type name equals
  // typeName exactly, built by `make`, appended to out; marks the name collected; 0.
  using KindFactory = modFeature* (*)(IFeature* hostFeature, IModelDoc* document);
  int CollectByTypeName(const CString& typeName, KindFactory make, qmsrvFeatureList& out);

 private:
  CString m_unsupportedCandidates;
  ICallout* m_pSelectionData = nullptr;
};

// The tool's wrapper of a compared document's first model view: after the framework has read
// the view's new state, the other document of the open comparison follows it.
class qmsrvCvGraphicsView : public CCvGraphicsView {
 public:
  qmsrvCvGraphicsView() = default;
  ~qmsrvCvGraphicsView() override;
  void OnViewChange(double* values13) override;
};

// The host type name of step 1 to 51 of the collection sequence; null for any other step.
const char* qmsrvCollectStepTypeName(int step);

// The blocking of a host document around silent opening and comparing: 1 when the call
// blocked (unblocked) the document, 0 when it was so already or there is no document.
int BlockDocument(CCvModelDoc* document);
int UnblockDocument(CCvModelDoc* document);
