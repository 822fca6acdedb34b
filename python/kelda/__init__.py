"""Kelda from Python: reading and writing .xls workbooks, and the late-bound client of
the automation interface.

Data (over the plain C interface, with numpy; pandas for the frames):

    with kelda.open_workbook("q1.xls") as book:          # or the bytes of a file
        sheet = book.sheet_by_index(0)
        print(sheet.nrows, sheet.ncols, sheet.row_values(0))
    frame = kelda.read_excel("q1.xls")                    # as pandas.read_excel(engine="xlrd")
    kelda.to_excel(frame, "copy.xls")
    import kelda.dask                                      # many files on a Dask cluster

Automation:

Pure Python over ctypes and the C exports of libkelda.so:

    import kelda
    ctl = kelda.Dispatch("Kelda.KeldaCtrl.2")
    ctl.InitContent()
    sheet = kelda.Dispatch("Kelda.Worksheet")
    sheet.Name = "Data"
    ctl.Worksheets.Add(sheet)
    for ws in ctl.Worksheets:
        print(ws.Name)
    cell = ctl.Worksheets.Item(0).Cells.Item(3, 4)   # None where the place is empty

Members are reached as attributes; the type information tells a property (read at
once, assigned with `=`) from a method or an indexed property (called). An indexed
property is assigned with item syntax: `ctl.Colors[0] = 0x123456`. Optional
arguments may be left out. Read and Write also take their Password by keyword:

    ctl.Read("book.xls", password="secret")    # the default password is tried first
    ctl.Write("copy.xls", password="secret")   # RC4 CryptoAPI, 128-bit keys
    ctl.Read("old.xls", codepage=1251)         # 8-bit text of a file without CODEPAGE

Python cannot wipe a str, so a password passed from Python stays in the interpreter's memory
until it is collected. Errors raise kelda.AutomationError.

Read and Write answer False when the file cannot be read or written; a control
made with `Dispatch("Kelda.KeldaCtrl.2", exceptions=True)` raises kelda.ReadError
or kelda.WriteError instead, carrying the control's LastError sentence:

    ctl = kelda.Dispatch("Kelda.KeldaCtrl.2", exceptions=True)
    try:
        ctl.Read("page.xls")
    except kelda.ReadError as e:
        print(e.reason)   # page.xls: not a workbook: it is an HTML page (...)

The library is found through the KELDA_LIBRARY environment variable, next to
this package (the lib folder of the prefix it is installed in, or build/ beside
python/ in the source tree), or on the standard library paths.
"""
import ctypes
import os
from ctypes import POINTER, byref, c_int32, c_uint16, c_uint32, c_void_p

from . import _com
from ._com import VARIANT

__all__ = ["Dispatch", "AutomationError", "Missing", "library", "open_workbook", "read_excel",
           "to_excel", "Book", "Sheet", "Cell", "CellError", "KeldaError", "EncryptedError",
           "WrongPasswordError", "NotAWorkbookError", "NoSuchFileError", "FileError",
           "ReadError", "WriteError"]

# The data names load numpy (and pandas) only when first used, so that the automation
# client works without them.
_DATA_NAMES = {"open_workbook": "book", "Book": "book", "Sheet": "book", "Cell": "book",
               "CellError": "book", "read_excel": "frames", "to_excel": "frames",
               "KeldaError": "_capi", "EncryptedError": "_capi", "WrongPasswordError": "_capi",
               "NotAWorkbookError": "_capi", "NoSuchFileError": "_capi"}


def __getattr__(name):
    module = _DATA_NAMES.get(name)
    if module is None:
        raise AttributeError("module 'kelda' has no attribute %r" % name)
    import importlib
    value = getattr(importlib.import_module("." + module, __name__), name)
    globals()[name] = value
    return value


class AutomationError(Exception):
    """A failed call: hresult is Invoke's result; scode and description come from
    EXCEPINFO when the member raised an error (hresult DISP_E_EXCEPTION)."""

    def __init__(self, hresult, scode=0, description="", member=""):
        self.hresult = hresult & 0xFFFFFFFF
        self.scode = scode & 0xFFFFFFFF
        self.description = description
        self.member = member
        text = f"{member}: HRESULT 0x{self.hresult:08X}"
        if self.hresult == (_com.DISP_E_EXCEPTION & 0xFFFFFFFF):
            text += f", error 0x{self.scode:08X}: {description}"
        super().__init__(text)


