// Reading, copying and writing PDFs whose streams keep pointing into the
// source's bytes. The writer library copies every stream's bytes when it
// reads a file, again when it copies a page into another document, and a
// third time when it saves: for a scanned script of hundreds of megabytes of
// page images that is several copies of the whole file in the page's memory.
// Here the streams are views into the bytes read (which must not change
// afterwards) and the saved file is a list of parts, the page images among
// them as those same views.
import {
  PDFArray,
  PDFContentStream,
  PDFDocument,
  PDFEmbeddedPage,
  type PDFHeader,
  PDFName,
  PDFObjectCopier,
  PDFPage,
  PDFPageEmbedder,
  PDFParser,
  ParseSpeeds,
  PDFRawStream,
  PDFStreamWriter,
  type PDFTrailer,
  type PDFContext,
  type PDFObject,
  type PDFRef,
  type PDFStream,
} from "pdf-lib";

type Sliceable = { slice(start: number, end: number): Uint8Array };
type DocumentConstructor = new (context: PDFContext, ignoreEncryption: boolean, updateMetadata: boolean) => PDFDocument;

// As PDFDocument.load(bytes, { updateMetadata: false }), with every stream's
// contents a view into `bytes`.
export async function loadSharingBytes(bytes: Uint8Array): Promise<PDFDocument> {
  const parser = PDFParser.forBytesWithOptions(bytes, ParseSpeeds.Slow);
  const stream = (parser as unknown as { bytes: Sliceable & { bytes: Uint8Array } }).bytes;
  stream.slice = (start, end) => stream.bytes.subarray(start, end);
  const context = await parser.parseDocument();
  return new (PDFDocument as unknown as DocumentConstructor)(context, false, false);
}

type StreamCopier = { traversedObjects: Map<PDFObject, PDFObject>; copyPDFStream: (stream: PDFStream) => PDFStream };

// As target.copyPages(source, indices), with the copied streams' contents
// shared with the source's instead of copied.
export async function copyPagesSharingBytes(target: PDFDocument, source: PDFDocument, indices: number[]): Promise<PDFPage[]> {
  await source.flush();
  const copier = PDFObjectCopier.for(source.context, target.context);
  const internals = copier as unknown as StreamCopier;
  const copyStream = internals.copyPDFStream;
  internals.copyPDFStream = (original) => {
    if (!(original instanceof PDFRawStream)) return copyStream(original);
    const known = internals.traversedObjects.get(original);
    if (known) return known as PDFStream;
    const copy = PDFRawStream.of(original.dict.clone(target.context), original.contents);
    internals.traversedObjects.set(original, copy);
    for (const [key, value] of original.dict.entries()) copy.dict.set(key, copier.copy(value));
    return copy;
  };
  const pages = source.getPages();
  return indices.map((index) => {
    const node = copier.copy(pages[index]!.node);
    return PDFPage.of(node, target.context.register(node), target);
  });
}

// The page's one content stream, or undefined when it has none or several.
function onlyContentStream(page: PDFPage): PDFRawStream | undefined {
  const contents = page.node.get(PDFName.of("Contents"));
  const resolved = contents && page.doc.context.lookup(contents);
  if (resolved instanceof PDFRawStream) return resolved;
  if (resolved instanceof PDFArray && resolved.size() === 1) {
    const only = resolved.lookup(0);
    if (only instanceof PDFRawStream) return only;
  }
  return undefined;
}

const STREAM_ENCODING = ["Filter", "DecodeParms"].map((key) => PDFName.of(key));

