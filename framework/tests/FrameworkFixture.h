// Shared pieces of the framework's tests: a tool application with test wrappers of the three
// document kinds, and a fixture that runs it against the stand-in host.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/CCvApp.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvDrawingDoc.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CCvPartDoc.h"
#include "framework/cvxEvents.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test::fw {

// What the test application saw, kept outside it so it outlives Terminate.
struct AppRecord {
  int live = 0;
  std::vector<std::string> destroyed;  // titles given to OnDocDestroyNotify, in order
  int destroyCalls = 0;
  bool currentClearedOnDestroy = true;
  std::vector<std::vector<double>> viewChanges;
};

class TestView : public CCvGraphicsView {
 public:
  explicit TestView(AppRecord* record) : m_record(record) {}
  void OnViewChange(double* values) override {
    CCvGraphicsView::OnViewChange(values);
    if (m_record && values) m_record->viewChanges.emplace_back(values, values + 13);
  }

 private:
  AppRecord* m_record;
};

template <class Base>
class TestDoc : public Base {
 public:
  template <class... A>
  TestDoc(AppRecord* record, IModelDoc* doc, A... extra) : Base(doc, extra...), m_record(record) {}
  CCvGraphicsView* CreateNewView() override { return new TestView(m_record); }

 private:
  AppRecord* m_record;
};

using TestPartDoc = TestDoc<CCvPartDoc>;
using TestAssemblyDoc = TestDoc<CCvAssemblyDoc>;
using TestDrawingDoc = TestDoc<CCvDrawingDoc>;

class TestApp : public CCvApp {
 public:
  explicit TestApp(AppRecord& record, bool followDrawings = true, bool overrideDestroy = false)
      : m_record(record), m_followDrawings(followDrawings), m_overrideDestroy(overrideDestroy) {
    ++m_record.live;
  }
  ~TestApp() override { --m_record.live; }

  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override { return new TestPartDoc(&m_record, doc); }
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc* doc) const override {
    return new TestAssemblyDoc(&m_record, doc, false);
  }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc* doc) const override {
    return m_followDrawings ? new TestDrawingDoc(&m_record, doc) : nullptr;
  }
  CString GetModuleBaseName() override { return "FwTest"; }

  int OnDocDestroyNotify(CCvModelDoc* doc) override {
    if (m_overrideDestroy) {
      ++m_record.destroyCalls;
      m_record.destroyed.push_back(doc->GetTitle().str());
    }
    const int result = CCvApp::OnDocDestroyNotify(doc);
    if (m_pCurrentDoc == doc) m_record.currentClearedOnDestroy = false;
    return result;
  }

  IDispatch* AppSinkDispatch() { return m_pAppEvents ? m_pAppEvents->GetEventHandler() : nullptr; }
  cvxAppEvents* AppSink() { return m_pAppEvents; }

 private:
  AppRecord& m_record;
  bool m_followDrawings;
  bool m_overrideDestroy;
};

// The stand-in host with a test application initialised on it.
class FrameworkTest : public HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A new application on the host (Init, then AddOpenDocs as a deliverable's Init does).
  TestApp* StartApp(bool followDrawings = true, bool overrideDestroy = false);
  std::string CurrentTitle() const;
  IModelDoc* ModelDocOf(host::HostDocument* doc) { return doc->AsModelDoc(); }

  AppRecord m_record;
  TestApp* m_cvApp = nullptr;
};

}  // namespace halvory::test::fw
