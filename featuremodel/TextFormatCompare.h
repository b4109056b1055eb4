// Comparison of two host text formats (the font settings of a kind of annotation text), as
// modParam<ITextFormat*>::Compare does it: attribute by attribute in a fixed order, the first
// that differs or cannot be read making the formats different. Which attribute stands in each
// place is listed in docs/featuremodel.md ("Text formats").
#pragma once

#include "platform/com/ComBase.h"

struct ITextFormat;

// The getters of the host's text-format interface that the comparison reads.
using qmTextFormatShortGetter = HRESULT (ITextFormat::*)(short*);
using qmTextFormatRealGetter = HRESULT (ITextFormat::*)(double*);

// One 16-bit attribute of both formats, each read starting from 0: false without getter or
// format, or when either read fails; else whether the two values are equal.
bool CompareShortAttribute(qmTextFormatShortGetter getter, ITextFormat* format1, ITextFormat* format2);
// One real attribute, each read starting from 0.0: true when both reads succeed and the values
// differ by strictly less than 1e-9.
bool CompareRealAttribute(qmTextFormatRealGetter getter, ITextFormat* format1, ITextFormat* format2);
