/*
 * Pairs the features of one kind from two documents by score, and supplies the display names of
 * the kinds. BuildScoreMatrix runs first: it scores each pair with the rules and puts all features
 * on the unique lists. MatchPairs then takes the best cells, lets ResolveTies settle equal scores,
 * and moves matched features to the same or modified lists. The rules must outlive both calls,
 * because the engine keeps their pointers and evaluates them again for ties.
 */
#include "compare/features/qmsrvEngine.h"

#include <algorithm>
#include <vector>

#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvProgress.h"
#include "framework/CResHandleScope.h"
#include "ui/ResourceStrings.h"

namespace {

// Every score comparison of the engine.
constexpr double kEngineTolerance = 1e-9;

struct EngineKindName {
  int kind;
  int stringId;
};

// The display-name strings of the kinds; 22/23, 25/26 and 40/41 share one.
constexpr EngineKindName kEngineKindNames[] = {
    {1, 355},  {2, 356},  {3, 357},  {4, 358},  {5, 359},  {6, 360},  {7, 361},  {8, 508},
    {9, 362},  {10, 363}, {11, 364}, {12, 385}, {13, 365}, {14, 366}, {15, 367}, {16, 368},
    {17, 369}, {18, 370}, {19, 371}, {20, 372}, {22, 374}, {23, 374}, {24, 387}, {25, 375},
    {26, 375}, {34, 406}, {35, 407}, {36, 423}, {37, 424}, {38, 426}, {39, 425}, {40, 439},
    {41, 439}, {42, 440}, {43, 441}, {44, 519}, {45, 750}, {46, 762}, {47, 768}, {48, 798},
    {49, 806}, {50, 819}, {51, 809}, {52, 937}, {53, 938}, {54, 939}, {55, 940}, {56, 1040},
    {57, 1041}, {58, 1042}, {59, 1043}, {60, 1044}, {61, 1045}, {62, 1046}, {64, 1074}, {65, 1078},
};
constexpr int kEngineOtherKindName = 383;

// A feature can be matched only once, so two cells compete as soon as they agree on either side,
// that is, lie in one row or one column.
bool EngineSharesFeature(const qmsrvScoreCell* a, const qmsrvScoreCell* b) {
  return a->feature1 == b->feature1 || a->feature2 == b->feature2;
}

void EngineRemoveFirst(QMFpArray<modFeature*>& list, modFeature* feature) { list.Remove(feature); }

}  // namespace

int GetFeatTypeDisplayNameId(qmsrvFeatType_e kind) {
  for (const EngineKindName& k : kEngineKindNames)
    if (k.kind == int(kind)) return k.stringId;
  // Kinds missing from the table end here: 21 gives 383, while 40 is found and gives 439.
  return kEngineOtherKindName;
}

CString GetFeatTypeDisplayName(qmsrvFeatType_e kind) {
  CResHandleScope resources(SrvResources());
  return LoadResString(GetFeatTypeDisplayNameId(kind));
}

qmDiffCollector::~qmDiffCollector() {
  for (qmCompareInfo* record : records) delete record;
  records.RemoveAll();
}

double qmNameRule::Evaluate(modFeature* feature1, modFeature* feature2, qmDiffCollector*) {
  const double x = feature1->CompareName(feature2);
  // The veto is returned unweighted, so that BuildScoreMatrix sees a negative value and drops the
  // pair. Equal names give 1.0 * 0.6 = 0.6. Of the five rules this one alone reads mandatory.
  if (mandatory == 1 && x < 1.0) return -1.0;
  return x * weight;
}

double qmParaRule::Evaluate(modFeature* feature1, modFeature* feature2, qmDiffCollector* collector) {
  // A partial match counts in proportion: an answer of 0.5 adds 0.5 * 0.2 = 0.1 to the score. The
  // three rules below work the same way with their own weights.
  return feature1->CompareParams(feature2, collector ? &collector->records : nullptr) * weight;
}

double qmGeometryRule::Evaluate(modFeature* feature1, modFeature* feature2, qmDiffCollector* collector) {
  return feature1->CompareReferences(feature2, collector ? &collector->records : nullptr) * weight;
}

double qmSuppStateRule::Evaluate(modFeature* feature1, modFeature* feature2, qmDiffCollector* collector) {
  return feature1->CompareSuppression(feature2, collector ? &collector->records : nullptr) * weight;
}

