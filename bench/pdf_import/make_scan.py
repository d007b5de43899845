"""Writes a scanned script for the PDF import benchmark: colour page scans
(paper with grain, lines of dark "text" marks) saved as JPEG the way
scanner software does (4:2:0) and wrapped one page each by img2pdf.

usage: make_scan.py OUT.pdf [PAGES] [WIDTH] [HEIGHT] [QUALITY]
"""
import io
import random
import sys

import img2pdf
from PIL import Image, ImageChops, ImageDraw


def page(width, height, seed):
    rng = random.Random(seed)
    grain = Image.effect_noise((width, height), 28).point(lambda v: 222 + v // 12)
    ink = Image.effect_noise((width, height), 40).point(lambda v: 30 + v // 5)
    mask = Image.new("L", (width, height), 0)
    draw = ImageDraw.Draw(mask)
    y = 160
    while y < height - 200:
        x = 180 + rng.randrange(0, 300)
        while x < width - 200:
            word = rng.randrange(40, 220)
            draw.rectangle([x, y, min(x + word, width - 180), y + 26], fill=255)
            x += word + rng.randrange(18, 40)
        y += rng.choice((48, 48, 48, 96))
    grey = Image.composite(ink, grain, mask)
    tint = ImageChops.add(grey, Image.new("L", (width, height), 6))
    return Image.merge("RGB", (tint, grey, ImageChops.subtract(grey, Image.new("L", (width, height), 8))))


def main():
    out = sys.argv[1]
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    width = int(sys.argv[3]) if len(sys.argv) > 3 else 2500
    height = int(sys.argv[4]) if len(sys.argv) > 4 else 3300
    quality = int(sys.argv[5]) if len(sys.argv) > 5 else 85
    jpegs = []
    for index in range(pages):
        buffer = io.BytesIO()
        page(width, height, index).save(buffer, "JPEG", quality=quality, subsampling=2, dpi=(300, 300))
        jpegs.append(buffer.getvalue())
    with open(out, "wb") as f:
        f.write(img2pdf.convert(jpegs))


if __name__ == "__main__":
    main()
