// Annotation groups of a document: their member notes and their placements, each placement's
// notes showing its value under a member's tag name. The document answers
// IAnnotationGroupSource; groups, members and placements are looked up by index each time, so
// that they follow the document's records.
#include "platform/host/IAnnotationGroup.h"
#include "platform/host/IAnnotationKinds.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

// Finds the cached annotation object for one note, or makes it. A negative instance picks the
// group's own member notes, and zero or more picks that placement's notes. The result is borrowed,
// since the reference stays with m_groupAnnotations.
HostGroupAnnotation* HostDocument::GroupAnnotationObject(size_t group, long instance, size_t index) {
  if (m_closed || group >= m_model.annotationGroups.size()) return nullptr;
  const AnnotationGroupRecord& g = m_model.annotationGroups[group];
  const std::vector<AnnotationRecord>* notes = nullptr;
  if (instance < 0)
    notes = &g.members;
  else if (size_t(instance) < g.instances.size())
    notes = &g.instances[size_t(instance)];
  // The range check comes before the map lookup because operator[] would add an empty slot for an
  // index that doesn't exist.
  if (!notes || index >= notes->size()) return nullptr;
  // Negative instances share the key -1, so -1 and -5 reach the same object. Asking again for the
  // same note gives back the object made the first time.
  auto& slot = m_groupAnnotations[{group, instance < 0 ? -1L : instance, index}];
  if (!slot) slot = ComPtr<HostGroupAnnotation>::Attach(new HostGroupAnnotation(this, group, instance, index));
  return slot.Get();
}

// Resolves the three indices against the model on each call. Null means the document is gone or
// closed, or an index is now out of range. The pointer leads into a vector, so it must not be kept
// across a change to the group's lists.
AnnotationRecord* HostGroupAnnotation::Record() const {
  if (!m_doc || m_doc->Closed()) return nullptr;
  auto& groups = m_doc->Model().annotationGroups;
  if (m_group >= groups.size()) return nullptr;
  AnnotationGroupRecord& g = groups[m_group];
  std::vector<AnnotationRecord>* notes = nullptr;
  if (m_instance < 0)
    notes = &g.members;
  else if (size_t(m_instance) < g.instances.size())
    notes = &g.instances[size_t(m_instance)];
  return notes && m_index < notes->size() ? &(*notes)[m_index] : nullptr;
}

// Returns from the method that uses it, so it belongs after the argument check and before an
// answer is given.
#define GROUP_ANNOTATION()              \
  if (!Record()) return E_UNEXPECTED

// A note in a group is not chained to a following annotation. S_FALSE is a success code in COM, so
// callers must test for S_OK rather than use SUCCEEDED.
HRESULT HostGroupAnnotation::GetNext(IAnnotation** next) {
  HOST_REQUEST("IAnnotation::GetNext");
  if (!next) return E_POINTER;
  GROUP_ANNOTATION();
  return S_FALSE;
}

HRESULT HostGroupAnnotation::GetOwnerView(IView** view) {
  HOST_REQUEST("IAnnotation::GetOwnerView");
  if (!view) return E_POINTER;
  GROUP_ANNOTATION();
  return S_FALSE;
}

HRESULT HostGroupAnnotation::GetNextInOwner(IAnnotation** next) {
  HOST_REQUEST("IAnnotation::GetNextInOwner");
  if (!next) return E_POINTER;
  GROUP_ANNOTATION();
  return S_FALSE;
}

// Answers the model for member notes and placement notes alike.
HRESULT HostGroupAnnotation::GetOwnerType(long* type) {
  HOST_REQUEST("IAnnotation::GetOwnerType");
  if (!type) return E_POINTER;
  GROUP_ANNOTATION();
  HOST_ANSWER(type);
  *type = kAnnotationOwnerModel;
  return S_OK;
}

// Gives no owner object, even though GetOwnerType names the model as the kind of owner.
HRESULT HostGroupAnnotation::GetOwner(IUnknown** owner) {
  HOST_REQUEST("IAnnotation::GetOwner");
  if (!owner) return E_POINTER;
  GROUP_ANNOTATION();
  return S_FALSE;
}

