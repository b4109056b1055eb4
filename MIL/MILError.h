#pragma once

// Failure reporting, the error-module registry and the progress slot of the modelling layer.
// All of it is process-wide and unguarded: it is used on the host's user-interface thread.

// Level 0: data is the failure message (a null-terminated narrow string).
// Level 2: data is the address of a face handle handed to the embedding program.
// Only the low byte of the answer counts.
typedef int (*MILErrorCallback)(int level, const void* data);

// Replaces the callback and its user pointer; a null callback removes it.
void MILSetErrorCallback(MILErrorCallback callback, void* user);
// The callback's answer, or 1 when none is installed. The user pointer is not passed on.
int MILReportError(int level, const void* data);
void* MILGetErrorCallbackData();

// Size of the buffer a failure message is formatted into; longer messages are cut.
constexpr int MIL_ERROR_BUFFER_SIZE = 2000;
// "MIL : <description>\n\t[ File <file>  Line <line> ]\n" sent at level 0; the answer is
// ignored, as every wrapper does.
void MILReportFailure(const char* description, const char* file, int line);
// The same with "Accessing Null Entity".
void MILReportNullEntity(const char* file, int line);

extern const char* const MIL_NULL_ENTITY_TEXT;  // "Accessing Null Entity"

struct MILErrorEntry {
    const char* name;
    const char* text;
};

// A named table of codes. Modules are static objects registered by their constructor; a
// module's registry-wide code is local + (index + 1) * base, or, for a module given its first
// code, local + that code whatever was registered before it.
class MILErrorModule {
public:
    // table ends with an entry whose name is null.
    MILErrorModule(const char* name, const MILErrorEntry* table);
    // Codes firstCode + local; lookups of those codes find this module before any other.
    MILErrorModule(const char* name, const MILErrorEntry* table, int firstCode);
    ~MILErrorModule();
    MILErrorModule(const MILErrorModule&) = delete;
    MILErrorModule& operator=(const MILErrorModule&) = delete;

    int Code(int local) const;
    const char* Name() const { return m_name; }
    int Count() const { return m_count; }
    int Index() const { return m_index; }
    // -1 unless the module was given its first code.
    int FirstCode() const { return m_firstCode; }
    // {null, null} outside [0, count).
    MILErrorEntry Entry(int i) const;

private:
    int m_index = -1;
    const char* m_name = nullptr;
    int m_count = 0;
    int m_firstCode = -1;
    const MILErrorEntry* m_table = nullptr;
};

// -1 for null; otherwise the module's position (0 for the first one registered).
int MILRegisterErrorModule(MILErrorModule* module);
int MILErrorBase();
// {"SUCCESS", null} for 0; {null, null} for a code that names no entry.
MILErrorEntry MILErrorText(int code);
// Null for 0 and for a code outside the registry.
MILErrorModule* MILErrorModuleOf(int code);

// Progress: the answer's low byte 0 asks the caller to stop.
typedef int (*MILProgressCallback)(int code, int value);
void MILSetProgressCallback(MILProgressCallback callback);
// The callback's answer, or 1 when the slot is empty.
int MILReportProgress(int code, int value);
