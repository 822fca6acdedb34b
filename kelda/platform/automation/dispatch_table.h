#pragma once
// Members of an automation class, declared once in a table that serves
// GetIDsOfNames, Invoke and the type information.
//
//   const DispatchTable& CWorksheet::dispatchTable() const {
//     using C = CWorksheet;
//     static const DispatchTable table(IID_IWorksheet, u"IWorksheet", {
//         field<&C::name_>(1, u"Name"),
//         readOnly<&C::UsedFirstRow>(7, u"UsedFirstRow"),
//         method<&C::CalcDimensions>(30, u"CalcDimensions"),
//     });
//     return table;
//   }
//
// A property that only stores a field is declared with field<> (field.h), which
// also gives the C++ getter and setter when they are wanted; prop<> takes a getter
// and a setter written by hand, for a property that does more than store.
//
// Arguments are converted with the rules of variant.h; a value that cannot be
// converted makes Invoke return DISP_E_TYPEMISMATCH with the argument's position.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/com.h"
#include "kelda/platform/automation/error.h"
#include "kelda/platform/automation/object.h"
#include "kelda/platform/automation/ref.h"
#include "kelda/platform/automation/variant.h"

namespace kelda::automation {

// The arguments of one call, in their natural (left to right) order.
class Args {
 public:
  explicit Args(const DISPPARAMS& params);
  // Positional arguments, the value of a put excluded.
  uint32_t size() const { return positional_; }
  // Argument i; one that was not passed reads as the missing-argument value.
  const VARIANT& operator[](uint32_t i) const;
  // The value assigned by a property put.
  const VARIANT& value() const;

 private:
  const DISPPARAMS& params_;
  uint32_t positional_;
};

// Raised by an argument conversion: Invoke reports it as DISP_E_TYPEMISMATCH (or the
// conversion's own HRESULT) with the argument's position, not as an exception.
struct ArgumentError {
  HRESULT code;
  uint32_t position;  // natural order
};

using MemberFn = void (*)(Object& self, const Args& args, VARIANT* result);

struct Member {
  DISPID id;
  std::u16string_view name;
  uint16_t kind;     // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
  uint8_t params;    // declared parameters, the value of a put included
  uint8_t optional;  // how many of the last parameters may be left out
  VARTYPE result;    // VT_EMPTY when nothing is returned
  VARTYPE paramTypes[10];
  bool hidden;  // callable, but absent from the type information
  MemberFn call;
};

// One declaration in a table: a member, or a get and put pair.
struct Declaration {
  Member first;
  Member second;
  bool pair = false;
};

class DispatchTable {
 public:
  DispatchTable(const IID& iid, std::u16string_view name, std::initializer_list<Declaration> decls);
  // A table that starts with the members of base (a collection's common members).
  DispatchTable(const IID& iid, std::u16string_view name, const DispatchTable& base,
                std::initializer_list<Declaration> decls);
  ~DispatchTable();
  DispatchTable(const DispatchTable&) = delete;
  DispatchTable& operator=(const DispatchTable&) = delete;

  const IID& iid() const { return iid_; }
  std::u16string_view name() const { return name_; }
  const std::vector<Member>& members() const { return members_; }

  // The member for a call with these Invoke flags; null when there is none.
  const Member* find(DISPID id, uint16_t flags) const;
  bool hasId(DISPID id) const;
  // Case-insensitive name lookup; DISPID_UNKNOWN when absent.
  DISPID idOf(std::u16string_view name) const;
  // The type information for this table, made with it: tables are static locals, so
  // threads that meet a table first at the same time get the one description.
  ITypeInfo* typeInfo() const;

