/* A C host: loads libkelda.so with dlopen and drives the control late-bound
 * through the exported entry points, IClassFactory and IDispatch only. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kelda/platform/automation/com.h"

/* dlsym returns a plain void*, so nothing checks these signatures against the library: they have
   to match its exported functions exactly. */
typedef HRESULT (*GetClassObjectFn)(const CLSID*, const IID*, void**);
typedef HRESULT (*CanUnloadFn)(void);
typedef HRESULT (*ProgIdFn)(const OLECHAR*, CLSID*);
typedef BSTR (*AllocFn)(const OLECHAR*);
typedef void (*FreeFn)(BSTR);
typedef HRESULT (*ClearFn)(VARIANT*);

/* main fills these pointers from the loaded library before it calls a helper; the helpers use them
   without a null test. */
static GetClassObjectFn getClassObject;
static CanUnloadFn canUnload;
static ProgIdFn clsidFromProgId;
static AllocFn sysAlloc;
static FreeFn sysFree;
static ClearFn variantClear;
/* Failed checks are counted instead of ending the run; main turns the count into the exit status. */
static int failures;

/* The do/while makes the macro a single statement, so it can stand in an if/else without braces,
   as in addForeignObject. The condition is evaluated once, which lets a call with side effects be
   the condition. Execution goes on after a failure, so code that cannot do without a value needs a
   test of its own, as main has for ctl. */
#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                              \
    }                                                                          \
  } while (0)

/* Passed as the reserved interface argument of GetIDsOfNames and Invoke, which COM requires to be
   IID_NULL. */
