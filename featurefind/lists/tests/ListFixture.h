// The feature lists' tests: the generated find/replace sample part (a copy of the test's own)
// open and current, the part document's lists as the control makes them, the main window with
// its result tree, scripted dialogs, and the volumes Open CASCADE gives the sample's posts,
// blocks and holes for given values.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "featurefind/dialogs/tests/DialogFixture.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featuremodel/modParam.h"
#include "samples/FindReplaceHoles.h"
#include "samples/FindReplacePart.h"

class CMyPropertySheet;
class TopoDS_Shape;

namespace halvory::test {

namespace fr = samples::findreplace;

// The part document's slots of this folder's lists.
inline constexpr int kHoleSlot = 0, kChamferSlot = 4, kDraftSlot = 5, kRibSlot = 6, kDomeSlot = 15;

std::vector<std::string> NamesOf(const QMFpArray<modFeature*>& features);

// Open CASCADE's volume of a shape; the checked one expects the shape to pass
// BRepCheck_Analyzer and gives the volume's magnitude.
double ShapeVolume(const TopoDS_Shape& shape);
double CheckedShapeVolume(const TopoDS_Shape& shape);

// A row of a table of a dialog's boxes: the box set to an entry, and the value and operator of
// the reader's parameter the entry must give (read as a number).
template <class Dialog, class Reader>
struct BoxCode {
  const char* what;
  int Dialog::*box;
  int index;
  std::function<modParam<double>(const Reader&)> read;
  double value;
  int op;
};

// The reader's parameter `member` read as a number with its operator.
template <class Reader, class Member>
std::function<modParam<double>(const Reader&)> NumberOf(Member member) {
  return [member](const Reader& r) { return modParam<double>(double((r.*member).value), (r.*member).op); };
}

template <class Dialog, class Reader>
void ExpectBoxCode(const BoxCode<Dialog, Reader>& c, const Reader& reader) {
  const modParam<double> got = c.read(reader);
  EXPECT_EQ(got.value, c.value);
  EXPECT_EQ(got.op, c.op);
}

class ListTest : public DialogTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The generated sample the test opens (a copy of it).
  virtual const char* SampleFile() const { return "findreplace.crvprt"; }
  // Writes the part the test opens to `path`: by default the copy of the sample.
  virtual void WritePart(const std::string& path) const;