 private:
  void add(std::initializer_list<Declaration> decls);
  IID iid_;
  std::u16string name_;
  std::vector<Member> members_;
  ITypeInfo* typeInfo_ = nullptr;
};

// ---- conversion of arguments and results ----

template <class T>
struct ArgConv;

template <>
struct ArgConv<int32_t> {
  static constexpr VARTYPE vt = VT_I4;
  static int32_t from(const VARIANT& v) { return toInt32(v); }
};
// Enumeration-typed members are carried as unsigned bytes: the low 8 bits are kept.
template <>
struct ArgConv<uint8_t> {
  static constexpr VARTYPE vt = VT_UI1;
  static uint8_t from(const VARIANT& v) { return uint8_t(toInt32(v) & 0xFF); }
};
template <>
struct ArgConv<bool> {
  static constexpr VARTYPE vt = VT_BOOL;
  static bool from(const VARIANT& v) { return toBool(v); }
};
template <>
struct ArgConv<double> {
  static constexpr VARTYPE vt = VT_R8;
  static double from(const VARIANT& v) { return toDouble(v); }
};
template <>
struct ArgConv<std::u16string> {
  static constexpr VARTYPE vt = VT_BSTR;
  static std::u16string from(const VARIANT& v) { return toString(v); }
};
template <>
struct ArgConv<Variant> {
  static constexpr VARTYPE vt = VT_VARIANT;
  static Variant from(const VARIANT& v) { return Variant(v); }
};
// An object argument: null when the argument holds no object.
template <>
struct ArgConv<IDispatch*> {
  static constexpr VARTYPE vt = VT_DISPATCH;
  static IDispatch* from(const VARIANT& v) {
    IUnknown* u = objectOf(v);
    if (!u) return nullptr;
    // Handed on as the host gave it, without a cast that would take a host's object
    // for a C++ one: members recognise their own objects with ownObject (object.h).
    return reinterpret_cast<IDispatch*>(u);
  }
};

template <class T>
void putResult(VARIANT* out, T&& value) {
  using U = std::decay_t<T>;
  if (!out) return;
  VariantClear(out);
  if constexpr (std::is_same_v<U, int32_t>) {
    out->vt = VT_I4;
    out->lVal = value;
  } else if constexpr (std::is_same_v<U, uint8_t>) {
    out->vt = VT_UI1;
    out->bVal = value;
  } else if constexpr (std::is_same_v<U, bool>) {
    out->vt = VT_BOOL;
    out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  } else if constexpr (std::is_same_v<U, double>) {
    out->vt = VT_R8;
    out->dblVal = value;
  } else if constexpr (std::is_same_v<U, std::u16string> ||
                       std::is_same_v<U, std::u16string_view>) {
    out->bstrVal = allocBstr(value);
    out->vt = VT_BSTR;
  } else if constexpr (std::is_same_v<U, Variant>) {
    Variant copy(value);
    *out = copy.detach();
  } else if constexpr (std::is_convertible_v<U, IDispatch*>) {
    out->vt = VT_DISPATCH;
    out->pdispVal = value;  // null is "nothing"
    if (value) value->AddRef();
  } else if constexpr (std::is_convertible_v<U, IUnknown*>) {
    out->vt = VT_UNKNOWN;
    out->punkVal = value;
    if (value) value->AddRef();
  } else {
    // Ref<T>
    out->vt = VT_DISPATCH;
    out->pdispVal = value.get();
    if (value) value->AddRef();
  }
}

template <class T>
constexpr VARTYPE resultType() {
  using U = std::decay_t<T>;
  if constexpr (std::is_void_v<U>)
    return VT_EMPTY;
  else if constexpr (std::is_same_v<U, int32_t>)
    return VT_I4;
  else if constexpr (std::is_same_v<U, uint8_t>)
    return VT_UI1;
  else if constexpr (std::is_same_v<U, bool>)
    return VT_BOOL;
  else if constexpr (std::is_same_v<U, double>)
    return VT_R8;
  else if constexpr (std::is_same_v<U, std::u16string> || std::is_same_v<U, std::u16string_view>)
    return VT_BSTR;
  else if constexpr (std::is_same_v<U, Variant>)
    return VT_VARIANT;
  else if constexpr (std::is_convertible_v<U, IDispatch*>)
    return VT_DISPATCH;
  else if constexpr (std::is_convertible_v<U, IUnknown*>)
    return VT_UNKNOWN;
  else
    return VT_DISPATCH;
}

template <class T>
decltype(auto) convertArg(const Args& args, uint32_t i) {
  try {
    return ArgConv<std::decay_t<T>>::from(args[i]);
  } catch (const Error& e) {
    throw ArgumentError{e.code(), i};
  }
}

template <class T>
decltype(auto) convertValue(const Args& args) {
  try {
    return ArgConv<std::decay_t<T>>::from(args.value());
  } catch (const Error& e) {
    throw ArgumentError{e.code(), args.size()};
  }
}

// ---- member function traits ----

template <class F>
struct MemberTraits;
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  static constexpr size_t arity = sizeof...(A);
};
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...) const> : MemberTraits<R (C::*)(A...)> {};

