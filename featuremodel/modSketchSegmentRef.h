// A reference to one segment of a sketch: the kind the host reports and the segment.
#pragma once

#include "featuremodel/qmCompareInfo.h"

struct ISketchSegment;

class modSketchSegmentRef {
public:
    // Keeps the segment with a reference of its own.
    modSketchSegmentRef(long segmentKind, ISketchSegment* sketchSegment);
    modSketchSegmentRef(const modSketchSegmentRef& other);
    modSketchSegmentRef& operator=(const modSketchSegmentRef& other);
    ~modSketchSegmentRef();

    // The kind text, "@" and the name of the sketch feature that owns the segment.
    CString GetText();
    // Kinds first, then the kind's geometry; a failed geometry test leaves a record ("-", "-").
    void Compare(modSketchSegmentRef& other, const CString& name, qmCompareInfoList* list, double* total,
                 double* equal);

    long kind = 0;
    ISketchSegment* segment = nullptr;
};
