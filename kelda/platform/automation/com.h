/* The binary shape of the automation interface, usable from C and C++.
 *
 * Hosts written in C (or any language with a C FFI) include this header, load
 * libkelda.so and drive its objects late-bound through IDispatch. The layouts
 * are those of OLE Automation on a 64-bit system: VARIANT is 24 bytes, BSTR is
 * UTF-16 with a 32-bit byte length before the first unit, interfaces are
 * structures whose first member points at a table of function pointers.
 */
#ifndef KELDA_PLATFORM_AUTOMATION_COM_H
#define KELDA_PLATFORM_AUTOMATION_COM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include <uchar.h>
extern "C" {
#else
#include <uchar.h>
#endif

typedef int32_t HRESULT;
typedef int32_t SCODE;
typedef int32_t DISPID;
typedef uint32_t LCID;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef char16_t OLECHAR;
typedef OLECHAR* BSTR;
typedef uint32_t ULONG;

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

typedef struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;

/* HRESULT values. */
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_ACCESSDENIED ((HRESULT)0x80070005)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3)
#define SELFREG_E_TYPELIB ((HRESULT)0x80040200)
#define SELFREG_E_CLASS ((HRESULT)0x80040201)
#define DISP_E_UNKNOWNINTERFACE ((HRESULT)0x80020001)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006)
#define DISP_E_NONAMEDARGS ((HRESULT)0x80020007)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008)
#define DISP_E_EXCEPTION ((HRESULT)0x80020009)
#define DISP_E_OVERFLOW ((HRESULT)0x8002000A)
#define DISP_E_BADINDEX ((HRESULT)0x8002000B)
#define DISP_E_ARRAYISLOCKED ((HRESULT)0x8002000D)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000E)
#define DISP_E_PARAMNOTOPTIONAL ((HRESULT)0x8002000F)
#define TYPE_E_ELEMENTNOTFOUND ((HRESULT)0x8002802B)
#define CTL_E_SETNOTSUPPORTED ((HRESULT)0x800A017F)
#define STG_E_FILENOTFOUND ((HRESULT)0x80030002)
#define STG_E_ACCESSDENIED ((HRESULT)0x80030005)
#define STG_E_WRITEFAULT ((HRESULT)0x8003001D)
#define STG_E_READFAULT ((HRESULT)0x8003001E)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070)
#define STG_E_INVALIDHEADER ((HRESULT)0x800300FB)
#define STG_E_DOCFILECORRUPT ((HRESULT)0x80030109)

#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

/* Variant types. */
enum VARENUM {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_PTR = 26,
  VT_USERDEFINED = 29,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000
};

typedef struct IUnknown IUnknown;
typedef struct IDispatch IDispatch;

/* Arrays of VARIANTs (VT_ARRAY | VT_VARIANT), with OLE Automation's layout: the elements
 * one after another with the left-most index varying fastest (arr(r, c) of an array with
 * n rows is element (r - lbound1) + (c - lbound2) * n), and the bounds stored right-most
 * dimension first (rgsabound[0] is the last dimension's). Only one or two dimensions. */
typedef struct SAFEARRAYBOUND {
  uint32_t cElements;
  int32_t lLbound;
} SAFEARRAYBOUND;
typedef struct SAFEARRAY {
  uint16_t cDims;
  uint16_t fFeatures;
  uint32_t cbElements;
  uint32_t cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[2];
} SAFEARRAY;
#define FADF_HAVEVARTYPE 0x0080
#define FADF_VARIANT 0x0800

typedef struct VARIANT {
  VARTYPE vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  union {
    int64_t llVal;
    uint64_t ullVal;
    int32_t lVal;
    uint32_t ulVal;
    int32_t intVal;
    uint32_t uintVal;
    int16_t iVal;
    uint16_t uiVal;
    int8_t cVal;
    uint8_t bVal;
    float fltVal;
    double dblVal;
    double date;
    int64_t cyVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    struct VARIANT* pvarVal;
    SAFEARRAY* parray;
    void* byref;
    struct {
      void* pvRecord;
      void* pRecInfo;
    } brecVal;
  };
} VARIANT;
typedef VARIANT VARIANTARG;

