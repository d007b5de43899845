// The PDF library as the script view loads it: one copy, its worker and its
// data files served from the pages' own assets (never fetched from elsewhere).
// The viewer components read the library from `globalThis.pdfjsLib`, so this
// module must run before ./pdfjs_viewer is evaluated.
import * as pdfjsLib from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";

(globalThis as { pdfjsLib?: typeof pdfjsLib }).pdfjsLib = pdfjsLib;
pdfjsLib.GlobalWorkerOptions.workerSrc = workerUrl;

// Copied beside the pages by the build (vite.config.ts), one folder above this
// bundle. (Through a variable: Vite would read `new URL(…, import.meta.url)` as an import.)
const bundleUrl = import.meta.url;
const assetFolder = (name: string) => new URL(`../pdfjs/${name}/`, bundleUrl).href;

export const pdfjsAssets = {
  cMapUrl: assetFolder("cmaps"),
  cMapPacked: true,
  standardFontDataUrl: assetFolder("standard_fonts"),
  // Decoders of JPEG 2000 images and colour profiles, as WebAssembly.
  wasmUrl: assetFolder("wasm"),
  iccUrl: assetFolder("iccs"),
};

let worker: InstanceType<typeof pdfjsLib.PDFWorker> | undefined;

// The page's one PDF worker; starting it early lets it load while the script's bytes arrive.
export function pdfWorker(): InstanceType<typeof pdfjsLib.PDFWorker> {
  worker ??= new pdfjsLib.PDFWorker();
  return worker;
}

// How the viewer draws annotations; a drawing prepared ahead must ask the same.
export const VIEWER_ANNOTATION_MODE = pdfjsLib.AnnotationMode.ENABLE;

export { pdfjsLib };
export type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";
