// The find/replace control's lists, timed as a user meets them:
// - find and replace over parts of n = 500, 1,000 and 2,000 dome features (one block body, the
//   domes as the host lists them): the seconds of a find of every dome into the result tree
//   (each row's duplicate-name test is a lookup, not a scan of the rows) and of a replace of
//   every dome's height, with the growth exponent between successive sizes (1: linear);
// - the volume a feature adds, measured with the roll-back bar, on a part of 200 features made
//   by the host's modeller (100 posts, each with a dome): milliseconds a measurement, and
//   whether any body the last regeneration kept was made again (it must not be).
// Built on demand: cmake --build <build> --target featurefind_bench; run from anywhere.
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchRecords.h"
#include "bench/BenchSession.h"
#include "bench/BenchTiming.h"
#include "bench/ListedDomes.h"
#include "bench/RavintaBenchTool.h"
#include "controls/MyTreeCtrl.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featuremodel/modCvDome.h"
#include "featuremodel/modFeatureKinds.h"
#include "framework/BstrArg.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"

namespace {

namespace fs = std::filesystem;
namespace host = halvory::host;
namespace platform = halvory::platform;
using halvory::bench::Growth;
using halvory::bench::Record;
using halvory::bench::SecondsOf;

// The domes of the part, found and changed as every list does.
class BenchDomeList : public qmFeatureList {
 public:
  BenchDomeList() {
    findModel = new modDome(nullptr, nullptr);
    replaceModel = new modDome(nullptr, nullptr);
    ResetFindValues();
  }
  ~BenchDomeList() override {
    DeleteFound();
    delete findModel;
    delete replaceModel;
  }
  bool EditReplaceValues(int, qmFeatureList*) override { return false; }
  bool EditFindValues() override { return false; }
  bool TakeFindValuesFromFeature(IFeature*) override { return false; }
  void ResetFindValues() override {
    auto* r = dynamic_cast<modCvDome*>(findModel->reader);
    r->flag1 = modParam<bool>(false, 0);
    r->flag2 = modParam<bool>(false, 0);
    r->distance = modParam<double>(0.0, 0);
  }
  void AddResultRow(modFeature* feature, int index, int state) override {
    InsertResultItem(state ? CString("Replaced") : feature->GetName(), index, state);
  }
  CString& GetClassName(CString& out) override { return out = "BenchDomeList"; }
  void SetHeight(double h) { dynamic_cast<modCvDome*>(replaceModel->reader)->distance = modParam<double>(h, 3); }

 protected:
  bool IsListType(const CString& typeName) const override { return typeName == "Dome"; }
  modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString&) override {
    return new modDome(feature, document);
  }
};

// 100 posts on a plate, each capped by a dome, as the host's modeller makes them.
std::string WriteMadeDomes(const fs::path& folder, int posts) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  auto withSketch = [&](const std::string& name, platform::SketchData sketch, double depth) {
    model.features.push_back(Record(model, "Boss", name, {{"Depth", depth}}));
    const long id = model.features.back().id;
    host::FeatureRecord s = Record(model, "ProfileFeature", "Sketch of " + name, {});
    s.sketch = std::move(sketch);
    model.features.back().subFeatures.push_back(std::move(s));
    return id;
  };
  platform::SketchData plate;
  plate.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  plate.segments = {{1, platform::kSegmentLine, {0, 0, 0.1, 0}, false, ""},
                    {2, platform::kSegmentLine, {0.1, 0, 0.1, 0.1}, false, ""},
                    {3, platform::kSegmentLine, {0.1, 0.1, 0, 0.1}, false, ""},
                    {4, platform::kSegmentLine, {0, 0.1, 0, 0}, false, ""}};
  withSketch("Plate", plate, 0.005);
  for (int k = 0; k < posts; ++k) {
    platform::SketchData circle;
    circle.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.005, 1};
    const double x = 0.01 * (k % 10) + 0.005, y = 0.01 * (k / 10) + 0.005;
    circle.segments = {{1, platform::kSegmentArc, {x, y, x + 0.003, y, x + 0.003, y}, false, ""}};
    const long post = withSketch("Post" + std::to_string(k + 1), circle, 0.004);
    host::FeatureRecord dome = Record(model, "Dome", "Dome" + std::to_string(k + 1), {{"Height", 0.001}});
    dome.references = {{2, {platform::FeatureFaceTag(post, platform::kTagEndCap)}, 0}};
    model.features.push_back(std::move(dome));
  }
  const std::string path = (folder / "made-domes.crvprt").string();
  host::WriteDocumentFile(path, model);
  return path;
}

}  // namespace

