"""Reads a CSV file back the way its consumers do, for the CSV export's tests.

usage: csv_readback.py FILE.csv FILE.fods
Prints JSON: {"csv": rows read by Python's csv module,
              "sheet": rows of [text, formula or null] as LibreOffice imported them}.
"""
import csv
import json
import sys
import xml.etree.ElementTree as ET

TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
TEXT_P = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}p"


def csv_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return [row for row in csv.reader(f)]


def sheet_rows(path):
    rows = []
    for row in ET.parse(path).getroot().iter(TABLE + "table-row"):
        cells = []
        for cell in row:
            if cell.tag != TABLE + "table-cell":
                continue
            text = "\n".join("".join(p.itertext()) for p in cell.findall(TEXT_P))
            repeat = int(cell.get(TABLE + "number-columns-repeated", "1"))
            cells.extend([[text, cell.get(TABLE + "formula")]] * min(repeat, 64))
        # The sheet pads rows with empty cells; the CSV's rows end at their last field.
        while cells and cells[-1] == ["", None]:
            cells.pop()
        rows.append(cells)
    return rows


print(json.dumps({"csv": csv_rows(sys.argv[1]), "sheet": sheet_rows(sys.argv[2])}))
