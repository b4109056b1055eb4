// The bend sequence tool's automation object, late- and early-bound: Init and its codes, the
// bend lists of a body, the order changed, drawing names, generation (which ends the document),
// the codes of null pointers and arrays that are none, and the object's life.
#include <filesystem>
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"

#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "tools/bends/FolquinExports.h"
#include "tools/bends/FolquinIds.h"
#include "tools/bends/IFolquinDrawing.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmfqnCvInterface.h"
#include "tools/bends/tests/BendsFixture.h"

namespace halvory::test {
namespace {

using com::ComPtr;
using com::Variant;
namespace fs = std::filesystem;

// Drives the bend tool's automation object as a macro would, by dispatch id and through the typed
// interface, against sample parts opened in a test host. GetObject fills two pointers to one
// object: Call goes through m_object and returns the method's own code, while m_typed gives an
// HRESULT with the code in a last out-parameter. Init binds the object to the active document and
// a generation that gets as far as the sheet format uses that document up, so another Init has to
// come before the next one. The last test takes the object from the loaded add-in instead, to see
// how a held reference affects unloading.
class FlqAutomation : public BendsTest {
 protected:
  void SetUp() override {
    BendsTest::SetUp();
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Generation depends on this template path; the late-bound test empties it at its end to get
    // kFlqNoDrawing.
    m_app->SetUserPreferenceStringValue(10, BstrArg(CString(kSamples + "/drawing.crvdrwt")), &ok);
  }
  void TearDown() override {
    // Both references go before the base class tears down; left to the member destructors, they
    // would be released only after TearDown had finished.
    m_typed.Reset();
    m_object.Reset();
    BendsTest::TearDown();
  }
  void GetObject() {
    // A failed ASSERT here leaves only this helper, not the calling test.
    ASSERT_EQ(GetToolObject(m_app.Get(), m_object.Put()), S_OK);
    ASSERT_TRUE(m_object);
    m_object->QueryInterface(IID_OF(IFolquinDrawing), reinterpret_cast<void**>(m_typed.Put()));
    ASSERT_TRUE(m_typed);
  }
  // A late-bound call by dispatch id: its result code.
  long Call(DISPID id, std::vector<VARIANT> args) {
    Variant result;
    EXPECT_EQ(com::InvokeMember(m_object.Get(), id, DISPATCH_METHOD, args.data(), UINT(args.size()), &result), S_OK);
    // The marker stands for a missing or wrongly typed result, so it can't pass for a success code
    // of 0.
    return result.vt == VT_I4 ? result.lVal : -12345;
  }
  // The callee writes through the pointer, so the target must outlive the call. This and the next
  // helpers only borrow what they wrap: no reference is added and no string copied, so their
  // VARIANTs must not be cleared.
  static VARIANT Ref(VARIANT* target) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
  }
  static VARIANT Unknown(IUnknown* p) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = p;
    return v;
  }
  // A BstrArg temporary passed here lives until the end of the full expression, which covers the
  // Call it is written in.
  static VARIANT Text(BSTR b) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = b;
    return v;
  }
  static VARIANT Bool(bool b) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    // VARIANT_TRUE is -1, not 1, hence the explicit mapping.
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
  }
  // Needs a part with at least one body, as front() of an empty list is undefined.
  IBody2* Body(host::HostDocument* part) { return part->Bodies().front().Get(); }
  // Gives an empty list for a variant of another type. An element that is null or no feature still
  // adds an entry, so the size matches the array's element count.
  std::vector<std::string> Names(const VARIANT& list) {
    std::vector<std::string> names;
    if (list.vt != (VT_ARRAY | VT_UNKNOWN)) return names;
    // With these starting values the loop runs zero times if the bounds can't be read.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(list.parray, 1, &low);
    SafeArrayGetUBound(list.parray, 1, &high);
    for (LONG i = low; i <= high; ++i) {
      ComPtr<IUnknown> element;
      SafeArrayGetElement(list.parray, &i, element.Put());
      ComPtr<IFeature> f;
      if (element) element->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(f.Put()));
      BSTR name = nullptr;
      if (f) f->GetName(&name);
      names.push_back(TakeBstr(name).str());
    }
    return names;
  }
  ComPtr<IDispatch> m_object;
  ComPtr<IFolquinDrawing> m_typed;
};

