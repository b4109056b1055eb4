// The tool's settings key: defaults, what the application stores when the host closes, and
// the key registration makes.
#include "tools/symmetry/qmmrlSettings.h"

#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

// Loads settings with nothing stored, asks for each value by name, then starts the application and
// checks that its options agree with the same defaults.
TEST_F(SymmetryTest, AnEmptyRegistryGivesTheTenDefaults) {
  qmmrlSettings settings;
  settings.LoadFromRegistry();
  struct IntCase {
    const char* name;
    int value;
  };
  for (IntCase c : {IntCase{kMrlDefinedBy, 0}, IntCase{kMrlAdditionalViewsOpt, 0}, IntCase{kMrlTreatSubAsm, 0}}) {
    // 77 is no default, so a GetValue that left the variable untouched would fail the comparison.
    // The colour and text loops start from 1 and "x" for the same reason.
    int v = 77;
    settings.GetValue(c.name, v);
    EXPECT_EQ(v, c.value) << c.name;
  }
  struct ColourCase {
    const char* name;
    COLORREF value;
  };
  // A COLORREF keeps red in the low byte: 255 is 0x0000FF, red; 65280 is 0x00FF00, green; 65535 is
  // 0x00FFFF, yellow; 16711680 is 0xFF0000, blue; 16711935 is 0xFF00FF, magenta.
  for (ColourCase c : {ColourCase{kMrlUniqueFaceColor, 255}, ColourCase{kMrlSymmetricFaceColor, 65280},
                       ColourCase{kMrlUnSymmetricFaceColor, 65535}, ColourCase{kMrlSymmetricComponentColor, 16711680},
                       ColourCase{kMrlUnSymmetricComponentColor, 16711935}}) {
    COLORREF v = 1;
    settings.GetValue(c.name, v);
    EXPECT_EQ(v, c.value) << c.name;
  }
  for (const char* name : {kMrlViewIDList, kMrlUserDefinedViewList}) {
    CString v = "x";
    settings.GetValue(name, v);
    EXPECT_EQ(v, "") << name;
  }
  // The application starts from the same defaults.
  ASSERT_EQ(StartTool(), 0);
  ASSERT_NE(g_pToolApp, nullptr);
  const qmmrlOptions* o = g_pToolApp->GetSettings();
  EXPECT_EQ(o->DefinedBy, 0);
  EXPECT_EQ(o->UniqueFaceColor, 0x0000FFu);
  EXPECT_EQ(o->SymmetricFaceColor, 0x00FF00u);
  EXPECT_EQ(o->UnSymmetricFaceColor, 0x00FFFFu);
  EXPECT_EQ(o->SymmetricComponentColor, 0xFF0000u);
  EXPECT_EQ(o->UnSymmetricComponentColor, 0xFF00FFu);
  EXPECT_EQ(o->TreatSubAsmAsComponent, 0);
}

TEST_F(SymmetryTest, WhenTheHostClosesTheSevenOptionsAreStoredAndReadBack) {
  ASSERT_EQ(StartTool(), 0);
  qmmrlOptions* o = g_pToolApp->GetSettings();
  // Each option gets a value other than its default, and the five colours all differ, so a value
  // that was not stored or went under another name shows up below.
  o->DefinedBy = 2;
  o->UniqueFaceColor = 0x112233;
  o->SymmetricFaceColor = 0x445566;
  o->UnSymmetricFaceColor = 0x778899;
  o->SymmetricComponentColor = 0xAABBCC;
  o->UnSymmetricComponentColor = 0xDDEEFF;
  o->TreatSubAsmAsComponent = -1;
  // The registry is read only after this call, because the options are stored as the application
  // ends.
  EndTool();
  EXPECT_EQ(g_pToolApp, nullptr);

  bool exists = false;
  // Ten values are expected although seven options were set: the additional views option and the
  // two view lists make up the rest.
  EXPECT_EQ(RegistryValueCount(exists), 10);
  EXPECT_TRUE(exists);
  struct Stored {
    const char* name;
    int value;
  };
  for (Stored s : {Stored{kMrlDefinedBy, 2}, Stored{kMrlUniqueFaceColor, 0x112233},
                   Stored{kMrlSymmetricFaceColor, 0x445566}, Stored{kMrlUnSymmetricFaceColor, 0x778899},
                   Stored{kMrlSymmetricComponentColor, 0xAABBCC}, Stored{kMrlUnSymmetricComponentColor, 0xDDEEFF},
                   Stored{kMrlTreatSubAsm, -1}, Stored{kMrlAdditionalViewsOpt, 0}}) {
    int v = 12345;
    EXPECT_TRUE(ReadRegistryInt(s.name, v)) << s.name;
    EXPECT_EQ(v, s.value) << s.name;
  }

  // The next start reads them, the sub-assembly flag as the 16-bit -1.
  ASSERT_EQ(StartTool(), 0);
  // The earlier pointer came from the application that has ended, so the options are fetched again
  // from the new one.
  o = g_pToolApp->GetSettings();
  EXPECT_EQ(o->DefinedBy, 2);
  EXPECT_EQ(o->UnSymmetricComponentColor, 0xDDEEFFu);
  // The sign must survive the round trip: 16 bits of ones read as unsigned would give 65535.
  EXPECT_EQ(o->TreatSubAsmAsComponent, -1);
  // A second round checks that zero replaces the stored -1 and is not skipped as a default.
  o->TreatSubAsmAsComponent = 0;
  EndTool();
  int v = 5;
  ReadRegistryInt(kMrlTreatSubAsm, v);
  EXPECT_EQ(v, 0);
}