namespace {

// Hands out count objects made by make(i) into out; E_INVALIDARG when count is not the number.
template <class I, class Make>
HRESULT HandOutAll(long count, long have, I** out, Make make) {
  // A null array is refused even when there is nothing to hand out and count is 0.
  if (!out) return E_POINTER;
  // The count must match exactly: with three members, asking for two fails and writes nothing.
  // Callers therefore ask the matching count method first.
  if (count != have) return E_INVALIDARG;
  // Each pointer make returns must already carry a reference, which passes to the caller. An entry
  // can be null if make returns null.
  for (long i = 0; i < count; ++i) out[i] = make(size_t(i));
  return S_OK;
}

// Stands for one member by its position in the group. The constructor doesn't check the indices;
// they are resolved when the annotation is asked for.
class HostGroupMember final : public com::ComObject<IAnnotationGroupMember> {
 public:
  HostGroupMember(HostDocument* doc, size_t group, size_t index) : m_doc(doc), m_group(group), m_index(index) {}
  HRESULT GetAnnotation(IAnnotation** annotation) override {
    HOST_REQUEST("IAnnotationGroupMember::GetAnnotation");
    if (!annotation) return E_POINTER;
    *annotation = nullptr;
    if (m_doc->Closed()) return E_UNEXPECTED;
    // Instance -1 selects the group's member list instead of a placement's notes.
    return HandOut<IAnnotation>(m_doc->GroupAnnotationObject(m_group, -1, m_index), annotation);
  }

 private:
  // Keeps the document object alive, but it can still be closed meanwhile, which is why the
  // methods ask Closed() first.
  ComPtr<HostDocument> m_doc;
  size_t m_group, m_index;
};

// One placement of a group, with its own copy of the notes' records, so a value set here doesn't
// touch the members or the other placements.
class HostGroupInstance final : public com::ComObject<IAnnotationGroupInstance> {
 public:
  HostGroupInstance(HostDocument* doc, size_t group, size_t instance) : m_doc(doc), m_group(group), m_instance(instance) {}
  HRESULT GetMemberNoteCount(long* count) override {
    HOST_REQUEST("IAnnotationGroupInstance::GetMemberNoteCount");
    if (!count) return E_POINTER;
    std::vector<AnnotationRecord>* notes = Notes();
    if (!notes) return E_UNEXPECTED;
    *count = long(notes->size());
    return S_OK;
  }
  HRESULT GetMemberNotes(long count, INote** out) override {
    HOST_REQUEST("IAnnotationGroupInstance::GetMemberNotes");
    std::vector<AnnotationRecord>* notes = Notes();
    if (!notes) return E_UNEXPECTED;
    // Entries follow the order of the placement's records. A record that is not of the note kind
    // leaves a null entry while the call still returns S_OK.
    return HandOutAll(count, long(notes->size()), out, [&](size_t i) -> INote* {
      HostGroupAnnotation* a = m_doc->GroupAnnotationObject(m_group, long(m_instance), i);
      ComPtr<IUnknown> specific;
      if (a) a->GetSpecificAnnotation(specific.Put());
      INote* note = nullptr;
      // The query takes a reference of its own for the caller, because specific drops its
      // reference when the lambda ends.
      if (specific) specific->QueryInterface(IID_OF(INote), reinterpret_cast<void**>(&note));
      return note;
    });
  }
  // Writes the value into the first note whose tag name equals name exactly. Later notes with the
  // same tag keep their text.
  HRESULT SetValue(BSTR name, BSTR value, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IAnnotationGroupInstance::SetValue");
    if (ok) *ok = VARIANT_FALSE;
    std::vector<AnnotationRecord>* notes = Notes();
    if (!notes) return E_UNEXPECTED;
    const std::string tag = com::ToString(name);
    for (AnnotationRecord& note : *notes) {
      if (note.tagName != tag) continue;
      note.text = com::ToString(value);
      // INote::GetFormattedText prefers a non-empty formatted text, so the old value would still
      // show there if this were kept.
      note.formatted.clear();
      m_doc->OnChanged();
      if (ok) *ok = VARIANT_TRUE;
      return S_OK;
    }
    // No note bears the tag: nothing has changed, ok holds VARIANT_FALSE and the document isn't
    // told of a change.
    return S_FALSE;
  }

