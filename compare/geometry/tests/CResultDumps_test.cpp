// The result dumps of a comparison, byte for byte against golden files (golden/), and the face
// report of a real face comparison read back: each count equals the face lines after it, and
// each face line names the face's "FaceID" attribute or says it has none.
#include <BRepPrimAPI_MakeBox.hxx>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CFaceComparison.h"
#include "compare/geometry/CResultDumps.h"
#include "compare/geometry/CVolumeComparison.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "MIL/MDLAttribDef.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "ui/HtmlText.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Golden(const std::string& name) {
  return ReadFile((fs::path(HALVORY_SOURCE_DIR) / "compare" / "geometry" / "tests" / "golden" / name).string());
}

IEntity* EntityOf(IFace2* face) {
  IEntity* entity = nullptr;
  face->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity));
  return entity;
}

class ResultDumpsTest : public NuvantaTest {
 protected:
  void OpenTwo(const std::string& first, const std::string& second) {
    OpenTwoAndStart(first, second, m_doc1, m_doc2);
  }
  // "<prefix><n>" on every face of the document but those listed, in host order from 1.
  void MarkFaces(CAddInDoc* doc, const char* prefix, std::set<int> without = {}) {
    std::vector<IFace2*> faces = FacesOf(doc);
    ASSERT_FALSE(faces.empty());
    IEntity* carrier = EntityOf(faces[0]);
    const MDLAttribDef* definition = GetFaceIdAttributeDef(carrier);
    carrier->Release();
    ASSERT_NE(definition, nullptr);
    for (size_t i = 0; i < faces.size(); ++i) {
      if (!without.count(int(i))) {
        IEntity* entity = EntityOf(faces[i]);
        BSTR text = SysAllocString((prefix + std::to_string(i + 1)).c_str());
        EXPECT_EQ(entity->ISetStringAttribute(definition->GetId(), text), S_OK);
        SysFreeString(text);
        entity->Release();
      }
      faces[i]->Release();
    }
  }
  // Records of the faces at the positions (host order), as the face comparison makes them.
  static void Records(CAddInDoc* doc, QMFpArray<qmnvtCvFace*>& list, std::vector<int> positions) {
    std::vector<IFace2*> faces = FacesOf(doc);
    for (int at : positions) {
      IEntity* entity = EntityOf(faces[size_t(at)]);
      list.Add(new qmnvtCvFace(entity, qmnvtCvFace::NextFaceNumber(), doc));
      entity->Release();
    }
    for (IFace2* face : faces) face->Release();
  }
  std::string Dump(const std::string& name) { return (fs::path(m_dir.Path()) / name).string(); }

  CAddInDoc* m_doc1 = nullptr;
  CAddInDoc* m_doc2 = nullptr;
};

// Two blocks, B 2 mm taller: chosen faces as changed and new, one face of B without "FaceID",
// the volumes of the real comparison, the duration set.
TEST_F(ResultDumpsTest, DumpsMatchTheGoldenFiles) {
  const TopoDS_Shape a = BRepPrimAPI_MakeBox(0.02, 0.02, 0.01).Shape();
  const TopoDS_Shape b = BRepPrimAPI_MakeBox(0.02, 0.02, 0.012).Shape();
  OpenTwo(WriteShapePart("würfel&a.crvprt", &a), WriteShapePart("würfel-b.crvprt", &b));
  MarkFaces(m_doc1, "A");
  MarkFaces(m_doc2, "B", {5});
  Records(m_doc1, m_doc1->GetChangedFaces(), {0, 2});
  Records(m_doc1, m_doc1->GetNewFaces(), {4});
  Records(m_doc2, m_doc2->GetChangedFaces(), {1, 5});
  auto* set = new CDiffSet(true, nullptr);
  set->SetDocs(m_doc1, m_doc2);
  m_pTheApp->AddDiffSet(set);

  // Without a volume comparison the counts and sums are 0.
  set->WriteVolumeDump(CString(Dump("none.vdf").c_str()));
  EXPECT_EQ(ReadFile(Dump("none.vdf")), Golden("novolume.vdf"));

  ASSERT_EQ(RunVolumeComparison(*set, m_doc1, m_doc2, mil_transform::identity()), qmnvtVolumeDone);
  set->m_VolDiffTime = 0.5;
  set->WriteFaceCountDump(CString(Dump("boxes.nvt").c_str()));
  set->WriteVolumeDump(CString(Dump("boxes.vdf").c_str()));
  set->WriteFaceReport(CString(Dump("boxes.xml").c_str()));
  EXPECT_EQ(ReadFile(Dump("boxes.nvt")), Golden("boxes.nvt"));
  EXPECT_EQ(ReadFile(Dump("boxes.vdf")), Golden("boxes.vdf"));
  std::string xml = Golden("boxes.xml");
  const std::string folder = ui::HtmlEscape(m_dir.Path()).str();
  for (size_t at = xml.find("@DIR@"); at != std::string::npos; at = xml.find("@DIR@"))
    xml.replace(at, 5, folder);
  EXPECT_EQ(ReadFile(Dump("boxes.xml")), xml);

  // The volume dump is made only while "DoVolumeDiff" is 1; files that cannot be made are
  // passed over.
  m_pTheApp->GetAppSettings()->SetValue(kNvtDoVolumeDiff, 0);
  set->WriteVolumeDump(CString(Dump("off.vdf").c_str()));
  EXPECT_FALSE(fs::exists(Dump("off.vdf")));
  const std::string nowhere = Dump("missing/folder/x.nvt");
  set->WriteFaceCountDump(CString(nowhere.c_str()));
  set->WriteFaceReport(CString(nowhere.c_str()));
  EXPECT_FALSE(fs::exists(nowhere));
}

