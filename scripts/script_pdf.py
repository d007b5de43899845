"""Writes small PDFs of text set in Courier at known places, for the text
extraction tests and the cue-migration benchmark. Courier is one of the
standard fonts every PDF reader carries, and each of its glyphs is 0.6 em
wide, so where every word lands is known without font metrics.

    pdf = ScriptPdf()
    pdf.add_page([TextRun(72, 700, 12, "Enter the GUARD.")], width=612, height=792)
    open("out.pdf", "wb").write(pdf.to_bytes())
"""
from dataclasses import dataclass, field
from typing import List

COURIER_ADVANCE = 0.6  # of the font size, for every glyph


@dataclass
class TextRun:
    x: float  # left edge of the first glyph, points from the left
    baseline: float  # points from the bottom of the page
    size: float
    text: str  # Latin-1


@dataclass
class _Page:
    width: float
    height: float
    runs: List[TextRun]
    image: bool


def _number(value):
    text = f"{value:.3f}".rstrip("0").rstrip(".")
    return text if text not in ("", "-0") else "0"


def _literal(text):
    data = text.encode("latin-1")
    return b"(" + data.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)") + b")"


def run_width(run: TextRun) -> float:
    return COURIER_ADVANCE * run.size * len(run.text)


@dataclass
class ScriptPdf:
    pages: List[_Page] = field(default_factory=list)

    def add_page(self, runs, width=612.0, height=792.0, image=False):
        """A page with the runs; with `image`, a grey square drawn as an
        image as well (a page of a scanned script has only that)."""
        self.pages.append(_Page(width, height, list(runs), image))

    def _content(self, page):
        parts = []
        if page.image:
            parts.append(b"q 100 0 0 100 72 400 cm /Im1 Do Q")
        for run in page.runs:
            parts.append(
                b"BT /F1 " + _number(run.size).encode() + b" Tf " + _number(run.x).encode() + b" "
                + _number(run.baseline).encode() + b" Td " + _literal(run.text) + b" Tj ET"
            )
        return b"\n".join(parts)

    def to_bytes(self):
        objects = {}  # number -> body
        font, image, pages_root = 3, 4, 2
        objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
        objects[font] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"
        pixels = bytes([128]) * 16
        objects[image] = (
            b"<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length "
            + str(len(pixels)).encode() + b" >>\nstream\n" + pixels + b"\nendstream"
        )
        kids = []
        number = 5
        for page in self.pages:
            content = self._content(page)
            objects[number] = b"<< /Length " + str(len(content)).encode() + b" >>\nstream\n" + content + b"\nendstream"
            objects[number + 1] = (
                b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + _number(page.width).encode() + b" "
                + _number(page.height).encode() + b"] /Contents " + str(number).encode()
                + b" 0 R /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >> >>"
            )
            kids.append(number + 1)
            number += 2
        objects[pages_root] = (
            b"<< /Type /Pages /Kids [" + b" ".join(f"{k} 0 R".encode() for k in kids) + b"] /Count "
            + str(len(kids)).encode() + b" >>"
        )
        out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        offsets = {}
        for n in sorted(objects):
            offsets[n] = len(out)
            out += f"{n} 0 obj\n".encode() + objects[n] + b"\nendobj\n"
        xref = len(out)
        count = max(objects) + 1
        out += f"xref\n0 {count}\n".encode() + b"0000000000 65535 f \n"
        for n in range(1, count):
            out += f"{offsets[n]:010d} 00000 n \n".encode()
        out += f"trailer\n<< /Size {count} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
        return bytes(out)