TEST_F(FlqAutomation, TheRoadOfAMacroLateBound) {
  EXPECT_EQ(HasAutomationObject(), 0) << "no object before GetToolObject";
  host::HostDocument* part = OpenSample("sheetmetal-flat.crvprt");
  ASSERT_NE(part, nullptr);
  GetObject();
  EXPECT_EQ(HasAutomationObject(), 1) << "the macro holds the object";
  EXPECT_EQ(Call(1, {}), 0);
  EXPECT_EQ(qmfqnCvInterface::GetInitFlag(), 1);
  EXPECT_EQ(Call(1, {}), 0) << "a second Init drops the first document and runs a new one";

  // The bends of the body in the walk's order; a body of another part leaves the list alone.
  Variant bends;
  EXPECT_EQ(Call(2, {Unknown(Body(part)), Ref(&bends)}), 0);
  const std::vector<std::string> order = Names(bends);
  ASSERT_EQ(order.size(), 4u);
  // (Bodies are found by name: the other part's second body, "Body2", is none of this part's.)
  host::HostDocument* other = OpenSample("bends-two-sheets.crvprt");
  ASSERT_NE(other, nullptr);
  ASSERT_GE(other->Bodies().size(), 2u);
  // The call answers 0 even for a body it doesn't find, so only the untouched integer shows that
  // nothing was written.
  Variant untouched = Variant::Int(7);
  // Brings the first part back to the front by its path, and gives false if the host hands back no
  // document.
  auto activate = [&] {
    long errors = 0;
    ComPtr<IModelDoc2> activated;
    m_app->ActivateDoc3(BstrArg(CString(part->Path().c_str())), VARIANT_TRUE, &errors, activated.Put());
    return bool(activated);
  };
  ASSERT_TRUE(activate());
  EXPECT_EQ(Call(2, {Unknown(other->Bodies()[1].Get()), Ref(&untouched)}), 0);
  EXPECT_EQ(untouched.vt, VT_I4) << "unknown body: the variant as it was";

  // The order reversed; a different count, no array, no body.
  SAFEARRAY* source = bends.parray;
  LONG n = 4;
  SAFEARRAYBOUND bound{ULONG(n), 0};
  SAFEARRAY* reversed = SafeArrayCreate(VT_UNKNOWN, 1, &bound);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IUnknown> e;
    // For n = 4, slot 0 takes element 3 and slot 3 takes element 0.
    LONG from = n - 1 - i;
    SafeArrayGetElement(source, &from, e.Put());
    // The array adds its own reference on put, so the one in e can be released at the end of each
    // turn.
    SafeArrayPutElement(reversed, &i, e.Get());
  }
  Variant reversedList = Variant::Array(reversed, VT_UNKNOWN);
  EXPECT_EQ(Call(3, {Unknown(Body(part)), Ref(&reversedList)}), 0);
  Variant again;
  EXPECT_EQ(Call(2, {Unknown(Body(part)), Ref(&again)}), 0);
  EXPECT_EQ(Names(again), std::vector<std::string>(order.rbegin(), order.rend()));
  SAFEARRAYBOUND shorter{2, 0};
  // Two empty slots against the body's four bends: refused for the count.
  Variant two = Variant::Array(SafeArrayCreate(VT_UNKNOWN, 1, &shorter), VT_UNKNOWN);
  EXPECT_EQ(Call(3, {Unknown(Body(part)), Ref(&two)}), kFlqBadArgument) << "another count";
  Variant number = Variant::Int(3), empty;
  EXPECT_EQ(Call(3, {Unknown(Body(part)), Ref(&number)}), kFlqNotAnArray);
  EXPECT_EQ(Call(3, {Unknown(Body(part)), Ref(&empty)}), kFlqNotAnArray);
  Variant nothing;
  EXPECT_EQ(Call(2, {Unknown(nullptr), Ref(&nothing)}), kFlqBadArgument);
  EXPECT_EQ(Call(4, {Unknown(part->AsModelDoc()), Text(BstrArg("x"))}), kFlqBadArgument) << "a document is no body";

  // Generation: a missing sheet format ends the document; the next call finds none.
  const std::string format = kSamples + "/sheetformats/a3 - iso.crvdrt";
  Variant drawings;
  BstrArg missing(CString((m_folder / "none.crvdrt").c_str())), folder(CString(m_folder.Path().c_str())),
      name(CString("steps")), good(CString(format.c_str()));
  EXPECT_EQ(Call(5, {Text(missing), Text(folder), Bool(false), Text(name), Bool(true), Ref(&drawings)}), kFlqNoSheetFormat);
  // The format is good this time, yet the code differs, because the failure before has already
  // ended the document.
  EXPECT_EQ(Call(5, {Text(good), Text(folder), Bool(false), Text(name), Bool(true), Ref(&drawings)}), kFlqNoDocumentLeft);
  // A new Init; the drawing made, saved, handed out.
  EXPECT_EQ(Call(1, {}), 0);
  EXPECT_EQ(Call(5, {Text(good), Text(folder), Bool(false), Text(name), Bool(true), Ref(&drawings)}), 0);
  ASSERT_EQ(drawings.vt, VT_ARRAY | VT_DISPATCH);
  LONG high = -1;
  SafeArrayGetUBound(drawings.parray, 1, &high);
  // An upper bound of 0 in a zero-based array means one drawing.
  EXPECT_EQ(high, 0);
  EXPECT_TRUE(fs::exists(m_folder / "steps.crvdrw"));
  // Overwriting refused: 20; a build that makes no drawing: -1. The new drawing is active: the
  // macro goes back to its part.
  ASSERT_TRUE(activate());
  EXPECT_EQ(Call(1, {}), 0);
  // steps.crvdrw is still in the folder from the successful run, and the fifth argument now
  // forbids replacing it.
  EXPECT_EQ(Call(5, {Text(good), Text(folder), Bool(false), Text(name), Bool(false), Ref(&drawings)}), kFlqDrawingExists);
  EXPECT_EQ(Call(1, {}), 0);
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_app->SetUserPreferenceStringValue(10, BstrArg(CString()), &ok);
  // Overwriting is allowed again, so the existing file can't answer first with kFlqDrawingExists.
  EXPECT_EQ(Call(5, {Text(good), Text(folder), Bool(false), Text(name), Bool(true), Ref(&drawings)}), kFlqNoDrawing);
}

