#!/usr/bin/python3
# The UNO contender of bench_pdf: converts documents to PDF through the UNO interface of a
# running LibreOffice (started with --accept=pipe,name=PIPE;urp;). Reads one document path a
# line from standard input and answers each with the milliseconds its conversion took; "ready"
# once connected.
#   office_uno.py PIPE OUTDIR
import os
import sys
import time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


pipe, outdir = sys.argv[1], sys.argv[2]
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
print("ready", flush=True)
for line in sys.stdin:
    document = line.rstrip("\n")
    start = time.monotonic()
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(document), "_blank", 0,
                                       (prop("Hidden", True), prop("ReadOnly", True)))
    pdf = os.path.join(outdir, os.path.splitext(os.path.basename(document))[0] + ".pdf")
    doc.storeToURL(uno.systemPathToFileUrl(pdf), (prop("FilterName", "writer_pdf_Export"),))
    doc.close(True)
    print("%.1f" % ((time.monotonic() - start) * 1000), flush=True)
