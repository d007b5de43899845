#!/usr/bin/env python3
"""Writes the PDFs the text extraction tests read into the folder given."""
import pathlib
import sys

from script_pdf import ScriptPdf, TextRun

out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)

# Page 1: two lines of Courier 12 (the second with a double space and
# parentheses); page 2: only an image, as a scanned page has.
two_pages = ScriptPdf()
two_pages.add_page([TextRun(72, 700, 12, "Enter the GUARD."), TextRun(72, 686, 12, "To be,  or not (to) be")])
two_pages.add_page([], image=True)
(out / "two_pages.pdf").write_bytes(two_pages.to_bytes())

# A landscape A5 page whose single line sits 30 points from the bottom.
small = ScriptPdf()
small.add_page([TextRun(40, 30, 10, "Exeunt.")], width=595, height=420)
(out / "landscape.pdf").write_bytes(small.to_bytes())

# A two-page script and its revision with a line inserted at the top of page
# 1, which pushes the last line of page 1 over to page 2.
def script(lines_by_page):
    pdf = ScriptPdf()
    for lines in lines_by_page:
        pdf.add_page([TextRun(72, 700 - 20 * k, 12, text) for k, text in enumerate(lines)])
    return pdf.to_bytes()


(out / "script_old.pdf").write_bytes(script([["Enter the GUARD.", "To be or not to be"], ["Exeunt all."]]))
(out / "script_new.pdf").write_bytes(
    script([["A new first line is spoken.", "Enter the GUARD."], ["To be or not to be", "Exeunt all."]]))
