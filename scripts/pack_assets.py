#!/usr/bin/env python3
"""Packs the built pages into one blob that the assembler embeds with
.incbin, plus a C++ table of (path, MIME type, offset, size)."""
import pathlib, sys

MIME = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8", ".css": "text/css; charset=utf-8",
    ".json": "application/json", ".wasm": "application/wasm", ".svg": "image/svg+xml",
    ".png": "image/png", ".jpg": "image/jpeg", ".ico": "image/x-icon",
    ".woff2": "font/woff2", ".woff": "font/woff", ".ttf": "font/ttf",
    ".map": "application/json", ".txt": "text/plain; charset=utf-8",
    ".pdf": "application/pdf", ".bcmap": "application/octet-stream",
    ".pfb": "application/octet-stream",
}

def cxx_string(text: str) -> str:
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'

def main() -> None:
    dist, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    rows, blob = [], bytearray()
    files = [p for p in dist.rglob("*") if p.is_file()] if dist.is_dir() else []
    # Sorted by URL path, byte-wise: the core looks paths up by binary search.
    named = sorted((("/" + p.relative_to(dist).as_posix()).encode(), p) for p in files)
    for rel_bytes, path in named:
        data = path.read_bytes()
        rel = rel_bytes.decode()
        mime = MIME.get(path.suffix.lower(), "application/octet-stream")
        rows.append(f"{{{cxx_string(rel)}, {cxx_string(mime)}, {len(blob)}u, {len(data)}u}},")
        blob += data
        blob += b"\0" * (-len(blob) % 16)
    (out / "assets.bin").write_bytes(bytes(blob) or b"\0")
    (out / "assets_index.inc").write_text("\n".join(rows) + "\n")
    (out / "assets_blob.S").write_text(f"""\
    .section .rodata
    .global orvelle_assets_blob
    .balign 16
orvelle_assets_blob:
    .incbin "{(out / 'assets.bin').as_posix()}"
    .global orvelle_assets_blob_end
orvelle_assets_blob_end:
    .section .note.GNU-stack,"",@progbits
""")

if __name__ == "__main__":
    main()