class FileError(Exception):
    """Read or Write answered False; reason is the control's LastError sentence."""

    def __init__(self, reason):
        self.reason = reason
        super().__init__(reason)


class ReadError(FileError):
    """The file could not be read (no such file, not a workbook, encrypted, ...)."""


class WriteError(FileError):
    """The file could not be written."""


_FILE_ERRORS = {"Read": ReadError, "Write": WriteError}


class _MissingType:
    """An optional argument left out on purpose (passed as DISP_E_PARAMNOTFOUND)."""

    def __repr__(self):
        return "kelda.Missing"


Missing = _MissingType()

_lib = None


def _candidates():
    env = os.environ.get("KELDA_LIBRARY")
    if env:
        yield env
    here = os.path.dirname(os.path.abspath(__file__))
    # Installed: PREFIX/lib/python3/dist-packages/kelda or PREFIX/share/kelda/python/kelda;
    # in the source tree: python/kelda beside build/.
    for rel in ("../../..", "../../../../lib", "../../build"):
        for name in ("libkelda.so", "libkelda.so.0"):
            yield os.path.normpath(os.path.join(here, rel, name))
    yield "libkelda.so"
    yield "libkelda.so.0"


def library():
    """The loaded libkelda.so (loaded on first use)."""
    global _lib
    if _lib is None:
        errors = []
        for path in _candidates():
            if os.sep in path and not os.path.exists(path):
                continue
            try:
                lib = ctypes.CDLL(path)
                break
            except OSError as e:
                errors.append(str(e))
        else:
            raise OSError("libkelda.so not found; set KELDA_LIBRARY (" + "; ".join(errors) + ")")
        lib.SysAllocStringLen.restype = c_void_p
        lib.SysAllocStringLen.argtypes = [c_void_p, c_uint32]
        lib.SysFreeString.argtypes = [c_void_p]
        lib.SysStringLen.restype = c_uint32
        lib.SysStringLen.argtypes = [c_void_p]
        lib.VariantClear.argtypes = [POINTER(VARIANT)]
        lib.CLSIDFromProgID.argtypes = [c_void_p, POINTER(_com.GUID)]
        lib.DllGetClassObject.argtypes = [POINTER(_com.GUID), POINTER(_com.GUID), POINTER(c_void_p)]
        lib.DllCanUnloadNow.restype = c_int32
        _lib = lib
    return _lib


