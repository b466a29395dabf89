#!/usr/bin/env python3
"""Writes the hostile documents whose cost bench/README.md gives: small files that inflate to
markup built to exhaust memory, time or the stack.

    bench/make_hostile_documents.py FOLDER
"""
import os
import sys
import zipfile

WORD = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
RELATIONSHIPS = (
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
    'Target="word/document.xml"/></Relationships>')


def write(path, pieces):
    """A package whose main document is the concatenation of pieces (streamed, never held whole)."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as package:
        package.writestr("[Content_Types].xml", CONTENT_TYPES)
        package.writestr("_rels/.rels", RELATIONSHIPS)
        with package.open("word/document.xml", "w", force_zip64=True) as part:
            part.write(f'<w:document xmlns:w="{WORD}" '
                       'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><w:body>'.encode())
            for piece, times in pieces:
                chunk = piece.encode() * max(1, min(times, (1 << 20) // max(1, len(piece))))
                done = 0
                while done < times:
                    step = min(times - done, len(chunk) // len(piece))
                    part.write(chunk[: step * len(piece)])
                    done += step
            part.write(b"</w:body></w:document>")
    print(f"{path}: {os.path.getsize(path):,} bytes")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    mb = 1 << 20
    # 256 MB (less 4 kB) of empty elements in one paragraph.
    write(os.path.join(folder, "empty-elements.docx"), [("<w:p>", 1), ("<a/>", 64 * mb - 1024), ("</w:p>", 1)])
    # One paragraph of 200 million characters, beginning with an anchor.
    write(os.path.join(folder, "long-paragraph.docx"),
          [("<w:p><w:r><w:t>&lt;q1&gt; ", 1), ("a", 200 * mb), ("</w:t></w:r></w:p>", 1)])
    # 200 MB of paragraphs that hold every character of every anchor and no anchor.
    near = "<w:p><w:r><w:t>&lt;q1234567890 &gt;</w:t></w:r></w:p>"
    write(os.path.join(folder, "near-matches.docx"), [(near, 200 * mb // len(near))])
    # 50,000 nested hyperlinks, content controls and alternative content around an anchor.
    for name, open_, close in (
            ("deep-hyperlinks", "<w:hyperlink>", "</w:hyperlink>"),
            ("deep-content-controls", "<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>"),
            ("deep-alternative-content", "<mc:AlternateContent><mc:Choice>", "</mc:Choice></mc:AlternateContent>")):
        write(os.path.join(folder, name + ".docx"),
              [("<w:p>", 1), (open_, 50000), ("<w:r><w:t>&lt;q1&gt;</w:t></w:r>", 1), (close, 50000), ("</w:p>", 1)])


if __name__ == "__main__":
    main()
