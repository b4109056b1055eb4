/*
 * Registers the length edit's MFC run-time class, again directly under qmEdit.
 */
#include "controls/qmCvLengthEdit.h"

IMPLEMENT_DYNAMIC(qmCvLengthEdit, qmEdit)
