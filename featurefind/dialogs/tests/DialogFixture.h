// The parameter dialogs' tests: the control's application on the stand-in host with a part the
// host's modeller made open and active, the language library current as the lists make it, a
// scripted user agent, and features read as the lists read them (the kind on the host feature,
// then its reader).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "featurefind/tests/RavintaFixture.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IFeature.h"
#include "platform/mfc/CDialog.h"

class qmEdit;

namespace halvory::test {

// Part writers: each fills a new part model and writes it to `path`.
namespace dialog_parts {
// A block 80 x 60 x 20 mm ("Block").
void BlockPart(const std::string& path);
// Extrusions on a block "Base" (boss, blind 20 mm):
//   Both     boss in two directions, blind 5 mm with a 3 degree outward draft, then blind 4 mm
//            with a 2 degree draft
//   Through  boss in two directions, blind 6 mm, then through all
//   Mid      boss, mid plane, 10 mm
//   Wall     thin boss, walls on two sides 1 and 2 mm, 8 mm
//   Side     thin boss, mid-plane wall 1.5 mm, 6 mm
//   Raised   boss starting 2 mm off its sketch plane, 5 mm
//   Pocket   cut through all
//   Notch    cut blind 3 mm, removing the outside of its profile
void ExtrudePart(const std::string& path);
// Chamfers on a block 80 x 60 x 20 mm:
//   Slant    angle and distance, 1 mm at 45 degrees, keeping features
//   Even     two equal distances of 1 mm
//   Uneven   two distances, 1 and 2 mm, no tangent propagation
//   Corner   vertex, 2, 3, 4 mm
//   Single   one distance (type 18), 1.5 mm
//   Point    vertex with one distance (type 19), 1 mm
void ChamferPart(const std::string& path);
// A block with a tower, drafted and domed:
//   Taper    neutral-plane draft, 3 degrees on a side of the tower
//   Parting  parting-line draft, 0.05 rad, between block and tower
//   Cap      dome 5 mm high on the first of two posts; Caps 4 mm on the second
void DraftDomePart(const std::string& path);
// Simple holes in a plate 100 x 60 x 20 mm:
//   Blind    blind 8 mm, 5 mm across
//   Drafted  blind 8 mm, 6 mm across, a 2 degree outward draft
//   Offset   5 mm short of the plate's bottom (end condition 5), its first offset flag set
//   Shallow  through all with a depth of 0.05 mm, below the modelling tolerance
void HolePart(const std::string& path);
// Hole-wizard holes in a plate 200 x 100 x 20 mm, each named after its type (lengths in mm,
// angles in degrees; blind unless said; drill points 118):
//   CBore13   hole 5 x 12, counterbore 9 x 3, near countersink 11 at 90, mid 7 at 90
//   CBore11   hole 5 x 12, counterbore 9 x 3, mid countersink 7 at 90, counterdrill depth 2.5
//   CBore21   through, hole 5 (depth 20), counterbore 9 x 3, near 11, mid 7 and far 7 at 90
//   CSink24   hole 4 x 10, countersink 8 at 90, head clearance 0.5
//   CSink23   hole 4 x 10, near countersink 8 at 90
//   CSink43   hole 4 x 10, countersink 8 at 90
//   CSink44   through, hole 4.5 (depth 20), countersink 9 at 90
//   Hole22    hole 6 x 9;  Hole25 through, hole 6 (depth 20)
//   Tap32     tap drill 4.2 x 12, thread 5 x 10, near countersink 7 at 90
//   PTap38    tap drill 8.5 x 14, thread 10 x 12 (thread angle 1.79), countersink 12 at 90
//   Legacy8   diameter 5 x 10, countersink 9 at 90
//   Legacy12  type 12 (hole 5 x 12, counterbore 9 x 3, near countersink 11 at 90), through
void WizardHolePart(const std::string& path);
// A sheet-metal plate 60 x 40 x 2 mm whose four corners "Break-Corner1" chamfers by 3 mm.
void CornerPlate(const std::string& path);
// Patterns on a plate 200 x 100 x 10 mm:
//   Studs  linear, 3 at 10 mm along x and 2 at 20 mm along y, the second repeating the seed only
//   Row    linear, 2 at 12 mm along x, no second direction
//   Holes  circular, 6 cuts 60 degrees apart about "Axis1"
//   Ring   circular, 4 knobs spread equally over the full turn
//   Pegs   curve driven, 3 at 20 mm along a line, offsetting the curve
//   Pins   curve driven, 3 spread equally along a line and 2 spread equally across it (no
//          spacing of its own), aligned to the seed
void PatternPart(const std::string& path);
}  // namespace dialog_parts

class DialogTest : public RavintaTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Changes the installed language file before the application starts (nothing by default).
  virtual void EditLanguage() {}

  // Writes the part, opens it and makes it the host's active and the tool's current document.
  host::HostDocument* OpenPart(void (*writer)(const std::string&), const std::string& file);
  // The feature named `name`, made as the lists make a found feature; the test owns it.
  template <class Kind, class Reader>
  modFeature* Feature(host::HostDocument* doc, const char* name) {
    com::ComPtr<IFeature> f = HostFeature(doc, name);
    EXPECT_TRUE(f) << name;
    if (!f) return nullptr;
    m_held.push_back(f);
    auto feature = std::make_unique<Kind>(f.Get(), doc->AsModelDoc());
    // Some kinds make their reader themselves.
    if (!feature->reader) feature->reader = new Reader(feature.get());
    m_features.push_back(std::move(feature));
    return m_features.back().get();
  }
  static com::ComPtr<IFeature> HostFeature(host::HostDocument* doc, const char* name);
  // Runs the dialog modally with the script (its template id is the dialog's); the agent's
  // problems fail the test.
  INT_PTR Run(CDialog& dialog, platform::DialogScript script);
  // The scripted requests all came and nothing unscripted was asked.
  void ExpectScriptDone();
  // The install folder's language file, for tests that change it.
  std::string LanguageFile() const;
  // Replaces a string of the installed language file (from EditLanguage).
  void SetLanguageString(int id, const std::string& text);

  platform::ScriptedUserAgent m_script;
  std::vector<com::ComPtr<IFeature>> m_held;
  std::vector<std::unique_ptr<modFeature>> m_features;

 private:
  std::unique_ptr<platform::ScopedUserAgent> m_scriptScope;
  std::optional<CResHandleScope> m_resources;
};

// What a test reads of a running dialog.
namespace dialog_state {
bool Shown(CDialog& d, int id);
bool Enabled(CDialog& d, int id);
std::string Text(CDialog& d, int id);
// The window's title.
std::string Title(CDialog& d);
int Selected(CDialog& d, int id);
std::vector<std::string> Entries(CDialog& d, int id);
// The unit-aware edit of a row (null when the item is none).
qmEdit* Edit(CDialog& d, int id);
// The last value the row's edit accepted (system units).
double Value(CDialog& d, int id);
// The edit's empty mark.
bool MarkedEmpty(CDialog& d, int id);
// The ids among `ids` that are shown (or enabled), in order.
std::vector<int> ShownOf(CDialog& d, std::initializer_list<int> ids);
std::vector<int> EnabledOf(CDialog& d, std::initializer_list<int> ids);
}  // namespace dialog_state

constexpr double kDegree = 0.017453292519943295;

}  // namespace halvory::test
