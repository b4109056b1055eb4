// The list of the host's mirrors: mirrored features ("MirrorPattern") and mirrored bodies
// ("MirrorSolid"). It has no criteria: a search lists every mirror the suppression switches
// (and the volume filter) admit, the mirrored features first. Mirrors are found, suppressed
// and unsuppressed, never rewritten.
#pragma once

#include "featurefind/qmFeatureList.h"

class qmMirrorList : public qmFeatureList {
 public:
  qmMirrorList();

  bool EditReplaceValues(int, qmFeatureList*) override { return false; }
  bool EditFindValues() override { return false; }
  bool TakeFindValuesFromFeature(IFeature*) override { return false; }
  void ResetFindValues() override {}
  void ReplaceInSelected() override {}
  void ReplaceInFound() override {}
  void AddResultRow(modFeature* feature, int index, int state) override;
  void FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, IFeature* reference,
                           double tolerancePercent, double referenceVolume) override;
  void FindAll(bool includeSuppressed, bool includeUnsuppressed) override;
  CString& GetClassName(CString& out) override { return out = "qmMirrorList"; }

 protected:
  // The type of the pass that runs (either type outside a search).
  bool IsListType(const CString& typeName) const override;
  modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) override;

 private:
  // The "MirrorPattern" pass, then the "MirrorSolid" pass, the rows numbered over both. A stop
  // ends the whole search.
  void RunPasses(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, double tolerancePercent,
                 double referenceVolume);

  const char* m_pPassType = nullptr;
};
