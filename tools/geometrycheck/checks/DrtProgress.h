#pragma once

// Progress of the geometry checks: before and after every entity a check notifies a phase code
// and the entity (or the record it made); a registered progress object or function can stop
// the check by answering 0. Process-wide and unguarded: one check run at a time.

#include <cstdio>

// Phase code and the entity or record; answers the continue flag.
typedef unsigned char (*DrtProgressCallback)(int phase, void* pointer);

class FRCallBackInfo {
public:
    explicit FRCallBackInfo(void* entity) : m_entity(entity) {}
    virtual ~FRCallBackInfo() { m_entity = nullptr; }

    void* GetEntity() const { return m_entity; }
    void SetEntity(void* entity) { m_entity = entity; }

private:
    void* m_entity = nullptr;
};

struct FRCallBackRecord {
    int phase = 0;
    FRCallBackInfo* info = nullptr;
};

// A progress object: asked before the progress function.
class DrtProgressObject {
public:
    virtual ~DrtProgressObject() = default;
    virtual unsigned char Notify(const FRCallBackRecord& record) = 0;
};

void DrtSetProgressCallback(DrtProgressCallback callback, void* userValue);
void DrtEnableProgressCallback();
void DrtDisableProgressCallback();
void DrtSetProgressObject(DrtProgressObject* object);
void* DrtProgressUserValue();
// 1 to go on, 0 to stop.
unsigned char DrtNotifyProgress(int phase, void* pointer);

// "CallBack: ok\n" for 0, else "CallBack: error number <code>\n".
void PrintCallBackOutcome(int code, FILE* stream);
// The name of the registered module of a code; null when none.
const char* CallBackModuleName(int code);
