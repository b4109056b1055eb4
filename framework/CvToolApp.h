// The deliverable's one application object, as the framework's helpers reach it (resource
// scopes, language folder, help). Every deliverable links its own copy of the framework, so
// each has its own pointer: the deliverable sets it when it creates its application object
// and clears it before deleting it.
#pragma once

class CCvApp;

CCvApp* GetToolApp();
void SetToolApp(CCvApp* app);