// As document.embedPage(page, box) for a page of `document`, with the page's
// content stream kept as it is (still encoded, its bytes shared): the
// library decodes it and compresses it again, which costs a scanned page
// several milliseconds, most of it the compressor's set-up. Pages drawn from
// several content streams go through the library.
export async function embedPageSharingBytes(
  document: PDFDocument,
  page: PDFPage,
  box: { left: number; bottom: number; right: number; top: number },
): Promise<PDFEmbeddedPage> {
  const contents = onlyContentStream(page);
  if (!contents) return document.embedPage(page, box);
  const embedder = await PDFPageEmbedder.for(page.node, box);
  const form = document.context.obj({
    Type: "XObject",
    Subtype: "Form",
    FormType: 1,
    BBox: [box.left, box.bottom, box.right, box.top],
    Matrix: embedder.transformationMatrix,
    Resources: page.node.Resources() ?? document.context.obj({}),
  });
  for (const key of STREAM_ENCODING) {
    const value = contents.dict.get(key);
    if (value) form.set(key, value);
  }
  // Registered here, not with the document's pages to embed when it is saved.
  return PDFEmbeddedPage.of(document.context.register(PDFRawStream.of(form, contents.contents)), document, embedder);
}

// Streams at least this long are written as the views they are.
const OWN_PART_BYTES = 64 << 10;
const BLOCK_BYTES = 1 << 20;

interface Serializable {
  sizeInBytes(): number;
  copyBytesInto(buffer: Uint8Array, offset: number): number;
}

// Collects the file: small pieces copied into blocks, large ones kept as they are.
class Parts {
  readonly list: Uint8Array[] = [];
  private block = new Uint8Array(0);
  private used = 0;

  private room(size: number): void {
    if (this.block.length - this.used >= size) return;
    this.flush();
    this.block = new Uint8Array(Math.max(BLOCK_BYTES, size));
  }

  private flush(): void {
    if (this.used > 0) this.list.push(this.block.subarray(0, this.used));
    this.block = this.block.subarray(this.used);
    this.used = 0;
  }

  text(text: string): void {
    this.room(text.length);
    for (let i = 0; i < text.length; i++) this.block[this.used++] = text.charCodeAt(i);
  }

  object(object: Serializable): void {
    this.room(object.sizeInBytes());
    this.used += object.copyBytesInto(this.block, this.used);
  }

  view(bytes: Uint8Array): void {
    this.flush();
    this.list.push(bytes);
  }

  done(): Uint8Array[] {
    this.flush();
    return this.list;
  }
}

type FileLayout = { header: PDFHeader; indirectObjects: [PDFRef, PDFObject][]; trailer: PDFTrailer };

type Compressible = { encode: boolean; contentsCache: { invalidate(): void } };

// The drawn content streams written as they are: beside the page images they
// are small, and compressing each costs more time than its bytes save (most
// of it the compressor's set-up).
function leaveContentStreamsUncompressed(document: PDFDocument): void {
  for (const [, object] of document.context.enumerateIndirectObjects()) {
    if (!(object instanceof PDFContentStream)) continue;
    const stream = object as unknown as Compressible;
    if (!stream.encode) continue;
    stream.encode = false;
    stream.contentsCache.invalidate();
    object.dict.delete(PDFName.of("Filter"));
  }
}

// As document.save({ useObjectStreams: true }) with streams left
// uncompressed, in parts whose concatenation is the very same file: the
// library's writer lays the file out, and the objects are written in its order.
export async function saveInParts(document: PDFDocument): Promise<Uint8Array[]> {
  if (document.getPageCount() === 0) document.addPage();
  await document.flush();
  leaveContentStreamsUncompressed(document);
  const writer = PDFStreamWriter.forContext(document.context, 50, false) as unknown as { computeBufferSize(): Promise<FileLayout> };
  const { header, indirectObjects, trailer } = await writer.computeBufferSize();
  const parts = new Parts();
  parts.object(header);
  parts.text("\n\n");
  for (const [ref, object] of indirectObjects) {
    parts.text(`${ref.objectNumber} ${ref.generationNumber} obj\n`);
    if (object instanceof PDFRawStream && object.contents.length >= OWN_PART_BYTES) {
      // The layout set the stream's Length.
      parts.object(object.dict);
      parts.text("\nstream\n");
      parts.view(object.contents);
      parts.text("\nendstream");
    } else {
      parts.object(object);
    }
    parts.text("\nendobj\n\n");
  }
  parts.object(trailer);
  return parts.done();
}
