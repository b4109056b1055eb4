// Annotations of parts and assemblies themselves: walked from the document, written into
// the model files and read back, refused where a file puts them on a drawing.
#include <gtest/gtest.h>

#include "platform/host/IAnnotationGroup.h"
#include "platform/host/IAnnotationKinds.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

using namespace halvory::host;

// Equality compares the positions as exact doubles, so a coordinate must come back from the file
// without any rounding.
struct Seen {
  long kind;
  std::string name, text;
  std::array<double, 3> position;
  bool operator==(const Seen&) const = default;
};

// Every annotation of the document as the host walks them, checking each hands out no view.
std::vector<Seen> Walk(IModelDoc2* doc) {
  std::vector<Seen> out;
  ComPtr<IAnnotation> a;
  const HRESULT hr = doc->GetFirstAnnotation(a.Put());
  // The result and the pointer must agree: S_OK with an annotation, or another result with null
  // when there is none.
  EXPECT_EQ(hr == S_OK, bool(a));
  while (a) {
    Seen s{};
    BSTR name = nullptr, text = nullptr;
    a->GetType(&s.kind);
    a->GetName(&name);
    a->GetText(&text);
    a->GetPosition(s.position.data());
    // Take frees the BSTRs handed out; left alone they would upset the string count in TearDown.
    s.name = Take(name);
    s.text = Take(text);
    IView* view = nullptr;
    EXPECT_EQ(a->GetOwnerView(&view), S_FALSE);
    EXPECT_EQ(view, nullptr);
    out.push_back(s);
    // The next annotation goes into a pointer of its own, because `a` must stay alive while
    // GetNext runs on it.
    ComPtr<IAnnotation> next;
    a->GetNext(next.Put());
    a = std::move(next);
  }
  return out;
}

class HostModelAnnotations : public HostTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostModelAnnotations, RoundTripThroughTheModelFile) {
  HostDocument* doc = OpenSample(GetParam());
  const std::string file = m_dir.File(GetParam());
  ASSERT_NE(doc, nullptr) << m_app->LastError();
  // The samples start without annotations, so the walks below must match the notes added here and
  // nothing else.
  EXPECT_TRUE(Walk(doc->AsModelDoc2()).empty());
  // The texts try what a file format can spoil: a two-byte UTF-8 character, quotes, an ampersand
  // and angle brackets. The second literal is split because a hex escape takes in all hex digits
  // that follow, and the 8 would become part of it.
  const std::vector<Seen> notes = {
      {kAnnotationNote, "Note1", "DEBURR ALL EDGES", {0.01, 0.02, 0.03}},
      {kAnnotationDimension, "D1", "\xC3\x98" "8 THRU", {-1, 0, 2.5}},
      {kAnnotationNote, "Balloon1", "<b>1</b> & \"2\"", {0, 0, 0}},
  };
  // The records go straight into the model, past the host's interfaces; the next walk must show
  // them in the order they were added, although the walk before found none.
  for (const Seen& s : notes) doc->Model().annotations.push_back({s.kind, s.name, s.text, s.position});
  EXPECT_EQ(Walk(doc->AsModelDoc2()), notes);

