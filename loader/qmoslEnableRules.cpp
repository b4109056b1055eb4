/*
 * Decides whether a command is enabled, from a rule name and facts that are read on demand. The
 * questions are chained with early returns and short-circuit operators, and those about bodies,
 * features and annotations come only after the document type fits. Changing the order can
 * therefore put a part question to an assembly.
 */
#include "loader/qmoslEnableRules.h"

int EvaluateEnableRule(qmoslRule rule, qmoslDocFacts& f) {
  // The common tail of most rules: an unlocked document, no tool at work, no sketch open.
  auto free = [&] { return !f.Locked() && !f.Running(-1) && !f.Sketch(); };
  switch (rule) {
    case qmoslRule::Compare:
      // These four flags come first, so each of them disables comparing even when no document is
      // open. With none of them set and no document, the answer is 1.
      if (f.Running(2) || f.Running(1) || f.Running(0) || f.Running(8)) return 0;
      if (!f.AnyDocActive()) return 1;
      // Differs from free() in one point: an open sketch is accepted in a drawing (type 3).
      return !f.Locked() && !f.Running(-1) && (!f.Sketch() || f.Type() == 3) ? 1 : 0;
    case qmoslRule::Tolvane:
      return f.Type() == 1 && !f.PartIsEmpty() && free() ? 1 : 0;
    case qmoslRule::Weltham:
    case qmoslRule::Dabrino:
      return f.Type() == 1 && free() && f.PartSolidBodyCount() > 0 ? 1 : 0;
    case qmoslRule::Lumetra: {
      if (f.Locked() || f.Running(-1)) return 0;
      int type = f.Type();
      if (f.Sketch() && type != 3) return 0;
      if (type == 1) return f.PartHasAnnotation() ? 1 : 0;
      if (type == 2) return f.AssemblyHasAnnotations() ? 1 : 0;
      if (type == 3) return f.DrawingFirstViewHasAnnotation() ? 1 : 0;
      return 0;
    }
    case qmoslRule::Mirelle: {
      if (f.Locked() || f.Running(-1) || f.Sketch() || f.ActiveAssemblyEmpty()) return 0;
      int type = f.Type();
      if (type == 1) return f.PartSolidBodyCount() > 0 ? 1 : 0;
      if (type == 2) return f.AssemblyHasSolidBodies() ? 1 : 0;
      return 0;
    }
    case qmoslRule::Folquin: {
      int type = f.Type();
      return (type == 1 || type == 2) && free() ? 1 : 0;
    }
    case qmoslRule::Ravinta:
      return f.Type() == 1 && free() && f.PartHasSolidFeatures() ? 1 : 0;
    case qmoslRule::RavintaSimplify: {
      if (!free()) return 0;
      int type = f.Type();
      if (type == 1) return f.PartHasUnsuppressedSolidFeatures() ? 1 : 0;
      if (type == 2) return f.AssemblyHasUnsuppressedSolidFeatures() ? 1 : 0;
      return 0;
    }
    case qmoslRule::Selvora:
      if (f.Locked() || f.Running(-1) || f.Sketch() || f.Type() != 1) return 0;
      // A part with 0 solid and 2 sheet bodies passes here, but not under Weltham or Dabrino.
      return f.PartSolidBodyCount() > 0 || f.PartSheetBodyCount() > 0 ? 1 : 0;
  }
  return 0;
}

