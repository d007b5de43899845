// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_TIMER_ID } from "../../replica/constants";
import { cue } from "../../replica/testing/builders";
import { FAKE_DEFAULT_CATEGORIES } from "../../replica/testing/fake_shared_library";
import { skipReason, wasmAvailable, writableReplica, type Fixture } from "../../replica/testing/fixture";
import { selectUserSettings } from "../../replica/selectors";
import { fakeCore, insideApp, outsideApp, settle } from "../../test-support/shell";
import { ReplicaContext } from "../hooks";
import { createPageServices, PageServicesContext } from "../page_services";
import { setFullscreenModal } from "../window_state/window_state";
import { DELETE_CATEGORY_QUESTION } from "./CategoriesSection";
import { FullscreenModalSlot } from "../shell/FullscreenModalSlot";
import { SettingsDialog } from "./SettingsDialog";
import { DELETE_TIMER_QUESTION } from "./TimersSection";

const LABEL = "Document:1-Pdf";
const OTHER_TIMER = "7e0d3c1a-0000-4000-8000-000000000009";

afterEach(() => {
  cleanup();
  outsideApp();
});

describe.skipIf(!wasmAvailable)(`the settings dialog ${skipReason}`, () => {
  let f: Fixture;
  let services: ReturnType<typeof createPageServices>;
  const close = vi.fn();

  beforeEach(async () => {
    close.mockClear();
    services = createPageServices();
    vi.spyOn(services.warnings, "schedule").mockImplementation(() => undefined);
    f = await writableReplica();
    f.replica.writeShow((draft) => {
      draft.cueCategories = structuredClone(FAKE_DEFAULT_CATEGORIES);
      draft.settings.timers = [
        { id: DEFAULT_TIMER_ID, name: "Show", color: "#7033FF", direction: "countUp", startingAt: 0, allowNegative: false },
        { id: OTHER_TIMER, name: "Act 2", color: "#FF6D6A", direction: "countDown", startingAt: 600_000, allowNegative: true },
      ];
      draft.cues = [cue("a", { cueCategory: FAKE_DEFAULT_CATEGORIES[1]!.id }), cue("b")];
    }, "exclude-undo:test");
  });

  const user = () => selectUserSettings(f.replica.readShow(), f.replica.activeUserKey());
  const show = () => f.replica.readShow();

  async function open(section?: string) {
    if (section) services.window.update((state) => setFullscreenModal(state, "settings", { settingsSection: section }));
    render(
      <ReplicaContext.Provider value={f.replica}>
        <PageServicesContext.Provider value={services}>
          <SettingsDialog close={close} />
        </PageServicesContext.Provider>
      </ReplicaContext.Provider>,
    );
    for (let i = 0; i < 4; i++) await act(settle);
  }
  // The dialog as the page shows it: in the modal slot, which the window state opens.
  function renderInSlot() {
    render(
      <ReplicaContext.Provider value={f.replica}>
        <PageServicesContext.Provider value={services}>
          <FullscreenModalSlot modals={{ settings: SettingsDialog }} />
        </PageServicesContext.Provider>
      </ReplicaContext.Provider>,
    );
  }
  const heading = () => screen.getByRole("heading", { level: 2, name: (name) => name !== "Settings" }).textContent;
  const choose = (title: string) => act(() => fireEvent.click(screen.getByRole("option", { name: new RegExp(`^${title}`) })));
  const search = (query: string) => act(() => fireEvent.change(screen.getByLabelText("Search settings…"), { target: { value: query } }));

  describe("navigation", () => {
    it("opens at the asked section, else the stored one, and stores the one chosen", async () => {
      act(() => f.replica.writeShow((draft) => void (selectUserSettings(draft, f.replica.activeUserKey())!.activeSettingsSection = "Timers"), "exclude-undo:test"));
      await open();
      expect(heading()).toBe("Timers");
      choose("Warnings");
      expect(heading()).toBe("Warnings");
      expect(user()?.activeSettingsSection).toBe("Warnings");
      cleanup();
      await open("Cue Categories");
      expect(heading()).toBe("Cue Categories");
    });

    it("filters by search, shows the first match and says when nothing matches", async () => {
      insideApp(LABEL);
      fakeCore({
        get_osc_server_enabled: () => false,
        get_server_status: () => false,
        get_osc_network_settings: () => "127.0.0.1:8006",
      });
      await open("Timers");
      search("lan");
      expect(screen.getAllByRole("option").map((option) => option.getAttribute("data-section"))).toEqual(["Networking"]);
      expect(heading()).toBe("Networking");
      search("qqq");
      expect(screen.getByText("No matches for “qqq”.")).toBeTruthy();
      act(() => fireEvent.click(screen.getByRole("button", { name: "Clear search" })));
      expect(screen.getAllByRole("option")).toHaveLength(6);
    });

    it("offers neither the server nor the application's preferences outside the application", async () => {
      await open();
      expect(screen.getAllByRole("option").map((option) => option.getAttribute("data-section"))).toEqual([
        "Display",
        "Cue Categories",
        "Timers",
        "Warnings",
      ]);
      act(() => fireEvent.click(screen.getByRole("button", { name: "Close settings" })));
      expect(close).toHaveBeenCalled();
    });
    it("in a narrow window lists the sections in a flyout that Escape closes before the dialog", async () => {
      const wide = window.innerWidth;
      window.innerWidth = 800;
      try {
        services.window.update((state) => setFullscreenModal(state, "settings"));
        renderInSlot();
        expect(screen.queryByRole("option")).toBeNull();
        act(() => fireEvent.click(screen.getByRole("button", { name: "Search settings" })));
        search("stopwatch");
        expect(screen.getAllByRole("option").map((option) => option.getAttribute("data-section"))).toEqual(["Timers"]);
        act(() => fireEvent.keyDown(screen.getByLabelText("Search settings…"), { key: "Escape" }));
        expect(screen.queryByRole("option")).toBeNull();
        expect(services.window.get().currentFullscreenModal).toBe("settings");
        expect(heading()).toBe("Timers");
        // The rail's icons offer every section, whatever was searched.
        act(() => fireEvent.click(screen.getByRole("button", { name: "Warnings" })));
        expect(heading()).toBe("Warnings");
        act(() => fireEvent.keyDown(document.body, { key: "Escape" }));
        expect(services.window.get().currentFullscreenModal).toBe("none");
      } finally {
        window.innerWidth = wide;
      }
    });
    it("keeps the keys pressed in it from the page; Escape closes it", async () => {
      const pageKeys = vi.fn();
      document.addEventListener("keydown", pageKeys);
      try {
        services.window.update((state) => setFullscreenModal(state, "settings", { settingsSection: "Display" }));
        renderInSlot();
        for (let i = 0; i < 4; i++) await act(settle);
        for (const key of [" ", "Enter", "ArrowDown", "Delete"]) fireEvent.keyDown(screen.getByRole("switch", { name: "Vertical snapping" }), { key });
        expect(pageKeys).not.toHaveBeenCalled();
        fireEvent.keyDown(screen.getByRole("switch", { name: "Vertical snapping" }), { key: "Escape" });
        expect(pageKeys).not.toHaveBeenCalled();
        expect(services.window.get().currentFullscreenModal).toBe("none");
      } finally {
        document.removeEventListener("keydown", pageKeys);
      }
    });
  });

  describe("the Display section", () => {
    it("writes a size when the slider is let go, and the user's snapping and following", async () => {
      await open("Display");
      const size = screen.getByLabelText("Cue size");
      fireEvent.pointerDown(size);
      fireEvent.change(size, { target: { value: "0.5" } });
      expect(show().settings.cueScale).toBe(1);
      // Let go beside the slider.
      fireEvent.pointerUp(document.body);
      expect(show().settings.cueScale).toBe(0.5);

      fireEvent.click(screen.getByRole("switch", { name: "Vertical snapping" }));
      expect(user()?.disableVerticalSnapping).toBe(true);
      expect(user()?.disableHorizontalSnapping).toBe(false);

      fireEvent.click(screen.getByRole("button", { name: "Jump when off-screen" }));
      expect(user()?.performanceCueFollowMode).toBe("jumpWhenOffScreen");
      const position = screen.getByLabelText("Follow position");
      fireEvent.change(position, { target: { value: "0.337" } });
      fireEvent.keyUp(position, { key: "ArrowDown" });
      expect(user()?.performanceCueJumpPosition).toBe(0.34);
      expect(position.getAttribute("aria-valuetext")).toBe("34% down the screen");

      fireEvent.click(screen.getByRole("button", { name: "Manual" }));
      expect(screen.queryByLabelText("Follow position")).toBeNull();
    });
  });

  describe("the Cue Categories section", () => {
    const rows = () => screen.getAllByRole("row").slice(1);

    it("adds a category in one step of the history, coloured in turn", async () => {
      await open("Cue Categories");
      act(() => fireEvent.click(screen.getByRole("button", { name: "Add Item" })));
      const added = show().cueCategories[4]!;
      expect(added).toMatchObject({ fullName: "New Cue Type", shortHand: "X", color: "#b04500" });
      await act(() => f.replica.undo());
      expect(show().cueCategories).toHaveLength(4);
    });

    it("cycles the user's visibility and edits names, shorthands and display settings", async () => {
      await open("Cue Categories");
      const sound = within(rows()[1]!);
      const id = FAKE_DEFAULT_CATEGORIES[1]!.id;
      const visibility = () => user()?.viewSettings.cueCategoryVisibility[id];
      for (const expected of ["hidden", "skipped", "visible"]) {
        act(() => fireEvent.click(sound.getByRole("button", { name: / — click to change$/ })));
        expect(visibility()).toBe(expected);
      }
      fireEvent.change(sound.getByLabelText("Shorthand"), { target: { value: "SOUNDFX" } });
      expect(show().cueCategories[1]!.shortHand).toBe("SOUNDF");

      act(() => fireEvent.click(sound.getByRole("button", { name: "Settings" })));
      const menu = within(screen.getByRole("group", { name: "Additional display settings to customize cue categories" }));
      act(() => fireEvent.click(menu.getByRole("switch", { name: "Page Labels" })));
      expect(show().cueCategories[1]!.settings).toMatchObject({ hidePageLabel: true, pageLabelCategory: true });
      // Without page labels their two kinds are not offered.
      expect(menu.queryByRole("switch", { name: "Category Labels" })).toBeNull();

      act(() => fireEvent.click(sound.getByRole("button", { name: "Extension" })));
      const kinds = within(screen.getByRole("group", { name: "Add cue extensions to all new Sound cues" }));
      act(() => fireEvent.click(kinds.getByRole("checkbox", { name: "osc" })));
      expect(show().cueCategories[1]!.defaultCueExtensions).toEqual(["flag", "osc"]);
    });

    it("deletes a category with its cues only when the question is confirmed", async () => {
      await open("Cue Categories");
      const deleteSound = () => act(() => fireEvent.click(within(rows()[1]!).getByRole("button", { name: "Delete category" })));
      deleteSound();
      expect(screen.getByText(DELETE_CATEGORY_QUESTION)).toBeTruthy();
      act(() => fireEvent.click(screen.getByRole("button", { name: "Cancel" })));
      expect(show().cueCategories).toHaveLength(4);
      deleteSound();
      act(() => fireEvent.click(screen.getByRole("button", { name: "Delete" })));
      expect(show().cueCategories.map((category) => category.fullName)).toEqual(["Lighting", "Audio Visual", "Stage Management"]);
      expect(show().cues.map((entry) => entry.id)).toEqual(["b"]);
    });
  });

  describe("the Timers section", () => {
    const startField = (row: number) => within(screen.getAllByRole("row")[row + 1]!).getByLabelText("Starting At") as HTMLInputElement;
    const enter = (input: HTMLElement, text: string) => {
      fireEvent.change(input, { target: { value: text } });
      fireEvent.blur(input);
    };

    it("takes a starting time on leaving the field and keeps the stored one for a wrong entry", async () => {
      await open("Timers");
      expect(startField(1).value).toBe("00:10:00");
      enter(startField(0), "90");
      expect(show().settings.timers[0]!.startingAt).toBe(90_000);
      expect(startField(0).value).toBe("00:01:30");
      enter(startField(0), "1:60");
      expect(show().settings.timers[0]!.startingAt).toBe(90_000);
      expect(startField(0).value).toBe("00:01:30");
    });

    it("keeps the default timer, asks before deleting another, adds timers in the next colour and turns them round", async () => {
      await open("Timers");
      const deletes = screen.getAllByRole("button", { name: "Delete timer" }) as HTMLButtonElement[];
      expect(deletes.map((button) => [button.disabled, button.title])).toEqual([
        [true, "Default timer cannot be deleted"],
        [false, "Delete timer"],
      ]);
      act(() => fireEvent.click(deletes[1]!));
      expect(screen.getByText(DELETE_TIMER_QUESTION)).toBeTruthy();
      act(() => fireEvent.click(screen.getByRole("button", { name: "Delete" })));
      expect(show().settings.timers.map((timer) => timer.id)).toEqual([DEFAULT_TIMER_ID]);

      act(() => fireEvent.click(screen.getByRole("button", { name: "Add Timer" })));
      expect(show().settings.timers[1]).toMatchObject({
        name: "New Timer",
        color: "#FF6D6A",
        direction: "countUp",
        startingAt: 0,
        allowNegative: false,
      });
      act(() => fireEvent.click(screen.getAllByRole("button", { name: "Count up" })[0]!));
      expect(show().settings.timers[0]!.direction).toBe("countDown");
    });
  });

  describe("inside the application", () => {
    it.each([
      ["Cue Categories", "Delete category", "Delete Cue Category", DELETE_CATEGORY_QUESTION, () => show().cueCategories.length, 4, 3],
      ["Timers", "Delete timer", "Delete Timer", DELETE_TIMER_QUESTION, () => show().settings.timers.length, 2, 1],
    ])("%s asks the platform's question before deleting", async (section, button, title, message, count, before, after) => {
      insideApp(LABEL);
      let answer = false;
      const core = fakeCore({ "platform:dialog.message": () => answer });
      await open(section);
      const press = async () => {
        await act(async () => void fireEvent.click(screen.getAllByRole("button", { name: button }).at(-1)!));
        for (let i = 0; i < 3; i++) await act(settle);
      };
      await press();
      expect(core.named("platform:dialog.message").map((call) => call.args)).toEqual([
        { title, message, kind: "warning", okLabel: "Delete", cancelLabel: "Cancel" },
      ]);
      expect(count()).toBe(before);
      answer = true;
      await press();
      expect(count()).toBe(after);
      // No in-page question besides the platform's.
      expect(screen.queryByRole("alertdialog")).toBeNull();
    });
  });

  describe("the Global section", () => {
    it("sends the appearance, shows the core's update answer and holds Check Now while it runs", async () => {
      vi.useFakeTimers({ shouldAdvanceTime: true });
      insideApp(LABEL);
      let finishCheck: () => void = () => undefined;
      const core = fakeCore({
        get_theme_value: () => "system",
        get_pdf_content_theme_value: () => "light",
        get_autoupdate: () => true,
        // The core keeps its own mind: asked to switch off, it stays on.
        set_autoupdate: () => true,
        set_theme_value: () => null,
        set_pdf_content_theme_value: () => null,
        check_for_updates_command: () => new Promise<null>((done) => (finishCheck = () => done(null))),
      });
      try {
        await open("Global");
        act(() => fireEvent.click(within(screen.getByRole("group", { name: "Appearance" })).getByRole("button", { name: "Dark" })));
        act(() => fireEvent.click(screen.getByRole("button", { name: "Follow Appearance" })));
        expect(core.named("set_theme_value").map((call) => call.args)).toEqual([{ systemTheme: "dark" }]);
        expect(core.named("set_pdf_content_theme_value").map((call) => call.args)).toEqual([{ pdfContentTheme: "followAppTheme" }]);

        const auto = screen.getByRole("switch", { name: "Check for updates on launch" }) as HTMLInputElement;
        expect(auto.checked).toBe(true);
        fireEvent.click(auto);
        for (let i = 0; i < 3; i++) await act(settle);
        expect(core.named("set_autoupdate").map((call) => call.args)).toEqual([{ autoUpdate: false }]);
        expect(auto.checked).toBe(true);

        act(() => fireEvent.click(screen.getByRole("button", { name: "Check Now" })));
        const checking = screen.getByRole("button", { name: "Checking…" }) as HTMLButtonElement;
        expect(checking.disabled).toBe(true);
        await act(async () => {
          finishCheck();
          await settle();
          vi.advanceTimersByTime(1900);
        });
        expect(screen.getByRole("button", { name: "Checking…" })).toBeTruthy();
        await act(async () => void vi.advanceTimersByTime(200));
        expect(screen.getByRole("button", { name: "Check Now" })).toBeTruthy();
      } finally {
        vi.useRealTimers();
      }
    });
  });
});
