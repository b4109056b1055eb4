// What the assembly simplification keeps of one searched component: the component, its names,
// the part document made for its model, and the features and candidates the small-feature search
// found in it. The assembly document owns the records; qmFeatureList::FindCandidatesInComponent
// fills one.
#pragma once

#include "framework/QMFpArray.h"
#include "platform/mfc/CString.h"

class modFeature;
class qmAPSFeature;
class qmrvnCvPartDoc;
struct IComponent2;

// The assembly side of a component search: it hears of every feature found, in found order, with
// the component it belongs to and the configuration that component references.
class qmComponentSearchOwner {
 public:
  virtual ~qmComponentSearchOwner() = default;
  virtual void AddFoundComponent(const CString& componentName, const CString& configuration) = 0;
};

struct qmrvnComponentRecord {
  qmrvnComponentRecord() = default;
  // Releases the component and deletes the part document; the found models and the candidates
  // belong to the list they were copied into and are not deleted here.
  ~qmrvnComponentRecord();
  qmrvnComponentRecord(const qmrvnComponentRecord&) = delete;
  qmrvnComponentRecord& operator=(const qmrvnComponentRecord&) = delete;

  int candidateCount = 0;
  QMFpArray<modFeature*> found;
  QMFpArray<qmAPSFeature*> candidates;
  // One reference, released with the record.
  IComponent2* component = nullptr;
  CString componentName;
  CString modelPath;
  CString configuration;
  // Owned.
  qmrvnCvPartDoc* partDoc = nullptr;
  qmComponentSearchOwner* assembly = nullptr;
};
