/*
 * Calls two small automation objects through IDispatch and checks how table-driven dispatch finds
 * members, orders and converts arguments, and reports failures. Calculator fills a shared table of
 * ids, names, declared types and handlers; Scientific copies that table and changes it. A test
 * passes an id or a name, the table picks the handler, and the handler reads its arguments from a
 * DispatchCall and sets the result there. The fixture creates a Calculator for each test and, once
 * its reference is dropped, checks that neither objects nor BSTRs remain.
 */
#include "platform/com/Dispatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using halvory::com::ComPtr;
using halvory::com::DispatchCall;
using halvory::com::DispatchParams;
using halvory::com::DispatchTable;
using halvory::com::InvokeByName;
using halvory::com::InvokeMember;
using halvory::com::PutProperty;
using halvory::com::Variant;

// Kept by Calculator's constructor and destructor, so a Scientific counts as well.
long g_liveCalculators = 0;

// The tables and the direct calls share these ids. An id registered again in a derived table
// replaces accessors of the inherited member, as Scientific does with kLabel, so a new member
// needs an unused one.
enum : DISPID {
  kSubtract = 1,
  kDescribe = 2,
  kLabel = 3,
  kItem = 4,
  kThrow = 5,
  kRaise = 6,
  kOptional = 7,
  kRaw = 8,
  kSquare = 10,
  kMode = 11,
};

class Calculator : public halvory::com::DispatchObject<Calculator, IDispatch> {
 public:
  Calculator() { ++g_liveCalculators; }
  ~Calculator() override { --g_liveCalculators; }

  static const DispatchTable<Calculator>& GetDispatchTable() {
    // Built once, on first use, then shared by the instances. The handlers capture nothing and get
    // the object as a parameter, which is what lets one table serve them.
    static const DispatchTable<Calculator> table = [] {
      DispatchTable<Calculator> t;
      t.Method(kSubtract, "Subtract", {VT_I4, VT_I4}, [](Calculator&, DispatchCall& c) {
        c.SetResult(static_cast<LONG>(c.Arg(0)->lVal - c.Arg(1)->lVal));
        return S_OK;
      });
      // Four different declared types, so a single call shows a conversion to text, integer,
      // double and boolean.
      t.Method(kDescribe, "Describe", {VT_BSTR, VT_I4, VT_R8, VT_BOOL}, [](Calculator&, DispatchCall& c) {
        c.SetResult(halvory::com::ToString(c.Arg(0)->bstrVal) + "/" + std::to_string(c.Arg(1)->lVal) +
                    "/" + std::to_string(c.Arg(2)->dblVal) + "/" + std::to_string(c.Arg(3)->boolVal));
        return S_OK;
      });
      t.Property(
          kLabel, "Label",
          [](Calculator& self, DispatchCall& c) {
            c.SetResult(self.m_label);
            return S_OK;
          },
          [](Calculator& self, DispatchCall& c) {
            self.m_label = halvory::com::ToString(c.PutValue()->bstrVal);
            return S_OK;
          },
          VT_BSTR);
      // The VT_I4 index is declared apart from the VT_R8 value, so a put reads the index with
      // Arg(0) and the new value with PutValue().
      t.Property(
          kItem, "Item",
          [](Calculator& self, DispatchCall& c) {
            // operator[] inserts 0.0 for an index that was not put before, so such a read succeeds
            // and adds an entry.
            c.SetResult(self.m_items[c.Arg(0)->lVal]);
            return S_OK;
          },
          [](Calculator& self, DispatchCall& c) {
            self.m_items[c.Arg(0)->lVal] = c.PutValue()->dblVal;
            return S_OK;
          },
          VT_R8, {VT_I4});
      // The return type is spelled out because the body has no return statement; it would
      // otherwise be deduced as void.
      t.Method(kThrow, "Throw", {}, [](Calculator&, DispatchCall&) -> HRESULT {
        throw std::runtime_error("division by zero");
      });
      t.Method(kRaise, "Raise", {}, [](Calculator&, DispatchCall& c) {
        return c.Raise(E_INVALIDARG, "bad input", "Calculator");
      });
      // The first argument is required and the second may be left out; the result is 1 when it is
      // missing and 2 when it is given.
      t.Method(kOptional, "Optional", DispatchParams::Optional({VT_I4, VT_I4}, 1),
               [](Calculator&, DispatchCall& c) {
                 c.SetResult(static_cast<LONG>(c.IsMissing(1) ? 1 : 2));
                 return S_OK;
               });
      // Some callers smuggle a number through a VT_UNKNOWN argument; it must arrive as it was
      // sent, never touched as an object.
      t.Method(kMode, "Mode", {VT_UNKNOWN}, [](Calculator&, DispatchCall& c) {
        // Reads the pointer's bits back as a number without dereferencing it.
        c.SetResult(static_cast<LONG>(reinterpret_cast<std::uintptr_t>(c.Arg(0)->punkVal)));
        return S_OK;
      });
      // No types or count are declared, so the handler has to ask for ArgCount() and convert each
      // argument to text itself.
      t.Method(kRaw, "Raw", DispatchParams::Any(), [](Calculator&, DispatchCall& c) {
        std::string all;
        for (UINT i = 0; i < c.ArgCount(); ++i) {
          std::string text;
          HRESULT hr = c.GetText(i, text);
          // Leaves before SetResult, so a failed conversion yields no partial text.
          if (FAILED(hr)) return hr;
          all += text + ";";
        }
        c.SetResult(all);
        return S_OK;
      });
      return t;
    }();
    return table;
  }

