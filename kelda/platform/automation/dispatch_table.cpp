/*
 * Serves late-bound callers from a table of member descriptions: it looks members up by DISPID or
 * name, reads the arguments of a call and describes the table as type information. Each table
 * fills its member list in its constructor and then builds its type information over that finished
 * list, which keeps pointers into it. Lookups scan the list in order, so the first match wins.
 * Hidden members are left out of the description but are still found by name and DISPID.
 */
#include "kelda/platform/automation/dispatch_table.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "kelda/platform/automation/bstr.h"

namespace kelda::automation {

namespace {

// Shared and static because Args hands it out by reference, which must stay valid after the call
// returns.
const VARIANT& missingArgument() {
  static const VARIANT missing = [] {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
  }();
  return missing;
}

// Only ASCII letters fold, independent of locale: u'A' (65) becomes u'a' (97), while accented
// letters must match exactly.
char16_t foldCase(char16_t c) {
  return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool sameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  return true;
}

// Type information over one dispatch table. It lives as long as the process, so its
// reference count is not kept.
class TableTypeInfo final : public ITypeInfo {
 public:
  explicit TableTypeInfo(const DispatchTable& table) : table_(table) {
    // Pointers, not copies: the table's member vector must not grow or reallocate once this object
    // exists.
    for (const Member& m : table.members())
      if (!m.hidden) visible_.push_back(&m);
  }

  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ITypeInfo) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  HRESULT GetTypeAttr(TYPEATTR** out) override {
    if (!out) return E_POINTER;
    auto* attr = static_cast<TYPEATTR*>(std::calloc(1, sizeof(TYPEATTR)));
    if (!attr) return E_OUTOFMEMORY;
    attr->guid = table_.iid();
    attr->memidConstructor = DISPID_UNKNOWN;
    attr->memidDestructor = DISPID_UNKNOWN;
    attr->typekind = TKIND_DISPATCH;
    // Counts visible members only, so the valid indexes for GetFuncDesc run from 0 to cFuncs - 1.
    // A get and put pair counts as two.
    attr->cFuncs = uint16_t(visible_.size());
    attr->cImplTypes = 1;
    attr->cbSizeVft = 7 * sizeof(void*);
    attr->cbAlignment = 8;
    attr->wMajorVerNum = 1;
    attr->wMinorVerNum = 0;
    *out = attr;
    return S_OK;
  }
  HRESULT GetTypeComp(void** out) override { return stub(out); }

  // The caller owns the block and returns it through ReleaseFuncDesc, where a single free releases
  // the parameter descriptions too.
  HRESULT GetFuncDesc(uint32_t index, FUNCDESC** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index >= visible_.size()) return TYPE_E_ELEMENTNOTFOUND;
    const Member& m = *visible_[index];
    // One block: the description followed by its parameter descriptions.
    size_t bytes = sizeof(FUNCDESC) + m.params * sizeof(ELEMDESC);
    auto* block = static_cast<char*>(std::calloc(1, bytes));
    if (!block) return E_OUTOFMEMORY;
    auto* desc = reinterpret_cast<FUNCDESC*>(block);
    auto* elems = reinterpret_cast<ELEMDESC*>(block + sizeof(FUNCDESC));
    desc->memid = m.id;
    desc->funckind = FUNC_DISPATCH;
    // The DISPATCH_ flags of method, get and put have the same values as the matching INVOKEKIND
    // constants, so no mapping is needed.
    desc->invkind = m.kind;
    desc->callconv = CC_STDCALL;
    desc->cParams = m.params;
    desc->cParamsOpt = m.optional;
    desc->lprgelemdescParam = m.params ? elems : nullptr;
    desc->elemdescFunc.tdesc.vt = m.result == VT_EMPTY ? VARTYPE(VT_VOID) : m.result;
    if (m.id == DISPID_NEWENUM) desc->wFuncFlags = FUNCFLAG_FRESTRICTED;
    for (int i = 0; i < m.params; ++i) {
      // A zero type means none was declared, as with custom(), and is described as a VARIANT.
      elems[i].tdesc.vt = m.paramTypes[i] ? m.paramTypes[i] : VARTYPE(VT_VARIANT);
      elems[i].paramdesc.wParamFlags = PARAMFLAG_FIN;
      // Optional parameters are the trailing ones: with 3 parameters and 1 optional, only index 2
      // gets the flag.
      if (i >= m.params - m.optional) elems[i].paramdesc.wParamFlags |= PARAMFLAG_FOPT;
    }
    *out = desc;
    return S_OK;
  }
  HRESULT GetVarDesc(uint32_t, void** out) override { return stub(out); }