#define DISPID_UNKNOWN ((DISPID)-1)
#define DISPID_VALUE ((DISPID)0)
#define DISPID_PROPERTYPUT ((DISPID)-3)
#define DISPID_NEWENUM ((DISPID)-4)
#define DISPID_ABOUTBOX ((DISPID)-552)

/* Invoke kinds (the wFlags of Invoke and the invkind of a function description). */
#define DISPATCH_METHOD 1
#define DISPATCH_PROPERTYGET 2
#define DISPATCH_PROPERTYPUT 4
#define DISPATCH_PROPERTYPUTREF 8

typedef struct DISPPARAMS {
  VARIANTARG* rgvarg; /* arguments in reverse order */
  DISPID* rgdispidNamedArgs;
  uint32_t cArgs;
  uint32_t cNamedArgs;
} DISPPARAMS;

typedef struct EXCEPINFO {
  uint16_t wCode;
  uint16_t wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  uint32_t dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(struct EXCEPINFO*);
  SCODE scode;
} EXCEPINFO;

/* Type information: the subset of ITypeInfo that late binders use. */
typedef enum TYPEKIND {
  TKIND_ENUM = 0,
  TKIND_RECORD,
  TKIND_MODULE,
  TKIND_INTERFACE,
  TKIND_DISPATCH,
  TKIND_COCLASS,
  TKIND_ALIAS,
  TKIND_UNION
} TYPEKIND;

typedef enum FUNCKIND {
  FUNC_VIRTUAL = 0,
  FUNC_PUREVIRTUAL,
  FUNC_NONVIRTUAL,
  FUNC_STATIC,
  FUNC_DISPATCH
} FUNCKIND;

typedef enum CALLCONV { CC_CDECL = 1, CC_STDCALL = 4 } CALLCONV;

#define PARAMFLAG_FIN 0x1
#define PARAMFLAG_FOUT 0x2
#define PARAMFLAG_FRETVAL 0x8
#define PARAMFLAG_FOPT 0x10
#define FUNCFLAG_FRESTRICTED 0x1
#define FUNCFLAG_FHIDDEN 0x40

typedef struct TYPEDESC {
  union {
    struct TYPEDESC* lptdesc;
    void* lpadesc;
    uint32_t hreftype;
  };
  VARTYPE vt;
} TYPEDESC;

typedef struct PARAMDESC {
  void* pparamdescex;
  uint16_t wParamFlags;
} PARAMDESC;

typedef struct IDLDESC {
  uintptr_t dwReserved;
  uint16_t wIDLFlags;
} IDLDESC;

typedef struct ELEMDESC {
  TYPEDESC tdesc;
  union {
    IDLDESC idldesc;
    PARAMDESC paramdesc;
  };
} ELEMDESC;

typedef struct FUNCDESC {
  DISPID memid;
  SCODE* lprgscode;
  ELEMDESC* lprgelemdescParam;
  FUNCKIND funckind;
  int32_t invkind;
  CALLCONV callconv;
  int16_t cParams;
  int16_t cParamsOpt;
  int16_t oVft;
  int16_t cScodes;
  ELEMDESC elemdescFunc;
  uint16_t wFuncFlags;
} FUNCDESC;

typedef struct TYPEATTR {
  GUID guid;
  LCID lcid;
  uint32_t dwReserved;
  DISPID memidConstructor;
  DISPID memidDestructor;
  OLECHAR* lpstrSchema;
  uint32_t cbSizeInstance;
  TYPEKIND typekind;
  uint16_t cFuncs;
  uint16_t cVars;
  uint16_t cImplTypes;
  uint16_t cbSizeVft;
  uint16_t cbAlignment;
  uint16_t wTypeFlags;
  uint16_t wMajorVerNum;
  uint16_t wMinorVerNum;
  TYPEDESC tdescAlias;
  IDLDESC idldescType;
} TYPEATTR;

/* Object-safety options. */
#define INTERFACESAFE_FOR_UNTRUSTED_CALLER 0x1
#define INTERFACESAFE_FOR_UNTRUSTED_DATA 0x2

