// The assembly check: which components have a mirror partner across the plane. Each
// component's bodies are copied and moved into the plane's frame (the plane is z = 0), the
// components are sorted by side, the upper side is reflected, and every upper component is
// tested against every lower one body by body.
#pragma once

#include <utility>
#include <vector>

#include "tools/symmetry/qmmrlMirelle.h"

struct COMPONENTNODE;
struct IComponent2;

// The records of one assembly check as the page receives them (it owns the arrays).
struct qmmrlAssemblyResults {
  COMPONENTNODE* upper = nullptr;
  COMPONENTNODE* partners = nullptr;
  int nPairs = 0;
  COMPONENTNODE* unpaired = nullptr;
  int nUnpaired = 0;

  qmmrlAssemblyResults() = default;
  ~qmmrlAssemblyResults();
  void Disown();
  qmmrlAssemblyResults(const qmmrlAssemblyResults&) = delete;
  qmmrlAssemblyResults& operator=(const qmmrlAssemblyResults&) = delete;
};

class qmmrlMirelleAsm : public qmmrlMirelle {
 public:
  qmmrlMirelleAsm(IFace2* planarFace, IMathTransform* planeTransform);
  ~qmmrlMirelleAsm() override;

  bool PrepareBodies() override;
  bool TransformToPlane() override;
  bool SortBySide() override;
  bool MirrorUpperSide() override;
  bool CompareSides() override;
  bool RestoreBodies() override;
  bool ReportResults() override;

  // The six extreme points of the two bodies agree within 1e-9.
  static bool ExtremePointsMatch(IBody2* a, IBody2* b);
  // Every body of the upper component matches a body of the lower one, each a different one.
  static bool BodiesMatch(const std::vector<IBody2*>& upper, const std::vector<IBody2*>& lower);

  // The answer of the last run (also when no page took it), for callers without a page.
  const std::vector<std::pair<IComponent2*, IComponent2*>>& GetPairs() const { return m_pairs; }
  const std::vector<IComponent2*>& GetUnpaired() const { return m_unpaired; }
  const std::vector<IComponent2*>& GetUpperComponents() const { return m_upperComponents; }
  const std::vector<IComponent2*>& GetLowerComponents() const { return m_lowerComponents; }
  const std::vector<IComponent2*>& GetAcrossComponents() const { return m_acrossComponents; }
  // The records when there was no page to take them over.
  qmmrlAssemblyResults& GetResults() { return m_results; }

 private:
  IComponent2* GetOwningComponent(IBody2* body);
  void RollUpToTopLevel();
  // The parent of the component (held); true when it is a sub-assembly.
  bool GetSubAssemblyParent(IComponent2* component, IComponent2** parent);
  IComponent2* GetTopLevelAncestor(IComponent2* component);
  std::vector<IBody2*>* BodiesOf(IComponent2* component);
  IComponent2* Hold(IComponent2* component);

  // Each component of the walk once, in the order first met, with its body copies.
  std::vector<std::pair<IComponent2*, std::vector<IBody2*>>> m_componentBodies;
  std::vector<IComponent2*> m_upperComponents;
  std::vector<IComponent2*> m_lowerComponents;
  std::vector<IComponent2*> m_acrossComponents;
  std::vector<std::pair<IComponent2*, IComponent2*>> m_pairs;
  std::vector<IComponent2*> m_unpaired;
  // Every component reference this run took (parents, ancestors, the owners of the bodies).
  std::vector<IComponent2*> m_held;
  // The assembly's placed bodies and the component that hands each out.
  std::vector<std::pair<IBody2*, IComponent2*>> m_owners;
  bool m_ownersRead = false;
  qmmrlAssemblyResults m_results;
};