double qmApperanceRule::Evaluate(modFeature* feature1, modFeature* feature2, qmDiffCollector* collector) {
  return feature1->CompareAppearance(feature2, collector ? &collector->records : nullptr) * weight;
}

// The weights 0.6, 0.2, 0.1, 0.05 and 0.05 add up to 1, which is why a score of 1 means full
// agreement; keep that sum when changing one. The order matters too: a name veto saves the later
// comparisons, and ResolveTies lets the first differing rule decide.
void qmsrvCreateRules(QMFpArray<qmRule*>& rules) {
  rules.Add(new qmNameRule);
  rules.Add(new qmParaRule);
  rules.Add(new qmGeometryRule);
  rules.Add(new qmSuppStateRule);
  rules.Add(new qmApperanceRule);
}

void qmsrvDeleteRules(QMFpArray<qmRule*>& rules) {
  for (qmRule* rule : rules) delete rule;
  rules.RemoveAll();
}

qmsrvEngine::qmsrvEngine() = default;

qmsrvEngine::~qmsrvEngine() { FreeMatrix(); }

void qmsrvEngine::FreeMatrix() {
  if (m_pMatrix) {
    for (int i = 0; i < m_nRows; ++i) delete[] m_pMatrix[i];
    delete[] m_pMatrix;
  }
  m_pMatrix = nullptr;
}

const qmsrvScoreCell* qmsrvEngine::GetCell(int i, int j) const {
  if (!m_pMatrix || i < 0 || j < 0 || i >= m_nRows || j >= m_nColumns) return nullptr;
  return &m_pMatrix[i][j];
}

int qmsrvEngine::BuildScoreMatrix(const QMFpArray<modFeature*>& list1, const QMFpArray<modFeature*>& list2,
                                  const QMFpArray<qmRule*>& rules, QMFpArray<qmDiffCollector*>& collectors) {
  CResHandleScope resources(SrvResources());
  // Must come before m_nRows changes, since FreeMatrix uses it to know how many rows to delete.
  FreeMatrix();
  m_nRows = list1.GetSize();
  m_nColumns = list2.GetSize();
  m_rules = rules;
  // With an empty list on either side there is no matrix, but the unique lists are still filled
  // below, so the other side's features all come out as unique.
  if (m_nRows >= 1 && m_nColumns >= 1) {
    m_pMatrix = new qmsrvScoreCell*[size_t(m_nRows)];
    // The trailing parentheses zero the cells, so rows not reached before a cancel hold score 0
    // and null features.
    for (int i = 0; i < m_nRows; ++i) m_pMatrix[i] = new qmsrvScoreCell[size_t(m_nColumns)]();
    // Each setting opens its own level and changes nothing once the user has cancelled.
    ReportProgress(qmsrvProgressKindName, GetFeatTypeDisplayName(list1[0]->GetFeatureType()));
    ReportProgress(qmsrvProgressKindCount, long(m_nRows));
    for (int i = 0; i < m_nRows; ++i) {
      // A cancel leaves the kind unmatched: its lists stay empty.
      if (!ReportProgress(qmsrvProgressKindDone, long(i + 1))) return 1;
      for (int j = 0; j < m_nColumns; ++j) {
        auto* collector = new qmDiffCollector(list1[i], list2[j]);
        double score = 0.0;
        // If only the references match by half, the sum is 0.6 + 0.2 + 0.05 + 0.05 + 0.05 = 0.95.
        // A negative answer discards what was added so far and skips the remaining rules.
        for (qmRule* rule : m_rules) {
          const double value = rule->Evaluate(collector->feature1, collector->feature2, collector);
          if (value < 0.0) {
            score = 0.0;
            break;
          }
          score += value;
        }
        m_pMatrix[i][j] = {score, list1[i], list2[j]};
        // The tolerance absorbs rounding in the sum, so a full match still counts as 1. Collectors
        // are kept for all partly equal pairs, including those MatchPairs later passes over.
        if (score > kEngineTolerance && score < 1.0 - kEngineTolerance)
          collectors.Add(collector);
        else
          delete collector;
      }
    }
  }
  // Everything starts as unique and MatchPairs takes the matched ones off. The same and modified
  // lists are not emptied here, so use a fresh engine for each kind.
  unique1 = list1;
  unique2 = list2;
  return 0;
}

