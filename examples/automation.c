/* The automation interface by hand, from C: creates the control, fills a sheet
 * through IDispatch::Invoke, writes it, reads it back and prints what it holds.
 * Linked against libkelda.so; the same calls work after dlopen and dlsym.
 *   automation OUT.xls */
#include <stdio.h>
#include <string.h>

#include "kelda/platform/automation/com.h"

/* GetIDsOfNames and Invoke both have a reserved interface id parameter that must be the null id. */
static const IID kIidNull = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
static const IID kIidDispatch = {0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const IID kIidClassFactory = {0x00000001, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

/* Goes from the ProgID to the class id, to its class factory, to a new object. The caller owns the
   returned reference and must release it; NULL means that a step failed. */
static IDispatch* create(const OLECHAR* progId) {
  CLSID clsid;
  IClassFactory* factory = NULL;
  void* object = NULL;
  if (CLSIDFromProgID(progId, &clsid) != S_OK) return NULL;
  if (DllGetClassObject(&clsid, &kIidClassFactory, (void**)&factory) != S_OK) return NULL;
  factory->lpVtbl->CreateInstance(factory, NULL, &kIidDispatch, &object);
  factory->lpVtbl->Release(factory);
  return (IDispatch*)object;
}

/* Calls a member by name; args in natural order (for a put, the value last).
 * Returns the HRESULT; the result goes to *result when it is not NULL. */
static HRESULT invoke(IDispatch* d, const OLECHAR* name, uint16_t flags, VARIANT* args, uint32_t n,
                      VARIANT* result) {
  OLECHAR* names[1];
  /* A property put has to pass its value as a named argument with the id DISPID_PROPERTYPUT; other
     calls here pass no named arguments. */
  DISPID id = DISPID_UNKNOWN, named = DISPID_PROPERTYPUT;
  /* Room for four arguments, so n must not exceed 4; the calls in this program pass at most two. */
  VARIANT reversed[4];
  DISPPARAMS params;
  EXCEPINFO excep;
  uint32_t i;
  HRESULT hr;
  names[0] = (OLECHAR*)name;
  hr = d->lpVtbl->GetIDsOfNames(d, &kIidNull, names, 1, 0, &id);
  if (hr != S_OK) return hr;
  /* IDispatch expects the last argument first: Item(3, 0) goes out as {0, 3}. The copies are
     shallow, so strings and objects in args still belong to the caller. */
  for (i = 0; i < n; ++i) reversed[i] = args[n - 1 - i];
  params.rgvarg = reversed;
  params.cArgs = n;
  params.rgdispidNamedArgs = flags == DISPATCH_PROPERTYPUT ? &named : NULL;
  params.cNamedArgs = flags == DISPATCH_PROPERTYPUT ? 1 : 0;
  /* Zeroed so that the strings Invoke does not fill in stay NULL, which SysFreeString accepts. */
  memset(&excep, 0, sizeof excep);
  /* VariantInit does not free what was there before, so a result that owns a string or object has
     to be cleared or released before the variable is used again. */
  if (result) VariantInit(result);
  hr = d->lpVtbl->Invoke(d, id, &kIidNull, 0, flags, &params, result, &excep, NULL);
  SysFreeString(excep.bstrSource);
  SysFreeString(excep.bstrDescription);
  SysFreeString(excep.bstrHelpFile);
  return hr;
}

static VARIANT i4(int32_t v) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_I4;
  r.lVal = v;
  return r;
}

static VARIANT r8(double v) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_R8;
  r.dblVal = v;
  return r;
}

/* The variant owns a newly allocated BSTR; put() frees it, other users have to call VariantClear. */
static VARIANT text(const OLECHAR* s) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_BSTR;
  r.bstrVal = SysAllocString(s);
  return r;
}

/* A sub-object property (Worksheets, Cells, ...); NULL when there is none. */
static IDispatch* object(IDispatch* d, const OLECHAR* name, VARIANT* args, uint32_t n) {
  VARIANT v;
  /* Both flags are given, so the same helper reaches members exposed as properties and those
     exposed as methods. The reference in v passes to the caller. */
  if (invoke(d, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, n, &v) != S_OK) return NULL;
  return v.vt == VT_DISPATCH ? v.pdispVal : NULL;
}