  // Asking twice gives the same object; changing a text marks the document changed.
  ComPtr<IAnnotation> first, again;
  ASSERT_EQ(doc->GetFirstAnnotation(first.Put()), S_OK);
  ASSERT_EQ(doc->GetFirstAnnotation(again.Put()), S_OK);
  EXPECT_EQ(first.Get(), again.Get());
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(first->SetText(Bstr("BREAK SHARP EDGES"), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  VARIANT_BOOL dirty = VARIANT_FALSE;
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_TRUE);

  long errors = -1, warnings = -1;
  ASSERT_EQ(doc->Save3(0, &errors, &warnings, &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE) << m_app->StatusText();
  m_app->CloseDocument(doc);
  BSTR text = nullptr;
  // `first` still holds its reference, so the object is alive but has no document to read from.
  // The call must answer an error and a null text. The pointer itself is released when the test
  // body ends, before TearDown counts.
  EXPECT_EQ(first->GetText(&text), E_UNEXPECTED) << "the annotation outlives its document";
  EXPECT_EQ(text, nullptr);

  HostDocument* back = Open(file);
  ASSERT_NE(back, nullptr) << m_app->LastError();
  // Just the first text was changed, so the other two notes must come back as they were, and in
  // the same places.
  std::vector<Seen> expected = notes;
  expected[0].text = "BREAK SHARP EDGES";
  EXPECT_EQ(Walk(back->AsModelDoc2()), expected);
}

// The index names the tests: 0 gives "Part", 1 gives "Assembly". A third model would need a name
// of its own, since gtest refuses two tests of one name in a suite.
INSTANTIATE_TEST_SUITE_P(Models, HostModelAnnotations, ::testing::Values("bracket.crvprt", "bracket-pin.crvasm"),
                         [](const auto& info) { return std::string(info.index ? "Assembly" : "Part"); });

// An assembly's own annotations are its own: a component's model keeps its notes.
TEST_F(HostTest, AssemblyAndComponentModelsKeepTheirOwnAnnotations) {
  {
    // The pin is changed, saved and closed before the assembly is opened. OpenSample copies
    // pin.crvprt beside the assembly only when it is missing, so the assembly finds this changed
    // pin.
    HostDocument* pin = OpenSample("pin.crvprt");
    ASSERT_NE(pin, nullptr);
    pin->Model().annotations.push_back({kAnnotationNote, "Note1", "HARDENED", {0, 0, 0}});
    long errors = 0, warnings = 0;
    VARIANT_BOOL ok = VARIANT_FALSE;
    pin->Save3(0, &errors, &warnings, &ok);
    ASSERT_EQ(ok, VARIANT_TRUE);
    m_app->CloseDocument(pin);
  }
  HostDocument* assembly = OpenSample("bracket-pin.crvasm");
  ASSERT_NE(assembly, nullptr);
  EXPECT_TRUE(Walk(assembly->AsModelDoc2()).empty());
  // A path that names no component answers S_FALSE and null, whatever the pointer held before.
  IComponent2* none = reinterpret_cast<IComponent2*>(assembly);
  EXPECT_EQ(assembly->GetComponentByName(Bstr("pin-9"), &none), S_FALSE);
  EXPECT_EQ(none, nullptr);
  ComPtr<IComponent2> pin;
  ASSERT_EQ(assembly->GetComponentByName(Bstr("pin-1"), pin.Put()), S_OK);
  ComPtr<IModelDoc2> model;
  ASSERT_EQ(pin->GetModelDoc2(model.Put()), S_OK);
  // The component leads to the pin's own model, and the note saved above is met there, while the
  // assembly's walk stayed empty.
  const auto seen = Walk(model.Get());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "HARDENED");
}

// Annotations that a file places wrongly or gives incompletely are refused, naming the place.
TEST_F(HostTest, BadModelAnnotationsInAFileAreRefused) {
  struct Case {
    const char* sample;
    const char* annotations;
    const char* place;
  };
  // The place is a path into the file and goes as deep as the error does. A list in a drawing, or
  // an object instead of a list, is reported at "/annotations"; an item without its text at
  // "/annotations/0"; a kind that is no number at "/annotations/0/kind".
  const Case cases[] = {
      {"bracket.crvdrw", R"([{"kind": 6, "name": "N", "text": "T"}])", "/annotations"},
      {"bracket.crvprt", R"([{"kind": 6, "name": "N"}])", "/annotations/0"},
      {"bracket.crvprt", R"({"kind": 6})", "/annotations"},
      {"bracket.crvprt", R"([{"kind": "six", "name": "N", "text": "T"}])", "/annotations/0/kind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sample) + " " + c.annotations);
    // Several cases use the same sample; copying it again overwrites what the case before
    // inserted.
    const std::string file = CopySample(c.sample, m_dir);
    std::string text = ReadAll(file);
    // The last brace closes the outermost object, so text put before it becomes one more member of
    // that object. The inserted text starts with a comma because other members stand before it.
    const size_t end = text.rfind('}');
    ASSERT_NE(end, std::string::npos);
    text.insert(end, std::string(", \"annotations\": ") + c.annotations);
    WriteAll(file, text);
    long errors = 0;
    EXPECT_EQ(Open(file, &errors), nullptr);
    // The errors are a set of bits, so the format bit is tested by itself and others may be set
    // beside it.
    EXPECT_NE(errors & kFileBadFormat, 0);
    EXPECT_NE(m_app->LastError().find(c.place), std::string::npos) << m_app->LastError();
    EXPECT_EQ(ReadAll(file), text) << "nothing on disk changes";
  }
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

using namespace halvory::host;

// Items of the "Annotations" folder carry an annotation each, reached through the item's
// IAnnotationItem and kept in the model file; a feature that carries none has no such
// interface. A model's own annotations belong to the model: no owner, the same next either way.
TEST_F(HostTest, FeaturesCarryAnnotationsAndModelsOwnTheirOwn) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ASSERT_NE(doc, nullptr);
  const std::string file = m_dir.File("bracket.crvprt");
  doc->Model().annotations = {{kAnnotationNote, "Note1", "ONE", {0, 0, 0}}, {kAnnotationNote, "Note2", "TWO", {0, 0, 0}}};
  // The folder is found by its type here and by its name, "Annotations", after reopening. Adding
  // to f.subFeatures leaves the features list itself alone, so the loop over it stays valid.
  for (auto& f : doc->Model().features)
    if (f.typeName == "DetailCabinet") {
      FeatureRecord item;
      item.id = doc->Model().NextFeatureId();
      item.typeName = "Annotation";
      item.name = "Note3";
      item.annotation = AnnotationRecord{kAnnotationDimension, "D1", "12.5", {0, 0, 0}};
      f.subFeatures.push_back(item);
    }
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(doc->Save3(0, &errors, &warnings, &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  m_app->CloseDocument(doc);
  // From here on everything is read from the file, so the checks cover what was saved and not the
  // records set above.
  doc = Open(file);
  ASSERT_NE(doc, nullptr);

  ComPtr<IAnnotation> one, two, viaOwner, none;
  ASSERT_EQ(doc->GetFirstAnnotation(one.Put()), S_OK);
  long type = 5;
  EXPECT_EQ(one->GetOwnerType(&type), S_OK);
  EXPECT_EQ(type, kAnnotationOwnerModel);
  ComPtr<IUnknown> owner;
  EXPECT_EQ(one->GetOwner(owner.Put()), S_FALSE);
  ASSERT_EQ(one->GetNext(two.Put()), S_OK);
  ASSERT_EQ(one->GetNextInOwner(viaOwner.Put()), S_OK);
  // Both notes belong to the model, so the next in the document and the next of the same owner are
  // one object. Note2 ends the owner's list: the item's D1 is not reached from it.
  EXPECT_EQ(two.Get(), viaOwner.Get());
  EXPECT_EQ(two->GetNextInOwner(none.Put()), S_FALSE);

  ComPtr<IFeature> folder = FeatureNamed(doc, "Annotations");
  ASSERT_TRUE(folder);
  ComPtr<IAnnotationItem> plain;
  // The folder holds an item with an annotation but carries none itself, so the interface is
  // refused.
  EXPECT_EQ(folder->QueryInterface(IID_OF(IAnnotationItem), reinterpret_cast<void**>(plain.Put())), E_NOINTERFACE);
  ComPtr<IFeature> sub;
  ASSERT_EQ(folder->GetFirstSubFeature(sub.Put()), S_OK);
  ComPtr<IAnnotationItem> item;
  ASSERT_EQ(sub->QueryInterface(IID_OF(IAnnotationItem), reinterpret_cast<void**>(item.Put())), S_OK);
  ComPtr<IAnnotation> carried, again;
  ASSERT_EQ(item->GetAnnotation(carried.Put()), S_OK);
  ASSERT_EQ(item->GetAnnotation(again.Put()), S_OK);
  // Asking the item twice must give one object, as with the model's own annotations.
  EXPECT_EQ(carried.Get(), again.Get());
  BSTR text = nullptr;
  carried->GetText(&text);
  EXPECT_EQ(Take(text), "12.5");
  carried->GetType(&type);
  EXPECT_EQ(type, kAnnotationDimension);
  ComPtr<IAnnotation> next;
  // A carried annotation does not lead on to the model's notes, although the model has two.
  EXPECT_EQ(carried->GetNext(next.Put()), S_FALSE);
  m_app->CloseDocument(doc);
  EXPECT_EQ(carried->GetText(&text), E_UNEXPECTED) << "the annotation outlives its document";
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

using namespace halvory::host;

// The kinds by their present numbers, each answering its own interface only; files written
// before (7 a balloon, 25 a table) still open.
TEST_F(HostTest, AnnotationKindsTheirTextsAndFilesWrittenBefore) {
  const std::string file = CopySample("bracket.crvprt", m_dir);
  std::string text = ReadAll(file);
  // The first two entries use the key "kind" with the earlier numbers, the last two the key "type"
  // with the present ones. The table has one row and two columns, so refused cell 1 is row 0,
  // column 1.
  text.insert(text.rfind('}'), R"(, "annotations": [
      {"kind": 7, "name": "B1", "text": "1"},
      {"kind": 25, "name": "T1", "text": "", "rows": 1, "columns": 2, "texts": ["a", "b"], "columnTypes": [0, 101],
       "refusedCells": [1]},
      {"type": 6, "name": "N1", "text": "red x", "formatted": "<FONT c=1>red <FONT c=2>x $PRP", "hidden": true},
      {"type": 8, "name": "W1", "text": "", "texts": ["1", "2", "3", "4", "5", "6", "7", "8", "9"], "attributes": [1, 2, 3, 4]}])");
  WriteAll(file, text);
  HostDocument* doc = Open(file);
  ASSERT_NE(doc, nullptr) << m_app->LastError();
  std::vector<ComPtr<IAnnotation>> all;
  ComPtr<IAnnotation> a;
  doc->GetFirstAnnotation(a.Put());
  while (a) {
    all.push_back(a);
    ComPtr<IAnnotation> next;
    a->GetNext(next.Put());
    a = next;
  }
  ASSERT_EQ(all.size(), 4u);
  long kinds[4] = {};
  for (size_t i = 0; i < 4; ++i) all[i]->GetType(&kinds[i]);
  // Old number 7 comes in as a note, its balloon nature kept as a flag, and old number 25 as a
  // table; the entries keep the file's order.
  EXPECT_EQ(std::vector<long>(kinds, kinds + 4), (std::vector<long>{kAnnotationNote, kAnnotationTable, kAnnotationNote, kAnnotationWeld}));
  // Answers the annotation's specific object under the interface asked for, or null when there is
  // no such object or it does not answer that interface. The result is held as IUnknown, so
  // callers turn it into the wanted type with As.
  auto kind = [](IAnnotation* annotation, REFIID riid) {
    ComPtr<IUnknown> specific;
    annotation->GetSpecificAnnotation(specific.Put());
    ComPtr<IUnknown> out;
    if (specific) specific->QueryInterface(riid, reinterpret_cast<void**>(out.Put()));
    return out;
  };
  ComPtr<INote> balloon = kind(all[0].Get(), IID_OF(INote)).As<INote>();
  ASSERT_TRUE(balloon);
  VARIANT_BOOL flag = VARIANT_FALSE;
  balloon->IsBalloon(&flag);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_FALSE(kind(all[0].Get(), IID_OF(ITableAnnotation))) << "a note answers no table interface";

  ComPtr<ITableAnnotation> table = kind(all[1].Get(), IID_OF(ITableAnnotation)).As<ITableAnnotation>();
  ASSERT_TRUE(table);
  // Starts as true, so the false expected below has to come from the call.
  VARIANT_BOOL accepted = VARIANT_TRUE;
  table->IsCellAccepted(0, 1, &accepted);
  EXPECT_EQ(accepted, VARIANT_FALSE);
  long type = 0;
  table->GetColumnType(1, &type);
  EXPECT_EQ(type, 101);
  ComPtr<IUnknown> data;
  ASSERT_EQ(table->CreateSelectData(data.Put()), S_OK);
  // The cell range travels in the select data and is kept by the annotation once Select3 has taken
  // it. The table still enters the document's selection as a single item.
  data.As<ISelectData>()->SetCellRange(0, 0, 1, 1);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(all[1]->Select3(VARIANT_FALSE, data.Get(), &ok), S_OK);
  EXPECT_EQ(static_cast<HostAnnotationBase*>(all[1].Get())->SelectedCells(), (std::array<long, 4>{0, 0, 1, 1}));
  EXPECT_EQ(doc->Selection().size(), 1u);

  long visible = 1;
  all[2]->GetVisible(&visible);
  EXPECT_EQ(visible, 0);
  ComPtr<INote> note = kind(all[2].Get(), IID_OF(INote)).As<INote>();
  // The text stored in the file is answered as it stands: "red x", without the space that stands
  // before the code in the formatted text.
  BSTR plain = nullptr;
  note->GetText(&plain);
  EXPECT_EQ(Take(plain), "red x");
  // Setting the formatted text derives the plain one anew. Without the two FONT tags and $PRP,
  // "<FONT c=1>blue <FONT c=2>y $PRP" leaves "blue y ", with the space before the code kept.
  note->SetFormattedText(Bstr("<FONT c=1>blue <FONT c=2>y $PRP"), &ok);
  all[2]->GetText(&plain);
  EXPECT_EQ(Take(plain), "blue y ") << "the plain text: tags and the code left out";

  ComPtr<IWeldSymbol> weld = kind(all[3].Get(), IID_OF(IWeldSymbol)).As<IWeldSymbol>();
  // `side` holds bare pointers, so the strings need names to live until SetSide has run;
  // temporaries would be freed at the end of their own statement.
  Bstr s5("five"), s6("6"), s7("7"), s8("8");
  BSTR side[4] = {s5, s6, s7, s8};
  // VARIANT_FALSE picks the side whose texts start at index 4 of the nine: the first string given,
  // "five", is read back below as texts[4].
  weld->SetSide(VARIANT_FALSE, 22, side, &ok);
  long errors = 0, warnings = 0;
  ASSERT_EQ(doc->Save3(0, &errors, &warnings, &ok), S_OK);
  m_app->CloseDocument(doc);
  EXPECT_EQ(ReadAll(file).find(R"("kind": 25)"), std::string::npos) << "written with the present numbers";
  HostDocument* back = Open(file);
  ASSERT_NE(back, nullptr) << m_app->LastError();
  // The records keep their order through saving, so 3 is the weld symbol, 0 the balloon and 1 the
  // table of the inserted list.
  EXPECT_EQ(back->Model().annotations[3].texts[4], "five");
  EXPECT_TRUE(back->Model().annotations[0].balloon);
  EXPECT_EQ(back->Model().annotations[1].kind, kAnnotationTable);
}


// Annotation groups: their members' notes, their placements' notes by tag name, a value set
// on a placement, the file written and read back; a group of anything but notes is refused.
TEST_F(HostTest, AnnotationGroupsTheirMembersAndPlacements) {
  const std::string file = CopySample("bracket.crvprt", m_dir);
  std::string text = ReadAll(file);
  // A placement's note is tied to the group's note by its tag name, PARTNO, and not by its own
  // name, which is N1 or N2. The two placements start with different texts, so a value set on one
  // can be told from the other.
  const std::string groups = R"(, "annotationGroups": [{"name": "TB",
      "annotations": [{"type": 6, "name": "PARTNO", "text": "P-1", "tagName": "PARTNO"}],
      "instances": [{"annotations": [{"type": 6, "name": "N1", "text": "P-1", "tagName": "PARTNO"}]},
                    {"annotations": [{"type": 6, "name": "N2", "text": "P-2", "tagName": "PARTNO"}]}]}])";
  // The groups go into a copy of the text; the untouched original is needed again at the end for
  // the refused variant.
  WriteAll(file, std::string(text).insert(text.rfind('}'), groups));
  HostDocument* doc = Open(file);
  ASSERT_NE(doc, nullptr) << m_app->LastError();
  ComPtr<IAnnotation> first;
  doc->GetFirstAnnotation(first.Put());
  EXPECT_FALSE(first) << "a group's notes are not in the document's walk";

  ComPtr<IAnnotationGroupSource> source;
  ASSERT_EQ(doc->QueryInterface(IID_OF(IAnnotationGroupSource), reinterpret_cast<void**>(source.Put())), S_OK);
  long count = 0;
  source->GetGroupCount(&count);
  ASSERT_EQ(count, 1);
  IAnnotationGroup* group = nullptr;
  // `group` has room for one pointer, so a wrong count has to be refused before anything is
  // written to it.
  EXPECT_EQ(source->GetGroups(2, &group), E_INVALIDARG) << "the count must be the groups'";
  ASSERT_EQ(source->GetGroups(1, &group), S_OK);
  // The group comes with a reference for the caller; Attach takes it over, so no Release by hand
  // is needed.
  ComPtr<IAnnotationGroup> g = ComPtr<IAnnotationGroup>::Attach(group);
  long members = 0, instances = 0;
  g->GetMemberCount(&members);
  g->GetInstanceCount(&instances);
  ASSERT_EQ(members, 1);
  ASSERT_EQ(instances, 2);
  IAnnotationGroupMember* member = nullptr;
  ASSERT_EQ(g->GetMembers(1, &member), S_OK);
  ComPtr<IAnnotation> memberNote;
  member->GetAnnotation(memberNote.Put());
  // The member is let go at once; the note has its own reference and is used below, even after the
  // document is closed.
  member->Release();
  ASSERT_TRUE(memberNote);
  BSTR name = nullptr;
  memberNote->GetName(&name);
  EXPECT_EQ(Take(name), "PARTNO");
  ComPtr<IUnknown> specific;
  memberNote->GetSpecificAnnotation(specific.Put());
  VARIANT_BOOL inGroup = VARIANT_FALSE;
  specific.As<INote>()->IsInGroup(&inGroup);
  EXPECT_EQ(inGroup, VARIANT_TRUE);

  // These are bare pointers with a reference each, released by hand once the values have been
  // checked.
  IAnnotationGroupInstance* placed[2] = {};
  ASSERT_EQ(g->GetInstances(2, placed), S_OK);
  struct SetCase {
    int instance;
    const char* name;
    HRESULT result;
    VARIANT_BOOL ok;
  };
  // The second placement has a PARTNO note and takes the value. The first has no REV note, so it
  // answers S_FALSE and false, and its own note must stay "P-1", as the file read back shows.
  const SetCase sets[] = {{1, "PARTNO", S_OK, VARIANT_TRUE}, {0, "REV", S_FALSE, VARIANT_FALSE}};
  for (const SetCase& c : sets) {
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(placed[c.instance]->SetValue(Bstr(c.name), Bstr("P-9"), &ok), c.result) << c.name;
    EXPECT_EQ(ok, c.ok) << c.name;
  }
  long notes = 0;
  // The value set by tag name must show in the placement's own note, before anything is saved.
  placed[1]->GetMemberNoteCount(&notes);
  ASSERT_EQ(notes, 1);
  INote* note = nullptr;
  ASSERT_EQ(placed[1]->GetMemberNotes(1, &note), S_OK);
  BSTR tag = nullptr, value = nullptr;
  note->GetTagName(&tag);
  note->GetText(&value);
  EXPECT_EQ(Take(tag), "PARTNO");
  EXPECT_EQ(Take(value), "P-9");
  note->Release();
  for (IAnnotationGroupInstance* i : placed) i->Release();

  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(doc->Save3(0, &errors, &warnings, &ok), S_OK);
  m_app->CloseDocument(doc);
  // The note was reached through a group, not the document's walk, yet it loses its document in
  // the same way.
  EXPECT_EQ(memberNote->GetName(&name), E_UNEXPECTED) << "a note of a closed document";
  HostDocument* back = Open(file);
  ASSERT_NE(back, nullptr) << m_app->LastError();
  ASSERT_EQ(back->Model().annotationGroups.size(), 1u);
  const AnnotationGroupRecord& read = back->Model().annotationGroups[0];
  EXPECT_EQ(read.name, "TB");
  // The value belongs to one placement: the group's own note and the first placement keep "P-1",
  // and just the second is saved with "P-9".
  EXPECT_EQ(read.members.at(0).text, "P-1");
  EXPECT_EQ(read.instances.at(0).at(0).text, "P-1");
  EXPECT_EQ(read.instances.at(1).at(0).text, "P-9");
  m_app->CloseDocument(back);

  // A group that holds a dimension is refused.
  std::string bad = groups;
  // The nine characters replaced are exactly `"type": 6`, which leaves the name after them in
  // place. The search includes the name PARTNO, so it meets the group's own note and not those of
  // the placements, named N1 and N2.
  bad.replace(bad.find(R"("type": 6, "name": "PARTNO")"), 9, R"("type": 4)");
  // Starting from the original text drops the groups saved above, so the file holds one group, the
  // bad one, and the error must name index 0.
  WriteAll(file, std::string(text).insert(text.rfind('}'), bad));
  EXPECT_EQ(Open(file, &errors), nullptr);
  EXPECT_NE(m_app->LastError().find("/annotationGroups/0"), std::string::npos) << m_app->LastError();
}

}  // namespace
}  // namespace halvory::test
