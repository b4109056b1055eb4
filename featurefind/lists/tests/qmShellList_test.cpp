// The shell list on the generated sample of shells (a box 40 x 30 x 20 mm hollowed from its top
// by Cup: 2 mm walls, 5 mm on its left side and 7 mm on its back; Skin, 1 mm outward, and Liner,
// 3 mm, suppressed): the dialogs' values as the models' codes, searches by the main and the own
// thicknesses, a pick, the list's own rows, the replaces of the main and the own walls, and the
// rebuilt body against Open CASCADE's thick solid of the same box.
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/MyTreeCtrl.h"
#include "featurefind/dialogs/cvUIShell.h"
#include "featurefind/lists/qmShellList.h"
#include "featurefind/lists/tests/ListFixture.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace shell_list_test {

using namespace dialog_state;
using namespace cvUIShellIds;
using platform::DialogScript;
using Names = std::vector<std::string>;
using F = cvuishell;
using M = cvuiModifyShellParam;
constexpr int kShellSlot = 16;
constexpr double kMm = 0.001;

// The face of `shape` whose centre is `c`.
TopoDS_Face FaceAt(const TopoDS_Shape& shape, const gp_Pnt& c) {
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    GProp_GProps p;
    BRepGProp::SurfaceProperties(e.Current(), p);
    if (p.CentreOfMass().Distance(c) < 1e-7) return TopoDS::Face(e.Current());
  }
  ADD_FAILURE() << "no face at " << c.X() << " " << c.Y() << " " << c.Z();
  return TopoDS_Face();
}

// Open CASCADE's thick solid of the sample's box, open at its top, walls of `main` inward with
// `left` on the side x = 0 and `back` on the side y = 30 mm (the plain thick solid when both are
// the main thickness); checked and measured.
double OcctCupVolume(double main, double left, double back) {
  const double x = 0.04, y = 0.03, z = 0.02;
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(x, y, z).Shape();
  TopTools_ListOfShape open;
  open.Append(FaceAt(box, gp_Pnt(x / 2, y / 2, z)));
  TopoDS_Shape cup;
  if (left == main && back == main) {
    BRepOffsetAPI_MakeThickSolid thick;
    thick.MakeThickSolidByJoin(box, open, -main, 1e-6);
    EXPECT_TRUE(thick.IsDone());
    cup = thick.Shape();
  } else {
    BRepOffset_MakeOffset thick;
    thick.Initialize(box, -main, 1e-6, BRepOffset_Skin, Standard_False, Standard_False, GeomAbs_Arc);
    thick.AddFace(TopoDS::Face(open.First()));
    thick.SetOffsetOnFace(FaceAt(box, gp_Pnt(0, y / 2, z / 2)), -left);
    thick.SetOffsetOnFace(FaceAt(box, gp_Pnt(x / 2, y, z / 2)), -back);
    thick.MakeThickSolid();
    EXPECT_TRUE(thick.IsDone());
    cup = thick.Shape();
  }
  EXPECT_TRUE(BRepCheck_Analyzer(cup).IsValid());
  GProp_GProps props;
  BRepGProp::VolumeProperties(cup, props);
  // A box less its hollow: the thick solid must be that.
  EXPECT_NEAR(props.Mass(), x * y * z - (x - left - main) * (y - back - main) * (z - main), 1e-12);
  return props.Mass();
}

// The radio `first + index` of a group of `count` chosen: the others cleared.
DialogScript& Radio(DialogScript& script, int first, int count, int index) {
  for (int i = 0; i < count; ++i) script.Check(first + i, i == index ? 1 : 0);
  return script;
}

class ShellListTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "findreplace-shells.crvprt"; }
  qmShellList* Shells() { return List<qmShellList>(kShellSlot); }
  // A find with the criteria dialog as `script` leaves it (OK added).
  Names Find(DialogScript script) {
    qmShellList* list = Shells();
    list->ResetFindValues();
    m_script.ExpectDialog(std::move(script.Click(IDOK)));
    EXPECT_TRUE(list->EditFindValues());
    RunFind(list);
    return NamesOf(list->found);
  }
  // The thickness criterion typed with its comparison state (1 less, 2 greater, 3 equal).
  Names FindThickness(const std::string& mm, int state, int outward = 2) {
    DialogScript script(F::IDD);
    script.SetText(kFindThicknessEdit, mm).Do([state](CDialog& d) {
      for (int n = 0; n < 3 && static_cast<cvuishell&>(d).m_nCompareState != state; ++n)
        d.GetDlgItem(kCompareButton)->UserClick();
      EXPECT_EQ(static_cast<cvuishell&>(d).m_nCompareState, state);
    });
    return Find(std::move(Radio(script, kOutwardRadio, 3, outward)));
  }
  // The shell's values as the host keeps them now.
  std::unique_ptr<modShell> Read(const char* name) {
    return std::unique_ptr<modShell>(RvnNewModel<modShell, modCvShell>(HostFeature(m_doc, name).Get(), m_doc->AsModelDoc()));
  }
  std::vector<double> OwnThicknesses(const char* name) {
    std::unique_ptr<modShell> shell = Read(name);
    std::vector<double> out;
    for (modParam<double>* v : RvnReaderOf<modShell, modCvShell>(shell.get())->ownThicknesses) out.push_back(v->value);
    return out;
  }
  // Cup found by its 5 mm wall, selected, the replace dialog run by `script` (OK added).
  void EditCupReplace(DialogScript script) {
    ASSERT_EQ(FindThickness("5", 3), Names{"Cup"});
    Select(Shells(), {"Cup"});
    m_script.ExpectDialog(std::move(script.Click(IDOK)));
    ASSERT_TRUE(Shells()->EditReplaceValues(1, Shells()));
  }
};

TEST_F(ShellListTest, ASearchWithoutTheDialogListsEveryShellInItsOwnRows) {
  qmShellList* list = Shells();
  const modCvShell* m = list->FindReader();
  EXPECT_EQ(m->thickness.op, modParamOpLessEqual);
  EXPECT_EQ(m->thickness.value, 0.0);
  for (int op : {int(m->option.op), int(m->faceCount.op), int(m->ownFaceCount.op)}) EXPECT_EQ(op, modParamOpNone);
  RunFind(list);
  EXPECT_EQ(NamesOf(list->found), (Names{"Cup", "Skin", "Liner"}));
  EXPECT_EQ(Rows(), (Names{"Cup", "Skin", "Liner"}));
  EXPECT_EQ(RowsShownSuppressed(), (std::vector<bool>{false, true, true}));
  MyTreeCtrl* tree = m_sheet->GetResultTree();
  const int image = FeatureImageIndex(20);
  int line = 0;
  for (HTREEITEM item = tree->GetChildItem(tree->GetRootItem()); item; item = tree->GetNextSiblingItem(item), ++line) {
    int normal = -1, selectedImage = -1;
    tree->GetItemImage(item, normal, selectedImage);
    EXPECT_EQ(normal, image + (line > 0 ? 1 : 0)) << line;
    EXPECT_EQ(tree->GetItemData(item), DWORD_PTR(line));
  }
  RunFind(list, false, true);
  EXPECT_EQ(Rows(), Names{"Cup"});
  // The rows are the list's own: a second row of the same text is not refused.
  list->AddResultRow(list->found[0], 1, 0);
  EXPECT_EQ(Rows(), (Names{"Cup", "Cup"}));
  // Renaming a row keeps the rows.
  list->AddResultRow(list->found[0], 1, 1);
  EXPECT_EQ(Rows().size(), 2u);
  // The list's columns are none: the tree is emptied, its root too.
  list->LoadColumnTitles();
  EXPECT_EQ(tree->GetCount(), 0u);
}

TEST_F(ShellListTest, TheCriteriaFindMainAndOwnThicknesses) {
  struct Case {
    const char* what;
    const char* mm;
    int state;
    int outward;
    Names found;
  } const cases[] = {
      {"an own wall", "5", 3, 2, {"Cup"}},
      {"the other own wall", "7", 3, 2, {"Cup"}},
      {"the main wall", "2", 3, 2, {"Cup"}},
      {"the outward one", "1", 3, 2, {"Skin"}},
      {"no wall", "4", 3, 2, {}},
      {"thicker", "2.5", 2, 2, {"Cup", "Liner"}},
      {"thinner", "2.5", 1, 2, {"Cup", "Skin"}},
      {"outward only", "0", 2, 1, {"Skin"}},
      {"inward only", "0", 2, 0, {"Cup", "Liner"}},
      {"inward thinner than 2", "1.5", 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindThickness(c.mm, c.state, c.outward), c.found);
  }
  // The dialog's values as the model's codes.
  struct Code {
    int state, outward;
    int thicknessOp;
    bool option;
    int optionOp;
  } const codes[] = {{1, 0, modParamOpGreater, false, modParamOpEqual},
                     {2, 1, modParamOpLess, true, modParamOpEqual},
                     {3, 2, modParamOpEqual, false, modParamOpNone}};
  for (const Code& c : codes) {
    FindThickness("3", c.state, c.outward);
    const modCvShell* m = Shells()->FindReader();
    EXPECT_NEAR(m->thickness.value, 0.003, 1e-12);
    EXPECT_EQ(m->thickness.op, c.thicknessOp);
    EXPECT_EQ(m->option.value, c.option);
    EXPECT_EQ(m->option.op, c.optionOp);
  }
  ExpectScriptDone();
}