TEST_F(SymmetryTest, RegistrationMakesTheKeyWithoutValues) {
  EXPECT_EQ(RegisterMirelleSettings(), S_OK);
  // The count alone cannot tell an empty key from an absent one, so the flag is checked too.
  bool exists = false;
  EXPECT_EQ(RegistryValueCount(exists), 0);
  EXPECT_TRUE(exists);
}

TEST_F(SymmetryTest, WithoutItsLanguageFileTheToolKeepsDefaultsAndStoresNothing) {
  setenv("HALVORY_HOST_LANGUAGE", "german", 1);
  // Starting still succeeds without the language file; the failure shows as one message box and a
  // null settings key.
  EXPECT_EQ(StartTool(), 0);
  ASSERT_NE(g_pToolApp, nullptr);
  EXPECT_EQ(g_pToolApp->GetSettingsKey(), nullptr);
  const auto texts = m_agent.MessageBoxTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("lang/german/MirelleResu.dll : Resource dll could not be loaded"), std::string::npos)
      << texts[0];
  // A changed option gives the closing application something to store, so the absent key below
  // means that storing was skipped.
  g_pToolApp->GetSettings()->DefinedBy = 1;
  EndTool();
  // Starts as true so that the false must come from the call.
  bool exists = true;
  RegistryValueCount(exists);
  EXPECT_FALSE(exists);
}

// A language name that holds a separator or a parent step loads nothing, even when a file of
// the tool's name waits where the path would lead.
TEST_F(SymmetryTest, ALanguageNameCannotLeadOutOfTheLanguageFolder) {
  namespace fs = std::filesystem;
  fs::create_directories(m_dir / "planted");
  // The copy is a real language file, so a refusal comes from the language name and not from bad
  // contents.
  fs::copy_file(InstallFolder() + "/lang/english/MirelleResu.json", m_dir / "planted/MirelleResu.json");
  for (const char* language : {"../../planted", "..\\..\\planted", "english/../../../planted", "..", "a/b"}) {
    SCOPED_TRACE(language);
    // Earlier turns leave their message box behind; clearing keeps the count at one per name.
    m_agent.ClearEvents();
    setenv("HALVORY_HOST_LANGUAGE", language, 1);
    EXPECT_EQ(StartTool(), 0);
    ASSERT_NE(g_pToolApp, nullptr);
    EXPECT_EQ(g_pToolApp->GetResourceHandle(), nullptr);
    EXPECT_EQ(g_pToolApp->GetSettingsKey(), nullptr);
    const auto texts = m_agent.MessageBoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Resource dll could not be loaded"), std::string::npos);
    EndTool();
  }
  // The ordinary name still loads, which shows that the refusals above were due to the names.
  setenv("HALVORY_HOST_LANGUAGE", "english", 1);
  EXPECT_EQ(StartTool(), 0);
  EXPECT_NE(g_pToolApp->GetResourceHandle(), nullptr);
}

}  // namespace halvory::test
