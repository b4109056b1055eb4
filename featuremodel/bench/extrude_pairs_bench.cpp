// The cost of comparing every extrude pair of two generated parts of 50 to 400 extrusions, as
// the feature compare control scores them (name, parameters, references, suppression,
// appearance, no records), and how the time per pair grows with the part.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "featuremodel/modCvExtrude.h"
#include "featuremodel/modFeatureKinds.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"

namespace {

using halvory::com::ComPtr;
namespace host = halvory::host;
namespace platform = halvory::platform;

// Appends a feature with its type's default parameters and returns a reference into the list. The
// next append to the same list may move its elements, so the reference must be used before that.
// The type has to be one FindFeatureType knows, because the result is dereferenced directly.
host::FeatureRecord& Add(host::DocumentModel& model, std::vector<host::FeatureRecord>& list, const std::string& type,
                         const std::string& name)
{
    host::FeatureRecord f;
    f.id = model.NextFeatureId();
    f.typeName = type;
    f.name = name;
    for (const host::ParameterSpec& p : *host::FindFeatureType(type)->parameters)
        f.parameters.emplace_back(p.name, host::ParameterValue{p.kind, p.defaultNumber, p.defaultText});
    list.push_back(std::move(f));
    // The local record has been moved from, so the caller gets the stored element.
    return list.back();
}

// A name that matches no parameter changes nothing and gives no sign of it.
void SetNumber(host::FeatureRecord& f, const std::string& name, double value)
{
    for (auto& [k, v] : f.parameters)
        if (k == name)
            v.number = value;
}

// A closed loop of four lines from the corner (x, y), each starting where the one before ends. The
// segments stay two-dimensional; the height z goes into the placement alone.
platform::SketchData Square(double x, double y, double size, double z)
{
    platform::SketchData s;
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
    s.segments = {{1, platform::kSegmentLine, {x, y, x + size, y}, false, ""},
                  {2, platform::kSegmentLine, {x + size, y, x + size, y + size}, false, ""},
                  {3, platform::kSegmentLine, {x + size, y + size, x, y + size}, false, ""},
                  {4, platform::kSegmentLine, {x, y + size, x, y}, false, ""}};
    return s;
}

// A plate with n - 1 square bosses on a grid; revision 2 makes every third boss deeper.
std::string WritePart(const std::filesystem::path& dir, int n, int revision)
{
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    // Rounding down and adding 1 leaves room for all bosses: n = 50 gives side 8, so 64 cells for
    // 49 bosses, and n = 400 gives side 21.
    const int side = 1 + int(std::sqrt(double(n)));
    const double pitch = 0.01;
    host::FeatureRecord& plate = Add(model, model.features, "Boss", "Plate");
    // The plate reference is used up before the loop appends to model.features and may move the
    // plate.
    SetNumber(plate, "Depth", 0.005);
    Add(model, plate.subFeatures, "ProfileFeature", "Sketch0").sketch = Square(0, 0, side * pitch, 0);
    for (int i = 1; i < n; ++i) {
        const std::string name = "Boss" + std::to_string(i);
        host::FeatureRecord& f = Add(model, model.features, "Boss", name);
        // For n = 50 revision 2 deepens the 16 bosses numbered 3, 6 and so on to 48, so these
        // differ in depth from their namesakes in revision 1.
        SetNumber(f, "Depth", revision == 2 && i % 3 == 0 ? 0.004 : 0.003);
        // Column by remainder, row by integer division. With side 8, boss 10 lands in column 1 of
        // row 1, at x = y = 0.012. A boss is 0.005 wide in a cell of 0.01, so neighbours do not
        // touch.
        const double x = ((i - 1) % side) * pitch + 0.002;
        const double y = ((i - 1) / side) * pitch + 0.002;
        // The sketch height of 0.005 equals the plate's depth.
        Add(model, model.features.back().subFeatures, "ProfileFeature", "Sketch" + std::to_string(i)).sketch =
            Square(x, y, 0.005, 0.005);
    }
    const std::string path = (dir / ("part" + std::to_string(n) + "_" + std::to_string(revision) + ".crvprt")).string();
    host::FileResult r = host::WriteDocumentFile(path, model);
    if (!r.ok)
        std::fprintf(stderr, "%s\n", r.message.c_str());
    return path;
}

// Walks the document's feature chain and wraps each feature of type "Boss". The plate has that
// type too, so a part of n extrusions is meant to give n features.
std::vector<std::unique_ptr<modFeature>> Collect(host::HostDocument* doc)
{
    std::vector<std::unique_ptr<modFeature>> out;
    ComPtr<IFeature> f;
    doc->AsModelDoc()->FirstFeature(f.Put());
    while (f) {
        BSTR type = nullptr;
        f->GetTypeName2(&type);
        const bool boss = halvory::com::ToString(type) == "Boss";
        SysFreeString(type);
        if (boss) {
            auto feature = std::make_unique<modBossExtrude>(f.Get(), doc->AsModelDoc());
            // The reader is built on the finished feature, which then owns it.
            feature->reader = new modCvExtrude(feature.get());
            out.push_back(std::move(feature));
        }
        // The following feature goes into a pointer of its own because f is still the object being
        // called.
        ComPtr<IFeature> next;
        f->GetNextFeature(next.Put());
        f = next;
    }
    return out;
}

}  // namespace

