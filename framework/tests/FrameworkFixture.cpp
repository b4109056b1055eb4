/*
 * Runs one test application on the host for each test and checks at the end that none is left
 * alive.
 */
#include "framework/tests/FrameworkFixture.h"

#include "framework/CCvModelDoc.h"
#include "framework/cvxEvents.h"

namespace halvory::test::fw {

void FrameworkTest::SetUp() { HostTest::SetUp(); }

void FrameworkTest::TearDown() {
  // The live count guards the pointer: an application that has already ended leaves m_cvApp
  // dangling, so it must not be used at zero.
  if (m_record.live > 0 && m_cvApp) m_cvApp->Terminate();
  m_cvApp = nullptr;
  EXPECT_EQ(m_record.live, 0);
  HostTest::TearDown();
}

TestApp* FrameworkTest::StartApp(bool followDrawings, bool overrideDestroy) {
  m_cvApp = new TestApp(m_record, followDrawings, overrideDestroy);
  EXPECT_TRUE(m_cvApp->Init(m_app.Get()));
  m_cvApp->AddOpenDocs();
  return m_cvApp;
}

std::string FrameworkTest::CurrentTitle() const {
  if (m_record.live == 0 || !m_cvApp) return "<no app>";
  CCvModelDoc* current = m_cvApp->GetCurrentDoc();
  return current ? current->GetTitle().str() : "";
}

}  // namespace halvory::test::fw