  // Gives the member's name but no parameter names, so count is at most 1. With max 0 a known id
  // still succeeds, with count 0.
  HRESULT GetNames(DISPID id, BSTR* names, uint32_t max, uint32_t* count) override {
    if (!names || !count) return E_INVALIDARG;
    *count = 0;
    for (const Member* m : visible_) {
      if (m->id != id) continue;
      if (max > 0) {
        names[0] = SysAllocStringLen(m->name.data(), uint32_t(m->name.size()));
        if (!names[0]) return E_OUTOFMEMORY;
        *count = 1;
      }
      return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT GetRefTypeOfImplType(uint32_t, uint32_t* out) override { return stub(out); }
  HRESULT GetImplTypeFlags(uint32_t, int32_t* out) override { return stub(out); }

  HRESULT GetIDsOfNames(OLECHAR** names, uint32_t count, DISPID* ids) override {
    if (!names || !ids) return E_INVALIDARG;
    HRESULT hr = S_OK;
    for (uint32_t i = 0; i < count; ++i) {
      // Only the first name is a member; later ones would name its parameters, which the table
      // does not record. They get DISPID_UNKNOWN and make the call fail, though ids[0] may still
      // be resolved.
      ids[i] = i == 0 && names[0] ? table_.idOf(names[0]) : DISPID_UNKNOWN;
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT Invoke(void* instance, DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excep, uint32_t* argErr) override {
    // The instance must be an IDispatch pointer, since the cast is unchecked; the call then goes
    // through the object's own Invoke.
    if (!instance) return E_INVALIDARG;
    return static_cast<IDispatch*>(instance)->Invoke(id, IID_NULL, 0, flags, params, result, excep,
                                                     argErr);
  }
  HRESULT GetDocumentation(DISPID id, BSTR* name, BSTR* doc, uint32_t* helpContext,
                           BSTR* helpFile) override {
    std::u16string_view text;
    // The id -1 asks for the type itself rather than one of its members.
    if (id == -1) {
      text = table_.name();
    } else {
      bool found = false;
      for (const Member* m : visible_)
        if (m->id == id) {
          text = m->name;
          found = true;
          break;
        }
      if (!found) return TYPE_E_ELEMENTNOTFOUND;
    }
    if (name) *name = SysAllocStringLen(text.data(), uint32_t(text.size()));
    if (doc) *doc = nullptr;
    if (helpContext) *helpContext = 0;
    if (helpFile) *helpFile = nullptr;
    return S_OK;
  }
  HRESULT GetDllEntry(DISPID, int32_t, BSTR*, BSTR*, uint16_t*) override { return E_NOTIMPL; }
  HRESULT GetRefTypeInfo(uint32_t, ITypeInfo** out) override { return stub(out); }
  HRESULT AddressOfMember(DISPID, int32_t, void** out) override { return stub(out); }
  HRESULT CreateInstance(IUnknown*, const IID&, void** out) override { return stub(out); }
  HRESULT GetMops(DISPID, BSTR* out) override { return stub(out); }
  HRESULT GetContainingTypeLib(void** lib, uint32_t*) override { return stub(lib); }
  void ReleaseTypeAttr(TYPEATTR* attr) override { std::free(attr); }
  void ReleaseFuncDesc(FUNCDESC* desc) override { std::free(desc); }
  void ReleaseVarDesc(void*) override {}

 private:
  // Clears the output before failing, so a caller that ignores the HRESULT does not read an
  // uninitialised pointer.
  template <class T>
  static HRESULT stub(T* out) {
    if (out) *out = T();
    return E_NOTIMPL;
  }
  const DispatchTable& table_;
  std::vector<const Member*> visible_;
};

}  // namespace

// The size check keeps the unsigned subtraction from wrapping when more named arguments than
// arguments are claimed.
Args::Args(const DISPPARAMS& params)
    : params_(params),
      positional_(params.cArgs >= params.cNamedArgs ? params.cArgs - params.cNamedArgs : 0) {}

const VARIANT& Args::operator[](uint32_t i) const {
  if (i >= positional_) return missingArgument();
  // COM passes arguments last first. With cArgs 3 and cNamedArgs 1, argument 0 is rgvarg[2],
  // argument 1 is rgvarg[1], and rgvarg[0] holds the put value.
  return params_.rgvarg[params_.cArgs - 1 - i];
}

const VARIANT& Args::value() const {
  if (params_.cArgs == 0 || params_.cNamedArgs == 0) return missingArgument();
  return params_.rgvarg[0];
}

// Member names are kept as views, so the text behind them must outlive the table; string literals
// do.
DispatchTable::DispatchTable(const IID& iid, std::u16string_view name,
                             std::initializer_list<Declaration> decls)
    : iid_(iid), name_(name) {
  add(decls);
  // Must follow add(), because the type information points at the elements of members_.
  typeInfo_ = new TableTypeInfo(*this);
}

// Copies the base's members, so replacing one here leaves the base table unchanged.
DispatchTable::DispatchTable(const IID& iid, std::u16string_view name, const DispatchTable& base,
                             std::initializer_list<Declaration> decls)
    : iid_(iid), name_(name), members_(base.members_) {
  add(decls);
  typeInfo_ = new TableTypeInfo(*this);
}

DispatchTable::~DispatchTable() {
  delete static_cast<TableTypeInfo*>(typeInfo_);
}

// Replacement happens in place, keeping the member's position. Kind is part of the match:
// redeclaring an inherited property with readOnly replaces its get and leaves the inherited put.
void DispatchTable::add(std::initializer_list<Declaration> decls) {
  for (const Declaration& d : decls) {
    // A later declaration of the same DISPID and kind replaces an inherited one.
    auto place = [&](const Member& m) {
      for (Member& existing : members_)
        if (existing.id == m.id && existing.kind == m.kind) {
          existing = m;
          return;
        }
      members_.push_back(m);
    };
    place(d.first);
    if (d.pair) place(d.second);
  }
}

const Member* DispatchTable::find(DISPID id, uint16_t flags) const {
  // Assignment by reference is served by the ordinary put, and an assignment never falls back to a
  // get or method.
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    for (const Member& m : members_)
      if (m.id == id && m.kind == DISPATCH_PROPERTYPUT) return &m;
    return nullptr;
  }
  for (const Member& m : members_)
    if (m.id == id && (m.kind & flags)) return &m;
  // A method called as a property get, or a get called as a method, is served too:
  // late binders do not always know which one a member is.
  if (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))
    for (const Member& m : members_)
      if (m.id == id && m.kind != DISPATCH_PROPERTYPUT) return &m;
  return nullptr;
}

// Ignores the kind, so it tells an unknown DISPID from a known member for which find returns null,
// such as a put on a read-only property.
bool DispatchTable::hasId(DISPID id) const {
  for (const Member& m : members_)
    if (m.id == id) return true;
  return false;
}

DISPID DispatchTable::idOf(std::u16string_view name) const {
  for (const Member& m : members_)
    if (sameName(m.name, name)) return m.id;
  return DISPID_UNKNOWN;
}

// Returned without AddRef; the table keeps ownership and deletes it in its destructor.
ITypeInfo* DispatchTable::typeInfo() const {
  return typeInfo_;
}

}  // namespace kelda::automation