 protected:
  std::string m_label;
  std::map<LONG, double> m_items;
};

// A further derived class bringing its own members and overriding one accessor.
class Scientific : public Calculator {
 public:
  // Hides the function of the same name in Calculator. It is static, not virtual, so the two
  // overrides below are what make calls through IDispatch reach this table.
  static const DispatchTable<Scientific>& GetDispatchTable() {
    static const DispatchTable<Scientific> table = [] {
      // Starting from a copy of the base table keeps the inherited members and leaves Calculator's
      // own table unchanged.
      DispatchTable<Scientific> t(Calculator::GetDispatchTable());
      t.Method(kSquare, "Square", {VT_R8}, [](Scientific&, DispatchCall& c) {
        c.SetResult(c.Arg(0)->dblVal * c.Arg(0)->dblVal);
        return S_OK;
      });
      // Replaces the inherited getter. The empty put handler does not remove the inherited one:
      // putting "x" still stores it, and reading then gives "sci:x".
      t.Property(kLabel, "Label", [](Scientific& self, DispatchCall& c) {
        c.SetResult("sci:" + self.m_label);
        return S_OK;
      }, {}, VT_BSTR);
      return t;
    }();
    return table;
  }

 protected:
  // Name lookup and invocation go through separate virtual functions, and both must be overridden:
  // "square" has to be found by name first and then called by its id.
  const halvory::com::DispatchTableBase& TableNames() const override { return GetDispatchTable(); }
  HRESULT InvokeTable(DISPID id, REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* excepInfo, UINT* argErr) override {
    // Here *this is a Scientific, as this table's handlers expect; the inherited ones take it as a
    // Calculator.
    return GetDispatchTable().Invoke(*this, id, riid, flags, params, result, excepInfo, argErr);
  }
};

// Owns the object under test and the starting counts against which leaks are measured.
class DispatchTest : public testing::Test {
 protected:
  void SetUp() override {
    // Zeroed before the object is created, since the constructor raises it to 1.
    g_liveCalculators = 0;
    // A baseline rather than zero, because strings from elsewhere in the process may be alive.
    m_strings = SysLiveStringCount();
    m_calc = ComPtr<IDispatch>::Attach(new Calculator);
  }
  void TearDown() override {
    // Must come before the checks: the member itself is destroyed only after TearDown, so the
    // count would still be 1.
    m_calc.Reset();
    EXPECT_EQ(g_liveCalculators, 0) << "leaked object";
    EXPECT_EQ(SysLiveStringCount(), m_strings) << "leaked BSTR";
  }
  ComPtr<IDispatch> m_calc;
  long m_strings = 0;
};

// Subtraction depends on order, so swapped arguments would show as -7 instead of 7.
TEST_F(DispatchTest, ArgumentsArriveFirstFirstThoughStoredLastFirst) {
  Variant result;
  ASSERT_EQ(InvokeMember(m_calc.Get(), kSubtract, DISPATCH_METHOD, {Variant::Int(10), Variant::Int(3)}, &result),
            S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 7);

  // The same call written by hand, as a COM client lays it out.
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[0].vt = VT_I4;
  args[0].lVal = 3;  // the last argument
  args[1].vt = VT_I4;
  args[1].lVal = 10;  // the first
  // Two arguments in total and none of them named.
  DISPPARAMS params{args, nullptr, 2, 0};
  Variant raw;
  ASSERT_EQ(m_calc->Invoke(kSubtract, IID_NULL, 0, DISPATCH_METHOD, &params, &raw, nullptr, nullptr), S_OK);
  EXPECT_EQ(raw.lVal, 7);
}

