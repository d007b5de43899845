// The application's start as the benchmarks measure it: launched without a
// show (through WebDriver, as the application tests launch it) until the
// welcome page's content is on screen, with the core's own marks of its
// start stages.
import { join } from "node:path";

import { startApp, switchToPage } from "../../web/tests/support/app_driver.mjs";
import { applicationTree, startedAtMs } from "./real_app.mjs";

// The core's start marks (main() entered, GTK started, windows shown...),
// as [ms after the launch, stage]; none from a build without them.
export async function startMarks(browser, launchedAt) {
  const marks = await browser.executeAsync((done) =>
    fetch("/__ipc/platform:automation.start_marks", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" })
      .then((res) => (res.ok ? res.json() : []))
      .then(done, () => done([])),
  );
  return marks.map((mark) => [Math.round(mark.at - launchedAt), `core: ${mark.stage}`]);
}

// Launches the application without a show (`binaryOption`: another build)
// and answers the ms from the launch until the welcome page's content was on
// screen (the page's own mark of it, or, from a build without that mark, the
// first frame seen with it), until its window's page began (its navigation),
// and the start's stages, core and page, in ms from the launch.
export async function launchToWelcome(folder, binaryOption = {}) {
  const app = await startApp({ ...binaryOption, env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") } });
  try {
    const launchedAt = startedAtMs(applicationTree(app.driverPid)[0]);
    const { browser } = app;
    await switchToPage(browser, "/pages/welcome/index.html", 60000);
    await browser.execute(() => {
      const check = () => {
        if (!document.querySelector(".welcome-card")) return requestAnimationFrame(check);
        requestAnimationFrame(() => setTimeout(() => (window.__welcomeAt = performance.timeOrigin + performance.now())));
      };
      check();
    });
    await browser.waitUntil(() => browser.execute(() => window.__welcomeAt !== undefined), {
      timeout: 60000,
      interval: 100,
      timeoutMsg: "the welcome page never showed",
    });
    const { marked, watched, shownAt } = await browser.execute(() => {
      const mark = performance.getEntriesByName("page:content-shown", "mark")[0];
      return { marked: mark ? performance.timeOrigin + mark.startTime : undefined, watched: window.__welcomeAt, shownAt: performance.timeOrigin };
    });
    const painted = marked ?? watched;
    const stages = [
      ...(await startMarks(browser, launchedAt)),
      [Math.round(shownAt - launchedAt), "page: navigation began"],
      [Math.round(painted - launchedAt), "page: welcome painted"],
    ].sort((a, b) => a[0] - b[0]);
    return { painted: painted - launchedAt, navigation: shownAt - launchedAt, marked: marked != null, stages };
  } finally {
    await app.stop();
  }
}

// Stages as indented lines, "  <ms>  <stage>".
export function printStages(title, stages) {
  console.log(title);
  for (const [at, what] of stages) console.log(`    ${String(at).padStart(6)}  ${what}`);
}
