"""Opens an .xls file in LibreOffice (headless, through UNO) and prints what it holds.

usage: libreoffice_open.py FILE PROFILE_DIR   (the password, if any, in KELDA_TEST_PASSWORD)
Prints "sheet<TAB>index<TAB>name" and "cell<TAB>sheet<TAB>row<TAB>col<TAB>value" for every
non-empty cell of each sheet's used area (numbers and texts as Python writes them), or "error<TAB>why" when the file does not open.
"""
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


path, profile = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
pipe = "kelda_crypto_%d" % os.getpid()
office = subprocess.Popen(
    ["soffice", "--headless", "--invisible", "--nologo", "--norestore",
     "-env:UserInstallation=file://" + profile, "--accept=pipe,name=%s;urp;" % pipe],
    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    resolver = uno.getComponentContext().ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", uno.getComponentContext())
    for _ in range(120):
        try:
            context = resolver.resolve(
                "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.5)
    else:
        print("error\tLibreOffice did not start")
        sys.exit(1)
    desktop = context.ServiceManager.createInstanceWithContext(
        "com.sun.star.frame.Desktop", context)
    args = [prop("Hidden", True)]
    if os.environ.get("KELDA_TEST_PASSWORD"):
        args.append(prop("Password", os.environ["KELDA_TEST_PASSWORD"]))
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                           tuple(args))
    except Exception as e:
        doc = None
        print("error\t%s" % type(e).__name__)
    if doc is None or not hasattr(doc, "Sheets"):
        print("error\tnot opened")
    else:
        sheets = doc.Sheets
        for s in range(sheets.Count):
            sheet = sheets.getByIndex(s)
            print("sheet\t%d\t%s" % (s, sheet.Name))
            cursor = sheet.createCursor()
            cursor.gotoEndOfUsedArea(False)
            end = cursor.RangeAddress
            rows = sheet.getCellRangeByPosition(0, 0, end.EndColumn, end.EndRow).DataArray
            for r, row in enumerate(rows):
                for c, value in enumerate(row):
                    if value != "":
                        print("cell\t%d\t%d\t%d\t%r" % (s, r, c, value))
        doc.close(True)
    try:
        desktop.terminate()
    except Exception:
        pass
finally:
    try:
        office.wait(timeout=30)
    except subprocess.TimeoutExpired:
        office.kill()