TEST_F(DispatchTest, DeclaredParametersAreConverted) {
  Variant result;
  // Each argument is sent in a type other than the declared one: 5 becomes "5", "12" becomes 12, 2
  // becomes 2.0 and prints as 2.000000, and 1 becomes VARIANT_TRUE, which is -1. The combined
  // flags also show that a method accepts a call marked as a property read too.
  ASSERT_EQ(InvokeMember(m_calc.Get(), kDescribe, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                         {Variant::Int(5), Variant::Text("12"), Variant::Int(2), Variant::Int(1)}, &result),
            S_OK);
  EXPECT_EQ(result.ToText(), "5/12/2.000000/-1");
}

TEST_F(DispatchTest, NamesResolveWithoutRegardToCase) {
  for (const char* name : {"Subtract", "SUBTRACT", "subtract"}) {
    // GetIDsOfNames takes pointers to writable text, so the literal is copied into a buffer first.
    std::string buffer = name;
    LPOLESTR names[1] = {buffer.data()};
    DISPID id = 0;
    EXPECT_EQ(m_calc->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << name;
    EXPECT_EQ(id, kSubtract) << name;
  }
  std::string unknown = "Multiply", param = "a", member = "Subtract";
  LPOLESTR bad[1] = {unknown.data()};
  DISPID id = 0;
  EXPECT_EQ(m_calc->GetIDsOfNames(IID_NULL, bad, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  // The first name is the member and those after it are its parameters. Parameter names are not
  // known here, so the call fails as a whole, yet the member's id is still filled in.
  LPOLESTR withParam[2] = {member.data(), param.data()};
  DISPID ids[2] = {0, 0};
  EXPECT_EQ(m_calc->GetIDsOfNames(IID_NULL, withParam, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], kSubtract);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);

  Variant result;
  ASSERT_EQ(InvokeByName(m_calc.Get(), "sUbTrAcT", DISPATCH_METHOD, {Variant::Int(1), Variant::Int(2)}, &result),
            S_OK);
  EXPECT_EQ(result.lVal, -1);
}

TEST_F(DispatchTest, PropertiesPutAndGetWithAndWithoutIndex) {
  ASSERT_EQ(PutProperty(m_calc.Get(), kLabel, Variant::Text("total")), S_OK);
  Variant label;
  ASSERT_EQ(InvokeMember(m_calc.Get(), kLabel, DISPATCH_PROPERTYGET, {}, &label), S_OK);
  EXPECT_EQ(label.ToText(), "total");
  // A put value of another type is converted to the declared one.
  ASSERT_EQ(PutProperty(m_calc.Get(), kLabel, Variant::Int(12)), S_OK);
  ASSERT_EQ(InvokeMember(m_calc.Get(), kLabel, DISPATCH_PROPERTYGET, {}, &label), S_OK);
  EXPECT_EQ(label.ToText(), "12");

  ASSERT_EQ(PutProperty(m_calc.Get(), kItem, Variant::Double(2.5), {Variant::Int(7)}), S_OK);
  // A second index is put so that the read of 7 would show 9 if the index were ignored.
  ASSERT_EQ(PutProperty(m_calc.Get(), kItem, Variant::Double(9), {Variant::Int(8)}), S_OK);
  Variant item;
  ASSERT_EQ(InvokeMember(m_calc.Get(), kItem, DISPATCH_PROPERTYGET, {Variant::Int(7)}, &item), S_OK);
  EXPECT_EQ(item.dblVal, 2.5);
}

// One refused call: the arguments in caller order and the code expected back.
struct BadCall {
  const char* name;
  DISPID id;
  WORD flags;
  std::vector<LONG> args;
  HRESULT hr;
};

class DispatchFailures : public DispatchTest, public testing::WithParamInterface<BadCall> {};

TEST_P(DispatchFailures, AreReportedWithoutCallingTheHandler) {
  const BadCall& c = GetParam();
  std::vector<Variant> args;
  for (LONG a : c.args) args.push_back(Variant::Int(a));
  // A recognisable value placed beforehand shows whether a refused call clears or overwrites the
  // result.
  Variant result = Variant::Text("kept");
  // Invoke wants the last argument first. These are plain bitwise copies, so args keeps ownership
  // and must outlive the call.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  HRESULT hr = m_calc->Invoke(c.id, IID_NULL, 0, c.flags, &params, &result, nullptr, nullptr);
  EXPECT_EQ(hr, c.hr) << std::hex << hr;
  EXPECT_EQ(result.ToText(), "kept") << "a refused call leaves the result alone";
}

// The cases cover an unknown id, counts on both sides of the two that Subtract declares, and flags
// that do not fit the kind of member. The names become test names, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatchFailures,
    testing::Values(BadCall{"unknown_member", 99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
                    BadCall{"too_few", kSubtract, DISPATCH_METHOD, {1}, DISP_E_BADPARAMCOUNT},
                    BadCall{"too_many", kSubtract, DISPATCH_METHOD, {1, 2, 3}, DISP_E_BADPARAMCOUNT},
                    BadCall{"method_as_property", kSubtract, DISPATCH_PROPERTYGET, {1, 2}, DISP_E_MEMBERNOTFOUND},
                    BadCall{"property_as_method", kLabel, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
                    BadCall{"no_flags", kSubtract, 0, {1, 2}, DISP_E_MEMBERNOTFOUND}),
    [](const testing::TestParamInfo<BadCall>& info) { return std::string(info.param.name); });

TEST_F(DispatchTest, ConversionFailureNamesTheArgumentInCallerOrder) {
  // Starts at a value that is no valid index, so an unwritten argErr is noticed.
  UINT argErr = 99;
  Variant result;
  Variant args[4] = {Variant::Text("a"), Variant::Text("not a number"), Variant::Double(1), Variant::Bool(true)};
  // The second argument cannot become VT_I4. Its caller index is 1, and with four arguments stored
  // in reverse it sits at 4 - 1 - 1 = 2.
  HRESULT hr = InvokeMember(m_calc.Get(), kDescribe, DISPATCH_METHOD, args, 4, &result, nullptr, &argErr);
  EXPECT_EQ(hr, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 2u) << "puArgErr indexes rgvarg, where the second of four arguments is at 2";
}

TEST_F(DispatchTest, PutWithoutNamedValueAndForeignNamedArgumentsAreRefused) {
  Variant value = Variant::Text("x");
  // A property put must mark its value with the named id DISPID_PROPERTYPUT; without that mark the
  // value counts as missing.
  DISPPARAMS unnamed{&value, nullptr, 1, 0};
  EXPECT_EQ(m_calc->Invoke(kLabel, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr),
            DISP_E_PARAMNOTOPTIONAL);
  // Any id other than DISPID_PROPERTYPUT would name a parameter, which these tables do not
  // support.
  DISPID other = 5;
  DISPPARAMS named{&value, &other, 1, 1};
  EXPECT_EQ(m_calc->Invoke(kSubtract, IID_NULL, 0, DISPATCH_METHOD, &named, nullptr, nullptr, nullptr),
            DISP_E_NONAMEDARGS);
  // Claims two arguments but has no array, which must be caught before an argument is read.
  DISPPARAMS malformed{nullptr, nullptr, 2, 0};
  EXPECT_EQ(m_calc->Invoke(kSubtract, IID_NULL, 0, DISPATCH_METHOD, &malformed, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  GUID notNull = halvory::com::Guid("{00000000-0000-0000-0000-000000000001}");
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // Invoke's interface id is reserved and must be IID_NULL. Using Throw shows that the check comes
  // first, since a handler that ran would give DISP_E_EXCEPTION.
  EXPECT_EQ(m_calc->Invoke(kThrow, notNull, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, HandlerFailuresComeBackAsExceptionInfo) {
  EXCEPINFO info{};
  // The C++ exception stops inside Invoke, and its what() text becomes the description.
  EXPECT_EQ(InvokeMember(m_calc.Get(), kThrow, DISPATCH_METHOD, {}, nullptr, &info), DISP_E_EXCEPTION);
  EXPECT_EQ(halvory::com::ToString(info.bstrDescription), "division by zero");
  // Frees the BSTRs before info is used again; the next call would otherwise overwrite the
  // pointers, and TearDown would report a leak.
  halvory::com::ClearExcepInfo(&info);
  EXPECT_EQ(InvokeMember(m_calc.Get(), kRaise, DISPATCH_METHOD, {}, nullptr, &info), DISP_E_EXCEPTION);
  // The returned HRESULT says just that an exception occurred; the handler's own code travels in
  // scode.
  EXPECT_EQ(info.scode, E_INVALIDARG);
  EXPECT_EQ(halvory::com::ToString(info.bstrSource), "Calculator");
  halvory::com::ClearExcepInfo(&info);
  EXPECT_EQ(InvokeMember(m_calc.Get(), kThrow, DISPATCH_METHOD, {}), DISP_E_EXCEPTION)
      << "without EXCEPINFO the failure still comes back";
}

TEST_F(DispatchTest, OptionalAndUndeclaredArguments) {
  Variant r;
  ASSERT_EQ(InvokeMember(m_calc.Get(), kOptional, DISPATCH_METHOD, {Variant::Int(1)}, &r), S_OK);
  EXPECT_EQ(r.lVal, 1);
  ASSERT_EQ(InvokeMember(m_calc.Get(), kOptional, DISPATCH_METHOD,
                         {Variant::Int(1), Variant::Error(DISP_E_PARAMNOTFOUND)}, &r), S_OK);
  EXPECT_EQ(r.lVal, 1) << "an explicitly missing argument counts as left out";
  ASSERT_EQ(InvokeMember(m_calc.Get(), kOptional, DISPATCH_METHOD, {Variant::Int(1), Variant::Int(2)}, &r), S_OK);
  EXPECT_EQ(r.lVal, 2);
  // A placeholder for a missing argument does not satisfy the required first parameter.
  EXPECT_EQ(InvokeMember(m_calc.Get(), kOptional, DISPATCH_METHOD, {Variant::Error(DISP_E_PARAMNOTFOUND)}, &r),
            DISP_E_PARAMNOTOPTIONAL);

  // Text conversion gives "1", "b" and "0" for false, each followed by a semicolon.
  ASSERT_EQ(InvokeMember(m_calc.Get(), kRaw, DISPATCH_METHOD, {Variant::Int(1), Variant::Text("b"), Variant::Bool(false)}, &r),
            S_OK);
  EXPECT_EQ(r.ToText(), "1;b;0;");
}

TEST_F(DispatchTest, ArgumentsOfTheDeclaredTypePassUntouched) {
  // A plain VARIANT, since a Variant would release its interface when destroyed, and a call
  // through address 3 would crash.
  VARIANT mode;
  VariantInit(&mode);
  mode.vt = VT_UNKNOWN;
  mode.punkVal = reinterpret_cast<IUnknown*>(static_cast<std::uintptr_t>(3));
  Variant r;
  ASSERT_EQ(InvokeMember(m_calc.Get(), kMode, DISPATCH_METHOD, &mode, 1, &r), S_OK);
  EXPECT_EQ(r.lVal, 3);
}

TEST_F(DispatchTest, TypeInformationIsNotProvided) {
  UINT count = 9;
  EXPECT_EQ(m_calc->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // Set to a non-null value so the test can see that the failing call resets it.
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_EQ(m_calc->GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
}

TEST_F(DispatchTest, DerivedTablesInheritAndOverride) {
  // Released at the end of the test body, before TearDown counts the live objects.
  auto sci = ComPtr<IDispatch>::Attach(new Scientific);
  Variant r;
  // The integer 3 is converted to the declared VT_R8, so the handler multiplies 3.0 by 3.0.
  ASSERT_EQ(InvokeByName(sci.Get(), "square", DISPATCH_METHOD, {Variant::Int(3)}, &r), S_OK);
  EXPECT_EQ(r.dblVal, 9.0);
  ASSERT_EQ(InvokeByName(sci.Get(), "Subtract", DISPATCH_METHOD, {Variant::Int(3), Variant::Int(1)}, &r), S_OK);
  EXPECT_EQ(r.lVal, 2);
  ASSERT_EQ(PutProperty(sci.Get(), kLabel, Variant::Text("x")), S_OK) << "the inherited put stays";
  ASSERT_EQ(InvokeMember(sci.Get(), kLabel, DISPATCH_PROPERTYGET, {}, &r), S_OK);
  EXPECT_EQ(r.ToText(), "sci:x");
  EXPECT_EQ(InvokeByName(m_calc.Get(), "Square", DISPATCH_METHOD, {Variant::Int(3)}, &r), DISP_E_UNKNOWNNAME)
      << "the base class does not see the derived member";
}

TEST_F(DispatchTest, QueryInterfaceAnswersIDispatchAndCountsReferences) {
  ComPtr<IDispatch> again = m_calc.As<IDispatch>();
  ASSERT_TRUE(again);
  // The same pointer comes back because IDispatch is the interface the object was asked through.
  EXPECT_EQ(again.Get(), m_calc.Get());
  ComPtr<IUnknown> unknown = m_calc.As<IUnknown>();
  EXPECT_TRUE(unknown);
  // One reference each for m_calc, again and unknown.
  EXPECT_EQ(static_cast<Calculator*>(m_calc.Get())->RefCount(), 3u);
}

}  // namespace
