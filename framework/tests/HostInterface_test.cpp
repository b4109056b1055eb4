// The host objects and interface ids every part of the suite asks the host for.
#include <gtest/gtest.h>

#include "platform/com/ComBase.h"
#include "platform/host/HostTypes.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/IComponent2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IEntity.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPartDoc.h"

namespace halvory::test {
namespace {

// Pins binary contracts with the host that the compiler cannot check. The first test turns each
// interface id into text and compares it with a literal, so a changed digit in a declaration fails
// here instead of as a refused QueryInterface at run time. The second fixes the numeric document
// types and the form of the COM boolean. Both tests read constants only and need no running host.
TEST(HostInterface, InterfaceIdsAreTheOnesTheSuiteAsksFor) {
  const struct {
    const char* what;
    GUID iid;
    const char* expected;
  } ids[] = {
      {"document", IID_OF(IModelDoc), "{83A33D46-27C5-11CE-BFD4-00400513BB57}"},
      {"document, newer", IID_OF(IModelDoc2), "{B90793FB-EF3D-4B80-A5C4-99959CDB6CEB}"},
      {"part", IID_OF(IPartDoc), "{83A33D32-27C5-11CE-BFD4-00400513BB57}"},
      {"assembly", IID_OF(IAssemblyDoc), "{83A33D35-27C5-11CE-BFD4-00400513BB57}"},
      {"drawing", IID_OF(IDrawingDoc), "{83A33D33-27C5-11CE-BFD4-00400513BB57}"},
      {"model view", IID_OF(IModelView), "{83A33D4C-27C5-11CE-BFD4-00400513BB57}"},
      {"body", IID_OF(IBody2), "{83A33D3C-27C5-11CE-BFD4-00400513BB57}"},
      {"component", IID_OF(IComponent2), "{83A33D9A-27C5-11CE-BFD4-00400513BB57}"},
      {"selected entity", IID_OF(IEntity), "{83A33D65-27C5-11CE-BFD4-00400513BB57}"},
      {"command record", IID_OF(ICommandRecord), "{FB4CE154-577A-4B17-8323-046FA0549089}"},
  };
  // The label is streamed into the message because two GUID strings alone would not tell which row
  // failed.
  for (const auto& id : ids) EXPECT_EQ(halvory::com::GuidToString(id.iid), id.expected) << id.what;
}

TEST(HostInterface, DocumentTypesAsTheHostReportsThem) {
  EXPECT_EQ(halvory::host::kDocPart, 1);
  EXPECT_EQ(halvory::host::kDocAssembly, 2);
  EXPECT_EQ(halvory::host::kDocDrawing, 3);
  // VARIANT_TRUE has all 16 bits set, so a VARIANT_BOOL compared with 1 misses a true answer;
  // compare with VARIANT_FALSE instead.
  EXPECT_EQ(VARIANT_TRUE, -1);
  EXPECT_EQ(sizeof(VARIANT_BOOL), 2u);
}

}  // namespace
}  // namespace halvory::test
