#include "compare/documents/tests/DocumentCompareFixture.h"

#include <filesystem>
#include <fstream>

#include "featuremodel/qmsrvServices.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvDrawingDoc.h"
#include "framework/CCvPartDoc.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"

namespace halvory::test {

bool TestPrxMessages::LoadMessages() {
  SetAt(152, "count");
  SetAt(1662, "Unmatched");
  SetAt(kMsgSheets, "Sheets");
  SetAt(kMsgProperties, "Custom properties");
  SetAt(kMsgUnits, "Length unit");
  SetAt(kMsgDetail, "Detail");
  SetAt(kMsgColour, "Colour scheme");
  SetAt(kMsgHidden, "Hidden lines");
  return true;
}

void DocumentCompareTest::SetUp() {
  AppServicesTest::SetUp();
  m_loader = std::make_unique<TestLoaderFolder>(m_folder / "X/crvHalvory");
  const std::string file = m_loader->Folder() + "lang/english/ParolexCvResu.json";
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file) << R"({"strings": {"2896": "Parolex.chm", "77": "Document Compare"}})";
  m_app->m_strBaseName = "Parolex";
  ASSERT_TRUE(m_app->LoadResourceDll());
  m_messages.LoadMessages();
  m_previousMap = g_pSRVMsgMap;
  g_pSRVMsgMap = &m_messages;
  m_part = NewDoc(1);
  m_part2 = NewDoc(1);
  m_assembly = NewDoc(2);
  m_drawing = NewDoc(3);
}

void DocumentCompareTest::TearDown() {
  for (CCvModelDoc* doc : {m_part, m_part2, m_assembly, m_drawing}) delete doc;
  g_pSRVMsgMap = m_previousMap;
  AppServicesTest::TearDown();
  m_loader.reset();
}

CCvModelDoc* DocumentCompareTest::NewDoc(long type) {
  IModelDoc2* doc2 = nullptr;
  EXPECT_EQ(m_host->NewDocument(type, &doc2), S_OK);
  IModelDoc* doc = nullptr;
  if (doc2) {
    doc2->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&doc));
    doc2->Release();
  }
  return Wrap(doc);
}

CCvModelDoc* DocumentCompareTest::Wrap(IModelDoc* doc) {
  long type = 0;
  if (doc) doc->GetType(&type);
  if (type == 2) return new CCvAssemblyDoc(doc, false);
  if (type == 3) return new CCvDrawingDoc(doc);
  if (type == 1) return new CCvPartDoc(doc);
  return new CCvModelDoc(doc);
}

CCvModelDoc* DocumentCompareTest::OpenDoc(const std::string& path) {
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  EXPECT_NE(doc, nullptr) << path << ": " << reason;
  if (!doc) return nullptr;
  doc->AsModelDoc()->AddRef();
  return Wrap(doc->AsModelDoc());
}

std::string DocumentCompareTest::CopySample(const std::string& name) {
  const std::filesystem::path to = m_folder / name;
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(HALVORY_SAMPLES_DIR) / name, to,
                             std::filesystem::copy_options::overwrite_existing, ec);
  EXPECT_FALSE(ec) << name << ": " << ec.message();
  return to.string();
}

DocumentCompareTest::Outcome::~Outcome() {
  for (qmCompareInfo* info : diff.m_diffs) delete info;
}

void DocumentCompareTest::Run(modProperty& a, modProperty& b, Outcome& out) {
  a.CreateItems();
  b.CreateItems();
  a.ReadItems();
  b.ReadItems();
  out.score = a.Compare(&b, nullptr);
  if (out.score >= 0 && out.score < 1) {
    EXPECT_EQ(a.Compare(&b, &out.diff), out.score);
  }
}

}  // namespace halvory::test