int main()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "halvory_extrude_bench";
    std::filesystem::create_directories(dir);
    ComPtr<host::HostApplication> app = host::CreateHostApplication();
    std::printf("%8s %10s %12s %14s %10s\n", "extrudes", "pairs", "open (s)", "per pair (us)", "growth");
    double previous = 0.0;
    for (int n : {50, 100, 200, 400}) {
        // The "open" column runs from here to t1, so it includes writing both files and collecting
        // the features as well as opening.
        const auto t0 = std::chrono::steady_clock::now();
        long errors = 0, warnings = 0;
        std::string reason;
        host::HostDocument* one = app->Open(WritePart(dir, n, 1), 0, host::kOpenSilent, "", errors, warnings, reason);
        host::HostDocument* two = app->Open(WritePart(dir, n, 2), 0, host::kOpenSilent, "", errors, warnings, reason);
        if (!one || !two) {
            std::fprintf(stderr, "cannot open the parts of %d extrusions: %s\n", n, reason.c_str());
            return 1;
        }
        {
            // The features hold on to host objects, so this inner block destroys them before their
            // documents are closed.
            auto features1 = Collect(one);
            auto features2 = Collect(two);
            const auto t1 = std::chrono::steady_clock::now();
            // The sum is printed below, which keeps the comparisons from being optimised away as
            // unused.
            double sum = 0.0;
            for (auto& a : features1)
                for (auto& b : features2)
                    sum += a->CompareName(b.get()) + a->GetParamScore(b.get()) + a->CompareReferences(b.get(), nullptr) +
                           a->CompareSuppression(b.get(), nullptr) + a->CompareAppearance(b.get(), nullptr);
            const auto t2 = std::chrono::steady_clock::now();
            // With 50 features on each side this is 2500 pairs, and doubling n makes four times as
            // many.
            const double pairs = double(features1.size()) * double(features2.size());
            const double perPair = std::chrono::duration<double, std::micro>(t2 - t1).count() / pairs;
            std::printf("%8d %10.0f %12.2f %14.2f %10s   (score sum %.1f)\n", n, pairs,
                        std::chrono::duration<double>(t1 - t0).count(), perPair,
                        previous > 0 ? std::to_string(perPair / previous).substr(0, 5).c_str() : "-", sum);
            // Growth is this row's time per pair over the previous row's: a value near 1 means the
            // cost of a pair does not depend on the part size. The first row has nothing to divide
            // by and prints a dash.
            previous = perPair;
        }
        app->CloseDocument(one);
        app->CloseDocument(two);
    }
    app->Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
