#pragma once

// The result of the body comparison's public operations: 0 for success, otherwise a
// registry-wide code of an error module (MILError.h), with an optional owned detail object.

#include <cstdio>

#include "MIL/MILError.h"

// Further information about an outcome. Outcome copies it through Clone.
class OutcomeDetail {
public:
    virtual ~OutcomeDetail() = default;
    virtual OutcomeDetail* Clone() const = 0;
};

class Outcome {
public:
    explicit Outcome(int code_ = 0, OutcomeDetail* detail = nullptr) : code(code_), m_detail(detail) {}
    Outcome(const Outcome& other);
    Outcome& operator=(const Outcome& other);
    ~Outcome() { delete m_detail; }

    // Deletes the detail object; the code stays.
    void reset();
    // Takes ownership; null is ignored.
    void SetDetail(OutcomeDetail* detail);
    const OutcomeDetail* Detail() const { return m_detail; }

    MILErrorEntry ErrorEntry() const { return MILErrorText(code); }
    const char* ErrorText() const { return ErrorEntry().text; }
    // Null when the code belongs to no registered module.
    const char* ModuleName() const;
    void Print(FILE* stream) const;

    int code;

private:
    OutcomeDetail* m_detail;
};
