// What the symmetry tool library exports; everything else stays hidden. The command and its
// enable rule are plain functions as well, so that they can be called within the process.
#pragma once

#define MIRELLE_EXPORT __attribute__((visibility("default")))

struct ICorvane;

// The loader's start call: makes the application object and initialises it; 0 whether or not
// the initialisation succeeded, -1 when it threw.
int MirelleStart(ICorvane* host);
// The tool command: starts the check of the active part or assembly.
void MirelleCommand();
// 1 when the command is enabled, 0 when it is greyed.
int MirelleEnableState();