/* Takes over the value and clears it after the call, which lets callers pass text(...) directly
   without keeping it. */
static void put(IDispatch* d, const OLECHAR* name, VARIANT value) {
  invoke(d, name, DISPATCH_PROPERTYPUT, &value, 1, NULL);
  VariantClear(&value);
}

int main(int argc, char** argv) {
  IDispatch *ctl, *sheets, *sheet, *cells;
  VARIANT v, arg;
  int32_t row;
  OLECHAR path[512];
  size_t i;

  /* The longest path is 511 characters, as the array also needs room for the closing zero. */
  if (argc != 2 || strlen(argv[1]) >= 512) {
    fputs("usage: automation OUT.xls\n", stderr);
    return 1;
  }
  for (i = 0; argv[1][i]; ++i) path[i] = (OLECHAR)(unsigned char)argv[1][i]; /* ASCII path */
  path[i] = 0;

  ctl = create(u"Kelda.KeldaCtrl.2");
  if (!ctl) return 1;
  invoke(ctl, u"InitContent", DISPATCH_METHOD, NULL, 0, NULL);

  /* One new sheet, named, with a column of squares. */
  sheet = create(u"Kelda.Worksheet");
  put(sheet, u"Name", text(u"Squares"));
  sheets = object(ctl, u"Worksheets", NULL, 0);
  /* arg merely borrows the pointer: the sheet is released by hand below and arg is not cleared,
     which would release it a second time. */
  arg.vt = VT_DISPATCH;
  arg.pdispVal = sheet;
  invoke(sheets, u"Add", DISPATCH_METHOD, &arg, 1, NULL);
  sheet->lpVtbl->Release(sheet);

  arg = i4(0);
  sheet = object(sheets, u"Item", &arg, 1);
  cells = object(sheet, u"Cells", NULL, 0);
  for (row = 0; row < 5; ++row) {
    IDispatch* cell = create(u"Kelda.Cell.NEW");
    put(cell, u"Row", i4(row));
    put(cell, u"Col", i4(0));
    put(cell, u"Type", i4(3)); /* xlCellTypeFloat */
    put(cell, u"Value", r8((row + 1) * (row + 1)));
    arg.vt = VT_DISPATCH;
    arg.pdispVal = cell;
    invoke(cells, u"Add", DISPATCH_METHOD, &arg, 1, NULL);
    cell->lpVtbl->Release(cell);
  }
  cells->lpVtbl->Release(cells);
  sheet->lpVtbl->Release(sheet);

  /* One path string serves both Write and Read and is cleared after the second call. */
  arg = text(path);
  invoke(ctl, u"Write", DISPATCH_METHOD, &arg, 1, &v);
  printf("Write: %s\n", v.vt == VT_BOOL && v.boolVal ? "true" : "false");
  if (!(v.vt == VT_BOOL && v.boolVal)) return 3;

  invoke(ctl, u"Read", DISPATCH_METHOD, &arg, 1, &v);
  VariantClear(&arg);
  printf("Read: %s\n", v.vt == VT_BOOL && v.boolVal ? "true" : "false");
  invoke(sheets, u"Count", DISPATCH_PROPERTYGET, NULL, 0, &v);
  printf("worksheets: %d\n", (int)v.lVal);

  arg = i4(0);
  sheet = object(sheets, u"Item", &arg, 1);
  cells = object(sheet, u"Cells", NULL, 0);
  for (row = 0; row < 5; ++row) {
    VARIANT at[2];
    IDispatch* cell;
    /* Row first, then column, in natural order; invoke() turns them round. */
    at[0] = i4(row);
    at[1] = i4(0);
    cell = object(cells, u"Item", at, 2);
    if (!cell) continue;
    invoke(cell, u"Value", DISPATCH_PROPERTYGET, NULL, 0, &v);
    printf("A%d = %g\n", (int)row + 1, v.dblVal);
    cell->lpVtbl->Release(cell);
  }
  cells->lpVtbl->Release(cells);
  sheet->lpVtbl->Release(sheet);
  sheets->lpVtbl->Release(sheets);
  ctl->lpVtbl->Release(ctl);
  /* DllCanUnloadNow gives S_OK when no objects are left alive, so the exit status also shows
     whether the references were given back. */
  return DllCanUnloadNow() == S_OK ? 0 : 1;
}