  template <class L>
  L* List(int slot) {
    auto* list = dynamic_cast<L*>(m_part->GetList(slot));
    EXPECT_NE(list, nullptr) << slot;
    return list;
  }
  // A find as the main window runs it: the tree emptied, the list's results dropped, the walk.
  void RunFind(qmFeatureList* list, bool suppressed = true, bool unsuppressed = true);
  // A search with the list's criteria dialog as `set` leaves it after a reset, OK pressed: the
  // names found.
  template <class L, class Set>
  std::vector<std::string> Find(L* list, Set set, bool suppressed = true, bool unsuppressed = true) {
    list->ResetFindValues();
    set(*list->findDialog);
    m_script.ExpectDialog(platform::DialogScript(std::decay_t<decltype(*list->findDialog)>::IDD).Click(IDOK));
    EXPECT_TRUE(list->EditFindValues());
    RunFind(list, suppressed, unsuppressed);
    return NamesOf(list->found);
  }
  // Each row's box set in the list's criteria dialog after a reset, OK pressed: the find model
  // holds the row's value and operator.
  template <class L, class Dialog, class Reader, size_t N>
  void ExpectFindCodes(L* list, const BoxCode<Dialog, Reader> (&rows)[N]) {
    for (const BoxCode<Dialog, Reader>& c : rows) {
      SCOPED_TRACE(c.what);
      list->ResetFindValues();
      list->findDialog->*c.box = c.index;
      m_script.ExpectDialog(platform::DialogScript(Dialog::IDD).Click(IDOK));
      ASSERT_TRUE(list->EditFindValues());
      ExpectBoxCode(c, *list->FindReader());
    }
  }
  // A suppression or unsuppression of the found or the selected features as the main window
  // runs it: the host selection cleared, the features selected, then suppressed or not.
  void RunSuppression(qmFeatureList* list, bool onFound, bool suppress);
  // A replace of the selected `names` as the main window runs it: every feature of the list
  // found, the selection made, the replace dialog run by the script (OK added), the replace
  // run over the selection; the message boxes with these texts (parts) answered.
  void ReplaceSelected(qmFeatureList* list, const std::vector<std::string>& names, platform::DialogScript script,
                       const std::vector<std::string>& messages = {});
  // The same with `beforeFind` run after the list's criteria were reset, and the replace run
  // over every found feature when onFound.
  void RunReplace(qmFeatureList* list, const std::vector<std::string>& names, platform::DialogScript script,
                  const std::vector<std::string>& messages, bool onFound, const std::function<void()>& beforeFind);
  // Makes `names` (found features) the selection, as the main window's tree does.
  void Select(qmFeatureList* list, const std::vector<std::string>& names);
  // The found feature of that name; null when the list has none.
  static modFeature* FoundNamed(qmFeatureList* list, const std::string& name);
  // The result tree's rows and their suppressed images.
  std::vector<std::string> Rows();
  std::vector<bool> RowsShownSuppressed();
  double Volume() const { return VolumeOf(m_doc); }
  // Every body of the part passes Open CASCADE's check.
  void ExpectBodiesValid();
  // The host's current value of a feature's parameter.
  double Parameter(const std::string& feature, const std::string& name);
  // The status line names `n` changed features (the end of a replace run; 2844 a suppression,
  // 2863 an unsuppression).
  void ExpectChanged(int n, int text = 2843);
  // Changes a feature's parameter through its definition (a long or a flag given as a number).
  void SetParameter(const std::string& feature, const std::string& name, double value);
  // Runs `run` and answers the message boxes it shows with OK, expecting these texts (parts).
  template <class F>
  void WithMessages(const std::vector<std::string>& texts, F run) {
    for (const std::string& t : texts) m_script.ExpectMessageBox(IDOK, t);
    run();
    ExpectScriptDone();
  }

  host::HostDocument* m_doc = nullptr;
  qmrvnCvPartDoc* m_part = nullptr;
  CMyPropertySheet* m_sheet = nullptr;
};

// The sample's names of a kind that satisfy `keep`, in tree order.
template <class Sample, class Keep>
std::vector<std::string> SampleNames(const std::vector<Sample>& samples, Keep keep) {
  std::vector<std::string> out;
  for (const Sample& s : samples)
    if (keep(s)) out.push_back(s.name);
  return out;
}

// The position of the sample of that name in its table.
template <class Sample>
size_t SampleIndex(const std::vector<Sample>& samples, const std::string& name) {
  for (size_t k = 0; k < samples.size(); ++k)
    if (name == samples[k].name) return k;
  ADD_FAILURE() << "no sample " << name;
  return 0;
}

// Open CASCADE's volumes of one piece of the sample with the given values: what a replace must
// change the part's volume by is the difference of two of them.
namespace occt_pieces {
// Chamfer k's post with that chamfer.
double ChamferedPost(size_t k, const fr::ChamferSample& values);
// Dome k's round post with a dome of that height.
double DomedPost(size_t k, double height);
// A draft's blocks with their faces turned by `angle` (its sign: which way the faces turn).
double DraftedBlocks(const fr::DraftSample& draft, double angle);
// The plate around hole k (18 x 18 mm, the plate's thickness) with the hole drilled.
double DrilledPlate(size_t k, const fr::HoleSample& values);
// The hole plate around hole-wizard hole k (18 x 18 mm, the plate's thickness) with the hole's
// bore, drill point, counterbore, countersink and counterdrill cut from it.
double DrilledWizardPiece(size_t k, const fr::WizardHoleSample& values);
}  // namespace occt_pieces

}  // namespace halvory::test
