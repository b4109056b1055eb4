// The tool's settings keys: defaults on a first run, what Terminate stores and where, and
// stored values replacing defaults.
#include <cstring>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "controls/qmBaseUnit.h"
#include "platform/win/Registry.h"

namespace halvory::test {
namespace {

// The kind selects the GetValue overload for the check in memory and the registry type for the
// check after the end: Colour and Int are both four bytes of REG_DWORD, Double is eight raw bytes
// of REG_BINARY, Text is REG_SZ.
enum class Kind { Colour, Int, Double, Text };

// One row serves all kinds: number is read for the numeric ones, text for Text alone, so text may
// be null elsewhere. A double holds every 32-bit integer exactly, so a colour such as 0xC0C0C0
// casts back without loss.
struct Default {
  const char* name;
  Kind kind;
  double number;
  const char* text;
};

// Every value of the tool's key with its default.
const Default kToolDefaults[] = {
    {"ChangedFacesColor", Kind::Colour, 0x80FFFF, nullptr}, {"NewFacesColor", Kind::Colour, 0x0000FF, nullptr},
    {"IntersectBodyColor", Kind::Colour, 0x808000, nullptr}, {"Part1SubtractColor", Kind::Colour, 0xE10000, nullptr},
    {"Part2SubtractColor", Kind::Colour, 0x404080, nullptr}, {"SameFacesColor", Kind::Colour, 0xC0C0C0, nullptr},
    {"PosTolerance", Kind::Double, 0.0001, nullptr},          {"AngleTolerance", Kind::Double, 1e-9, nullptr},
    {"Alignparts", Kind::Int, 0, nullptr},                    {"CheckBody", Kind::Int, 1, nullptr},
    {"DoVolumeDiff", Kind::Int, 1, nullptr},                  {"DoNuvanta", Kind::Int, 1, nullptr},
    {"Details", Kind::Int, 0, nullptr},                       {"SynchroRotate", Kind::Int, 1, nullptr},
    {"SynchroZoom", Kind::Int, 1, nullptr},                   {"RecentPair1", Kind::Text, 0, ""},
    {"RecentPair2", Kind::Text, 0, ""},                       {"RecentPair3", Kind::Text, 0, ""},
    {"RecentPair4", Kind::Text, 0, ""},                       {"RecentPair5", Kind::Text, 0, ""},
    {"ViewIDList", Kind::Text, 0, "7,9,8,"},                  {"ViewReport", Kind::Int, 0, nullptr},
    {"ShowAnnotations", Kind::Int, 0, nullptr},
};

// These defaults are checked in memory only. The tool never stores this key, so the first test
// expects its registry path to stay empty even after the end.
const Default kCommonDefaults[] = {
    {"LenUnit", Kind::Int, 0, nullptr},          {"LenUnitFractBase", Kind::Int, 1, nullptr},
    {"LenUnitFractDeno", Kind::Int, 8, nullptr}, {"LenUnitSigDigits", Kind::Int, 2, nullptr},
    {"LenUnitRndOff", Kind::Int, 0, nullptr},    {"AngUnit", Kind::Int, 0, nullptr},
    {"AngUnitSigDigits", Kind::Int, 2, nullptr}, {"ReportRepositoryPath", Kind::Text, 0, "C:\\Temp\\"},
    {"FilePreview", Kind::Int, 0, nullptr},
};

// Each local starts with a value that no row of that kind has as its default (1, -7 or "x"), so a
// GetValue that leaves its output untouched fails. A missing name ends this call only, and the
// caller's loop goes on with the next row.
void ExpectInMemory(CSettingsKey& key, const Default& d) {
  SCOPED_TRACE(d.name);
  ASSERT_NE(key.FindValue(d.name), nullptr);
  switch (d.kind) {
    case Kind::Colour: {
      COLORREF v = 1;
      key.GetValue(d.name, v);
      EXPECT_EQ(v, COLORREF(d.number));
      break;
    }
    case Kind::Int: {
      int v = -7;
      key.GetValue(d.name, v);
      EXPECT_EQ(v, int(d.number));
      break;
    }
    case Kind::Double: {
      double v = -7;
      key.GetValue(d.name, v);
      // Exact equality is right here: the value is carried as a double and not through text, so
      // even 1e-9 comes back bit for bit.
      EXPECT_EQ(v, d.number);
      break;
    }
    case Kind::Text: {
      CString v = "x";
      key.GetValue(d.name, v);
      EXPECT_EQ(v.str(), d.text);
      break;
    }
  }
}

class SettingsTest : public NuvantaTest {};

TEST_F(SettingsTest, FirstRunHoldsEveryDefaultAndTerminateStoresOnlyTheToolKey) {
  bool exists = false;
  // The key must be empty before the start, because values stored there would replace the defaults
  // this test expects.
  ASSERT_EQ(RegistryValueCount(NuvantaSettingsPath().str(), exists), 0);
  ASSERT_TRUE(StartTool());
  for (const Default& d : kToolDefaults) ExpectInMemory(*m_pTheApp->GetAppSettings(), d);
  for (const Default& d : kCommonDefaults) ExpectInMemory(*m_pTheApp->GetCommonSettings(), d);
  // Nothing is written while the tool runs.
  EXPECT_EQ(RegistryValueCount(NuvantaSettingsPath().str(), exists), 0);
  EndTool();

  // The count catches a stored value that the table does not list; the loop below catches a listed
  // one that is absent or has the wrong type or content.
  EXPECT_EQ(RegistryValueCount(NuvantaSettingsPath().str(), exists), int(std::size(kToolDefaults)));
  for (const Default& d : kToolDefaults) {
    SCOPED_TRACE(d.name);
    unsigned long type = 0;
    std::string bytes;
    ASSERT_TRUE(ReadRegistryValue(NuvantaSettingsPath().str(), d.name, type, bytes));
    switch (d.kind) {
      case Kind::Colour:
      case Kind::Int: {
        ASSERT_EQ(type, static_cast<unsigned long>(REG_DWORD));
        ASSERT_EQ(bytes.size(), 4u);
        std::uint32_t v = 0;
        // The bytes sit in a string, which promises no alignment for an integer, so they are
        // copied out instead of read through a cast pointer. The size check before it keeps the
        // copy within the buffer.
        std::memcpy(&v, bytes.data(), 4);
        EXPECT_EQ(v, std::uint32_t(d.number));
        break;
      }
      case Kind::Double: {
        ASSERT_EQ(type, static_cast<unsigned long>(REG_BINARY));
        ASSERT_EQ(bytes.size(), 8u);
        double v = 0;
        std::memcpy(&v, bytes.data(), 8);
        EXPECT_EQ(v, d.number);
        break;
      }
      case Kind::Text:
        ASSERT_EQ(type, static_cast<unsigned long>(REG_SZ));
        // Going through c_str stops at the first null, so a terminator stored with the string
        // makes no difference, also for the empty RecentPair values.
        EXPECT_EQ(std::string(bytes.c_str()), d.text);
        break;
    }
  }
  // The suite's shared key is read, never written, by this tool.
  EXPECT_EQ(RegistryValueCount(NuvantaCommonSettingsPath().str(), exists), 0);
}

TEST_F(SettingsTest, StoredValuesReplaceDefaultsAndMemoryChangesWaitForTerminate) {
  // Another tool of the suite stored units; an earlier run stored a colour and a switch.
  {
    // Both objects save and go out of scope before StartTool, so what the application holds
    // afterwards can have come only from the registry.
    qmnvtCvCommonSettings common;
    common.SetValue(kNvtLenUnit, 3);
    common.SetValue(kNvtReportRepositoryPath, CString("/reports/"));
    common.SaveToRegistry();
    CBodyDiffSettings tool;
    tool.SetValue(kNvtNewFacesColor, COLORREF(0x123456));
    tool.SetValue(kNvtDoFaceDiff, 0);
    tool.SaveToRegistry();
  }
  ASSERT_TRUE(StartTool());
  COLORREF colour = 0;
  m_pTheApp->GetAppSettings()->GetValue(kNvtNewFacesColor, colour);
  EXPECT_EQ(colour, 0x123456u);
  int faces = 1;
  m_pTheApp->GetAppSettings()->GetValue(kNvtDoFaceDiff, faces);
  EXPECT_EQ(faces, 0);
  ASSERT_NE(m_pTheApp->GetLengthUnitOpt(), nullptr);
  EXPECT_EQ(m_pTheApp->GetLengthUnitOpt()->unitKind, 3);
  // Stored values replace defaults one by one: the unit kind is the stored 3, while the
  // denominator was never set above and keeps its default of 8.
  EXPECT_EQ(m_pTheApp->GetLengthUnitOpt()->fractionDenominator, 8);
  EXPECT_EQ(m_pTheApp->GetAngleUnitOpt()->decimalPlaces, 2);
  // The defaults table lists a rounding value for lengths but none for angles; the angle option
  // shows -1.
  EXPECT_EQ(m_pTheApp->GetAngleUnitOpt()->roundOff, -1);

  // A colour changed in memory reaches the registry only when the tool ends; the common key's
  // changes never do.
  m_pTheApp->GetAppSettings()->SetValue(kNvtSameFacesColor, COLORREF(0x010203));
  m_pTheApp->GetCommonSettings()->SetValue(kNvtLenUnit, 4);
  unsigned long type = 0;
  std::string bytes;
  // This read succeeds before the tool ends because the SaveToRegistry call above wrote the key's
  // defaults too, not just the two values set there.
  ASSERT_TRUE(ReadRegistryValue(NuvantaSettingsPath().str(), kNvtSameFacesColor, type, bytes));
  std::uint32_t before = 0;
  std::memcpy(&before, bytes.data(), 4);
  EXPECT_EQ(before, 0xC0C0C0u);
  EndTool();
  ASSERT_TRUE(ReadRegistryValue(NuvantaSettingsPath().str(), kNvtSameFacesColor, type, bytes));
  std::uint32_t stored = 0;
  std::memcpy(&stored, bytes.data(), 4);
  EXPECT_EQ(stored, 0x010203u);
  ASSERT_TRUE(ReadRegistryValue(NuvantaCommonSettingsPath().str(), kNvtLenUnit, type, bytes));
  std::memcpy(&stored, bytes.data(), 4);
  // Still the 3 stored before the start: the 4 set in memory is dropped with the application.
  EXPECT_EQ(stored, 3u);
}

// Needs no fixture or running application, since the version is there as soon as the record is
// constructed.
TEST(NuvantaInstallSettings, ToolVersionRecord) {
  CCvRegInitSettings record;
  EXPECT_EQ(record.GetPath(), NuvantaSettingsPath());
  CString version;
  record.GetValue(kNvtToolVersion, version);
  EXPECT_EQ(version.str(), "2020");
  // Creatable by class name, as the registration creates it.
  CObject* made = CRuntimeClass::CreateObject("CCvRegInitSettings");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<CCvRegInitSettings*>(made), nullptr);
  // The object made by class name belongs to the caller.
  delete made;
}

}  // namespace
}  // namespace halvory::test