TEST_F(FlqAutomation, TheTypedInterfaceAndItsNullPointers) {
  host::HostDocument* part = OpenSample("sheetmetal-flat.crvprt");
  ASSERT_NE(part, nullptr);
  GetObject();
  EXPECT_EQ(m_typed->Init(nullptr), S_FALSE);
  // Starts at a value Init doesn't return on success, so the 0 below proves that it was written.
  long result = 99;
  EXPECT_EQ(m_typed->Init(&result), S_OK);
  EXPECT_EQ(result, 0);
  VARIANT bends;
  VariantInit(&bends);
  // S_FALSE still passes SUCCEEDED, so a typed caller has to compare with S_OK or read the code.
  EXPECT_EQ(m_typed->GetBendListForBody(nullptr, &bends, &result), S_FALSE);
  EXPECT_EQ(result, kFlqBadArgument);
  EXPECT_EQ(m_typed->GetBendListForBody(Body(part), &bends, &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Names(bends).size(), 4u);
  // A variant that holds no array: 13005 here, where the late-bound call answers -1.
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  EXPECT_EQ(m_typed->SetResequencedBendListForBody(Body(part), &number, &result), S_FALSE);
  EXPECT_EQ(result, kFlqBadArgument);
  EXPECT_EQ(m_typed->SetResequencedBendListForBody(Body(part), &bends, &result), S_OK) << "the same order";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(m_typed->SetDrawingFileNameForBody(nullptr, BstrArg("a"), &result), S_FALSE);
  EXPECT_EQ(result, kFlqBadArgument);
  EXPECT_EQ(m_typed->SetDrawingFileNameForBody(Body(part), BstrArg("a"), &result), S_OK);
  // The null list pointer is refused without ending the document: the next call still gets as far
  // as kFlqNoSheetFormat, not kFlqNoDocumentLeft.
  EXPECT_EQ(m_typed->GenerateDrawing(BstrArg("x"), BstrArg("y"), VARIANT_FALSE, BstrArg("z"), VARIANT_FALSE, nullptr, &result),
            S_FALSE);
  EXPECT_EQ(result, kFlqBadArgument);
  VARIANT drawings;
  VariantInit(&drawings);
  EXPECT_EQ(m_typed->GenerateDrawing(BstrArg("missing.crvdrt"), BstrArg("y"), VARIANT_FALSE, BstrArg("z"), VARIANT_FALSE,
                                     &drawings, &result),
            S_FALSE);
  EXPECT_EQ(result, kFlqNoSheetFormat);
  // A plain VARIANT has no destructor; this releases the array and the features in it.
  VariantClear(&bends);
}

// One object goes through all these states, which shows that each Init looks at the active
// document afresh and that a failed one doesn't spoil the next.
TEST_F(FlqAutomation, InitCodes) {
  // No active document; a drawing active; a never-saved part; another tool running.
  GetObject();
  long result = 0;
  m_typed->Init(&result);
  EXPECT_EQ(result, kFlqNoActiveDocument);
  ASSERT_NE(OpenSample("bracket.crvdrw"), nullptr);
  m_typed->Init(&result);
  EXPECT_EQ(result, kFlqNoActiveDocument) << "a drawing gets no wrapper";
  ComPtr<IModelDoc2> fresh;
  m_app->NewDocument(1, fresh.Put());
  m_typed->Init(&result);
  EXPECT_EQ(result, kFlqNoSheetMetal) << "a part never saved";
  ASSERT_NE(OpenSample("sheetmetal-flat.crvprt"), nullptr);
  ASSERT_NE(GetAdmin(), nullptr);
  GetAdmin()->SetToolRunning(5);
  m_typed->Init(&result);
  EXPECT_EQ(result, kFlqToolRunning);
  // The same number clears the mark, and Init then succeeds on the unchanged document.
  GetAdmin()->ReSetToolRunning(5);
  m_typed->Init(&result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Messages().empty()) << "automation shows nothing";
}

TEST_F(FlqAutomation, TheLoaderKeepsTheLibraryWhileAMacroHoldsTheObject) {
  std::ostringstream out, err;
  cvhost::ScriptRunner runner(*m_app, out, err);
  runner.SetVariable("halvory", HALVORY_INSTALL_DIR);
  runner.SetVariable("samples", kSamples);
  ASSERT_TRUE(runner.RunText("register ${halvory}/Ostrelo.dll\naddin Halvory.HalvoryApp\nopen ${samples}/sheetmetal-flat.crvprt\n",
                             "hold.cvs"))
      << err.str();
  // A macro takes the tool's object from the suite's object and keeps it.
  Variant tool;
  {
    // The scope drops the suite's object at its end, so the test itself then holds only the tool's
    // object.
    ComPtr<IDispatch> suite;
    ASSERT_EQ(m_app->GetAddInObject(BstrArg("Halvory.HalvoryApp"), suite.Put()), S_OK);
    ASSERT_EQ(com::InvokeByName(suite.Get(), "FolquinDrawing", DISPATCH_PROPERTYGET, {}, &tool), S_OK);
  }
  ASSERT_EQ(tool.vt, VT_DISPATCH);
  Variant code;
  ASSERT_EQ(com::InvokeByName(tool.pdispVal, "Init", DISPATCH_METHOD, {}, &code), S_OK);
  EXPECT_EQ(code.lVal, 0);
  // RunLine returns true even when the unload is refused; the refusal shows only in the output
  // text.
  ASSERT_TRUE(runner.RunLine("unload", 1));
  EXPECT_NE(out.str().find("the add-in refused to unload"), std::string::npos) << out.str();
  // Assigning an empty variant releases the object, which is what lets the second unload go
  // through.
  tool = Variant();
  ASSERT_TRUE(runner.RunLine("unload", 2));
  // The earlier refusal can't satisfy this search, as its text has "unload" but not "unloaded ".
  EXPECT_NE(out.str().find("unloaded "), std::string::npos) << out.str();
}

}  // namespace
}  // namespace halvory::test
