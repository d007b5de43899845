// The script window's side of replacing its script: the viewer is reported
// as showing the new PDF only once its pages exist, however the viewer's
// publication and its page layout interleave.
import { describe, expect, it, vi } from "vitest";

import { createPageServices } from "../page_services";
import type { ViewContext } from "../viewer/view_context";
import { documentScriptHost } from "./script_host";

// The PDF library is not needed for this and does not load under Node.
vi.mock("../viewer/pdfjs", () => ({ pdfjsAssets: {}, pdfjsLib: {}, pdfWorker: () => undefined }));

// A viewer of `bytes` whose pages appear when `layOut` is called.
function fakeViewer(bytes: Uint8Array) {
  const listeners = new Set<(change: string) => void>();
  const viewer = {
    loadedBytes: bytes,
    pageCount: 0,
    subscribe(listener: (change: string) => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    layOut(pages: number) {
      viewer.pageCount = pages;
      for (const listener of [...listeners]) listener("layout");
    },
  };
  return viewer;
}

const contextOf = (viewer: ReturnType<typeof fakeViewer>) => ({ viewer }) as unknown as ViewContext;

describe("opening the new script in the viewer", () => {
  const orders = [
    { name: "pages laid out after the viewer was published", publishFirst: true },
    { name: "viewer published with its pages already laid out", publishFirst: false },
  ];
  it.each(orders)("answers once the new PDF's pages are shown: $name", async ({ publishFirst }) => {
    const services = createPageServices();
    const host = documentScriptHost({ services } as unknown as Parameters<typeof documentScriptHost>[0]);
    const pdf = new Uint8Array([37, 80, 68, 70]);
    let answer: boolean | undefined;
    void host.openScript(pdf).then((shown) => (answer = shown));
    expect(services.replacedScript.get()).toBe(pdf);

    services.view.set(contextOf(fakeViewer(new Uint8Array([1]))));
    const viewer = fakeViewer(pdf);
    if (publishFirst) {
      services.view.set(contextOf(viewer));
      await Promise.resolve();
      expect(answer).toBeUndefined();
      viewer.layOut(3);
    } else {
      viewer.pageCount = 3;
      services.view.set(contextOf(viewer));
    }
    await Promise.resolve();
    expect(answer).toBe(true);
  });
});
