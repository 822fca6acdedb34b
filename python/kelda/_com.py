"""The binary shape of the automation interface, declared for ctypes."""
import ctypes
from ctypes import (POINTER, Structure, Union, c_double, c_float, c_int16, c_int32, c_int64,
                    c_int8, c_uint16, c_uint32, c_uint64, c_uint8, c_void_p)

HRESULT = c_int32


class GUID(Structure):
    _fields_ = [("Data1", c_uint32), ("Data2", c_uint16), ("Data3", c_uint16),
                ("Data4", c_uint8 * 8)]

    @classmethod
    def parse(cls, text):
        text = text.strip("{}")
        parts = text.split("-")
        g = cls()
        g.Data1 = int(parts[0], 16)
        g.Data2 = int(parts[1], 16)
        g.Data3 = int(parts[2], 16)
        tail = bytes.fromhex(parts[3] + parts[4])
        for i in range(8):
            g.Data4[i] = tail[i]
        return g


IID_NULL = GUID()
IID_IUnknown = GUID.parse("00000000-0000-0000-C000-000000000046")
IID_IDispatch = GUID.parse("00020400-0000-0000-C000-000000000046")
IID_IEnumVARIANT = GUID.parse("00020404-0000-0000-C000-000000000046")
IID_IClassFactory = GUID.parse("00000001-0000-0000-C000-000000000046")

VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR = 0, 1, 2, 3, 4, 5, 6, 7, 8
VT_DISPATCH, VT_ERROR, VT_BOOL, VT_VARIANT, VT_UNKNOWN = 9, 10, 11, 12, 13
VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT, VT_VOID = (16, 17, 18, 19, 20, 21,
                                                                          22, 23, 24)
VT_ARRAY, VT_BYREF = 0x2000, 0x4000

DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT = 1, 2, 4
DISPID_PROPERTYPUT = -3
DISPID_NEWENUM = -4
DISPID_UNKNOWN = -1

S_OK, S_FALSE = 0, 1
DISP_E_EXCEPTION = 0x80020009 - (1 << 32)
DISP_E_PARAMNOTFOUND = 0x80020004 - (1 << 32)


class _Value(Union):
    _fields_ = [("llVal", c_int64), ("ullVal", c_uint64), ("lVal", c_int32), ("ulVal", c_uint32),
                ("iVal", c_int16), ("uiVal", c_uint16), ("cVal", c_int8), ("bVal", c_uint8),
                ("fltVal", c_float), ("dblVal", c_double), ("boolVal", c_int16),
                ("scode", c_int32), ("bstrVal", c_void_p), ("punkVal", c_void_p),
                ("record", c_void_p * 2)]


class VARIANT(Structure):
    _anonymous_ = ("v",)
    _fields_ = [("vt", c_uint16), ("wReserved1", c_uint16), ("wReserved2", c_uint16),
                ("wReserved3", c_uint16), ("v", _Value)]


assert ctypes.sizeof(VARIANT) == 24


class SAFEARRAYBOUND(Structure):
    _fields_ = [("cElements", c_uint32), ("lLbound", ctypes.c_int32)]


class SAFEARRAY(Structure):
    """An array of VARIANTs: the left-most index varies fastest, and rgsabound holds the
    right-most dimension first."""
    _fields_ = [("cDims", c_uint16), ("fFeatures", c_uint16), ("cbElements", c_uint32),
                ("cLocks", c_uint32), ("pvData", c_void_p), ("rgsabound", SAFEARRAYBOUND * 2)]


class DISPPARAMS(Structure):
    _fields_ = [("rgvarg", POINTER(VARIANT)), ("rgdispidNamedArgs", POINTER(c_int32)),
                ("cArgs", c_uint32), ("cNamedArgs", c_uint32)]


class EXCEPINFO(Structure):
    _fields_ = [("wCode", c_uint16), ("wReserved", c_uint16), ("bstrSource", c_void_p),
                ("bstrDescription", c_void_p), ("bstrHelpFile", c_void_p),
                ("dwHelpContext", c_uint32), ("pvReserved", c_void_p),
                ("pfnDeferredFillIn", c_void_p), ("scode", c_int32)]


class TYPEDESC(Structure):
    _fields_ = [("lptdesc", c_void_p), ("vt", c_uint16)]


class ELEMDESC(Structure):
    _fields_ = [("tdesc", TYPEDESC), ("reserved", c_void_p), ("wFlags", c_uint16)]


class FUNCDESC(Structure):
    _fields_ = [("memid", c_int32), ("lprgscode", c_void_p),
                ("lprgelemdescParam", POINTER(ELEMDESC)), ("funckind", c_int32),
                ("invkind", c_int32), ("callconv", c_int32), ("cParams", c_int16),
                ("cParamsOpt", c_int16), ("oVft", c_int16), ("cScodes", c_int16),
                ("elemdescFunc", ELEMDESC), ("wFuncFlags", c_uint16)]


class TYPEATTR(Structure):
    _fields_ = [("guid", GUID), ("lcid", c_uint32), ("dwReserved", c_uint32),
                ("memidConstructor", c_int32), ("memidDestructor", c_int32),
                ("lpstrSchema", c_void_p), ("cbSizeInstance", c_uint32), ("typekind", c_int32),
                ("cFuncs", c_uint16), ("cVars", c_uint16), ("cImplTypes", c_uint16),
                ("cbSizeVft", c_uint16), ("cbAlignment", c_uint16), ("wTypeFlags", c_uint16),
                ("wMajorVerNum", c_uint16), ("wMinorVerNum", c_uint16), ("tdescAlias", TYPEDESC),
                ("idldescType", c_void_p * 2)]


def method(obj, index, restype, *argtypes):
    """The index-th function of an interface's table, bound to obj (a pointer value)."""
    vtbl = ctypes.cast(obj, POINTER(c_void_p))[0]
    fn = ctypes.cast(vtbl, POINTER(c_void_p))[index]
    proto = ctypes.CFUNCTYPE(restype, c_void_p, *argtypes)
    return lambda *args: proto(fn)(obj, *args)