/* The exported functions of libkelda.so. */
HRESULT DllGetClassObject(const CLSID* rclsid, const IID* riid, void** ppv);
HRESULT DllCanUnloadNow(void);
HRESULT DllRegisterServer(void);
HRESULT DllUnregisterServer(void);
HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* clsid);
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);
void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t flags, VARTYPE vt);
/* A new array of `cDims` (1 or 2) dimensions of VT_VARIANT elements, all VT_EMPTY; the
 * bounds are given left-most dimension first. Null for another element type, another number
 * of dimensions, or more elements than memory holds. */
SAFEARRAY* SafeArrayCreate(VARTYPE vt, uint32_t cDims, const SAFEARRAYBOUND* rgsabound);
/* Clears every element and frees the array; DISP_E_ARRAYISLOCKED while data is accessed. */
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
/* A deep copy (strings and objects of the elements copied as VariantCopy does). */
HRESULT SafeArrayCopy(const SAFEARRAY* psa, SAFEARRAY** out);
uint32_t SafeArrayGetDim(const SAFEARRAY* psa);
/* The bounds of dimension nDim (1 is the left-most); DISP_E_BADINDEX for no such one. */
HRESULT SafeArrayGetLBound(const SAFEARRAY* psa, uint32_t nDim, int32_t* plLbound);
HRESULT SafeArrayGetUBound(const SAFEARRAY* psa, uint32_t nDim, int32_t* plUbound);
/* A copy of the element at rgIndices (one index per dimension, left-most first) into *pv
 * (a VARIANT the caller clears), or the element replaced by a copy of *pv; DISP_E_BADINDEX
 * for an index outside the bounds. */
HRESULT SafeArrayGetElement(const SAFEARRAY* psa, const int32_t* rgIndices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const int32_t* rgIndices, const void* pv);
/* The elements in place (*ppvData), for reading or filling many at once; each access is
 * ended with SafeArrayUnaccessData. */
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* Interfaces. In C++ they are abstract structures without a virtual destructor,
 * so the object's first word points at the plain table of function pointers
 * that a C host calls through (the C declarations below). */
#ifdef __cplusplus
struct ITypeInfo;

struct IUnknown {
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(uint32_t index, LCID lcid, ITypeInfo** out) = 0;
  virtual HRESULT GetIDsOfNames(const IID& iid, OLECHAR** names, uint32_t count, LCID lcid,
                                DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, uint16_t flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excep, uint32_t* argErr) = 0;
};

struct IEnumVARIANT : IUnknown {
  virtual HRESULT Next(ULONG count, VARIANT* out, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVARIANT** out) = 0;
};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
  virtual HRESULT LockServer(int32_t lock) = 0;
};

struct IObjectSafety : IUnknown {
  virtual HRESULT GetInterfaceSafetyOptions(const IID& iid, uint32_t* supported,
                                            uint32_t* enabled) = 0;
  virtual HRESULT SetInterfaceSafetyOptions(const IID& iid, uint32_t mask, uint32_t options) = 0;
};

struct ITypeInfo : IUnknown {
  virtual HRESULT GetTypeAttr(TYPEATTR** out) = 0;
  virtual HRESULT GetTypeComp(void** out) = 0;
  virtual HRESULT GetFuncDesc(uint32_t index, FUNCDESC** out) = 0;
  virtual HRESULT GetVarDesc(uint32_t index, void** out) = 0;
  virtual HRESULT GetNames(DISPID id, BSTR* names, uint32_t max, uint32_t* count) = 0;
  virtual HRESULT GetRefTypeOfImplType(uint32_t index, uint32_t* out) = 0;
  virtual HRESULT GetImplTypeFlags(uint32_t index, int32_t* out) = 0;
  virtual HRESULT GetIDsOfNames(OLECHAR** names, uint32_t count, DISPID* ids) = 0;
  virtual HRESULT Invoke(void* instance, DISPID id, uint16_t flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excep, uint32_t* argErr) = 0;
  virtual HRESULT GetDocumentation(DISPID id, BSTR* name, BSTR* doc, uint32_t* helpContext,
                                   BSTR* helpFile) = 0;
  virtual HRESULT GetDllEntry(DISPID id, int32_t kind, BSTR* dll, BSTR* name,
                              uint16_t* ordinal) = 0;
  virtual HRESULT GetRefTypeInfo(uint32_t ref, ITypeInfo** out) = 0;
  virtual HRESULT AddressOfMember(DISPID id, int32_t kind, void** out) = 0;
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
  virtual HRESULT GetMops(DISPID id, BSTR* out) = 0;
  virtual HRESULT GetContainingTypeLib(void** lib, uint32_t* index) = 0;
  virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
  virtual void ReleaseFuncDesc(FUNCDESC* desc) = 0;
  virtual void ReleaseVarDesc(void* desc) = 0;
};
#else
typedef struct ITypeInfo ITypeInfo;

