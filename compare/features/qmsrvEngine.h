// The matching engine of one feature kind: every document-1 feature of the kind is scored
// against every document-2 feature of it with five weighted rules, and the pairs are matched
// greedily from the best score down. A pair scoring 1 is the same, a pair between 0 and 1 is
// modified, and a feature left without a partner is unique to its document.
#pragma once

#include "featuremodel/modFeature.h"
#include "framework/QMFpArray.h"

// The display name of a feature kind (the tool's language strings; string 383 for a value of no
// kind).
CString GetFeatTypeDisplayName(qmsrvFeatType_e kind);
// The string id of that name.
int GetFeatTypeDisplayNameId(qmsrvFeatType_e kind);

// The differences of one scored pair. Owns its records.
class qmDiffCollector {
 public:
  qmDiffCollector(modFeature* feature1, modFeature* feature2) : feature1(feature1), feature2(feature2) {}
  ~qmDiffCollector();
  qmDiffCollector(const qmDiffCollector&) = delete;
  qmDiffCollector& operator=(const qmDiffCollector&) = delete;

  qmCompareInfoList records;
  modFeature* feature1;
  modFeature* feature2;
};

// One comparison rule: its weight in the score and whether a failed rule vetoes the pair.
class qmRule {
 public:
  qmRule(double weight, int mandatory) : weight(weight), mandatory(mandatory) {}
  virtual ~qmRule() = default;
  // feature1 is always document 1's; the collector may be null (nothing is recorded then).
  // A negative answer makes the pair score 0.
  virtual double Evaluate(modFeature* feature1, modFeature* feature2, qmDiffCollector* collector) = 0;

  double weight;
  int mandatory;
};

// Display names equal ignoring case; a mandatory rule answers -1 when they differ.
class qmNameRule : public qmRule {
 public:
  qmNameRule() : qmRule(0.6, 1) {}
  double Evaluate(modFeature* feature1, modFeature* feature2, qmDiffCollector* collector) override;
};

class qmParaRule : public qmRule {
 public:
  qmParaRule() : qmRule(0.2, 0) {}
  double Evaluate(modFeature* feature1, modFeature* feature2, qmDiffCollector* collector) override;
};

class qmGeometryRule : public qmRule {
 public:
  qmGeometryRule() : qmRule(0.1, 0) {}
  double Evaluate(modFeature* feature1, modFeature* feature2, qmDiffCollector* collector) override;
};

class qmSuppStateRule : public qmRule {
 public:
  qmSuppStateRule() : qmRule(0.05, 0) {}
  double Evaluate(modFeature* feature1, modFeature* feature2, qmDiffCollector* collector) override;
};

class qmApperanceRule : public qmRule {
 public:
  qmApperanceRule() : qmRule(0.05, 0) {}
  double Evaluate(modFeature* feature1, modFeature* feature2, qmDiffCollector* collector) override;
};

// The five rules of a comparison in their order (name, parameters, entities, suppression,
// appearance), appended to `rules`; the caller deletes them (qmsrvDeleteRules).
void qmsrvCreateRules(QMFpArray<qmRule*>& rules);
void qmsrvDeleteRules(QMFpArray<qmRule*>& rules);

struct qmsrvScoreCell {
  double score;
  modFeature* feature1;
  modFeature* feature2;
};

class qmsrvEngine {
 public:
  qmsrvEngine();
  // Frees the matrix and the lists; deletes no feature, rule or collector.
  virtual ~qmsrvEngine();
  qmsrvEngine(const qmsrvEngine&) = delete;
  qmsrvEngine& operator=(const qmsrvEngine&) = delete;

  // Scores every pair of list1 x list2 (the features of one kind of documents 1 and 2). The
  // collectors of partly equal pairs are appended to `collectors`, which owns them from then on.
  // 0 when it ran to the end or had nothing to score, 1 when the user cancelled.
  int BuildScoreMatrix(const QMFpArray<modFeature*>& list1, const QMFpArray<modFeature*>& list2,
                       const QMFpArray<qmRule*>& rules, QMFpArray<qmDiffCollector*>& collectors);
  // Matches the scored pairs into the six lists; 0.
  int MatchPairs();
  // The cells of `run` (equal scores) that win, appended to `winners`; 0. Winners never share a
  // feature.
  int ResolveTies(const QMFpArray<qmsrvScoreCell*>& run, QMFpArray<qmsrvScoreCell*>& winners);

  // Entry i of a document-1 list and entry i of the document-2 list of the same kind are one
  // matched pair.
  QMFpArray<modFeature*> modified1, modified2, same1, same2, unique1, unique2;

  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nColumns; }
  // The cell of row i and column j (zero-based); null before scoring.
  const qmsrvScoreCell* GetCell(int i, int j) const;

 private:
  void FreeMatrix();

  qmsrvScoreCell** m_pMatrix = nullptr;
  int m_nRows = -1;
  int m_nColumns = -1;
  QMFpArray<qmRule*> m_rules;
  double m_dLowerBound = 0.0;
  double m_dUpperBound = 1.0;
};