static const IID kIidNull = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
static const IID kIidDispatch = {0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const IID kIidClassFactory = {0x00000001, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const IID kIidEnumVariant = {0x00020404, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

/* Takes a COM client's usual path: ProgID to CLSID, CLSID to class factory, factory to an instance
   asked for directly as IDispatch. The caller owns the returned reference. COM requires a null out
   pointer when CreateInstance fails, so object alone tells the outcome. */
static IDispatch* createObject(const OLECHAR* progId) {
  CLSID clsid;
  IClassFactory* factory = NULL;
  void* object = NULL;
  if (clsidFromProgId(progId, &clsid) != S_OK) return NULL;
  if (getClassObject(&clsid, &kIidClassFactory, (void**)&factory) != S_OK) return NULL;
  factory->lpVtbl->CreateInstance(factory, NULL, &kIidDispatch, &object);
  /* Balances the reference from getClassObject, whether or not an instance was made. */
  factory->lpVtbl->Release(factory);
  return (IDispatch*)object;
}

/* The HRESULT is not looked at: an unknown name gives DISPID_UNKNOWN, and the Invoke that follows
   is what reports the failure. */
static DISPID idOf(IDispatch* d, const OLECHAR* name) {
  OLECHAR* names[1];
  DISPID id = DISPID_UNKNOWN;
  names[0] = (OLECHAR*)name;
  d->lpVtbl->GetIDsOfNames(d, &kIidNull, names, 1, 0, &id);
  return id;
}

/* args in natural order; for a put the last one is the value. */
static HRESULT call(IDispatch* d, const OLECHAR* name, uint16_t flags, VARIANT* args, uint32_t n,
                    VARIANT* result) {
  /* Invoke expects the arguments last to first, so (row, column) goes out as {column, row}. The
     array limits n to 4. The VARIANTs are copied bit by bit without new references, so strings and
     objects in args still belong to the caller. */
  VARIANT reversed[4];
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params;
  EXCEPINFO excep;
  uint32_t i, argErr = 0;
  HRESULT hr;
  for (i = 0; i < n; ++i) reversed[i] = args[n - 1 - i];
  params.rgvarg = reversed;
  params.cArgs = n;
  /* A put has to mark its value with the named ID DISPID_PROPERTYPUT. Named arguments come first
     in rgvarg, and the reversal has just moved the value, last in args, to slot 0. */
  params.rgdispidNamedArgs = (flags & DISPATCH_PROPERTYPUT) ? &named : NULL;
  params.cNamedArgs = (flags & DISPATCH_PROPERTYPUT) ? 1 : 0;
  /* The caller of Invoke owns these strings. Zeroing the structure leaves null in those Invoke
     does not fill, and SysFreeString ignores null. */
  memset(&excep, 0, sizeof excep);
  hr = d->lpVtbl->Invoke(d, idOf(d, name), &kIidNull, 0, flags, &params, result, &excep, &argErr);
  sysFree(excep.bstrSource);
  sysFree(excep.bstrDescription);
  sysFree(excep.bstrHelpFile);
  return hr;
}

/* A VT_I4 owns nothing, so values made here can be overwritten without variantClear. */
static VARIANT i4(int32_t v) {
  VARIANT r;
  memset(&r, 0, sizeof r);
  r.vt = VT_I4;
  r.lVal = v;
  return r;
}

/* The caller owns what comes back: a string or object inside has to be cleared with variantClear,
   or its pointer taken over and released. A failed get is counted as a failed check. */
static VARIANT get(IDispatch* d, const OLECHAR* name) {
  VARIANT r;
  memset(&r, 0, sizeof r);
  CHECK(call(d, name, DISPATCH_PROPERTYGET, NULL, 0, &r) == S_OK);
  return r;
}

/* A host object whose QueryInterface says yes to every interface, handing out itself. */
typedef struct {
  /* Has to stay the first member: the methods below cast the IDispatch pointer they receive back
     to YesObject. */
  IDispatch base;
  /* Starts at 1 for the test's own reference, which lets addForeignObject see each unbalanced
     AddRef or Release. */
  ULONG refs;
  int queries;
} YesObject;

/* Since every interface is granted, a successful query says nothing about what this object is.
   Code that recognised its own objects by such a query alone would take this one for its own. As
   COM demands, the returned pointer carries a reference that the receiver has to release. */
static HRESULT yesQuery(IDispatch* self, const IID* iid, void** out) {
  (void)iid;
  ++((YesObject*)self)->queries;
  *out = self;
  self->lpVtbl->AddRef(self);
  return S_OK;
}
static ULONG yesAddRef(IDispatch* self) {
  return ++((YesObject*)self)->refs;
}
/* Only counts: the object is a local variable of addForeignObject, so nothing is freed at zero. */
static ULONG yesRelease(IDispatch* self) {
  return --((YesObject*)self)->refs;
}
static HRESULT yesTypeInfoCount(IDispatch* self, uint32_t* count) {
  (void)self;
  *count = 0;
  return S_OK;
}
static HRESULT yesTypeInfo(IDispatch* self, uint32_t index, LCID lcid, ITypeInfo** out) {
  (void)self, (void)index, (void)lcid;
  *out = NULL;
  return E_NOTIMPL;
}
/* Name lookup and Invoke both fail, so no property of this object can be read through IDispatch. */
static HRESULT yesIds(IDispatch* self, const IID* iid, OLECHAR** names, uint32_t count, LCID lcid,
                      DISPID* ids) {
  (void)self, (void)iid, (void)names, (void)count, (void)lcid, (void)ids;
  return E_NOTIMPL;
}
static HRESULT yesInvoke(IDispatch* self, DISPID id, const IID* iid, LCID lcid, uint16_t flags,
                         DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, uint32_t* argErr) {
  (void)self, (void)id, (void)iid, (void)lcid, (void)flags, (void)params, (void)result, (void)excep,
      (void)argErr;
  return E_NOTIMPL;
}
/* The order of the slots is the binary contract: the three IUnknown methods first, then the four
   of IDispatch. */
static const IDispatchVtbl kYesVtbl = {yesQuery,    yesAddRef, yesRelease, yesTypeInfoCount,
                                       yesTypeInfo, yesIds,    yesInvoke};

/* Every collection's Add, given the host's object, answers "not one of mine" (-1, or
 * nothing for Cells) and leaves the object's reference count as it found it. */
static void addForeignObject(IDispatch* ctl) {
  /* onSheet selects whether the collection is read from the first sheet or from the control.
     returnsPosition is 1 for each collection whose Add answers with a position, which is all of
     them but Cells. */
  static const struct {
    int onSheet;
    const OLECHAR* collection;
    int returnsPosition;
  } kCollections[] = {
      {0, u"Worksheets", 1},  {0, u"XFonts", 1},      {0, u"CellFormats", 1},
      {0, u"Styles", 1},      {1, u"Cells", 0},       {1, u"Hyperlinks", 1},
      {1, u"Comments", 1},    {1, u"RowFormats", 1},  {1, u"ColumnFormats", 1},
      {1, u"MergedCells", 1}, {1, u"HPageBreaks", 1}, {1, u"VPageBreaks", 1},
  };
  YesObject host = {{&kYesVtbl}, 1, 0};
  VARIANT v, args[1], result;
  IDispatch* sheet = NULL;
  size_t i;
  /* No sheet is added here, so the Item(0) below relies on a worksheet being there after this
     call. */
  CHECK(call(ctl, u"InitContent", DISPATCH_METHOD, NULL, 0, NULL) == S_OK);
  args[0] = i4(0);
  v = get(ctl, u"Worksheets");
  memset(&result, 0, sizeof result);
  CHECK(call(v.pdispVal, u"Item", DISPATCH_PROPERTYGET, args, 1, &result) == S_OK);
  /* Takes over the reference held in result, which is therefore not cleared; the Release at the
     end of the function balances it. */
  sheet = result.pdispVal;
  variantClear(&v);
  for (i = 0; i < sizeof kCollections / sizeof kCollections[0]; ++i) {
    IDispatch* owner = kCollections[i].onSheet ? sheet : ctl;
    v = get(owner, kCollections[i].collection);
    CHECK(v.vt == VT_DISPATCH && v.pdispVal);
    /* CHECK only records the failure, so the loop itself has to avoid the call through a null
       pointer. */
    if (v.vt != VT_DISPATCH || !v.pdispVal) continue;
    args[0].vt = VT_DISPATCH;
    /* Lends the object without an AddRef. Clearing args[0] would give back a reference that was
       never taken. */
    args[0].pdispVal = &host.base;
    /* A zeroed VARIANT is VT_EMPTY, the state in which the Add of Cells has to leave it. */
    memset(&result, 0, sizeof result);
    CHECK(call(v.pdispVal, u"Add", DISPATCH_METHOD, args, 1, &result) == S_OK);
    if (kCollections[i].returnsPosition)
      CHECK(result.vt == VT_I4 && result.lVal == -1);
    else
      CHECK(result.vt == VT_EMPTY);
    /* Checked in every round, so a failure belongs to one collection: 2 would mean a reference was
       kept, 0 that one too many was released. */
    CHECK(host.refs == 1);
    variantClear(&v);
  }
  sheet->lpVtbl->Release(sheet);
}

/* A put whose one named argument has no DISPID array is refused, not followed. */
static void putWithoutNamedIds(IDispatch* ctl) {
  static const OLECHAR* kNames[] = {u"MaxIterations", u"Calculation", u"ReferenceStyle"};
  size_t i;
  for (i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
    VARIANT value = i4(5), before = get(ctl, kNames[i]), after;
    /* The fields are rgvarg, rgdispidNamedArgs, cArgs and cNamedArgs. The count promises one ID
       while the array pointer is null, so relying on the count would mean reading through null.
       call() supplies the array for every put, which is why Invoke is used directly here. */
    DISPPARAMS params = {&value, NULL, 1, 1};
    EXCEPINFO excep;
    memset(&excep, 0, sizeof excep);
    CHECK(ctl->lpVtbl->Invoke(ctl, idOf(ctl, kNames[i]), &kIidNull, 0, DISPATCH_PROPERTYPUT,
                              &params, NULL, &excep, NULL) == E_INVALIDARG);
    after = get(ctl, kNames[i]);
    /* A refusal that came after the assignment would show here, with the property at 5 instead of
       its former value. */
    CHECK(after.vt == VT_I4 && after.lVal == before.lVal);
  }
}

/* Returns 2 without a library path, 1 if the library or the control cannot be had or a check
   failed, and 0 otherwise. The sections build on one another: the sheet named early on receives
   the cell, the link and the row format, and is then looked for by the enumeration. */
int main(int argc, char** argv) {
  void* lib;
  IDispatch *ctl, *sheets, *sheet, *cells, *cell, *stored, *link, *links, *rowFormat, *rows, *font,
      *fonts, *format, *formats, *borders;
  VARIANT v, args[2], result;
  IUnknown* unk;
  IEnumVARIANT* e = NULL;
  ULONG fetched = 0;
  int names = 0;

  if (argc < 2) return 2;
  /* On a 64-bit platform this is 8 bytes of type and reserved words plus a union the size of two
     pointers. Host and library have to agree on it, or arrays of arguments would be read at the
     wrong stride. */
  CHECK(sizeof(VARIANT) == 24);
  /* RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps the
     library's symbols out of the global scope, so they are fetched with dlsym. */
  lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  getClassObject = (GetClassObjectFn)dlsym(lib, "DllGetClassObject");
  canUnload = (CanUnloadFn)dlsym(lib, "DllCanUnloadNow");
  clsidFromProgId = (ProgIdFn)dlsym(lib, "CLSIDFromProgID");
  sysAlloc = (AllocFn)dlsym(lib, "SysAllocString");
  sysFree = (FreeFn)dlsym(lib, "SysFreeString");
  variantClear = (ClearFn)dlsym(lib, "VariantClear");
  CHECK(getClassObject && canUnload && clsidFromProgId && sysAlloc && sysFree && variantClear);
  CHECK(dlsym(lib, "DllRegisterServer") && dlsym(lib, "DllUnregisterServer"));

  ctl = createObject(u"Kelda.KeldaCtrl.2");
  CHECK(ctl != NULL);
  if (!ctl) return 1;
  /* The library has to refuse unloading while ctl is alive; the same question gets S_OK after the
     last Release. */
  CHECK(canUnload() == S_FALSE);

  /* Properties: read a default, assign and read back. */
  v = get(ctl, u"MaxIterations");
  CHECK(v.vt == VT_I4 && v.lVal == 100);
  args[0].vt = VT_BSTR;
  args[0].bstrVal = sysAlloc(u"C host");
  CHECK(call(ctl, u"UserName", DISPATCH_PROPERTYPUT, args, 1, NULL) == S_OK);
  /* The host's string is freed before the property is read back, so the control must have kept a
     copy of its own. */
  variantClear(&args[0]);
  v = get(ctl, u"UserName");
  /* Six UTF-16 units take 12 bytes; the terminator is not compared. */
  CHECK(v.vt == VT_BSTR && memcmp(v.bstrVal, u"C host", 12) == 0);
  variantClear(&v);

  /* Worksheets: two new sheets by Count, one named through Item. */
  v = get(ctl, u"Worksheets");
  CHECK(v.vt == VT_DISPATCH);
  /* The reference moves from v to sheets, so v is not cleared. The other collections below are
     taken over in the same way, and each is released by its own pointer. */
  sheets = v.pdispVal;
  args[0] = i4(2);
  CHECK(call(sheets, u"Count", DISPATCH_PROPERTYPUT, args, 1, NULL) == S_OK);
  args[0] = i4(0);
  memset(&result, 0, sizeof result);
  CHECK(call(sheets, u"Item", DISPATCH_PROPERTYGET, args, 1, &result) == S_OK);
  sheet = result.pdispVal;
  args[0].vt = VT_BSTR;
  args[0].bstrVal = sysAlloc(u"First");
  CHECK(call(sheet, u"Name", DISPATCH_PROPERTYPUT, args, 1, NULL) == S_OK);
  variantClear(&args[0]);

  /* A cell made from its ProgID, added to the sheet. */
  cell = createObject(u"Kelda.Cell.NEW");
  CHECK(cell != NULL);
  args[0] = i4(7);
  CHECK(call(cell, u"Row", DISPATCH_PROPERTYPUT, args, 1, NULL) == S_OK);
  args[0].vt = VT_R8;
  args[0].dblVal = 2.5;
  CHECK(call(cell, u"Value", DISPATCH_PROPERTYPUT, args, 1, NULL) == S_OK);
  v = get(sheet, u"Cells");
  cells = v.pdispVal;
  args[0].vt = VT_DISPATCH;
  args[0].pdispVal = cell;
  CHECK(call(cells, u"Add", DISPATCH_METHOD, args, 1, NULL) == S_OK);
  /* Item takes the row, then the column. Only Row was set on the cell, so it has to be found at
     column 0. */
  args[0] = i4(7);
  args[1] = i4(0);
  memset(&result, 0, sizeof result);
  /* Automation clients combine both flags when their syntax cannot tell a method call from an
     indexed property. */
  CHECK(call(cells, u"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, 2, &result) == S_OK);
  stored = result.pdispVal;
  /* Item has to hand out an object other than the one passed to Add, yet with the same value. */
  CHECK(stored != NULL && stored != cell);
  if (stored) {
    v = get(stored, u"Value");
    CHECK(v.vt == VT_R8 && v.dblVal == 2.5);
    stored->lpVtbl->Release(stored);
  }
  cell->lpVtbl->Release(cell);
  cells->lpVtbl->Release(cells);

  /* A hyperlink made from its ProgID, added to the sheet and read back. */
  link = createObject(u"Kelda.Hyperlink.NEW");
  CHECK(link != NULL);
  args[0].vt = VT_BSTR;
  args[0].bstrVal = sysAlloc(u"http://example.org/");
  CHECK(call(link, u"Address", DISPATCH_PROPERTYPUT, args, 1, NULL) == S_OK);
  variantClear(&args[0]);
  v = get(sheet, u"Hyperlinks");
  links = v.pdispVal;
  args[0].vt = VT_DISPATCH;
  args[0].pdispVal = link;
  memset(&result, 0, sizeof result);
  CHECK(call(links, u"Add", DISPATCH_METHOD, args, 1, &result) == S_OK);
  CHECK(result.vt == VT_I4 && result.lVal == 0);
  args[0] = i4(0);
  memset(&result, 0, sizeof result);
  CHECK(call(links, u"Item", DISPATCH_PROPERTYGET, args, 1, &result) == S_OK);
  stored = result.pdispVal;
  CHECK(result.vt == VT_DISPATCH && stored != NULL && stored != link);
  if (stored) {
    v = get(stored, u"Address");
    /* The address has 19 characters of two bytes each. */
    CHECK(v.vt == VT_BSTR && memcmp(v.bstrVal, u"http://example.org/", 38) == 0);
    variantClear(&v);
    stored->lpVtbl->Release(stored);
  }
  link->lpVtbl->Release(link);
  links->lpVtbl->Release(links);
  /* A row format: its FirstCol keeps the low 16 bits; Add without a key appends it. */
  rowFormat = createObject(u"Kelda.RowFormat.NEW");
  CHECK(rowFormat != NULL);
  /* 70000 is 65536 + 4464, so 4464 is what the low 16 bits hold. */
  args[0] = i4(70000);
  CHECK(call(rowFormat, u"FirstCol", DISPATCH_PROPERTYPUT, args, 1, NULL) == S_OK);
  v = get(rowFormat, u"FirstCol");
  CHECK(v.vt == VT_I4 && v.lVal == 4464);
  v = get(sheet, u"RowFormats");
  rows = v.pdispVal;
  args[0].vt = VT_DISPATCH;
  args[0].pdispVal = rowFormat;
  memset(&result, 0, sizeof result);
  CHECK(call(rows, u"Add", DISPATCH_METHOD, args, 1, &result) == S_OK);
  CHECK(result.vt == VT_I4 && result.lVal == 0);
  v = get(rows, u"Count");
  CHECK(v.vt == VT_I4 && v.lVal == 1);
  rows->lpVtbl->Release(rows);
  rowFormat->lpVtbl->Release(rowFormat);
  sheet->lpVtbl->Release(sheet);

  /* Enumerate the sheets through _NewEnum. */
  memset(&result, 0, sizeof result);
  {
    /* The enumerator is asked for by its reserved ID, not by name, so idOf and call are not used. */
    DISPPARAMS none = {NULL, NULL, 0, 0};
    EXCEPINFO excep;
    memset(&excep, 0, sizeof excep);
    CHECK(sheets->lpVtbl->Invoke(sheets, DISPID_NEWENUM, &kIidNull, 0, DISPATCH_PROPERTYGET, &none,
                                 &result, &excep, NULL) == S_OK);
  }
  unk = result.punkVal;
  /* The result arrives as a plain IUnknown. The query gives e a reference of its own, so clearing
     result right after does not end the enumerator. */
  CHECK(unk && unk->lpVtbl->QueryInterface(unk, &kIidEnumVariant, (void**)&e) == S_OK);
  variantClear(&result);
  /* Next gives S_FALSE once no sheet is left, which ends the loop. Each v carries a reference to a
     sheet and has to be cleared before the next round overwrites it. */
  while (e && e->lpVtbl->Next(e, 1, &v, &fetched) == S_OK && fetched == 1) {
    VARIANT name = get(v.pdispVal, u"Name");
    if (names == 0) CHECK(memcmp(name.bstrVal, u"First", 10) == 0);
    variantClear(&name);
    variantClear(&v);
    ++names;
  }
  CHECK(names == 2);
  if (e) e->lpVtbl->Release(e);
  sheets->lpVtbl->Release(sheets);

  /* Formatting: one font and one cell format made from their ProgIDs and added. */
  CHECK(call(ctl, u"InitContent", DISPATCH_METHOD, NULL, 0, NULL) == S_OK);
  font = createObject(u"Kelda.XFont.NEW");
  CHECK(font != NULL);
  v = get(font, u"Size");
  CHECK(v.vt == VT_I4 && v.lVal == 12);
  args[0] = i4(20);
  CHECK(call(font, u"Size", DISPATCH_PROPERTYPUT, args, 1, NULL) == S_OK);
  v = get(ctl, u"XFonts");
  fonts = v.pdispVal;
  args[0].vt = VT_DISPATCH;
  args[0].pdispVal = font;
  memset(&result, 0, sizeof result);
  CHECK(call(fonts, u"Add", DISPATCH_METHOD, args, 1, &result) == S_OK);
  /* Positions count from 0, so an appended font lands at 7 when seven are there already. The cell
     format below refers to the font by this number. */
  CHECK(result.vt == VT_I4 && result.lVal == 7);
  font->lpVtbl->Release(font);
  fonts->lpVtbl->Release(fonts);

  format = createObject(u"Kelda.CellFormat.NEW");
  CHECK(format != NULL);
  args[0] = i4(7);
  CHECK(call(format, u"FontIndex", DISPATCH_PROPERTYPUT, args, 1, NULL) == S_OK);
  v = get(format, u"Borders");
  borders = v.pdispVal;
  args[0] = i4(1);
  CHECK(call(borders, u"LineStyle", DISPATCH_PROPERTYPUT, args, 1, NULL) == S_OK);
  /* Drops only the host's reference to the borders; the format they came from is still used below. */
  borders->lpVtbl->Release(borders);
  v = get(ctl, u"CellFormats");
  formats = v.pdispVal;
  args[0].vt = VT_DISPATCH;
  args[0].pdispVal = format;
  memset(&result, 0, sizeof result);
  CHECK(call(formats, u"Add", DISPATCH_METHOD, args, 1, &result) == S_OK);
  CHECK(result.vt == VT_I4 && result.lVal == 21);
  format->lpVtbl->Release(format);
  args[0] = i4(21);
  memset(&result, 0, sizeof result);
  CHECK(call(formats, u"Item", DISPATCH_PROPERTYGET, args, 1, &result) == S_OK);
  if (result.vt == VT_DISPATCH && result.pdispVal) {
    v = get(result.pdispVal, u"FontIndex");
    CHECK(v.vt == VT_I4 && v.lVal == 7);
  }
  /* Here result kept its reference, unlike the results taken over above, so clearing it is what
     releases the format. */
  variantClear(&result);
  formats->lpVtbl->Release(formats);

  putWithoutNamedIds(ctl);
  addForeignObject(ctl);

  ctl->lpVtbl->Release(ctl);
  /* S_OK requires that no object is left alive, so a reference leaked by the steps above can show
     up here. dlclose has to wait for this, as the function pointers and method tables lie inside
     the library. */
  CHECK(canUnload() == S_OK);
  dlclose(lib);
  if (failures) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  printf("abi: all checks passed\n");
  return 0;
}
