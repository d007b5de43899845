// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { fakeCore, insideApp, outsideApp, settle } from "../../test-support/shell";
import { changelogOf, initialDownload, toMegabytes, withProgress } from "./download_state";
import { UpdatePage } from "./UpdatePage";

afterEach(() => {
  cleanup();
  outsideApp();
  history.replaceState(null, "", "/");
});

function openPage(search = "") {
  history.replaceState(null, "", `/pages/update/index.html${search}`);
  insideApp("Update");
  const core = fakeCore({ restart_app: () => null });
  render(<UpdatePage />);
  return core;
}

const figures = () => screen.getByText(/MB \//).textContent;
const bar = () => screen.getByRole("progressbar");

describe("the download figures", () => {
  it("turn bytes into megabytes with at most two decimals and ignore an unknown total", () => {
    expect([toMegabytes(13_107_200), toMegabytes(83_886_080), toMegabytes(73_400), toMegabytes(0)]).toEqual([12.5, 80, 0.07, 0]);
    expect(withProgress(initialDownload, { progressedSize: 52_428_800, totalSize: 104_857_600 })).toEqual({
      percent: 50,
      downloadedMb: 50,
      totalMb: 100,
      installed: false,
    });
    expect(withProgress(initialDownload, { progressedSize: 5, totalSize: null })).toBe(initialDownload);
    expect(withProgress(initialDownload, { progressedSize: 5, totalSize: 0 })).toBe(initialDownload);
    expect(changelogOf("?changelog=Faster+GO.%0ANew+widgets+%26+timers")).toBe("Faster GO.\nNew widgets & timers");
    expect(changelogOf("")).toBe("");
  });
});

describe("the update page", () => {
  it("follows the download, offers the restart once finished, and restarts with the button or Enter", async () => {
    const core = openPage("?changelog=Faster+GO.%0ANew+widgets");
    await act(settle);
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Downloading Update");
    expect(figures()).toBe("0 MB / 0 MB");
    expect(screen.getByText("What's New:")).toBeTruthy();
    expect(screen.getByText(/Faster GO\./).textContent).toBe("Faster GO.\nNew widgets");

    act(() => void core.send("DownloadProgress", { progressedSize: 52_428_800, totalSize: 104_857_600 }));
    expect(figures()).toBe("50 MB / 100 MB");
    expect(bar().getAttribute("aria-valuenow")).toBe("50");
    fireEvent.keyDown(window, { key: "Enter" });
    expect(screen.queryByText("Restart to Update")).toBeNull();

    act(() => void core.send("DownloadFinish", null, "Update"));
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Download Complete");
    expect(bar().getAttribute("aria-valuenow")).toBe("100");
    expect(figures()).toBe("50 MB / 100 MB");
    fireEvent.click(screen.getByText("Restart to Update"));
    fireEvent.keyDown(window, { key: "Enter" });
    await act(settle);
    expect(core.named("restart_app")).toHaveLength(2);
  });

  it("without a length stays at zero until the download finishes, and shows no notes box without notes", async () => {
    const core = openPage();
    await act(settle);
    expect(screen.queryByText("What's New:")).toBeNull();
    act(() => void core.send("DownloadProgress", { progressedSize: 4096, totalSize: null }));
    expect(figures()).toBe("0 MB / 0 MB");
    expect(bar().getAttribute("aria-valuenow")).toBe("0");
    act(() => void core.send("DownloadFinish", null, "Update"));
    expect(screen.getByText("Restart to Update")).toBeTruthy();
    expect(figures()).toBe("0 MB / 0 MB");
  });

  it("offers no restart when all bytes are in, only once the update is installed", async () => {
    const core = openPage();
    await act(settle);
    act(() => void core.send("DownloadProgress", { progressedSize: 100, totalSize: 100 }));
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Installing Update");
    expect(screen.queryByText("Restart to Update")).toBeNull();
    fireEvent.keyDown(window, { key: "Enter" });
    act(() => void core.send("DownloadFinish", null, "Update"));
    expect(screen.getByText("Restart to Update")).toBeTruthy();
    await act(settle);
    expect(core.named("restart_app")).toHaveLength(0);
  });
});
