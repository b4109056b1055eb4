// A sheet-metal feature's own bend allowance: the kind of allowance the host object reports and
// the one value of that kind, compared with another allowance and written back into the object.
// The sheet-metal readers hold one each as a modParam<modCvBendAllowance*>, created while they
// read their definition and deleted with them.
#pragma once

#include "featuremodel/qmCompareInfo.h"

struct IBendAllowance;

class modCvBendAllowance {
public:
    // Takes over the caller's reference on the host object (which may be null).
    explicit modCvBendAllowance(IBendAllowance* host);
    modCvBendAllowance(const modCvBendAllowance&) = delete;
    modCvBendAllowance& operator=(const modCvBendAllowance&) = delete;
    virtual ~modCvBendAllowance();

    // Reads the kind and the value of that kind; false without a host object.
    virtual bool Read();
    // 0.0 for a null other; else equal / total of the kinds and, when they agree, their values
    // (1.0 when nothing was compared).
    virtual double Compare(modCvBendAllowance* other, qmCompareInfoList* list);
    virtual void CopyValues() {}
    // Writes the kind and the value of that kind into the host object, each unless its operator
    // marks it not applied (7). False, and nothing asked, without a host object.
    virtual bool Write();

    IBendAllowance* Host() const { return host; }

    // Copies of a field's value and operator code, and setters that take both; neither looks at
    // or changes the kind, so every field can be read and set whatever the kind is.
    modParam<long> GetTypeParam() const { return kind; }
    void SetTypeParam(modParam<long> p) { kind = p; }
    modParam<CString> GetTableParam() const { return text; }
    void SetTableParam(modParam<CString> p) { text = p; }
    modParam<double> GetKFactorParam() const { return number2; }
    void SetKFactorParam(modParam<double> p) { number2 = p; }
    modParam<double> GetAllowanceParam() const { return length3; }
    void SetAllowanceParam(modParam<double> p) { length3 = p; }
    modParam<double> GetDeductionParam() const { return length4; }
    void SetDeductionParam(modParam<double> p) { length4 = p; }

    // 1 bend table (text), 2 K-factor (number), 3 bend allowance (length), 4 bend deduction
    // (length).
    modParam<long> kind{0, modParamOpEqual};
    modParam<CString> text{CString(), modParamOpEqual};
    modParam<double> number2{0.0, modParamOpEqual};
    modParam<double> length3{0.0, modParamOpEqual};
    modParam<double> length4{0.0, modParamOpEqual};

private:
    IBendAllowance* host;
};
