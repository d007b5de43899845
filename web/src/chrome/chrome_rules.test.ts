// @vitest-environment jsdom
import { readdirSync, readFileSync } from "node:fs";
import { relative, resolve } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";

import { allowsContextMenu } from "./context_menu";
import { isDragRegion, isInsideControl } from "./drag_region";
import { installIdleCallbackFallback } from "./idle_callback";
import { choosePalette, pdfContentIsDark } from "./theme";
import { darkPalette, lightPalette, paletteCssVariables } from "./palettes";
import { splitTitle } from "./title_suffix";
import { toWindowState, WindowStateTracker } from "./window_state_tracker";

const sourceRoot = resolve(__dirname, "..");
const stylesheet = (file: string) => readFileSync(resolve(sourceRoot, file), "utf8");
const cssFiles = () =>
  (readdirSync(sourceRoot, { recursive: true }) as string[])
    .filter((file) => file.endsWith(".css"))
    .map((file) => relative(sourceRoot, resolve(sourceRoot, file)));

// The plain rules of a stylesheet (selectors inside an at-rule count as plain ones).
function cssRules(css: string): { selectors: string[]; body: string }[] {
  const rules = [...css.replace(/\/\*[\s\S]*?\*\//g, "").matchAll(/([^{}]+)\{([^{}]*)\}/g)];
  return rules.map(([, selectors, body]) => ({ selectors: selectors!.split(",").map((s) => s.trim()), body: body! }));
}

// The declarations the selectors' rules make, later selectors winning; a rule written for one theme
// only ('[data-theme="light"] .x') applies after the plain one when that theme is the palette's.
function cascade(css: string, selectors: readonly string[], mode: string): Map<string, string> {
  const declared = new Map<string, string>();
  const rules = cssRules(css);
  for (const selector of selectors) {
    const themed = (s: string) => s.endsWith(` ${selector}`) && s.includes(`[data-theme="${mode}"]`);
    for (const { body } of [...rules.filter((r) => r.selectors.includes(selector)), ...rules.filter((r) => r.selectors.some(themed))]) {
      for (const declaration of body.split(";")) {
        const at = declaration.indexOf(":");
        if (at > 0) declared.set(declaration.slice(0, at).trim(), declaration.slice(at + 1).replace("!important", "").trim());
      }
    }
  }
  return declared;
}

// A CSS colour as "#rrggbb": hex colours, the palette's variables and sRGB colour mixes.
function resolveColor(value: string, variables: Record<string, string>): string {
  const variable = /^var\((--[\w-]+)\)$/.exec(value);
  if (variable) return resolveColor(variables[variable[1]!] ?? "", variables);
  const mix = /^color-mix\(in srgb,\s*(.+?)\s+(\d+)%,\s*(.+)\)$/.exec(value);
  if (mix) {
    const [a, b] = [resolveColor(mix[1]!, variables), resolveColor(mix[3]!, variables)];
    const weight = Number(mix[2]) / 100;
    const channel = (at: number) => Math.round(parseInt(a.slice(at, at + 2), 16) * weight + parseInt(b.slice(at, at + 2), 16) * (1 - weight));
    return `#${[1, 3, 5].map((at) => channel(at).toString(16).padStart(2, "0")).join("")}`;
  }
  // An opaque "#rrggbbff" counts as "#rrggbb".
  const hex = /^#([0-9a-f]{6}(?:ff)?|[0-9a-f]{3})\b/i.exec(value)?.[1];
  if (!hex) throw new Error(`not a colour this test resolves: "${value}"`);
  return `#${hex.length === 3 ? [...hex].map((c) => c + c).join("") : hex.slice(0, 6)}`.toLowerCase();
}

// Builds the markup and returns the path from the element with id "hit" outwards.
function pathTo(html: string): EventTarget[] {
  document.body.innerHTML = html;
  const path: EventTarget[] = [];
  for (let node: Element | null = document.getElementById("hit"); node; node = node.parentElement) path.push(node);
  return [...path, document, window];
}

describe("title suffixes", () => {
  it.each([
    ["show.shw - unsaved", "show.shw", " - unsaved"],
    ["show.shw - edited", "show.shw", " - edited"],
    ["Orvelle", "Orvelle", null],
    ["a - edited copy.shw", "a - edited copy.shw", null],
    ["a - unsaved - edited", "a - unsaved", " - edited"],
    [" - edited", "", " - edited"],
  ])("splits %j", (title, base, suffix) => {
    expect(splitTitle(title)).toEqual({ base, suffix });
  });
});

describe("palettes", () => {
  it.each([
    ["system", false, lightPalette],
    ["system", true, darkPalette],
    ["light", true, lightPalette],
    ["light", false, lightPalette],
    ["dark", false, darkPalette],
  ] as const)("preference %s with a dark system %s", (preference, systemDark, palette) => {
    expect(choosePalette(preference, systemDark)).toBe(palette);
  });

  it.each([
    ["light", darkPalette, false],
    ["dark", lightPalette, true],
    ["followAppTheme", darkPalette, true],
    ["followAppTheme", lightPalette, false],
  ] as const)("PDF content theme %s over the %s palette", (preference, palette, dark) => {
    expect(pdfContentIsDark(preference, palette)).toBe(dark);
  });

  // WCAG contrast of two "#rrggbb" colours.
  const contrast = (a: string, b: string) => {
    const luminance = (color: string) => {
      const channel = (at: number) => {
        const value = parseInt(color.slice(at, at + 2), 16) / 255;
        return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
      };
      return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
    };
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
    return (light + 0.05) / (dark + 0.05);
  };

  // A primary-filled button (a dialog's confirm button) reads as clearly on the light palette's pale primary as on the dark one's.
  it.each([
    ["light", lightPalette],
    ["dark", darkPalette],
  ] as const)("gives the %s palette's primary-filled buttons readable ink", (_name, palette) => {
    const ink = paletteCssVariables(palette)["--primary-contrast-text"]!;
    expect(contrast(ink, palette.primary.main.slice(0, 7))).toBeGreaterThanOrEqual(4.5);
  });

  // The pages' filled primary-coloured controls, each as its stylesheet draws it: the rule's own
  // background and text colour (later selectors override earlier ones, as in the cascade), with the
  // palette's variables, colour mixes and a theme's own override resolved.
  const primaryFills: [string, string, ...string[]][] = [
    ["document_page/shell/document_shell.css", ".bar-button-primary"],
    ["document_page/settings/settings.css", ".settings-button-group button", '.settings-button-group button[aria-pressed="true"]'],
    ["pages/welcome/welcome.css", ".welcome-contained"],
    ["pages/update/update.css", ".update-restart"],
    ["osc_log/osc_log.css", ".osc-log-mode-choice", ".osc-log-mode-current"],
    ["pages/acknowledgements/acknowledgements.css", ".about-tab", ".about-tab-selected"],
    ["document_page/exports/exports.css", ".export-choice", '.export-choice[aria-checked="true"]'],
    ["collaboration/collaboration.css", ".collaboration-panel-button"],
    ["document_page/dialogs/dialogs.css", ".modal-button-primary"],
    ["document_page/dialogs/dialogs.css", ".modal-button-primary", ".modal-button-primary:hover:not(:disabled)"],
    ["pdf_import/pdf_import.css", ".pdf-import button.pdf-import-primary"],
    ["pdf_import/pdf_import.css", ".pdf-import button.pdf-import-primary", ".pdf-import button.pdf-import-primary:hover:not(:disabled)"],
    ["document_page/widgets/widgets.css", ".widget-go"],
    ["document_page/widgets/widgets.css", ".widget-page-next"],
    ["document_page/widgets/widgets.css", ".add-widget-compact"],
  ];
  const palettes = [
    ["light", lightPalette],
    ["dark", darkPalette],
  ] as const;

  it.each(primaryFills.flatMap(([file, ...selectors]) => palettes.map(([name, palette]) => [selectors.at(-1)!, name, file, selectors, palette] as const)))(
    "%s reads on the %s palette",
    (_control, _name, file, selectors, palette) => {
      const declared = cascade(stylesheet(file), selectors, palette.mode);
      const resolve = (value: string | undefined) => resolveColor(value ?? "", paletteCssVariables(palette));
      const fill = resolve(declared.get("background-color") ?? declared.get("background"));
      expect(contrast(resolve(declared.get("color")), fill)).toBeGreaterThanOrEqual(4.5);
    },
  );

  // The unchosen segments of a segmented control, on the paper of the dialog they sit in.
  it.each(
    [
      ["document_page/exports/exports.css", ".export-choice"],
      ["document_page/settings/settings.css", ".settings-button-group button"],
    ].flatMap(([file, selector]) => palettes.map(([name, palette]) => [selector!, name, file!, palette] as const)),
  )("%s reads on the %s palette's paper", (selector, _name, file, palette) => {
    const color = cascade(stylesheet(file), [selector], palette.mode).get("color");
    expect(contrast(resolveColor(color ?? "", paletteCssVariables(palette)), palette.background.paper)).toBeGreaterThanOrEqual(4.5);
  });

  it("knows every rule that puts text on a solid primary fill", () => {
    const listed = new Set(primaryFills.map(([file, ...selectors]) => `${file} ${selectors.at(-1)}`));
    const unlisted = cssFiles().flatMap((file) =>
      cssRules(stylesheet(file))
        .filter(({ body }) => /(^|;)\s*background(-color)?\s*:\s*var\(--primary-main\)/.test(body) && /(^|;)\s*color\s*:/.test(body))
        .flatMap(({ selectors }) => selectors.filter((selector) => !listed.has(`${file} ${selector}`)).map((selector) => `${file} ${selector}`)),
    );
    expect(unlisted).toEqual([]);
  });

  it("becomes CSS variables named after its keys", () => {
    const variables = paletteCssVariables(darkPalette);
    expect(variables["--primary-main"]).toBe("#7033FF");
    expect(variables["--additional-layers-layer1"]).toBe("#180042");
    expect(variables["--action-disabled-background"]).toBe("#38323D");
    expect(variables["--text-secondary"]).toBe("#aaaaaa");
    expect(paletteCssVariables(lightPalette)["--action-disabled"]).toBeUndefined();
  });
});

describe("drag regions", () => {
  it.each([
    ["a region marked deep, pressed on a child", '<div data-orvelle-drag-region="deep"><span id="hit">t</span></div>', true],
    ["a region marked empty, pressed on itself", '<div id="hit" data-orvelle-drag-region=""></div>', true],
    ["a region marked true, pressed on itself", '<div id="hit" data-orvelle-drag-region="true"></div>', true],
    ["a region marked empty, pressed on a child", '<div data-orvelle-drag-region=""><span id="hit">t</span></div>', false],
    ["a region marked false", '<div data-orvelle-drag-region="deep"><div id="hit" data-orvelle-drag-region="false"></div></div>', false],
    ["a button inside a deep region", '<div data-orvelle-drag-region="deep"><button id="hit">b</button></div>', false],
    ["a button that is itself a region", '<button id="hit" data-orvelle-drag-region="">b</button>', true],
    ["a focusable element inside a deep region", '<div data-orvelle-drag-region="deep"><div id="hit" tabindex="0"></div></div>', false],
    ["an element with tab index -1 inside a deep region", '<div data-orvelle-drag-region="deep"><div id="hit" tabindex="-1"></div></div>', true],
    ["a switch inside a deep region", '<div data-orvelle-drag-region="deep"><div id="hit" role="switch"></div></div>', false],
    ["no region at all", '<div><span id="hit">t</span></div>', false],
  ])("%s: %s", (_name, html, region) => {
    expect(isDragRegion(pathTo(html))).toBe(region);
  });

  it.each([
    ["a button's icon", '<button><svg id="hit"></svg></button>', true],
    ["a menu", '<div role="menu"><div id="hit"></div></div>', true],
    ["a dialog surface", '<div data-surface="dialog"><p id="hit">x</p></div>', true],
    ["an option", '<select><option id="hit">o</option></select>', true],
    ["plain text", '<div><p id="hit">x</p></div>', false],
  ])("a press on %s is inside a control: %s", (_name, html, inside) => {
    expect(isInsideControl(pathTo(html))).toBe(inside);
  });
});

describe("the context menu", () => {
  it.each([
    ["plain content, nothing selected", '<p id="hit">x</p>', "", false],
    ["plain content with a selection", '<p id="hit">x</p>', "x", true],
    ["inside a text area", '<textarea id="hit"></textarea>', "", true],
    ["a single-line input", '<input id="hit" />', "", false],
  ])("on %s opens: %s", (_name, html, selection, opens) => {
    document.body.innerHTML = html;
    expect(allowsContextMenu(document.getElementById("hit"), selection)).toBe(opens);
  });
});

describe("the idle-callback stand-in", () => {
  afterEach(() => vi.useRealTimers());

  it("runs the callback after 1 ms with what is left of 50 ms, and can be cancelled", () => {
    vi.useFakeTimers();
    const target: Parameters<typeof installIdleCallbackFallback>[0] = {};
    installIdleCallbackFallback(target);
    const seen: [boolean, number][] = [];
    target.requestIdleCallback!((deadline) => seen.push([deadline.didTimeout, deadline.timeRemaining()]));
    const cancelled = vi.fn();
    target.cancelIdleCallback!(target.requestIdleCallback!(cancelled));
    vi.advanceTimersByTime(1);
    expect(seen).toEqual([[false, 49]]);
    expect(cancelled).not.toHaveBeenCalled();
  });

  it("leaves a webview's own requestIdleCallback alone", () => {
    const own = vi.fn();
    const target = { requestIdleCallback: own };
    installIdleCallbackFallback(target);
    expect(target.requestIdleCallback).toBe(own);
  });
});

describe("window state reports", () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    [{ x: 10, y: 21, width: 1600, height: 900, scaleFactor: 2 }, { x: 5, y: 11, width: 800, height: 450 }],
    [{ x: -3, y: -5, width: 1001, height: 3, scaleFactor: 2 }, { x: -1, y: -2, width: 501, height: 2 }],
    [{ x: 100, y: 100, width: 1000, height: 700, scaleFactor: 1.5 }, { x: 67, y: 67, width: 667, height: 467 }],
  ])("turns %j into logical pixels, halves upwards", (geometry, expected) => {
    expect(toWindowState(geometry, true)).toEqual({ ...expected, isOpen: true });
  });

  function tracker(readGeometry = async () => ({ x: 2, y: 4, width: 800, height: 600, scaleFactor: 2 })) {
    const reports: unknown[] = [];
    const t = new WindowStateTracker({ readGeometry, report: (state) => reports.push(state) });
    return { t, reports };
  }

  it("reports once after opening and 250 ms after the last of several moves", async () => {
    vi.useFakeTimers();
    const { t, reports } = tracker();
    t.start();
    await vi.advanceTimersByTimeAsync(250);
    expect(reports).toEqual([{ x: 1, y: 2, width: 400, height: 300, isOpen: true }]);
    for (let i = 0; i < 5; i++) {
      t.movedOrResized();
      await vi.advanceTimersByTimeAsync(200);
    }
    expect(reports).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(50);
    expect(reports).toHaveLength(2);
  });

  it("reports a close request at once as closed, dropping the pending report", async () => {
    vi.useFakeTimers();
    const { t, reports } = tracker();
    t.start();
    t.closeRequested();
    await vi.advanceTimersByTimeAsync(1000);
    expect(reports).toEqual([{ x: 1, y: 2, width: 400, height: 300, isOpen: false }]);
  });

  it("sends nothing when stopped or when the geometry cannot be read", async () => {
    vi.useFakeTimers();
    const stopped = tracker();
    stopped.t.start();
    stopped.t.stop();
    const unreadable = tracker(() => Promise.reject(new Error("no window")));
    unreadable.t.start();
    unreadable.t.closeRequested();
    await vi.advanceTimersByTimeAsync(1000);
    expect([...stopped.reports, ...unreadable.reports]).toEqual([]);
  });
});
