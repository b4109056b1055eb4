// Where the views of a bend drawing go: the drawing area of a sheet (inside its border, above
// its title block) from the table of the host's standard sheet formats, its four quadrants, and
// the common scale at which every view fits its quadrant.
#pragma once

#include "platform/mfc/CString.h"

// {left, bottom, right, top}.
struct qmFolquinBox {
  double left = 0, bottom = 0, right = 0, top = 0;
};

// The row of the standard-format table that a sheet takes: the first whose names hold `name`
// exactly (case matters) or whose paper is widthMm x heightMm exactly; its edges in millimetres
// into `area`. False (area untouched) when no row matches. `row` gets the row's number (1..28).
bool FolquinStandardSheetArea(const CString& name, double widthMm, double heightMm, qmFolquinBox& area, int* row = nullptr);

// The drawing area of a sheet in millimetres: the table's row, else the whole paper with the
// bottom at 0; then a title block's top edge (millimetres), when the sheet has one, is the bottom.
qmFolquinBox FolquinSheetArea(const CString& formatTitle, double widthMm, double heightMm, const double* titleBlockTopMm);

// The four quadrants of a drawing area given in millimetres, in metres: upper left, upper
// right, lower left, lower right.
void FolquinQuadrants(const qmFolquinBox& areaMm, qmFolquinBox quadrants[4]);

// The fit of a view whose outline is vw x vh at its scale c in a quadrant qw x qh: the scale at
// which it fills the quadrant in its tighter direction. A view with no width or height (or an
// outline that is not finite) gives no fit: false.
bool FolquinFitScale(double vw, double vh, double c, double qw, double qh, double& fit);

// The common scale of a sheet's views from their fits (null: the view is missing; quadrants 1
// to 3 then count as 1.0, quadrant 4 not at all): the smallest, cut down to hundredths. A
// smallest fit under 0.01 is used as it is: cut down, it would be a scale of 0.
double FolquinCommonScale(const double* fits[4]);