 private:
  // Looks the placement up anew for each call, giving null once the document is closed or the
  // group or placement is out of range.
  std::vector<AnnotationRecord>* Notes() const {
    if (m_doc->Closed()) return nullptr;
    auto& groups = m_doc->Model().annotationGroups;
    // The group index has to be tested first, since the second test indexes with it.
    if (m_group >= groups.size() || m_instance >= groups[m_group].instances.size()) return nullptr;
    return &groups[m_group].instances[m_instance];
  }
  ComPtr<HostDocument> m_doc;
  size_t m_group, m_instance;
};

// Holds only the document and an index. If groups are removed or reordered, the object answers for
// whichever group now stands at that index, or E_UNEXPECTED if there is none.
class HostGroup final : public com::ComObject<IAnnotationGroup> {
 public:
  HostGroup(HostDocument* doc, size_t group) : m_doc(doc), m_group(group) {}
  HRESULT GetName(BSTR* name) override {
    HOST_REQUEST("IAnnotationGroup::GetName");
    if (!name) return E_POINTER;
    AnnotationGroupRecord* g = Record();
    if (!g) return E_UNEXPECTED;
    *name = SysAllocStringFrom(g->name);
    return S_OK;
  }
  HRESULT GetMemberCount(long* count) override {
    HOST_REQUEST("IAnnotationGroup::GetMemberCount");
    if (!count) return E_POINTER;
    AnnotationGroupRecord* g = Record();
    if (!g) return E_UNEXPECTED;
    *count = long(g->members.size());
    return S_OK;
  }
  HRESULT GetMembers(long count, IAnnotationGroupMember** out) override {
    HOST_REQUEST("IAnnotationGroup::GetMembers");
    AnnotationGroupRecord* g = Record();
    if (!g) return E_UNEXPECTED;
    // Members are made anew on each call, unlike the annotations they lead to, which the document
    // caches.
    return HandOutAll(count, long(g->members.size()), out, [&](size_t i) -> IAnnotationGroupMember* {
      return new HostGroupMember(m_doc.Get(), m_group, i);
    });
  }
  HRESULT GetInstanceCount(long* count) override {
    HOST_REQUEST("IAnnotationGroup::GetInstanceCount");
    if (!count) return E_POINTER;
    AnnotationGroupRecord* g = Record();
    if (!g) return E_UNEXPECTED;
    *count = long(g->instances.size());
    return S_OK;
  }
  HRESULT GetInstances(long count, IAnnotationGroupInstance** out) override {
    HOST_REQUEST("IAnnotationGroup::GetInstances");
    AnnotationGroupRecord* g = Record();
    if (!g) return E_UNEXPECTED;
    return HandOutAll(count, long(g->instances.size()), out, [&](size_t i) -> IAnnotationGroupInstance* {
      return new HostGroupInstance(m_doc.Get(), m_group, i);
    });
  }

 private:
  AnnotationGroupRecord* Record() const {
    if (m_doc->Closed()) return nullptr;
    auto& groups = m_doc->Model().annotationGroups;
    return m_group < groups.size() ? &groups[m_group] : nullptr;
  }
  ComPtr<HostDocument> m_doc;
  size_t m_group;
};

// The entry point: callers go from here to groups, then to members or placements, and each object
// passes on the document and its index.
class HostGroupSource final : public com::ComObject<IAnnotationGroupSource> {
 public:
  explicit HostGroupSource(HostDocument* doc) : m_doc(doc) {}
  HRESULT GetGroupCount(long* count) override {
    HOST_REQUEST("IAnnotationGroupSource::GetGroupCount");
    if (!count) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    *count = long(m_doc->Model().annotationGroups.size());
    return S_OK;
  }
  HRESULT GetGroups(long count, IAnnotationGroup** out) override {
    HOST_REQUEST("IAnnotationGroupSource::GetGroups");
    if (m_doc->Closed()) return E_UNEXPECTED;
    return HandOutAll(count, long(m_doc->Model().annotationGroups.size()), out,
                      [&](size_t i) -> IAnnotationGroup* { return new HostGroup(m_doc.Get(), i); });
  }

 private:
  ComPtr<HostDocument> m_doc;
};

}  // namespace

// Returns false and leaves ppv untouched for other interface ids. On true, ppv holds a new object
// whose reference belongs to the caller.
bool QueryAnnotationGroups(HostDocument* doc, REFIID riid, void** ppv) {
  if (riid != IID_OF(IAnnotationGroupSource)) return false;
  *ppv = static_cast<IAnnotationGroupSource*>(new HostGroupSource(doc));
  return true;
}

}  // namespace halvory::host
