// @vitest-environment jsdom
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { fakeCore, insideApp, outsideApp, settle } from "../../test-support/shell";
import { AcknowledgementsPage } from "./AcknowledgementsPage";
import { EXPORT_FONT_NOTICE, PDF_VIEWER_NOTICE } from "./notices";

let clipboard: string[] = [];

beforeEach(() => {
  clipboard = [];
  Object.defineProperty(navigator, "clipboard", {
    configurable: true,
    value: { writeText: async (text: string) => void clipboard.push(text) },
  });
});

afterEach(() => {
  cleanup();
  outsideApp();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function openAbout(notices: string | null) {
  vi.stubGlobal("fetch", async () =>
    notices === null ? new Response("gone", { status: 404 }) : new Response(notices, { status: 200 }),
  );
  insideApp("Acknowledgements");
  fakeCore({ get_theme_value: () => "dark" });
  render(<AcknowledgementsPage />);
}

const tab = (name: string) => screen.getByRole("tab", { name });
const panel = (name: string) => document.getElementById(`about-panel-${name}`)!;

describe("the About page", () => {
  it("opens on the credits with every tab built, and shows the others when chosen", async () => {
    openAbout("react 18.3.1\nLicense: MIT\n");
    await act(settle);
    expect(tab("Acknowledgements").getAttribute("aria-selected")).toBe("true");
    expect(screen.getByAltText("Orvelle Logo")).toBeTruthy();
    expect(screen.getByText(/Thank you to everyone who has been involved in testing/).textContent).toContain("Orvelle.");
    // Hidden tabs are built at once, so their texts load while unseen.
    expect(panel("pages").hidden).toBe(true);
    expect(panel("pages").textContent).toContain("react 18.3.1");
    fireEvent.click(tab("Core Libraries"));
    expect(panel("core").hidden).toBe(false);
    const frame = panel("core").querySelector("iframe")!;
    expect(frame.getAttribute("src")).toBe("../../notices/core-libraries.html?theme=dark");
    expect(frame.style.background).toBe("rgb(51, 51, 51)");
    fireEvent.click(tab("Core Libraries"));
    expect(tab("Core Libraries").getAttribute("aria-selected")).toBe("true");
  });

  it("shows the program's licence and copies it whole, reading Copied for two seconds", async () => {
    const licence = readFileSync(resolve(__dirname, "../../../../LICENSE.txt"), "utf8");
    openAbout("");
    await act(settle);
    fireEvent.click(tab("EULA"));
    await act(settle);
    expect(await screen.findByRole("heading", { name: "Orvelle Licence: GNU Affero General Public License" }, { timeout: 5000 })).toBeTruthy();
    expect(panel("eula").querySelector("pre")!.textContent).toBe(licence);
    vi.useFakeTimers();
    fireEvent.click(screen.getAllByRole("button", { name: "Copy" }).find((b) => !b.closest("[hidden]"))!);
    await act(async () => {
      await Promise.resolve();
    });
    expect(clipboard[0]).toBe(licence);
    expect(licence).toMatch(/^ +GNU AFFERO GENERAL PUBLIC LICENSE\n +Version 3, 19 November 2007\n/);
    expect(screen.getByRole("button", { name: "Copied" }).title).toBe("Copied!");
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(screen.queryByRole("button", { name: "Copied" })).toBeNull();
  });

  it("shows and copies the PDF viewer's notice alone when the pages' notices cannot be fetched", async () => {
    openAbout(null);
    await act(settle);
    fireEvent.click(tab("Page Libraries"));
    expect(panel("pages").querySelector("pre")!.textContent).toBe(`\n${PDF_VIEWER_NOTICE}${EXPORT_FONT_NOTICE}`);
    fireEvent.click(panel("pages").querySelector("button")!);
    await act(settle);
    expect(clipboard).toEqual([`\n${PDF_VIEWER_NOTICE}${EXPORT_FONT_NOTICE}`]);
  });
});
