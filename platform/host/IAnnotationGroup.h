// Annotation groups: a group defines member notes, each known by its second name (a note's
// tag name), and is placed as instances, each showing its own value under every member's name.
// A document that keeps groups answers IAnnotationGroupSource.
#pragma once

#include "platform/com/ComBase.h"

struct IAnnotation;
struct INote;

// One placement of a group: its member notes carry the instance's values.
struct IAnnotationGroupInstance : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E10}")
  virtual HRESULT GetMemberNoteCount(long* count) = 0;
  virtual HRESULT GetMemberNotes(long count, INote** notes) = 0;
  // Sets the value shown under the member name; ok false for a name the instance lacks.
  virtual HRESULT SetValue(BSTR name, BSTR value, VARIANT_BOOL* ok) = 0;
};

// A member of a group's definition: the note it is.
struct IAnnotationGroupMember : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E11}")
  virtual HRESULT GetAnnotation(IAnnotation** annotation) = 0;
};

struct IAnnotationGroup : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E12}")
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT GetMemberCount(long* count) = 0;
  virtual HRESULT GetMembers(long count, IAnnotationGroupMember** members) = 0;
  virtual HRESULT GetInstanceCount(long* count) = 0;
  virtual HRESULT GetInstances(long count, IAnnotationGroupInstance** instances) = 0;
};

struct IAnnotationGroupSource : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E13}")
  virtual HRESULT GetGroupCount(long* count) = 0;
  virtual HRESULT GetGroups(long count, IAnnotationGroup** groups) = 0;
};