def _bstr(text):
    data = text.encode("utf-16-le")
    buf = ctypes.create_string_buffer(data, len(data) + 2)
    b = library().SysAllocStringLen(buf, len(data) // 2)
    if not b:
        raise MemoryError
    return b


def _from_bstr(b):
    if not b:
        return ""
    n = library().SysStringLen(b)
    return ctypes.string_at(b, n * 2).decode("utf-16-le", errors="surrogatepass")


def _wide(text):
    data = text.encode("utf-16-le") + b"\0\0"
    return ctypes.create_string_buffer(data, len(data))


def _to_variant(value, out):
    """Fills out (a cleared VARIANT) from a Python value."""
    if value is None:
        out.vt = _com.VT_EMPTY
    elif value is Missing:
        out.vt = _com.VT_ERROR
        out.scode = _com.DISP_E_PARAMNOTFOUND
    elif isinstance(value, bool):
        out.vt = _com.VT_BOOL
        out.boolVal = -1 if value else 0
    elif isinstance(value, int):
        if -(1 << 31) <= value < (1 << 31):
            out.vt = _com.VT_I4
            out.lVal = value
        elif -(1 << 63) <= value < (1 << 63):
            out.vt = _com.VT_I8
            out.llVal = value
        else:
            out.vt = _com.VT_R8
            out.dblVal = float(value)
    elif isinstance(value, float):
        out.vt = _com.VT_R8
        out.dblVal = value
    elif isinstance(value, str):
        out.vt = _com.VT_BSTR
        out.bstrVal = _bstr(value)
    elif isinstance(value, _Unknown):
        _com.method(value._ptr, 1, c_uint32)()  # AddRef: the VARIANT owns a reference
        out.vt = _com.VT_DISPATCH if isinstance(value, Object) else _com.VT_UNKNOWN
        out.punkVal = value._ptr
    else:
        raise TypeError(f"cannot pass {type(value).__name__} to the automation interface")


def _from_variant(v):
    """The Python value of a VARIANT; objects get a new reference of their own."""
    vt = v.vt
    if vt in (_com.VT_EMPTY, _com.VT_NULL):
        return None
    if vt == _com.VT_I2:
        return v.iVal
    if vt in (_com.VT_I4, _com.VT_INT):
        return v.lVal
    if vt in (_com.VT_UI4, _com.VT_UINT):
        return v.ulVal
    if vt == _com.VT_UI1:
        return v.bVal
    if vt == _com.VT_UI2:
        return v.uiVal
    if vt == _com.VT_I1:
        return v.cVal
    if vt == _com.VT_I8:
        return v.llVal
    if vt == _com.VT_UI8:
        return v.ullVal
    if vt in (_com.VT_R8, _com.VT_DATE):
        return v.dblVal
    if vt == _com.VT_R4:
        return v.fltVal
    if vt == _com.VT_CY:
        return v.llVal / 10000.0
    if vt == _com.VT_BOOL:
        return v.boolVal != 0
    if vt == _com.VT_BSTR:
        return _from_bstr(v.bstrVal)
    if vt == _com.VT_ERROR:
        return v.scode
    if vt in (_com.VT_DISPATCH, _com.VT_UNKNOWN):
        if not v.punkVal:
            return None
        _com.method(v.punkVal, 1, c_uint32)()  # AddRef for the wrapper
        return (Object if vt == _com.VT_DISPATCH else _Unknown)(v.punkVal)
    if vt == _com.VT_ARRAY | _com.VT_VARIANT:
        return _from_array(v.punkVal)
    raise TypeError(f"unsupported VARIANT type {vt}")


def _from_array(pointer):
    """An array of VARIANTs as tuples: a tuple of values for one dimension, a tuple of rows
    (each a tuple of values) for two, as Range.Value reaches Python elsewhere."""
    if not pointer:
        return ()
    a = ctypes.cast(pointer, ctypes.POINTER(_com.SAFEARRAY)).contents
    if a.cDims not in (1, 2):
        raise TypeError(f"unsupported array of {a.cDims} dimensions")
    counts = [a.rgsabound[a.cDims - 1 - d].cElements for d in range(a.cDims)]
    n = counts[0] * (counts[1] if a.cDims == 2 else 1)
    items = (_com.VARIANT * n).from_address(a.pvData) if n else []
    values = [_from_variant(x) for x in items]
    if a.cDims == 1:
        return tuple(values)
    rows = counts[0]
    return tuple(tuple(values[r::rows]) for r in range(rows))


class _Unknown:
    """An IUnknown reference, released when Python drops it."""

    def __init__(self, ptr):
        object.__setattr__(self, "_ptr", ptr)

    def _query(self, iid):
        out = c_void_p()
        hr = _com.method(self._ptr, 0, _com.HRESULT, POINTER(_com.GUID), POINTER(c_void_p))(
            byref(iid), byref(out))
        if hr != _com.S_OK:
            raise AutomationError(hr, member="QueryInterface")
        return out.value

    def __del__(self):
        ptr = self.__dict__.get("_ptr")
        if ptr and _lib is not None:
            _com.method(ptr, 2, c_uint32)()
            object.__setattr__(self, "_ptr", None)

    def __eq__(self, other):
        return isinstance(other, _Unknown) and self._identity() == other._identity()

    def __hash__(self):
        return hash(self._identity())

    def _identity(self):
        unk = self._query(_com.IID_IUnknown)
        _com.method(unk, 2, c_uint32)()
        return unk


# The parameter names of the methods that take arguments by keyword (the type information
# carries no parameter names), by lower-case member name.
_PARAMETERS = {
    "read": ("filename", "password", "codepage"),
    "write": ("filename", "password"),
}


def _positional(member, args, named):
    """args with the keyword arguments put in their places (Missing in the gaps)."""
    names = _PARAMETERS.get(member.lower(), ())
    places = list(args)
    for key, value in named.items():
        if key.lower() not in names:
            raise TypeError(f"{member}() takes no argument named {key!r}")
        at = names.index(key.lower())
        if at < len(args):
            raise TypeError(f"{member}() got {key!r} both by position and by name")
        places.extend([Missing] * (at + 1 - len(places)))
        places[at] = value
    return tuple(places)


class _Member:
    """A member to call: a method or an indexed property (item syntax assigns it)."""

    def __init__(self, obj, name, dispid):
        self._obj, self._name, self._dispid = obj, name, dispid

    def __call__(self, *args, **named):
        if named:
            args = _positional(self._name, args, named)
        result = self._obj._invoke(self._dispid, _com.DISPATCH_METHOD | _com.DISPATCH_PROPERTYGET,
                                   args, self._name)
        error = _FILE_ERRORS.get(self._name)
        if result is False and error and self._obj._exceptions:
            raise error(self._obj.LastError)
        return result

    def __getitem__(self, index):
        return self(*(index if isinstance(index, tuple) else (index,)))

    def __setitem__(self, index, value):
        index = index if isinstance(index, tuple) else (index,)
        self._obj._invoke(self._dispid, _com.DISPATCH_PROPERTYPUT, index + (value,), self._name)


class Object(_Unknown):
    """An IDispatch reference driven late-bound by name."""

    def __init__(self, ptr, exceptions=False):
        super().__init__(ptr)
        object.__setattr__(self, "_ids", {})
        object.__setattr__(self, "_kinds", None)
        object.__setattr__(self, "_exceptions", exceptions)

    def _dispid(self, name):
        ids = self._ids
        if name not in ids:
            text = _wide(name)
            names = (c_void_p * 1)(ctypes.cast(text, c_void_p))
            dispid = c_int32(_com.DISPID_UNKNOWN)
            hr = _com.method(self._ptr, 5, _com.HRESULT, POINTER(_com.GUID), c_void_p, c_uint32,
                             c_uint32, POINTER(c_int32))(byref(_com.IID_NULL), names, 1, 0,
                                                         byref(dispid))
            if hr != _com.S_OK:
                raise AttributeError(f"no member {name!r}")
            ids[name] = dispid.value
        return ids[name]

    def _member_kinds(self):
        """DISPID -> (invoke kinds, parameter count of the get or method), from the type information."""
        if self._kinds is None:
            kinds = {}
            info = c_void_p()
            hr = _com.method(self._ptr, 4, _com.HRESULT, c_uint32, c_uint32, POINTER(c_void_p))(
                0, 0, byref(info))
            if hr == _com.S_OK and info.value:
                ti = info.value
                attr = POINTER(_com.TYPEATTR)()
                if _com.method(ti, 3, _com.HRESULT, POINTER(POINTER(_com.TYPEATTR)))(byref(attr)) == 0:
                    for i in range(attr.contents.cFuncs):
                        fd = POINTER(_com.FUNCDESC)()
                        if _com.method(ti, 5, _com.HRESULT, c_uint32,
                                       POINTER(POINTER(_com.FUNCDESC)))(i, byref(fd)) != 0:
                            continue
                        f = fd.contents
                        flags, params = kinds.get(f.memid, (0, 0))
                        if f.invkind != _com.DISPATCH_PROPERTYPUT:
                            params = f.cParams - f.cParamsOpt
                        kinds[f.memid] = (flags | f.invkind, params)
                        _com.method(ti, 20, None, c_void_p)(fd)
                    _com.method(ti, 19, None, c_void_p)(attr)
                _com.method(ti, 2, c_uint32)()
            object.__setattr__(self, "_kinds", kinds)
        return self._kinds

    def _invoke(self, dispid, flags, args, member):
        n = len(args)
        raw = (VARIANT * max(n, 1))()
        try:
            for i, value in enumerate(reversed(args)):
                _to_variant(value, raw[i])
            named = c_int32(_com.DISPID_PROPERTYPUT)
            params = _com.DISPPARAMS(raw, None, n, 0)
            if flags & _com.DISPATCH_PROPERTYPUT:
                params.rgdispidNamedArgs = ctypes.pointer(named)
                params.cNamedArgs = 1
            result = VARIANT()
            excep = _com.EXCEPINFO()
            arg_err = c_uint32()
            hr = _com.method(self._ptr, 6, _com.HRESULT, c_int32, POINTER(_com.GUID), c_uint32,
                             c_uint16, POINTER(_com.DISPPARAMS), POINTER(VARIANT),
                             POINTER(_com.EXCEPINFO), POINTER(c_uint32))(
                dispid, byref(_com.IID_NULL), 0, flags, byref(params), byref(result),
                byref(excep), byref(arg_err))
            if hr != _com.S_OK:
                description = _from_bstr(excep.bstrDescription)
                lib = library()
                for b in (excep.bstrSource, excep.bstrDescription, excep.bstrHelpFile):
                    lib.SysFreeString(b)
                raise AutomationError(hr, excep.scode, description, member)
            try:
                return _from_variant(result)
            finally:
                library().VariantClear(byref(result))
        finally:
            lib = library()
            for i in range(n):
                lib.VariantClear(byref(raw[i]))

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        dispid = self._dispid(name)
        flags, params = self._member_kinds().get(dispid, (_com.DISPATCH_METHOD, 0))
        if flags & _com.DISPATCH_PROPERTYGET and not flags & _com.DISPATCH_METHOD and params == 0:
            return self._invoke(dispid, _com.DISPATCH_PROPERTYGET, (), name)
        return _Member(self, name, dispid)

    def __setattr__(self, name, value):
        self._invoke(self._dispid(name), _com.DISPATCH_PROPERTYPUT, (value,), name)

    def __call__(self, *args):
        """The default member (Item of a collection)."""
        return self._invoke(0, _com.DISPATCH_METHOD | _com.DISPATCH_PROPERTYGET, args, "Item")

    def __iter__(self):
        enum = self._invoke(_com.DISPID_NEWENUM,
                            _com.DISPATCH_METHOD | _com.DISPATCH_PROPERTYGET, (), "_NewEnum")
        if enum is None:
            return
        ptr = enum._query(_com.IID_IEnumVARIANT)
        try:
            nxt = _com.method(ptr, 3, _com.HRESULT, c_uint32, POINTER(VARIANT), POINTER(c_uint32))
            while True:
                v = VARIANT()
                got = c_uint32()
                hr = nxt(1, byref(v), byref(got))
                if got.value == 0:
                    break
                try:
                    yield _from_variant(v)
                finally:
                    library().VariantClear(byref(v))
                if hr != _com.S_OK:
                    break
        finally:
            _com.method(ptr, 2, c_uint32)()


def Dispatch(prog_id, exceptions=False):
    """A new object of a creatable class, by its ProgID ("Kelda.KeldaCtrl.2", ...). With
    exceptions=True, a Read or Write that answers False raises ReadError or WriteError."""
    lib = library()
    clsid = _com.GUID()
    hr = lib.CLSIDFromProgID(_wide(prog_id), byref(clsid))
    if hr != _com.S_OK:
        raise AutomationError(hr, member=f"CLSIDFromProgID({prog_id!r})")
    factory = c_void_p()
    hr = lib.DllGetClassObject(byref(clsid), byref(_com.IID_IClassFactory), byref(factory))
    if hr != _com.S_OK:
        raise AutomationError(hr, member="DllGetClassObject")
    out = c_void_p()
    try:
        hr = _com.method(factory.value, 3, _com.HRESULT, c_void_p, POINTER(_com.GUID),
                         POINTER(c_void_p))(None, byref(_com.IID_IDispatch), byref(out))
    finally:
        _com.method(factory.value, 2, c_uint32)()
    if hr != _com.S_OK:
        raise AutomationError(hr, member="CreateInstance")
    return Object(out.value, exceptions)


def can_unload():
    """True when no object of the library is alive (DllCanUnloadNow)."""
    return library().DllCanUnloadNow() == _com.S_OK
