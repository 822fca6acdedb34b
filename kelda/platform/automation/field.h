#pragma once
// Stored properties: an automation property that reads and assigns one field of
// the object, declared by naming the field instead of writing a getter, a setter
// and a table row that calls them.
//
// A new stored property takes one row in the class's dispatch table, naming the
// path from the object to the field (one or more data-member pointers):
//
//   const DispatchTable& CXFont::dispatchTable() const {
//     using C = CXFont;
//     using F = C::Fields;
//     static const DispatchTable table(IID_IXFont, u"IXFont", {
//         field<&C::f_, &F::name>(0, u"Name"),
//         prop<&C::Color, &C::SetColor>(5, u"Color"),   // not a plain store
//     });
//
// A member-function pointer after the path is called after every assignment made
// through automation (the control marks itself modified this way):
//
//         field<&C::book_, &CXLSReadWrite::userName, &C::touch>(3, u"UserName"),
//
// When C++ code needs the property by name too, one line in the class declares
// the getter Name() and the setter SetName() over the same field, with the same
// conversion as the automation member (and the same statement after the store):
//
//   KELDA_FIELD(Name, f_.name);
//   KELDA_FIELD(UserName, book_.userName, touch());
//
// The field must be declared above that line. The automation type follows the
// field's type: std::u16string, double, bool, int32_t as they are, uint8_t as an
// unsigned byte (enumerations), and 16-bit integers as 32-bit integers (a get
// widens, an assignment keeps the low 16 bits). A property that checks, converts
// otherwise or touches other state keeps its own getter and setter and a prop row.
#include <cstdint>
#include <string>
#include <type_traits>

#include "kelda/platform/automation/dispatch_table.h"

namespace kelda::automation {

// How a field's type is carried through automation.
template <class T>
struct FieldValue {
  using Exposed = T;
  static const T& get(const T& field) { return field; }
  static void set(T& field, const T& value) { field = value; }
};
template <class T>
requires(std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t>) struct FieldValue<T> {
  using Exposed = int32_t;
  static int32_t get(T field) { return field; }
  static void set(T& field, int32_t value) { field = T(value); }
};

template <class T>
using FieldExposed = typename FieldValue<std::remove_cvref_t<T>>::Exposed;
// The setter's parameter: strings by reference, scalars by value.
template <class T>
using FieldParam =
    std::conditional_t<std::is_class_v<FieldExposed<T>>, const FieldExposed<T>&, FieldExposed<T>>;

template <class T>
FieldExposed<T> getField(const T& field) {
  return FieldValue<T>::get(field);
}
template <class T>
void setField(T& field, FieldParam<T> value) {
  FieldValue<T>::set(field, value);
}

// ---- the path from an object to its field, and the hook ----

template <class P>
struct MemberOwner;
template <class Owner, class T>
struct MemberOwner<T Owner::*> {
  using Type = Owner;
};
template <auto P>
concept DataMember = std::is_member_object_pointer_v<decltype(P)>;
template <auto P>
concept FunctionMember = std::is_member_function_pointer_v<decltype(P)>;

// The template arguments of field<>: data-member pointers from the object to the
// field, then optionally a member function of the object's class taking nothing.
template <auto... Path>
struct FieldPath;
template <auto Last>
requires DataMember<Last>
struct FieldPath<Last> {
  using Class = typename MemberOwner<decltype(Last)>::Type;
  template <class X>
  static auto& resolve(X& x) {
    return x.*Last;
  }
  template <class C>
  static void after(C&) {}
};
template <auto Last, auto Hook>
requires DataMember<Last> && FunctionMember<Hook>
struct FieldPath<Last, Hook> : FieldPath<Last> {
  template <class C>
  static void after(C& object) {
    (object.*Hook)();
  }
};
template <auto First, auto Next, auto... Rest>
requires DataMember<First> && DataMember<Next>
struct FieldPath<First, Next, Rest...> {
  using Class = typename MemberOwner<decltype(First)>::Type;
  using Tail = FieldPath<Next, Rest...>;
  template <class X>
  static auto& resolve(X& x) {
    return Tail::resolve(x.*First);
  }
  template <class C>
  static void after(C& object) {
    Tail::after(object);
  }
};

// A stored property: a get that returns the field and a put that assigns it.
template <auto... Path>
Declaration field(DISPID id, std::u16string_view name) {
  using S = FieldPath<Path...>;
  using C = typename S::Class;
  using T = std::remove_cvref_t<decltype(S::resolve(std::declval<C&>()))>;
  using E = FieldExposed<T>;
  MemberFn get = [](Object& self, const Args&, VARIANT* result) {
    putResult(result, E(getField(S::resolve(static_cast<C&>(self)))));
  };
  MemberFn put = [](Object& self, const Args& args, VARIANT*) {
    auto& object = static_cast<C&>(self);
    setField(S::resolve(object), convertValue<E>(args));
    S::after(object);
  };
  Member getter{id, name, DISPATCH_PROPERTYGET, 0, 0, resultType<E>(), {}, false, get};
  Member putter{id, name, DISPATCH_PROPERTYPUT, 1, 0, VT_EMPTY, {ArgConv<E>::vt}, false, put};
  return {getter, putter, true};
}

}  // namespace kelda::automation

// The C++ getter and setter of a stored property (see the comment at the top). An
// optional statement runs after every store.
#define KELDA_FIELD(Name, path, ...)                                      \
  ::kelda::automation::FieldExposed<decltype(path)> Name() const {        \
    return ::kelda::automation::getField(path);                           \
  }                                                                       \
  void Set##Name(::kelda::automation::FieldParam<decltype(path)> value) { \
    ::kelda::automation::setField(path, value);                           \
    __VA_ARGS__;                                                          \
  }                                                                       \
  static_assert(true)