TEST_F(ShellListTest, TheCriteriaDialogTakesZeroAndAPickIsEqualCriteria) {
  qmShellList* list = Shells();
  m_script.ExpectDialog(DialogScript(F::IDD).Do([](CDialog& d) {
    EXPECT_TRUE(Edit(d, kFindThicknessEdit)->IsInRange(0.0));
    EXPECT_TRUE(Edit(d, kFindThicknessEdit)->IsInRange(500.0));
    EXPECT_FALSE(Edit(d, kFindThicknessEdit)->IsInRange(500.1));
    EXPECT_EQ(static_cast<cvuishell&>(d).m_nOutwardIndex, 2);
  }).Click(IDCANCEL));
  EXPECT_FALSE(list->EditFindValues());
  EXPECT_EQ(list->FindReader()->thickness.op, modParamOpLessEqual);
  // A feature that is no shell changes nothing.
  EXPECT_FALSE(list->TakeFindValuesFromFeature(HostFeature(m_doc, "Box").Get()));
  EXPECT_EQ(list->FindReader()->thickness.op, modParamOpLessEqual);
  ASSERT_TRUE(list->TakeFindValuesFromFeature(HostFeature(m_doc, "Liner").Get()));
  EXPECT_NEAR(list->findDialog->m_dThickness, 0.003, 1e-12);
  EXPECT_EQ(list->findDialog->m_nCompareState, 3);
  EXPECT_EQ(list->findDialog->m_nOutwardIndex, 0);
  RunFind(list);
  EXPECT_EQ(NamesOf(list->found), Names{"Liner"});
  ASSERT_TRUE(list->TakeFindValuesFromFeature(HostFeature(m_doc, "Skin").Get()));
  EXPECT_EQ(list->findDialog->m_nOutwardIndex, 1);
  RunFind(list);
  EXPECT_EQ(NamesOf(list->found), Names{"Skin"});
  list->ResetFindValues();
  EXPECT_EQ(list->findDialog->m_nCompareState, 2);
  EXPECT_EQ(list->FindReader()->option.op, modParamOpNone);
  RunFind(list);
  EXPECT_EQ(NamesOf(list->found).size(), 3u);
}

TEST_F(ShellListTest, ANewThicknessForTheOwnWallsChangesOnlyThoseTheCriterionMeets) {
  EditCupReplace(DialogScript(M::IDD)
                     .Do([](CDialog& d) {
                       // One shell loads the dialog; the direction stays each shell's own.
                       EXPECT_NEAR(Value(d, kReplaceThicknessEdit), 0.002, 1e-12);
                       EXPECT_FALSE(d.IsDlgButtonChecked(kChangeOutwardCheck));
                       EXPECT_FALSE(Enabled(d, kOutwardRadio));
                       EXPECT_FALSE(Enabled(d, kOutwardYes));
                       EXPECT_FALSE(Edit(d, kReplaceThicknessEdit)->IsInRange(0.0));
                       EXPECT_TRUE(Edit(d, kReplaceThicknessEdit)->IsInRange(1e-7));
                     })
                     .Check(kApplyToRadio + 2, 0)
                     .Check(kApplyToRadio + 1)
                     .SetText(kReplaceThicknessEdit, "6"));
  EXPECT_FALSE(Shells()->replaceDialog->m_bApplyToMain);
  EXPECT_TRUE(Shells()->replaceDialog->m_bApplyToOwn);
  Shells()->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(1);
  EXPECT_EQ(OwnThicknesses("Cup"), (std::vector<double>{0.006, 0.007}));
  EXPECT_NEAR(Parameter("Cup", "Thickness"), 0.002, 1e-12);
  EXPECT_NEAR(Volume(), OcctCupVolume(0.002, 0.006, 0.007), 1e-10);
  ExpectBodiesValid();
}

