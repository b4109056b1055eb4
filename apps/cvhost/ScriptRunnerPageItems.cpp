// cvhost's commands for the items of a page's combo and list boxes and for its selection
// boxes: a user's choice of one item, or a pick in the model into a box, which the page hears
// about as the host tells it.
#include <cmath>
#include <ostream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::cvhost {

using com::ComPtr;

// Plays a user's choice in the open property page. `choose` passes an item number to a combo or
// list box, while `pick` first finds an object in the active document (a named feature, a face
// through a point or a body shown by an add-in) and offers it to a selection box with its
// selection type. In both cases the page decides whether it accepts, and a refusal fails the line.
const char* const kPageItemHelp =
    "  page choose <id> <item>         choose an item (from 0) of a combo or list box of the page\n"
    "  page pick <id> plane <name>     pick a reference plane in the model into a selection box\n"
    "  page pick <id> face <x> <y> <z> pick the face through that point (metres) into a box\n"
    "  page pick <id> shown <n>        pick the n-th body (from 1) an add-in shows in the model\n";

namespace {

// The face of the active part's bodies that passes through the point.
ComPtr<IFace2> FaceThrough(host::HostDocument* doc, const double p[3]) {
  // Tries the bodies in order and returns the first face whose closest point lies within 1e-7
  // metres of the given one. A point on an edge shared by two faces therefore gives whichever face
  // comes first; inner points of a face avoid that. An empty pointer means no face matched.
  for (const auto& body : doc->Bodies()) {
    ComPtr<IFace2> face;
    body->IGetFirstFace(face.Put());
    while (face) {
      double near[5];
      if (SUCCEEDED(face->IGetClosestPointOn(p[0], p[1], p[2], near)) &&
          std::hypot(near[0] - p[0], near[1] - p[1], near[2] - p[2]) < 1e-7)
        return face;
      // The next face is asked from the current one, so it needs a pointer of its own until the
      // call is done.
      ComPtr<IFace2> next;
      face->IGetNextFace(next.Put());
      face = next;
    }
  }
  return {};
}

}  // namespace

bool ScriptRunner::RunPageItemCommand(const std::vector<std::string>& words, int line, bool& handled) {
  handled = words.size() >= 2 && words[0] == "page" && (words[1] == "choose" || words[1] == "pick");
  if (!handled) return true;
  // Goes first because the forms of `pick` have other word counts than the test below allows.
  if (words[1] == "pick") return RunPagePick(words, line);
  if (words.size() != 4) return Fail(line, "usage: page choose <id> <item>");
  host::HostPropertyPage* page = OpenPage(m_app);
  if (!page) return Fail(line, "no property-manager page is open");
  long id = 0, item = 0;
  if (!ParseLong(words[2], id)) return Fail(line, "the control id \"" + words[2] + "\" is not a whole number");
  if (!ParseLong(words[3], item)) return Fail(line, "the item \"" + words[3] + "\" is not a whole number");
  if (!page->UserSelectItem(id, int(item))) return Fail(line, "control " + words[2] + " has no item " + words[3]);
  m_out << "chose item " << item << " of " << id << "\n";
  return true;
}

bool ScriptRunner::RunPagePick(const std::vector<std::string>& words, int line) {
  const char* usage = "usage: page pick <id> plane <name> | page pick <id> face <x> <y> <z> | page pick <id> shown <n>";
  // Five words is the shortest form; each kind below tests its exact count, and a wrong count or
  // unknown kind ends at the usage message on the last line.
  if (words.size() < 5) return Fail(line, usage);
  host::HostPropertyPage* page = OpenPage(m_app);
  if (!page) return Fail(line, "no property-manager page is open");
  host::HostDocument* doc = Active(line);
  if (!doc) return false;
  long id = 0;
  if (!ParseLong(words[2], id)) return Fail(line, "the control id \"" + words[2] + "\" is not a whole number");
  if (words[3] == "plane" && words.size() == 5) {
    // The lookup is by name among all features, and the selection type is derived from the feature
    // found, so the box can turn down one of the wrong kind.
    host::FeatureRecord* feature = doc->FindFeatureByName(words[4]);
    if (!feature) return Fail(line, "the model has no feature \"" + words[4] + "\"");
    IFeature* object = doc->FeatureObject(feature->id);
    if (!page->UserSelectEntity(id, object, host::HostDocument::FeatureSelectType(*feature)))
      return Fail(line, "box " + words[2] + " does not take " + words[4]);
    m_out << "picked " << words[4] << " into " << id << "\n";
    return true;
  }
  if (words[3] == "face" && words.size() == 7) {
    double p[3];
    // Words 4 to 6 are x, y and z in metres.
    for (int k = 0; k < 3; ++k)
      if (!ParseDouble(words[size_t(4 + k)], p[k])) return Fail(line, "\"" + words[size_t(4 + k)] + "\" is not a number");
    ComPtr<IFace2> face = FaceThrough(doc, p);
    if (!face) return Fail(line, "no face passes through the point");
    if (!page->UserSelectEntity(id, face.Get(), host::kSelFace)) return Fail(line, "box " + words[2] + " does not take the face");
    m_out << "picked a face into " << id << "\n";
    return true;
  }
  if (words[3] == "shown" && words.size() == 5) {
    long n = 0;
    if (!ParseLong(words[4], n)) return Fail(line, "\"" + words[4] + "\" is not a whole number");
    const std::vector<IBody2*> shown = platform::ShownBodies(doc->AsModelDoc());
    // `n` counts from 1 and the list from 0. Testing for less than 1 first keeps a negative number
    // from becoming a huge size_t.
    if (n < 1 || size_t(n) > shown.size())
      return Fail(line, "the model shows " + std::to_string(shown.size()) + " bodies of add-ins, not " + words[4]);
    // Zeroed first, so a call that fills nothing prints a volume of 0. Element 3 is the volume in
    // cubic metres, and 1e9 turns it into cubic millimetres: 2e-6 prints as 2000.
    double values[12] = {};
    shown[size_t(n - 1)]->IGetMassProperties(1.0, values);
    if (!page->UserSelectEntity(id, shown[size_t(n - 1)], host::kSelBody))
      return Fail(line, "box " + words[2] + " does not take the body");
    m_out << "picked shown body " << n << " (volume " << values[3] * 1e9 << " mm3) into " << id << "\n";
    return true;
  }
  return Fail(line, usage);
}

}  // namespace halvory::cvhost