typedef struct IUnknownVtbl {
  HRESULT (*QueryInterface)(IUnknown* self, const IID* iid, void** out);
  ULONG (*AddRef)(IUnknown* self);
  ULONG (*Release)(IUnknown* self);
} IUnknownVtbl;
struct IUnknown {
  const IUnknownVtbl* lpVtbl;
};

typedef struct IDispatchVtbl {
  HRESULT (*QueryInterface)(IDispatch* self, const IID* iid, void** out);
  ULONG (*AddRef)(IDispatch* self);
  ULONG (*Release)(IDispatch* self);
  HRESULT (*GetTypeInfoCount)(IDispatch* self, uint32_t* count);
  HRESULT (*GetTypeInfo)(IDispatch* self, uint32_t index, LCID lcid, ITypeInfo** out);
  // The two long function pointers below are kept as written: clang-format 14 changes its mind
  // about them on every run.
  // clang-format off
  HRESULT (*GetIDsOfNames)(IDispatch* self, const IID* iid, OLECHAR** names, uint32_t count,
                           LCID lcid, DISPID* ids);
  HRESULT (*Invoke)(IDispatch* self, DISPID id, const IID* iid, LCID lcid, uint16_t flags,
                    DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, uint32_t* argErr);
  // clang-format on
} IDispatchVtbl;
struct IDispatch {
  const IDispatchVtbl* lpVtbl;
};

typedef struct IEnumVARIANT IEnumVARIANT;
typedef struct IEnumVARIANTVtbl {
  HRESULT (*QueryInterface)(IEnumVARIANT* self, const IID* iid, void** out);
  ULONG (*AddRef)(IEnumVARIANT* self);
  ULONG (*Release)(IEnumVARIANT* self);
  HRESULT (*Next)(IEnumVARIANT* self, ULONG count, VARIANT* out, ULONG* fetched);
  HRESULT (*Skip)(IEnumVARIANT* self, ULONG count);
  HRESULT (*Reset)(IEnumVARIANT* self);
  HRESULT (*Clone)(IEnumVARIANT* self, IEnumVARIANT** out);
} IEnumVARIANTVtbl;
struct IEnumVARIANT {
  const IEnumVARIANTVtbl* lpVtbl;
};

typedef struct IClassFactory IClassFactory;
typedef struct IClassFactoryVtbl {
  HRESULT (*QueryInterface)(IClassFactory* self, const IID* iid, void** out);
  ULONG (*AddRef)(IClassFactory* self);
  ULONG (*Release)(IClassFactory* self);
  HRESULT (*CreateInstance)(IClassFactory* self, IUnknown* outer, const IID* iid, void** out);
  HRESULT (*LockServer)(IClassFactory* self, int32_t lock);
} IClassFactoryVtbl;
struct IClassFactory {
  const IClassFactoryVtbl* lpVtbl;
};
#endif

/* Interface identifiers (the platform's own values). */
#ifdef __cplusplus
extern "C" {
#endif
extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
extern const IID IID_IEnumVARIANT;
extern const IID IID_IClassFactory;
extern const IID IID_IObjectSafety;
extern const IID IID_ITypeInfo;
extern const IID IID_NULL;
#ifdef __cplusplus
}
#endif

#endif /* KELDA_PLATFORM_AUTOMATION_COM_H */
