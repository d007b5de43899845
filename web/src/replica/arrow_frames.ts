// Frame-by-frame waits of the export pages' arrows: a single arrow retries
// while its end elements are missing, and a page is captured only once its
// arrows have kept their geometry for a few frames.
export type RequestFrame = (callback: () => void) => void;

export const ARROW_RETRY_FRAMES = 120;
export const STABLE_FRAMES = 3;
export const NO_LAYER_FRAMES = 5;
export const CAPTURE_WAIT_MS = 3000;

// Runs `attempt` now and on following frames until it succeeds or `maxFrames` pass.
export function retryOnFrames(attempt: () => boolean, requestFrame: RequestFrame, maxFrames = ARROW_RETRY_FRAMES): Promise<boolean> {
  return new Promise((done) => {
    let frames = 0;
    const run = () => {
      if (attempt()) return done(true);
      if (frames++ >= maxFrames) return done(false);
      requestFrame(run);
    };
    run();
  });
}

// What a frame finds on the page: no cue layer yet, layers whose arrows are
// not all measured, or every arrow path with geometry.
export type ArrowLayoutState = "no-layer" | "pending" | "ready";

// True once the layout was "ready" on 3 consecutive frames; false after 5
// frames without any layer, or after 3000 ms.
export function waitForArrowLayout(
  probe: () => ArrowLayoutState,
  requestFrame: RequestFrame,
  now: () => number,
): Promise<boolean> {
  const started = now();
  return new Promise((done) => {
    let readyRun = 0;
    let noLayer = 0;
    const frame = () => {
      const state = probe();
      readyRun = state === "ready" ? readyRun + 1 : 0;
      noLayer = state === "no-layer" ? noLayer + 1 : noLayer;
      if (readyRun >= STABLE_FRAMES) return done(true);
      if (noLayer >= NO_LAYER_FRAMES || now() - started >= CAPTURE_WAIT_MS) return done(false);
      requestFrame(frame);
    };
    requestFrame(frame);
  });
}
