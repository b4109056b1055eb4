// The comparison buttons of the find dialogs and grids: a state 1, 2 or 3 shown as a caption
// from the tool's language resources, moved on by a click, and turned into the comparison
// operator of a parameter value.
//
//   state  caption  operator      next state on a click
//   1      2858     2 (greater)   3
//   2      2857     1 (less)      1
//   3      2859     3 (equal)     2
#pragma once

class CWnd;

// The caption string of a state; 0 for a value that is no state.
int CompareStateCaption(int state);
// The state after a click; other values stay as they are.
int NextCompareState(int state);
// The operator a state gives a parameter value (modParam): 2, 1 or 3; 0 for no state.
int CompareStateOperator(int state);

// Writes the caption of the current state into the button (from the tool's language
// resources); a value that is no state leaves the button alone.
void ShowCompareButton(CWnd* button, int* state);
// Moves the state on and writes its caption; a value that is no state changes nothing.
void CycleCompareButton(CWnd* button, int* state);
