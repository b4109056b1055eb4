/*
 * Registers the angle edit's MFC run-time class, naming qmEdit as base because the template
 * between them declares none.
 */
#include "controls/qmCvAngleEdit.h"

IMPLEMENT_DYNAMIC(qmCvAngleEdit, qmEdit)