template <class C, class R, class... A>
constexpr void fillParamTypes(R (C::*)(A...), VARTYPE* out) {
  size_t i = 0;
  ((out[i++] = ArgConv<std::decay_t<A>>::vt), ...);
}
template <class C, class R, class... A>
constexpr void fillParamTypes(R (C::*)(A...) const, VARTYPE* out) {
  size_t i = 0;
  ((out[i++] = ArgConv<std::decay_t<A>>::vt), ...);
}

template <auto Fn, class C, class R, class... A, size_t... I>
void callWith(Object& self, const Args& args, VARIANT* result, std::index_sequence<I...>) {
  auto& obj = static_cast<C&>(self);
  if constexpr (std::is_void_v<R>) {
    (obj.*Fn)(convertArg<A>(args, I)...);
  } else {
    putResult(result, (obj.*Fn)(convertArg<A>(args, I)...));
  }
}

template <auto Fn, class C, class R, class... A>
MemberFn makeCall(R (C::*)(A...)) {
  return [](Object& self, const Args& args, VARIANT* result) {
    callWith<Fn, C, R, A...>(self, args, result, std::index_sequence_for<A...>{});
  };
}
template <auto Fn, class C, class R, class... A>
MemberFn makeCall(R (C::*)(A...) const) {
  return [](Object& self, const Args& args, VARIANT* result) {
    auto& obj = static_cast<const C&>(self);
    if constexpr (std::is_void_v<R>) {
      [&]<size_t... I>(std::index_sequence<I...>) {
        (obj.*Fn)(convertArg<A>(args, I)...);
      }
      (std::index_sequence_for<A...>{});
    } else {
      [&]<size_t... I>(std::index_sequence<I...>) {
        putResult(result, (obj.*Fn)(convertArg<A>(args, I)...));
      }
      (std::index_sequence_for<A...>{});
    }
  };
}

// A put's setter takes the index arguments first and the value last.
template <auto Fn, class C, class R, class... A>
MemberFn makePut(R (C::*)(A...)) {
  return [](Object& self, const Args& args, VARIANT*) {
    auto& obj = static_cast<C&>(self);
    using Tuple = std::tuple<A...>;
    constexpr size_t n = sizeof...(A);
    [&]<size_t... I>(std::index_sequence<I...>) {
      (obj.*Fn)(convertArg<std::tuple_element_t<I, Tuple>>(args, I)...,
                convertValue<std::tuple_element_t<n - 1, Tuple>>(args));
    }
    (std::make_index_sequence<n - 1>{});
  };
}

template <auto Fn>
Member methodMember(DISPID id, std::u16string_view name, uint16_t kind, uint8_t optional) {
  using T = MemberTraits<decltype(Fn)>;
  Member m{id,
           name,
           kind,
           uint8_t(T::arity),
           optional,
           resultType<typename T::Result>(),
           {},
           false,
           makeCall<Fn>(Fn)};
  fillParamTypes(Fn, m.paramTypes);
  return m;
}

// ---- declarations ----

// A method; the last `optional` parameters may be left out (they arrive as the
// missing-argument value).
template <auto Fn>
Declaration method(DISPID id, std::u16string_view name, uint8_t optional = 0) {
  return {methodMember<Fn>(id, name, DISPATCH_METHOD, optional), {}, false};
}

// A property that can be read and assigned. The getter may take index arguments;
// the setter takes the same ones and then the value.
template <auto Get, auto Set>
Declaration prop(DISPID id, std::u16string_view name) {
  using S = MemberTraits<decltype(Set)>;
  Member put{id, name,  DISPATCH_PROPERTYPUT, uint8_t(S::arity), 0, VT_EMPTY,
             {}, false, makePut<Set>(Set)};
  fillParamTypes(Set, put.paramTypes);
  return {methodMember<Get>(id, name, DISPATCH_PROPERTYGET, 0), put, true};
}

// A read-only property: assigning it raises CTL_E_SETNOTSUPPORTED.
template <auto Get>
Declaration readOnly(DISPID id, std::u16string_view name) {
  return {methodMember<Get>(id, name, DISPATCH_PROPERTYGET, 0), {}, false};
}

// Marks a declaration as absent from the type information, though callable.
inline Declaration hidden(Declaration d) {
  d.first.hidden = true;
  d.second.hidden = true;
  return d;
}

// A member with a hand-written call, for the few that do not map onto one function.
inline Declaration custom(DISPID id, std::u16string_view name, uint16_t kind, uint8_t params,
                          uint8_t optional, VARTYPE result, MemberFn fn) {
  return {Member{id, name, kind, params, optional, result, {}, false, fn}, {}, false};
}

}  // namespace kelda::automation
