// A reference to one host entity used as a feature parameter (the face or plane an end
// condition runs up to, a profile sketch, a curve feature), with the selection type the host
// reports for it.
#pragma once

#include "featuremodel/qmCompareInfo.h"

class modEntityRef {
public:
    // Keeps the entity with a reference of its own and reads its selection type through the
    // host's entity interface (0 when the entity is null or gives none).
    explicit modEntityRef(IUnknown* entity);
    modEntityRef(const modEntityRef& other);
    modEntityRef& operator=(const modEntityRef& other);
    ~modEntityRef();

    // The display text of the type; "-" for a type without one.
    CString GetTypeName();
    // The name of the entity's feature; empty when it is null or not a feature.
    CString GetFeatureName();
    // For a curve feature (type 26): the text of its curve kind by the feature's type name;
    // empty for every other type or a missing feature.
    CString GetCurveKindName();
    // The message id of that text; 0 when there is none. Two curve kinds are compared by it,
    // so that a comparison without a difference list looks no text up.
    int GetCurveKindId();

    // Compares two references of the same type by that type's rule.
    void CompareAsType(modEntityRef& other, const CString& name, qmCompareInfoList* list, double* total, double* equal);
    // Two sketch references (type 9): their placement transforms.
    void CompareSketchTransforms(modEntityRef& other, const CString& name, qmCompareInfoList* list, double* total,
                                 double* equal);

    int type = 0;
    IUnknown* entity = nullptr;
};

// Two entity references of one parameter: the type counts first; references of the same type
// are then compared by their type's rule, references of different types leave a record of the
// two type names.
void CompareEntityRefs(modEntityRef& a, modEntityRef& b, int nameId, qmCompareInfoList* list, double* total,
                       double* equal);
// The same under a name text of the caller's (an entity of a list, "name [3]").
void CompareEntityRefsNamed(modEntityRef& a, modEntityRef& b, const CString& name, qmCompareInfoList* list,
                            double* total, double* equal);