TEST_F(ShellListTest, ANewMainThicknessKeepsTheDirectionWhileItsBoxIsClear) {
  const double before = Volume();
  EXPECT_NEAR(before, OcctCupVolume(0.002, 0.005, 0.007), 1e-10);
  EditCupReplace(DialogScript(M::IDD)
                     .Check(kChangeOutwardCheck)
                     .Do([](CDialog& d) { EXPECT_TRUE(Enabled(d, kOutwardYes)); })
                     .Check(kOutwardRadio, 0)
                     .Check(kOutwardYes)
                     .Check(kChangeOutwardCheck, 0)
                     .Do([](CDialog& d) { EXPECT_FALSE(Enabled(d, kOutwardYes)); })
                     .Check(kApplyToRadio + 2, 0)
                     .Check(kApplyToRadio)
                     .SetText(kReplaceThicknessEdit, "3"));
  const modCvShell* r = Shells()->ReplaceReader();
  EXPECT_EQ(r->option.op, modParamOpExcluded);
  EXPECT_EQ(r->thickness.op, modParamOpEqual);
  Shells()->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(1);
  EXPECT_NEAR(Parameter("Cup", "Thickness"), 0.003, 1e-12);
  EXPECT_EQ(Parameter("Cup", "Outward"), 0);
  EXPECT_EQ(OwnThicknesses("Cup"), (std::vector<double>{0.005, 0.007}));
  EXPECT_NEAR(Volume(), OcctCupVolume(0.003, 0.005, 0.007), 1e-10);
  ExpectBodiesValid();
}

TEST_F(ShellListTest, BothWallsTakeTheThicknessAndSeveralSelectedStartEmpty) {
  // Both walls (the dialog's first choice), over every found line: the criterion 7 mm meets the
  // back only; the suppressed shells are told and left alone.
  ASSERT_EQ(FindThickness("0", 2), (Names{"Cup", "Skin", "Liner"}));
  qmShellList* list = Shells();
  Select(list, {"Cup", "Liner"});
  m_script.ExpectDialog(DialogScript(M::IDD)
                            .Do([](CDialog& d) {
                              EXPECT_TRUE(Text(d, kReplaceThicknessEdit).empty());
                              EXPECT_TRUE(MarkedEmpty(d, kReplaceThicknessEdit));
                            })
                            .Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  // Nothing given: no wall takes a thickness.
  EXPECT_FALSE(list->replaceDialog->m_bApplyToMain);
  EXPECT_FALSE(list->replaceDialog->m_bApplyToOwn);
  EXPECT_EQ(list->ReplaceReader()->thickness.op, modParamOpExcluded);
  m_script.ExpectMessageBox(IDOK, "1" + RavintaString(2704).substr(2));
  list->ReplaceInSelected();
  ExpectScriptDone();
  EXPECT_NEAR(Parameter("Cup", "Thickness"), 0.002, 1e-12);
  EXPECT_EQ(OwnThicknesses("Cup"), (std::vector<double>{0.005, 0.007}));

  ASSERT_EQ(FindThickness("7", 3), Names{"Cup"});
  Select(list, {"Cup"});
  m_script.ExpectDialog(DialogScript(M::IDD).SetText(kReplaceThicknessEdit, "4").Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  EXPECT_TRUE(list->replaceDialog->m_bApplyToMain && list->replaceDialog->m_bApplyToOwn);
  list->ReplaceInFound();
  ExpectScriptDone();
  ExpectChanged(1);
  EXPECT_NEAR(Parameter("Cup", "Thickness"), 0.004, 1e-12);
  EXPECT_EQ(OwnThicknesses("Cup"), (std::vector<double>{0.005, 0.004}));
  EXPECT_NEAR(Volume(), OcctCupVolume(0.004, 0.005, 0.004), 1e-10);
  ExpectBodiesValid();
}

TEST_F(ShellListTest, ARefusedWriteKeepsTheWallsAndTheirRow) {
  EditCupReplace(DialogScript(M::IDD).SetText(kReplaceThicknessEdit, "3"));
  const double before = Volume();
  platform::requestlog::InjectFailure("IFeature::ModifyDefinition", E_FAIL, 1);
  m_script.ExpectMessageBox(IDOK, RavintaString(2703));
  Shells()->ReplaceInSelected();
  ExpectScriptDone();
  EXPECT_NEAR(Parameter("Cup", "Thickness"), 0.002, 1e-12);
  EXPECT_EQ(OwnThicknesses("Cup"), (std::vector<double>{0.005, 0.007}));
  EXPECT_NEAR(Volume(), before, 1e-12);
  EXPECT_EQ(Rows(), Names{"Cup"});
}

}  // namespace shell_list_test
}  // namespace halvory::test
