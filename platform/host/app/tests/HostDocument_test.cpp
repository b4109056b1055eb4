/*
 * Checks how documents of a part and assembly host behave when driven through their COM interfaces
 * and through the concrete HostDocument behind them. The tests mostly open a sample in the
 * fixture's own directory, m_dir, change it, and read the result back through a second route:
 * another interface, the file on disk or a reopened document. Pointers that come back through
 * out-parameters carry a reference the test must release, by hand or by ComPtr, while those from
 * FeatureObject, FindFeatureByName and Bodies are borrowed. Refusals arrive either as a failing
 * HRESULT or as a VARIANT_FALSE flag with an error code, and the tests pin down which.
 * Out-variables often start at a value the call must overwrite, so a call that writes nothing
 * fails the check.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/com/ConnectionPoint.h"
#include "platform/win/RequestLog.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using namespace halvory::host;
using com::ComPtr;

// Follows the chain of top-level features from first to last and returns their names in that
// order. The loop ends at the first null pointer, so a document that gives no first feature yields
// an empty list.
std::vector<std::string> FeatureNames(IModelDoc* doc) {
  std::vector<std::string> names;
  IFeature* f = nullptr;
  doc->FirstFeature(&f);
  while (f) {
    BSTR n = nullptr;
    f->GetName(&n);
    names.push_back(Take(n));
    IFeature* next = nullptr;
    // The next feature must be fetched before this one is released, since the call goes through f
    // and f may be gone after its last reference.
    f->GetNextFeature(&next);
    f->Release();
    f = next;
  }
  return names;
}

TEST_F(HostTest, IdentityTitleTypeAndFlags) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ASSERT_NE(doc, nullptr);
  long type = 0;
  doc->GetType(&type);
  EXPECT_EQ(type, kDocPart);
  BSTR title = nullptr, path = nullptr;
  doc->GetTitle(&title);
  doc->GetPathName(&path);
  EXPECT_EQ(Take(title), "bracket.crvprt");
  EXPECT_EQ(Take(path), m_dir.File("bracket.crvprt"));
  // The starting values are the opposite of what is expected: VARIANT_TRUE is -1 and VARIANT_FALSE
  // is 0, so visible begins false and locked begins true.
  VARIANT_BOOL visible = 0, locked = -1;
  doc->GetVisible(&visible);
  doc->IsLocked(&locked);
  EXPECT_EQ(visible, VARIANT_TRUE);
  EXPECT_EQ(locked, VARIANT_FALSE);
  long blocking = -1;
  doc->GetBlockingState(&blocking);
  EXPECT_EQ(blocking, 0);
  doc->SetBlockingState(3);
  doc->GetBlockingState(&blocking);
  EXPECT_EQ(blocking, 3);
  // The reset has to bring 3 back to 0, the state the document had after opening.
  doc->ResetBlockingState();
  doc->GetBlockingState(&blocking);
  EXPECT_EQ(blocking, 0);
  // Type-specific interfaces: only the document's own.
  void* p = nullptr;
  EXPECT_EQ(doc->QueryInterface(IID_OF(IPartDoc), &p), S_OK);
  // A successful QueryInterface hands over a reference, which is given back here; the two refused
  // queries below hand over none.
  static_cast<IUnknown*>(p)->Release();
  EXPECT_EQ(doc->QueryInterface(IID_OF(IAssemblyDoc), &p), E_NOINTERFACE);
  EXPECT_EQ(doc->QueryInterface(IID_OF(IDrawingDoc), &p), E_NOINTERFACE);
}

TEST_F(HostTest, ReadOnlyFilesOpenLocked) {
  std::string path = CopySample("pin.crvprt", m_dir);
  ::chmod(path.c_str(), 0444);
  // The file is made read-only before it is opened, because the test expects the document to be
  // locked from the start.
  HostDocument* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  VARIANT_BOOL locked = 0;
  doc->IsLocked(&locked);
  EXPECT_EQ(locked, VARIANT_TRUE);
  long errors = 0, warnings = 0;
  // Starts as VARIANT_TRUE, so the refused save has to write VARIANT_FALSE itself.
  VARIANT_BOOL ok = -1;
  doc->Save3(0, &errors, &warnings, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(errors, kFileWriteFailed);
}

TEST_F(HostTest, FeatureTreeWalkAndPositions) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  std::vector<std::string> names = FeatureNames(doc);
  ASSERT_EQ(names.size(), 15u);
  EXPECT_EQ(names.front(), "Annotations");
  EXPECT_EQ(names.back(), "Chamfer1");
  long count = 0;
  doc->GetFeatureCount(&count);
  EXPECT_EQ(count, 15);
  IFeature *newest = nullptr, *oldest = nullptr, *byName = nullptr, *first = nullptr;
  // Positions count back from the newest feature: with 15 features, 0 is Chamfer1, 14 is
  // Annotations, and 15 is the first value out of range.
  doc->FeatureByPositionReverse(0, &newest);
  doc->FeatureByPositionReverse(14, &oldest);
  doc->FirstFeature(&first);
  Bstr chamfer("chamfer1");  // names compare without case
  doc->FeatureByName(chamfer, &byName);
  EXPECT_EQ(newest, byName) << "one feature, one pointer";
  EXPECT_EQ(oldest, first);
  // A marker address that is never dereferenced. If it is unchanged after the failing call, the
  // out-parameter was not touched.
  IFeature* outOfRange = reinterpret_cast<IFeature*>(0x1);
  EXPECT_EQ(doc->FeatureByPositionReverse(15, &outOfRange), E_INVALIDARG);
  EXPECT_EQ(outOfRange, reinterpret_cast<IFeature*>(0x1));
  BSTR type = nullptr;
  newest->GetTypeName2(&type);
  EXPECT_EQ(Take(type), "Chamfer");
  // The list holds four references but fewer objects: newest and byName are the same feature, and
  // so are oldest and first. Each is released once for each call that returned it.
  for (IFeature* f : {newest, oldest, byName, first}) f->Release();

  ComPtr<IFeatureManager> fm;
  doc->GetFeatureManager(fm.Put());
  long all = 0;
  // VARIANT_FALSE widens the count beyond the top level: 15 top-level features, one placement
  // sketch and four lights make 20.
  fm->GetFeatureCount(VARIANT_FALSE, &all);
  EXPECT_EQ(all, 20);  // with the holes' placement sketch and the four scene lights, sub-features
}

TEST_F(HostTest, SubFeaturesOfTheMateGroup) {
  OpenSample("bracket-pin.crvasm");
  // The assembly is taken from the application as its active document, so this also relies on
  // opening a file making it active.
  HostDocument* doc = m_app->Active();
  void* part = nullptr;
  // FeatureByName belongs to parts; an assembly walks its tree.
  EXPECT_EQ(doc->QueryInterface(IID_OF(IPartDoc), &part), E_NOINTERFACE);
  IFeature* group = nullptr;
  FeatureRecord* rec = doc->FindFeatureByName("Mates");
  ASSERT_NE(rec, nullptr);
  // The group is borrowed from the document and is not released here, unlike the sub-features
  // below.
  group = doc->FeatureObject(rec->id);
  IFeature* sub = nullptr;
  ASSERT_EQ(group->GetFirstSubFeature(&sub), S_OK);
  std::vector<std::string> types;
  while (sub) {
    BSTR t = nullptr;
    sub->GetTypeName2(&t);
    types.push_back(Take(t));
    IFeature* owner = nullptr;
    sub->GetOwnerFeature(&owner);
    // The owner must be the very same pointer as the group, not merely a feature with the same
    // name.
    EXPECT_EQ(owner, static_cast<IFeature*>(group));
    if (owner) owner->Release();
    IFeature* next = nullptr;
    // The same order as in FeatureNames: fetch the next one, then release the current one.
    sub->GetNextSubFeature(&next);
    sub->Release();
    sub = next;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"MateConcentric", "MateDistanceDim"}));
  // A top-level feature is no sub-feature: it has no next sub-feature.
  IFeature* none = nullptr;
  // S_FALSE is a success code, so having no next sub-feature is an ordinary answer and not an
  // error.
  EXPECT_EQ(group->GetNextSubFeature(&none), S_FALSE);
}

TEST_F(HostTest, ConfigurationsShowAddDeriveDelete) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  long n = 0;
  doc->GetConfigurationCount(&n);
  ASSERT_EQ(n, 2);
  BSTR names[2] = {nullptr, nullptr};
  doc->GetConfigurationNames(2, names);
  EXPECT_EQ(Take(names[0]), "Default");
  EXPECT_EQ(Take(names[1]), "Plain");

  ComPtr<IConfiguration> active, again;
  doc->GetActiveConfiguration(active.Put());
  // The lookup ignores case, yet the active name reads "Plain" afterwards: the stored spelling is
  // kept, not the caller's.
  Bstr plain("PLAIN");
  VARIANT_BOOL ok = 0;
  doc->ShowConfiguration2(plain, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(doc->ActiveConfigurationName(), "Plain");
  Bstr nothing("Nothing");
  // An unknown name is refused through the flag.
  doc->ShowConfiguration2(nothing, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  Bstr def("Default");
  doc->GetConfigurationByName(def, again.Put());
  // The active pointer was fetched before the switch to Plain and still stands for Default, so
  // asking for Default by name must return the same object.
  EXPECT_EQ(active.Get(), again.Get());

  // Suppression follows the configuration.
  IFeature* fillet = doc->FeatureObject(doc->FindFeatureByName("Fillet1")->id);
  VARIANT_BOOL s = 0;
  // The document is showing Plain at this point, where Fillet1 is suppressed. IsSuppressedIn then
  // reads the state in Default without activating it.
  fillet->IsSuppressed(&s);
  EXPECT_EQ(s, VARIANT_TRUE);
  fillet->IsSuppressedIn(def, &s);
  EXPECT_EQ(s, VARIANT_FALSE);

  ComPtr<IConfigurationManager> cm;
  doc->GetConfigurationManager(cm.Put());
  Bstr child("Child"), comment("derived"), empty(""), desc("d");
  ComPtr<IConfiguration> derived;
  // The fifth argument names the parent, so Child is derived from Plain even though Default was
  // the active configuration when the document opened.
  ASSERT_EQ(cm->AddConfiguration2(child, comment, empty, 0, plain, desc, derived.Put()), S_OK);
  VARIANT_BOOL isDerived = 0;
  derived->IsDerived(&isDerived);
  EXPECT_EQ(isDerived, VARIANT_TRUE);
  ComPtr<IConfiguration> parent;
  derived->GetParent(parent.Put());
  BSTR parentName = nullptr;
  parent->GetName(&parentName);
  EXPECT_EQ(Take(parentName), "Plain");
  // The parent answers its derived configurations (a second one, derived from the first, is a
  // grandchild); the others answer none.
  Bstr grandchild("Grandchild");
  ComPtr<IConfiguration> below;
  ASSERT_EQ(cm->AddConfiguration2(grandchild, comment, empty, 0, child, desc, below.Put()), S_OK);
  struct ChildCase {
    IConfiguration* of;
    std::vector<std::string> names;
  };
  // The chain is Plain, Child, Grandchild. Plain must list Child alone, so children are counted
  // one level deep, and active is still the Default object, which has none.
  for (const ChildCase& c : {ChildCase{parent.Get(), {"Child"}}, ChildCase{derived.Get(), {"Grandchild"}},
                             ChildCase{below.Get(), {}}, ChildCase{active.Get(), {}}}) {
    long count = -1;
    ASSERT_EQ(c.of->GetChildrenCount(&count), S_OK);
    ASSERT_EQ(count, long(c.names.size()));
    // The extra slot shows that asking for more children than exist is accepted and that the
    // surplus entry stays null. It also keeps the array non-empty when the count is 0.
    std::vector<IConfiguration*> children(std::size_t(count) + 1, nullptr);
    // One more than there are: the last stays empty.
    ASSERT_EQ(c.of->GetChildren(count + 1, children.data()), S_OK);
    for (long i = 0; i < count; ++i) {
      BSTR name = nullptr;
      children[std::size_t(i)]->GetName(&name);
      EXPECT_EQ(Take(name), c.names[std::size_t(i)]);
      // GetChildren fills the array with owned references, one for each child.
      children[std::size_t(i)]->Release();
    }
    EXPECT_EQ(children.back(), nullptr);
  }
  below.Reset();
  // Child becomes active and then loses its only derived configuration, so that its refusal
  // further down can come only from being active.
  doc->ShowConfiguration2(child, &ok);
  doc->DeleteConfiguration2(grandchild, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // The new configuration starts with its parent's suppression states.
  fillet->IsSuppressedIn(child, &s);
  EXPECT_EQ(s, VARIANT_TRUE);
  EXPECT_EQ(doc->ActiveConfigurationName(), "Child");
  // A name in use is refused, the parent of another cannot go, the active one neither.
  ComPtr<IConfiguration> dup;
  EXPECT_EQ(cm->AddConfiguration2(def, comment, empty, 0, empty, desc, dup.Put()), E_INVALIDARG);
  // Plain is not active here but still has Child below it, and that alone blocks its deletion.
  doc->DeleteConfiguration2(plain, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  doc->DeleteConfiguration2(child, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  // Once Default is shown, Child is neither active nor a parent, and the same delete call now
  // succeeds.
  doc->ShowConfiguration2(def, &ok);
  doc->DeleteConfiguration2(child, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  BSTR deadName = nullptr;
  // The test's reference keeps the object alive after its configuration is deleted. Such an object
  // stays callable but answers E_UNEXPECTED.
  EXPECT_EQ(derived->GetName(&deadName), E_UNEXPECTED);
}

TEST_F(HostTest, CustomPropertiesPerDocumentAndConfiguration) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  // The first argument of the property calls picks the set: plain for that configuration, none for
  // the document's own.
  Bstr none(""), plain("Plain"), partNo("partno"), finish("Finish"), red("red"), blue("blue");
  BSTR v = nullptr;
  ASSERT_EQ(doc->GetCustomInfoValue(none, partNo, &v), S_OK);
  EXPECT_EQ(Take(v), "BR-100");
  VARIANT_BOOL ok = 0;
  doc->AddCustomInfo(plain, finish, red, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // Adding refuses a name that is already in the set and does not overwrite it; changing the value
  // takes SetCustomInfoValue.
  doc->AddCustomInfo(plain, finish, blue, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  doc->SetCustomInfoValue(plain, finish, blue, &ok);
  doc->GetCustomInfoValue(plain, finish, &v);
  EXPECT_EQ(Take(v), "blue");
  long n = 0;
  doc->GetCustomInfoCount(none, &n);
  EXPECT_EQ(n, 2);
  doc->DeleteCustomInfo(none, partNo, &ok);
  doc->GetCustomInfoCount(none, &n);
  EXPECT_EQ(n, 1);
  BSTR missing = nullptr;
  // A deleted property is an invalid argument, not an empty value, and the string pointer stays
  // null, so there is nothing to free.
  EXPECT_EQ(doc->GetCustomInfoValue(none, partNo, &missing), E_INVALIDARG);
  EXPECT_EQ(missing, nullptr);
  VARIANT_BOOL dirty = 0;
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_TRUE);
}

TEST_F(HostTest, DocumentPreferencesAndUnits) {
  HostDocument* doc = OpenSample("pin.crvprt");
  VARIANT_BOOL ok = 0, t = -1;
  doc->GetUserPreferenceToggle(197, &t);
  EXPECT_EQ(t, VARIANT_FALSE);
  doc->SetUserPreferenceToggle(197, VARIANT_TRUE, &ok);
  doc->GetUserPreferenceToggle(197, &t);
  EXPECT_EQ(t, VARIANT_TRUE);
  doc->SetUserPreferenceIntegerValue(6, 1, &ok);
  doc->SetUserPreferenceDoubleValue(9, 0.125, &ok);
  long unit = -1;
  double metres = 0;
  doc->GetLengthUnit(&unit, &metres);
  // Unit 0 reports 0.001 metres to the unit; after the change below, unit 3 reports 0.0254.
  EXPECT_EQ(unit, 0);
  EXPECT_DOUBLE_EQ(metres, 0.001);
  doc->SetLengthUnit(3, &ok);
  // The refused value must leave the unit at 3, which is what the check after the reload finds.
  EXPECT_EQ(doc->SetLengthUnit(11, &ok), E_INVALIDARG);
  long errors = 0, warnings = 0;
  // Saving and then reloading makes the values below come from the file and not from memory.
  doc->Save3(0, &errors, &warnings, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  long reloadErrors = -1;
  doc->ReloadOrReplace(VARIANT_FALSE, nullptr, VARIANT_TRUE, &reloadErrors);
  EXPECT_EQ(reloadErrors, 0);
  // Both start at 0, a value that neither setting was given, so a lost setting shows up.
  long i = 0;
  double d = 0;
  doc->GetUserPreferenceIntegerValue(6, &i);
  doc->GetUserPreferenceDoubleValue(9, &d);
  doc->GetLengthUnit(&unit, &metres);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(d, 0.125);
  EXPECT_EQ(unit, 3);
  EXPECT_DOUBLE_EQ(metres, 0.0254);
}

TEST_F(HostTest, SelectionByNameTypeAndMark) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<ISelectionMgr> sel, sel2;
  doc->GetSelectionManager(sel.Put());
  doc->GetSelectionManager(sel2.Put());
  EXPECT_EQ(sel.Get(), sel2.Get());
  Bstr holes("Holes"), feature("BODYFEATURE"), face("FACE"), holesFace("Holes:2"), missing("Nope");
  VARIANT_BOOL ok = 0;
  // The seventh argument says whether to add to the selection: VARIANT_FALSE starts a new one,
  // VARIANT_TRUE keeps what is there. The eighth is the mark, 4 for the feature and 1 for the
  // face.
  doc->SelectByID2(holes, feature, 0, 0, 0, VARIANT_FALSE, 4, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  doc->SelectByID2(holesFace, face, 0, 0, 0, VARIANT_TRUE, 1, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // A name that is not found must leave the earlier selection alone, hence the count of 2 below.
  doc->SelectByID2(missing, feature, 0, 0, 0, VARIANT_TRUE, 0, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  long count = 0;
  // A mark of -1 counts entries whatever their mark, giving 2; a mark of 4 counts just the
  // feature, giving 1.
  sel->GetSelectedObjectCount2(-1, &count);
  EXPECT_EQ(count, 2);
  sel->GetSelectedObjectCount2(4, &count);
  EXPECT_EQ(count, 1);
  long type = 0, mark = 0;
  // Selection indices start at 1 and follow the order of selecting: 1 is the feature, 2 is the
  // face.
  sel->GetSelectedObjectType3(1, -1, &type);
  sel->GetSelectedObjectMark(2, &mark);
  EXPECT_EQ(type, kSelFeature);
  EXPECT_EQ(mark, 1);
  sel->GetSelectedObjectType3(2, -1, &type);
  EXPECT_EQ(type, kSelFace);
  ComPtr<IUnknown> obj;
  sel->GetSelectedObject6(1, -1, obj.Put());
  ComPtr<IFeature> asFeature = obj.As<IFeature>();
  // The selection holds the document's own feature object, so the pointers compare equal.
  EXPECT_EQ(asFeature.Get(), static_cast<IFeature*>(doc->FeatureObject(doc->FindFeatureByName("Holes")->id)));
  // Suppress through the selection, then unsuppress.
  doc->EditSuppress2(&ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  VARIANT_BOOL s = 0;
  asFeature->IsSuppressed(&s);
  EXPECT_EQ(s, VARIANT_TRUE);
  // This call takes no target and works on the current selection, so the selection has to survive
  // the suppression before it.
  doc->EditUnsuppress2(&ok);
  asFeature->IsSuppressed(&s);
  EXPECT_EQ(s, VARIANT_FALSE);
  IUnknown* none = reinterpret_cast<IUnknown*>(0x1);
  // Two entries are selected, so index 3 is the first one out of range, and the marker pointer
  // must come back untouched.
  EXPECT_EQ(sel->GetSelectedObject6(3, -1, &none), E_INVALIDARG);
  EXPECT_EQ(none, reinterpret_cast<IUnknown*>(0x1));
  doc->ClearSelection2(VARIANT_TRUE);
  sel->GetSelectedObjectCount2(-1, &count);
  EXPECT_EQ(count, 0);
}

TEST_F(HostTest, ModelViewsAndNamedViews) {
  HostDocument* doc = OpenSample("pin.crvprt");
  ComPtr<IModelView> view, same;
  doc->GetActiveView(view.Put());
  doc->GetActiveView(same.Put());
  ASSERT_TRUE(view);
  EXPECT_EQ(view.Get(), same.Get());
  std::vector<double> changes;
  // Attach takes over the reference that new creates, so the sink is not counted twice. The
  // callback captures changes by reference, which must therefore outlive the connection.
  auto sink = ComPtr<com::EventSink>::Attach(new com::EventSink(kModelViewEventsIID, [&](com::DispatchCall& call) {
    if (call.Id() == kViewEventChange) {
      double v = 0;
      // The event passes its data as an array, and the element at index 12 is the one that carries
      // the scale: SetScale(2.5) makes it 2.5.
      LONG i = 12;
      SafeArrayGetElement(call.Arg(0)->parray, &i, &v);
      changes.push_back(v);
    }
    return S_OK;
  }));
  ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  ASSERT_EQ(com::ConnectSink(view.Get(), kModelViewEventsIID, static_cast<IDispatch*>(sink.Get()), point, cookie), S_OK);
  view->SetScale(2.5);
  // Compared straight after the first change, because later view calls may add more entries to the
  // list.
  EXPECT_EQ(changes, (std::vector<double>{2.5}));
  EXPECT_EQ(view->SetScale(-1), E_INVALIDARG);
  double t[3] = {0.01, 0.02, 0.03};
  view->SetTranslation(t);
  Bstr mine("Mine");
  VARIANT_BOOL ok = 0;
  // The name captures the view as it is now, with scale 2.5 and the translation ending in 0.03.
  doc->NameView(mine, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  long n = 0;
  doc->GetModelViewNameCount(&n);
  std::vector<BSTR> names(n, nullptr);
  doc->GetModelViewNames(n, names.data());
  std::vector<std::string> texts;
  for (BSTR b : names) texts.push_back(Take(b));
  EXPECT_EQ(texts.front(), "*Normal To");
  EXPECT_EQ(texts.back(), "Mine");
  Bstr front("*Front");
  doc->ShowNamedView2(front, -1, &ok);
  // The scale is moved away from 2.5 on purpose; otherwise showing "Mine" again could pass without
  // restoring anything.
  view->SetScale(1.0);
  doc->ShowNamedView2(mine, -1, &ok);
  double scale = 0;
  view->GetScale(&scale);
  EXPECT_EQ(scale, 2.5);
  double tr[3];
  view->GetTranslation(tr);
  EXPECT_EQ(tr[2], 0.03);
  // Display states: one of 2..5 at a time.
  view->SetDisplayMode(3, &ok);
  VARIANT_BOOL set = 0;
  view->GetDisplayState(3, &set);
  EXPECT_EQ(set, VARIANT_TRUE);
  view->GetDisplayState(5, &set);
  EXPECT_EQ(set, VARIANT_FALSE);
  long window = 0;
  view->GetViewHWnd(&window);
  EXPECT_NE(window, 0);
  ComPtr<IModelView> second;
  doc->CreateModelView(second.Put());
  long other = 0;
  second->GetViewHWnd(&other);
  // A second view of the same document must have a window of its own.
  EXPECT_NE(window, other);
  // Disconnects while changes and the sink still exist, so no event can reach the callback after
  // its captured list is gone.
  point->Unadvise(cookie);
}

TEST_F(HostTest, AttachmentsAreStoredInTheDocument) {
  HostDocument* doc = OpenSample("pin.crvprt");
  std::string file = m_dir.File("report.hvr");
  // The length is given explicitly because the content has a zero byte in it. Without it the
  // string would end after 11 bytes instead of 15, and binary content would go untested.
  WriteAll(file, std::string("PK\x03\x04zipdata\0end", 15));
  ComPtr<IModelDocExtension> ext;
  doc->GetExtension(ext.Put());
  Bstr p(file);
  long status = 0;
  ext->InsertAttachment(p, 0, &status);
  EXPECT_EQ(status, 1);
  Bstr missing(m_dir.File("none.hvr"));
  long status2 = -1;
  // A file that does not exist yields status 0, and the count of 1 further down shows that it
  // added no entry.
  ext->InsertAttachment(missing, 0, &status2);
  EXPECT_EQ(status2, 0);
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = 0;
  doc->Save3(0, &errors, &warnings, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  // With the source file gone, the extraction below can take its bytes only from the document.
  fs::remove(file);
  long reloadErrors = -1;
  doc->ReloadOrReplace(VARIANT_FALSE, nullptr, VARIANT_TRUE, &reloadErrors);
  long n = 0;
  // The extension object was obtained before the reload and has to keep working after it.
  ext->GetAttachmentCount(&n);
  ASSERT_EQ(n, 1);
  BSTR stored = nullptr;
  VARIANT_BOOL embedded = 0;
  ext->GetAttachments(1, &stored, &embedded);
  EXPECT_EQ(Take(stored), file);
  Bstr to(m_dir.File("back.hvr"));
  // An attachment is still looked up by the path it was inserted from, even though nothing exists
  // there any more.
  ext->ExtractAttachment(p, to, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(ReadAll(m_dir.File("back.hvr")), std::string("PK\x03\x04zipdata\0end", 15));
  ext->RemoveAttachment(p, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  ext->GetAttachmentCount(&n);
  EXPECT_EQ(n, 0);
}

TEST_F(HostTest, SaveAsRoundTripKeepsModelAndGeometry) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  Bstr to(m_dir.File("sub/../copy.crvprt"));
  long errors = -1, warnings = -1;
  VARIANT_BOOL ok = 0;
  // The directory has to exist for "sub/.." to resolve. The document must then report the plain
  // path, without the detour.
  fs::create_directories(m_dir.File("sub"));
  doc->SaveAs4(to, 0, &errors, &warnings, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(doc->Path(), m_dir.File("copy.crvprt"));
  EXPECT_EQ(doc->Title(), "copy.crvprt");
  double before[12] = {0}, after[12] = {0};
  ComPtr<IModelDocExtension> ext;
  doc->GetExtension(ext.Put());
  long status = -1;
  ext->GetMassProperties(1, &status, before);
  ASSERT_EQ(status, 0);
  // The text is taken before the document is closed, since doc must not be used after that.
  const std::string saved = FormatDocumentText(doc->Model());
  m_app->CloseDocument(doc);
  HostDocument* back = Open(m_dir.File("copy.crvprt"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(FormatDocumentText(back->Model()), saved);
  ComPtr<IModelDocExtension> ext2;
  back->GetExtension(ext2.Put());
  ext2->GetMassProperties(1, &status, after);
  // The tolerance is relative for large values and has a floor for small ones: 1000 may differ by
  // 1e-9, while 0.002 may differ by 1e-12.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(after[i], before[i], 1e-12 * std::max(1.0, std::abs(before[i]))) << i;
  // Two arrays left at zero would compare equal, so one entry must also be positive.
  EXPECT_GT(after[3], 0.0);
  // Wrong extension for the type: refused, nothing written.
  Bstr wrong(m_dir.File("copy.crvasm"));
  back->SaveAs4(wrong, 0, &errors, &warnings, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(errors, kFileTypeMismatch);
  EXPECT_FALSE(fs::exists(m_dir.File("copy.crvasm")));
}

// A document is its file: names that differ only in case are other files here, a link to an
// open file is that file.
TEST_F(HostTest, DocumentsAreMatchedByTheFileNotTheSpelling) {
  // Two copies of one sample are made, Pin.crvprt and pin.crvprt. With equal contents, only the
  // files themselves can tell them apart, which needs a file system that distinguishes case.
  std::string upper = m_dir.File("Pin.crvprt");
  fs::copy_file(SamplePath("pin.crvprt"), upper);
  std::string lower = CopySample("pin.crvprt", m_dir);
  fs::create_symlink(upper, m_dir.File("link.crvprt"));
  HostDocument* first = Open(upper);
  ASSERT_NE(first, nullptr);
  long warnings = -1;
  HostDocument* other = Open(lower, nullptr, &warnings);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first) << "pin.crvprt is not Pin.crvprt on this file system";
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(m_app->FindDocument(lower), other);
  EXPECT_EQ(m_app->FindDocument(upper), first);
  // No file has this third spelling, so a lookup that ignored case would show up here.
  EXPECT_EQ(m_app->FindDocument(m_dir.File("PIN.crvprt")), nullptr);
  warnings = 0;
  // The link resolves to the open file: the same object comes back, with a warning in place of a
  // second document.
  EXPECT_EQ(Open(m_dir.File("link.crvprt"), nullptr, &warnings), first);
  EXPECT_EQ(warnings, kFileAlreadyOpen);
  EXPECT_EQ(m_app->Documents().size(), 2u);
}

// Save-as never replaces a read-only file, and writes through a link to the file it names.
TEST_F(HostTest, SaveAsRespectsReadOnlyAndLinkedTargets) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  const std::string locked = m_dir.File("locked.crvprt");
  // The content is no document at all, so any write to the file would be noticed in the byte
  // comparison.
  WriteAll(locked, "keep me");
  ::chmod(locked.c_str(), 0444);
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = -1;
  doc->SaveAs4(Bstr(locked), 0, &errors, &warnings, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(errors, kFileWriteFailed);
  EXPECT_EQ(ReadAll(locked), "keep me");
  // A failed save-as must not move the document to the new path.
  EXPECT_EQ(doc->Path(), m_dir.File("bracket.crvprt"));

  fs::create_directories(m_dir.File("real"));
  const std::string real = m_dir.File("real/target.crvprt");
  // The target exists beforehand with mode 0640, so the test can tell whether replacing its
  // contents keeps its permissions.
  WriteAll(real, "old");
  ::chmod(real.c_str(), 0640);
  const std::string link = m_dir.File("link.crvprt");
  fs::create_symlink(real, link);
  doc->SaveAs4(Bstr(link), 0, &errors, &warnings, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE) << m_app->LastError();
  EXPECT_TRUE(fs::is_symlink(link)) << "the link became a file";
  EXPECT_EQ(ReadAll(real), FormatDocumentText(doc->Model()));
  // The mask leaves just the permission bits, and the expected set is 0640: read and write for the
  // owner, read for the group.
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Saving again goes to the same file, and reading through the link gives the document back.
  doc->Save3(0, &errors, &warnings, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_TRUE(fs::is_symlink(link));
  for (const auto& e : fs::directory_iterator(m_dir.File("real")))
    EXPECT_EQ(e.path().filename(), "target.crvprt") << "a temporary file was left behind";
  // Closed first so that the next Open has to read the file; while the document is open, Open
  // would return the existing object.
  m_app->CloseDocument(doc);
  EXPECT_NE(Open(real), nullptr);
}

// A body whose BREP text reads but is no sound body (a tolerance turned into a metre) refuses
// the whole file, naming the file, the body and its feature.
TEST_F(HostTest, UnsoundBodiesAreRefusedNamingFileAndFeature) {
  // The model is read and written directly, without the application, so that a damaged body can be
  // put into a file that is otherwise well formed.
  DocumentModel model;
  ASSERT_TRUE(ReadDocumentFile(SamplePath("pin.crvprt"), model).ok);
  std::string& brep = model.bodies[0].brep;
  auto at = brep.find("\nVe\n");
  ASSERT_NE(at, std::string::npos);
  auto end = brep.find('\n', at + 4);
  // The search text is four characters long, so at + 4 is the start of the following line. That
  // line is replaced up to its newline, which stays, and the text keeps its layout.
  brep.replace(at + 4, end - (at + 4), "1");
  const std::string path = m_dir.File("loose.crvprt");
  ASSERT_TRUE(WriteDocumentFile(path, model).ok);
  long errors = 0;
  EXPECT_EQ(Open(path, &errors), nullptr);
  EXPECT_EQ(errors, kFileBadFormat);
  const std::string& why = m_app->LastError();
  // The message gives the path, then the place inside the file; the 0 is the index of the body
  // changed above.
  EXPECT_NE(why.find(path + ": at /bodies/0/brep: the body \""), std::string::npos) << why;
  EXPECT_NE(why.find("of feature \""), std::string::npos) << why;
  EXPECT_NE(why.find("a tolerance of 1"), std::string::npos) << why;
}

// Only bodies that pass the modeller's check are written into a host file.
TEST_F(HostTest, InvalidBodiesAreNotSaved) {
  const std::string top = "/usr/share/opencascade/data/occ/Top.brep";
  if (!fs::exists(top)) {
    GTEST_SKIP() << top << " is not installed";
  }
  HostDocument* doc = Open(top);
  // Opening the body is allowed even though saving it is not, so the refusal has to come from the
  // save.
  ASSERT_NE(doc, nullptr) << m_app->LastError();
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = -1;
  doc->SaveAs4(Bstr(m_dir.File("top.crvprt")), 0, &errors, &warnings, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(errors, kFileWriteFailed);
  EXPECT_FALSE(fs::exists(m_dir.File("top.crvprt")));
  // The failed save must not give the document a path.
  EXPECT_EQ(doc->Path(), "");
}

TEST_F(HostTest, NewDocumentsNeedANameToSave) {
  IModelDoc2* doc = nullptr;
  m_app->NewDocument(kDocPart, &doc);
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = -1;
  // There is no file to write to yet, so a plain save is refused; SaveAs4 below supplies the name.
  doc->Save3(0, &errors, &warnings, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(m_app->Active()->Title(), "Part1");
  // A new part is not empty: it starts with 8 top-level features.
  EXPECT_EQ(FeatureNames(m_app->Active()->AsModelDoc()).size(), 8u);
  Bstr to(m_dir.File("new.crvprt"));
  doc->SaveAs4(to, 0, &errors, &warnings, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  doc->Release();
}

// Only a document never saved takes a title, and not an empty one.
TEST_F(HostTest, OnlyUnsavedDocumentsTakeANewTitle) {
  IModelDoc2* doc = nullptr;
  m_app->NewDocument(kDocPart, &doc);
  VARIANT_BOOL done = -1;
  // The call itself succeeds and the refusal is reported in done alone, so callers have to check
  // the flag.
  EXPECT_EQ(m_app->Active()->SetTitle2(Bstr(""), &done), S_OK);
  EXPECT_EQ(done, VARIANT_FALSE);
  EXPECT_EQ(m_app->Active()->Title(), "Part1");
  EXPECT_EQ(m_app->Active()->SetTitle2(Bstr("Results_a_b.crvprt"), &done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  EXPECT_EQ(m_app->Active()->Title(), "Results_a_b.crvprt");
  doc->Release();
  HostDocument* saved = OpenSample("pin.crvprt");
  const std::string title = saved->Title();
  // This document came from a file, so even a usable title is turned down and the old one stays.
  EXPECT_EQ(saved->SetTitle2(Bstr("Other"), &done), S_OK);
  EXPECT_EQ(done, VARIANT_FALSE);
  EXPECT_EQ(saved->Title(), title);
}

TEST_F(HostTest, CrashDuringSaveKeepsTheFileOnDisk) {
  HostDocument* doc = OpenSample("pin.crvprt");
  const std::string before = ReadAll(doc->Path());
  Bstr none(""), key("Rev"), value("B");
  VARIANT_BOOL ok = 0;
  // The change makes the text to be saved differ from the file; without it, finding the old bytes
  // on disk would prove nothing.
  doc->AddCustomInfo(none, key, value, &ok);
  // Has to be set before the save. It makes the step of that name fail, and the check below
  // requires that the file still holds its old bytes at that point.
  platform::requestlog::InjectFailure("DocumentFile::Rename", E_FAIL, 1);
  long errors = 0, warnings = 0;
  doc->Save3(0, &errors, &warnings, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(errors, kFileWriteFailed);
  EXPECT_EQ(ReadAll(doc->Path()), before);
  VARIANT_BOOL dirty = 0;
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_TRUE) << "the unsaved change must not count as saved";
}

TEST_F(HostTest, ReloadOfABrokenFileKeepsTheDocument) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  const std::string before = FormatDocumentText(doc->Model());
  std::string text = ReadAll(doc->Path());
  // Cuts the last 100 bytes off the file while the document is open. The text must be longer than
  // that: the subtraction is unsigned, and with a shorter one substr would return the whole text.
  WriteAll(doc->Path(), text.substr(0, text.size() - 100));
  long errors = 0;
  doc->ReloadOrReplace(VARIANT_FALSE, nullptr, VARIANT_TRUE, &errors);
  EXPECT_EQ(errors, kFileBadFormat);
  // The reload must read and check the new file before giving up the old model, or a failure would
  // leave the document damaged.
  EXPECT_EQ(FormatDocumentText(doc->Model()), before);
  EXPECT_EQ(doc->Bodies().size(), 1u);
}

TEST_F(HostTest, RebuildValidatesWithoutRegenerating) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  VARIANT_BOOL ok = 0;
  // A first rebuild of the untouched model must pass, so that the later failure can be put down to
  // the changed parameter.
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  FeatureRecord* fillet = doc->FindFeatureByName("Fillet1");
  fillet->parameters[0].second.number = -0.001;  // a radius below the table's minimum
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  long code = 0;
  // The record is used again after the rebuild, so rebuilding has to leave feature records where
  // they are.
  doc->FeatureObject(fillet->id)->GetErrorCode(&code);
  EXPECT_NE(code, 0);
  long holesCode = -1;
  // The error belongs to the fillet alone; a feature that is still valid keeps code 0 although the
  // rebuild as a whole failed.
  doc->FeatureObject(doc->FindFeatureByName("Holes")->id)->GetErrorCode(&holesCode);
  EXPECT_EQ(holesCode, 0);
}

TEST_F(HostTest, ReferencesComeBackToOne) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  // The counts are compared with a starting value and not with a fixed number, because the
  // application and the document hold references of their own.
  const ULONG docRefs = doc->RefCount();
  IFeature* f = doc->FeatureObject(doc->FindFeatureByName("Holes")->id);
  const ULONG featureRefs = static_cast<host::HostFeature*>(f)->RefCount();
  {
    ComPtr<IFeature> a, b;
    Bstr holes("Holes");
    doc->FeatureByName(holes, a.Put());
    doc->FeatureByName(holes, b.Put());
    // Both lookups return the same object, and each adds one reference.
    EXPECT_EQ(static_cast<host::HostFeature*>(f)->RefCount(), featureRefs + 2);
    ComPtr<IModelDoc> md;
    ComPtr<IModelView> view;
    doc->GetActiveView(view.Put());
    view->GetDocument(md.Put());
    // Four pointers are alive here, but the document's count rises by just one, for md. Holding a
    // feature or a view does not hold the document.
    EXPECT_EQ(doc->RefCount(), docRefs + 1);
  }
  // The block has ended and its ComPtrs have let go, so both counts must be back where they
  // started.
  EXPECT_EQ(static_cast<host::HostFeature*>(f)->RefCount(), featureRefs);
  EXPECT_EQ(doc->RefCount(), docRefs);
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

using namespace halvory::host;
using com::ComPtr;

// A part's faces and edges hand out the document itself as their owner, whose text is the file.
TEST_F(HostTest, EntitiesOfAPartAnswerTheDocumentAsTheirOwner) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ASSERT_NE(doc, nullptr);
  ASSERT_FALSE(doc->Bodies().empty());
  // Borrowed from the document's list, so it is neither counted nor released here.
  IBody2* body = doc->Bodies()[0].Get();
  ComPtr<IFace2> face;
  ASSERT_EQ(body->IGetFirstFace(face.Put()), S_OK);
  // Taken after the face is obtained, so the difference below measures the owner pointer alone.
  const ULONG refs = doc->RefCount();
  ComPtr<IEntityOwner> owner;
  ASSERT_EQ(face.As<IEntity>()->IGetOwner(owner.Put()), S_OK);
  EXPECT_EQ(owner.Get(), static_cast<IEntityOwner*>(doc));
  EXPECT_EQ(doc->RefCount(), refs + 1);
  BSTR text = nullptr;
  ASSERT_EQ(owner->GetOwnerText(&text), S_OK);
  EXPECT_EQ(com::ToString(text), doc->OwnerText());
  EXPECT_NE(com::ToString(text).find("bracket.crvprt"), std::string::npos) << com::ToString(text);
  // The string belongs to the test and is read more than once above, so it is freed only after the
  // last use.
  SysFreeString(text);
  // Clearing the pointer drops its reference, which has to bring the document back to the earlier
  // count.
  owner = nullptr;
  EXPECT_EQ(doc->RefCount(), refs);
}

TEST_F(HostTest, PartBodiesAsArraysAndEnumerations) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(doc->GetBodies2(kBodySolid, VARIANT_FALSE, &v), S_OK);
  ASSERT_EQ(v.vt, VT_ARRAY | VT_UNKNOWN);
  LONG upper = -1;
  SafeArrayGetUBound(v.parray, 1, &upper);
  // The upper bound is inclusive, so 0 means the array holds a single body.
  EXPECT_EQ(upper, 0);
  IUnknown* element = nullptr;
  LONG index = 0;
  // Reading an interface pointer from a safe array adds a reference, which the Release below gives
  // back once the typed pointer is obtained.
  SafeArrayGetElement(v.parray, &index, &element);
  ComPtr<IBody2> body;
  element->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(body.Put()));
  element->Release();
  EXPECT_EQ(body.Get(), doc->Bodies()[0].Get()) << "the array holds the part's own body";
  // Destroys the array along with its reference to the body, and leaves the variant ready for the
  // next call.
  VariantClear(&v);
  // No sheet bodies: VT_EMPTY.
  doc->GetBodies(kBodySheet, &v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  ComPtr<IEnumBodies2> e;
  ASSERT_EQ(doc->EnumBodies3(kBodySolid, VARIANT_TRUE, e.Put()), S_OK);
  IBody2* b[2] = {nullptr, nullptr};
  long got = 0;
  // Two bodies are asked for and one exists, so the answer is S_FALSE with a count of 1. Only the
  // first slot is filled, and only that one is released.
  EXPECT_EQ(e->Next(2, b, &got), S_FALSE);
  EXPECT_EQ(got, 1);
  b[0]->Release();
  IModelDoc2* fresh = nullptr;
  m_app->NewDocument(kDocPart, &fresh);
  long n = -1;
  // The new part is now the active document, and it has no body until a feature makes one.
  m_app->Active()->GetBodyCount(kBodyAll, &n);
  EXPECT_EQ(n, 0);
  fresh->Release();
}

}  // namespace
}  // namespace halvory::test