// The face report of the real comparison of the two plates: every count is the number of face
// lines after it, each line names its face's identifier, and a face without one gives the
// error line while the report goes on. A second application finds the same definition.
TEST_F(ResultDumpsTest, CountsEqualTheFaceLinesOfARealComparison) {
  OpenTwo(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt"));
  MarkFaces(m_doc1, "a");
  MarkFaces(m_doc2, "b");
  auto* set = new CDiffSet(true, nullptr);
  m_pTheApp->AddDiffSet(set);
  ASSERT_EQ(RunFaceComparison(*set, m_doc1, m_doc2), qmnvtFaceRunDone);
  ASSERT_GT(m_doc1->GetChangedFaces().GetSize(), 0);
  // The first changed face of plate A loses its identifier.
  const MDLAttribDef* definition = GetFaceIdAttributeDef(nullptr);
  ASSERT_NE(definition, nullptr);
  VARIANT_BOOL removed = 0;
  m_doc1->GetChangedFaces()[0]->GetEntity()->IRemoveAttribute(definition->GetId(), &removed);
  ASSERT_TRUE(removed);
  set->WriteFaceReport(CString(Dump("plates.xml").c_str()));

  std::istringstream lines(ReadFile(Dump("plates.xml")));
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  ASSERT_GT(all.size(), 10u);
  EXPECT_EQ(all.front(), "<NUVANTAREGREPORT>");
  EXPECT_EQ(all.back(), "</NUVANTAREGREPORT>");
  std::vector<std::string> ids;
  int errors = 0, counts = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    int count = -1;
    if (std::sscanf(all[i].c_str(), "<COUNT> %d </COUNT>", &count) != 1) continue;
    ++counts;
    int lines = 0;
    while (i + 1 + size_t(lines) < all.size() && all[i + 1 + size_t(lines)].rfind("<FACEID> ", 0) == 0) {
      const std::string& line = all[i + 1 + size_t(lines)];
      ids.push_back(line.substr(9, line.size() - 9 - 10));
      errors += ids.back() == "Error:Attribute to this face not attached";
      ++lines;
    }
    EXPECT_EQ(lines, count) << all[i];
  }
  EXPECT_EQ(counts, 4);
  EXPECT_EQ(errors, 1);
  // The lines follow the lists: changed and new faces of A, then of B.
  std::vector<std::string> expected;
  for (auto* list : {&m_doc1->GetChangedFaces(), &m_doc1->GetNewFaces(), &m_doc2->GetChangedFaces(),
                     &m_doc2->GetNewFaces()})
    for (qmnvtCvFace* face : *list) {
      BSTR text = nullptr;
      face->GetEntity()->IGetStringAttribute(definition->GetId(), &text);
      expected.push_back(text ? TakeText(text) : "Error:Attribute to this face not attached");
    }
  EXPECT_EQ(ids, expected);

  // The host defines a name once a process: the next application has the same definition.
  const int id = definition->GetId();
  EndTool();
  ASSERT_TRUE(StartTool());
  CAddInDoc* reopened = m_pTheApp->FindDoc(CString("plate-a.crvprt"));
  ASSERT_NE(reopened, nullptr);
  std::vector<IFace2*> faces = FacesOf(reopened);
  IEntity* carrier = EntityOf(faces[0]);
  const MDLAttribDef* again = GetFaceIdAttributeDef(carrier);
  carrier->Release();
  for (IFace2* face : faces) face->Release();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetId(), id);
}

}  // namespace
}  // namespace halvory::test
