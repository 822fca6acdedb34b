"""Decrypts an .xls file with msoffcrypto-tool and writes its Workbook stream.

usage: msoffcrypto_stream.py IN OUT   (the password in the environment, KELDA_TEST_PASSWORD)
Exit status 3 when msoffcrypto-tool does not support the file's encryption.
"""
import io
import os
import sys

import msoffcrypto
import olefile

try:
    source = msoffcrypto.OfficeFile(open(sys.argv[1], "rb"))
    source.load_key(password=os.environ["KELDA_TEST_PASSWORD"])
    plain = io.BytesIO()
    source.decrypt(plain)
except Exception as e:  # the version in Debian 12 refuses XOR obfuscation and BIFF5
    print(e)
    sys.exit(3)
with open(sys.argv[2], "wb") as out:
    out.write(olefile.OleFileIO(plain.getvalue()).openstream("Workbook").read())