int qmsrvEngine::MatchPairs() {
  if (!m_pMatrix) return 0;
  // Best score first; cells of equal scores stay in row order, so ties resolve alike on every
  // platform.
  std::vector<qmsrvScoreCell*> cells;
  cells.reserve(size_t(m_nRows) * size_t(m_nColumns));
  for (int i = 0; i < m_nRows; ++i)
    for (int j = 0; j < m_nColumns; ++j) cells.push_back(&m_pMatrix[i][j]);
  std::stable_sort(cells.begin(), cells.end(),
                   [](const qmsrvScoreCell* a, const qmsrvScoreCell* b) { return a->score > b->score; });

  // Each pass yields at least one winner and removes its cell, so the loop ends well within this
  // limit, which is only a backstop.
  const size_t passLimit = 2 * cells.size() + 1;
  for (size_t pass = 0; pass < passLimit && !cells.empty(); ++pass) {
    const double best = cells.front()->score;
    // A best score of 0 ends the matching, so vetoed pairs are never joined.
    if (best < m_dLowerBound + kEngineTolerance) break;
    QMFpArray<qmsrvScoreCell*> run;
    for (qmsrvScoreCell* cell : cells) {
      // The cells are sorted, so the run of equal scores ends at the first one outside the
      // tolerance: 0.95, 0.95, 0.9 gives a run of two.
      if (!(cell->score + kEngineTolerance > best && cell->score - kEngineTolerance < best)) break;
      run.Add(cell);
    }
    QMFpArray<qmsrvScoreCell*> winners;
    ResolveTies(run, winners);
    for (qmsrvScoreCell* winner : winners) {
      if (winner->score > m_dUpperBound - kEngineTolerance) {
        same1.Add(winner->feature1);
        same2.Add(winner->feature2);
      } else if (m_dLowerBound < winner->score && winner->score < m_dUpperBound) {
        modified1.Add(winner->feature1);
        modified2.Add(winner->feature2);
      }
      const qmsrvScoreCell taken = *winner;
      // Drops all cells in the winner's row and column, so neither feature is matched again; a 3 x
      // 3 matrix keeps 4 cells. Only pointers go, and the matrix cells behind the other winners
      // stay valid.
      cells.erase(std::remove_if(cells.begin(), cells.end(),
                                 [&](const qmsrvScoreCell* c) { return EngineSharesFeature(c, &taken); }),
                  cells.end());
    }
  }
  for (modFeature* f : modified1) EngineRemoveFirst(unique1, f);
  for (modFeature* f : same1) EngineRemoveFirst(unique1, f);
  for (modFeature* f : modified2) EngineRemoveFirst(unique2, f);
  for (modFeature* f : same2) EngineRemoveFirst(unique2, f);
  return 0;
}

int qmsrvEngine::ResolveTies(const QMFpArray<qmsrvScoreCell*>& run, QMFpArray<qmsrvScoreCell*>& winners) {
  std::vector<qmsrvScoreCell*> candidates(run.begin(), run.end());
  const size_t limit = 2 * candidates.size() + 1;
  for (size_t round = 0; round < limit && candidates.size() > 1; ++round) {
    qmsrvScoreCell* p = candidates.front();
    auto q = std::find_if(candidates.begin() + 1, candidates.end(),
                          [&](const qmsrvScoreCell* c) { return EngineSharesFeature(c, p); });
    // Nothing left competes with p, so it wins outright. Cells dropped in the other branches are
    // not lost: they stay in the caller's list and can win a later pass if both their features are
    // still free.
    if (q == candidates.end()) {
      winners.Add(p);
      candidates.erase(candidates.begin());
      continue;
    }
    bool decided = false;
    for (qmRule* rule : m_rules) {
      // Null collectors keep this second evaluation from recording the differences again. If p
      // lacks only the suppression match and q only the appearance match, both score 0.95; the
      // first three rules tie, then suppression gives 0 against 0.05 and p is dropped.
      const double vp = rule->Evaluate(p->feature1, p->feature2, nullptr);
      const double vq = rule->Evaluate((*q)->feature1, (*q)->feature2, nullptr);
      if (vp > vq + kEngineTolerance) {
        candidates.erase(q);
        decided = true;
        break;
      }
      if (vq - kEngineTolerance > vp) {
        candidates.erase(candidates.begin());
        decided = true;
        break;
      }
    }
    // When no rule separates the two, the earlier cell gives way, so of two fully tied cells in
    // one row the later column wins.
    if (!decided) candidates.erase(candidates.begin());
  }
  if (!candidates.empty()) winners.Add(candidates.front());
  return 0;
}
