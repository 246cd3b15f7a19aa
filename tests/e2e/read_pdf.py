#!/usr/bin/python3
"""Reads a PDF back with pikepdf and prints what a filing needs, one "key<TAB>value" a line:
the pages and their sizes, the document information, the XMP metadata, the tags, the language,
the viewer's title setting and the outline ("outline<TAB>depth<TAB>title<TAB>page")."""
import sys
import xml.etree.ElementTree as ET

import pikepdf

NS = {
    "rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
    "dc": "http://purl.org/dc/elements/1.1/",
    "pdf": "http://ns.adobe.com/pdf/1.3/",
    "pdfaid": "http://www.aiim.org/pdfa/ns/id/",
    "pdfuaid": "http://www.aiim.org/pdfua/ns/id/",
}


def say(key, value):
    print(f"{key}\t{value}")


def main(path):
    pdf = pikepdf.open(path)
    root = pdf.Root
    say("pages", len(pdf.pages))
    sizes = {tuple(round(float(v)) for v in page.MediaBox) for page in pdf.pages}
    say("sizes", " ".join(f"{s[2] - s[0]}x{s[3] - s[1]}" for s in sorted(sizes)))
    for key in ("Title", "Author", "Subject", "Keywords", "Producer", "CreationDate"):
        value = pdf.docinfo.get("/" + key)
        say("info." + key, "" if value is None else str(value))
    mark = root.get("/MarkInfo")
    say("marked", bool(mark is not None and mark.get("/Marked")))
    say("structtree", "/StructTreeRoot" in root)
    say("lang", str(root.get("/Lang", "")))
    prefs = root.get("/ViewerPreferences")
    say("displaydoctitle", bool(prefs is not None and prefs.get("/DisplayDocTitle")))
    if "/Metadata" in root:
        xmp = ET.fromstring(root.Metadata.read_bytes().decode("utf-8").split("?>", 1)[1].rsplit("<?xpacket", 1)[0])
        for name in ("dc:title", "dc:creator", "dc:description"):
            item = xmp.find(f".//{name}//rdf:li", NS)
            say("xmp." + name, "" if item is None else item.text or "")
        for name in ("pdf:Producer", "pdf:Keywords", "pdfaid:part", "pdfaid:conformance", "pdfuaid:part"):
            item = xmp.find(f".//{name}", NS)
            say("xmp." + name, "" if item is None else item.text or "")
    pages = {page.objgen: n for n, page in enumerate(pdf.pages)}
    with pdf.open_outline() as outline:
        def walk(items, depth):
            for item in items:
                dest = item.destination
                page = pages.get(dest[0].objgen, -1) if dest is not None else -1
                say("outline", f"{depth}\t{item.title}\t{page}")
                walk(item.children, depth + 1)
        walk(outline.root, 0)


if __name__ == "__main__":
    main(sys.argv[1])
