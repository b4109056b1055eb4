// The loader's command and enable-state entries. The add-in's automation object forwards the
// command group's callbacks to them; most are exported as well, for callers that bind to the
// loader by name. Command entries answer a pointer-sized value nobody reads (a tool entry's
// own answer, or null); enable-state entries answer 1 (enabled) or 0.
#pragma once

#include "loader/OstreloExport.h"

extern "C" {
// Panes.
OSTRELO_EXPORT void* OnParolex(int toolIndex);
OSTRELO_EXPORT void* OnRavintaFind();
OSTRELO_EXPORT void* OnRavintaReplace();
OSTRELO_EXPORT void* OnRavintaSuppress();
OSTRELO_EXPORT void* OnRavintaSimplify();
OSTRELO_EXPORT void* OnDabrino();
OSTRELO_EXPORT void* OnSelvora();
OSTRELO_EXPORT void* OnSorvik();
OSTRELO_EXPORT void* OnNuvanta();
// Tool libraries and the report manager.
OSTRELO_EXPORT void* OnTolvane();
OSTRELO_EXPORT void* OnWeltham();
OSTRELO_EXPORT int OnPellumo();
// Enable states.
OSTRELO_EXPORT int OnUpdateButtonState_Parolex();
OSTRELO_EXPORT int OnUpdateButtonState_Sorvik();
OSTRELO_EXPORT int OnUpdateButtonState_Nuvanta();
OSTRELO_EXPORT int OnUpdateButtonState_Tolvane();
OSTRELO_EXPORT int OnUpdateButtonState_Weltham();
OSTRELO_EXPORT int OnUpdateButtonState_Ravinta();
OSTRELO_EXPORT int OnUpdateButtonState_RavintaSimplify();
OSTRELO_EXPORT int OnUpdateButtonState_Dabrino();
OSTRELO_EXPORT int OnUpdateButtonState_Selvora();
// Fixed callbacks, help and about.
OSTRELO_EXPORT int DefaultUpdateFunc();
OSTRELO_EXPORT int GreyUpdateFunc();
OSTRELO_EXPORT void dummyFunc();
OSTRELO_EXPORT void QMHelp();
OSTRELO_EXPORT void TarvelonHelpAbout();
}

// Entries that only the automation object reaches.
void* OnLumetraEntry();
void* OnMirelleEntry();
void* OnFolquinEntry();
int OnUpdateTabrinoEntry();
int OnUpdateLumetraEntry();
int OnUpdateMirelleEntry();
int OnUpdateFolquinEntry();