int main() {
  const halvory::bench::BenchSession session(HALVORY_INSTALL_DIR, "halvory-featurefind-bench");
  if (!session.Loaded()) return 1;
  const fs::path& folder = session.Folder();
  halvory::bench::RavintaBenchTool started;
  started.KeepSecondDocument();
  auto& app = started.app;
  // The main window holds the result tree the rows go into.
  g_pRVNSheet = new CMyPropertySheet(nullptr);
  g_pRVNSheet->CreateWindowFor(nullptr);

  std::printf("find and replace over a part of n domes\n");
  std::printf("%8s %8s %12s %8s %12s %8s\n", "n", "found", "find s", "growth", "replace s", "growth");
  double previousFind = 0, previousReplace = 0;
  for (int n : {500, 1000, 2000}) {
    host::HostDocument* doc =
        started.Open(halvory::bench::WriteListedDomes(folder, "listed-" + std::to_string(n) + ".crvprt", n));
    if (!doc) return 1;
    BenchDomeList list;
    const double find = SecondsOf([&] { list.FindAll(true, true); });
    list.SetHeight(0.002);
    const double replace = SecondsOf([&] { list.ReplaceInFound(); });
    std::printf("%8d %8d %12.3f %8s %12.3f %8s\n", n, list.found.GetSize(), find, Growth(find, previousFind).c_str(),
                replace, Growth(replace, previousReplace).c_str());
    previousFind = find;
    previousReplace = replace;
    list.DeleteFound();
    g_pRVNSheet->GetResultTree()->ResetTree();
    app->CloseDocument(doc);
  }

  std::printf("the volume a dome adds, on a part of 200 features made by the modeller\n");
  host::HostDocument* doc = started.Open(WriteMadeDomes(folder, 100));
  if (!doc) return 1;
  // The bodies the last regeneration kept before each dome.
  auto keptBodies = [doc] {
    std::vector<IBody2*> bodies;
    for (int k = 1; k <= 100; ++k) {
      IFeature* f = nullptr;
      doc->FeatureByName(BstrArg(CString("Dome" + std::to_string(k))), &f);
      long id = 0;
      if (f) f->GetID(&id);
      if (f) f->Release();
      bodies.push_back(doc->BodyBefore(id));
    }
    return bodies;
  };
  const std::vector<IBody2*> kept = keptBodies();
  BenchDomeList list;
  double total = 0;
  int measured = 0;
  const double seconds = SecondsOf([&] {
    for (int k = 1; k <= 100; k += 11) {
      double v = 0;
      if (list.MeasureFeatureVolume(CString("Dome" + std::to_string(k)), v)) ++measured;
      total += v;
    }
  });
  const std::vector<IBody2*> after = keptBodies();
  int remade = 0;
  for (size_t k = 0; k < kept.size(); ++k) remade += after[k] != kept[k];
  std::printf("%d measurements, %.1f ms each, %.3e m^3 in all; bodies made again: %d\n", measured,
              1000 * seconds / (measured ? measured : 1), total, remade);
  g_pRVNSheet->DestroyWindow();
  started.tool->OnAppDestroyNotify();
  return remade == 0 ? 0 : 2;
}
