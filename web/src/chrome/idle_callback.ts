// Where the webview lacks requestIdleCallback, a stand-in that runs the
// callback after 1 ms with up to 50 ms of budget left.

type IdleWindow = {
  requestIdleCallback?: (callback: IdleRequestCallback, options?: IdleRequestOptions) => number;
  cancelIdleCallback?: (handle: number) => void;
};

export function installIdleCallbackFallback(target: IdleWindow = globalThis as IdleWindow): void {
  if (typeof target.requestIdleCallback === "function") return;
  target.requestIdleCallback = (callback) => {
    const requested = Date.now();
    return setTimeout(() => {
      callback({ didTimeout: false, timeRemaining: () => Math.max(0, 50 - (Date.now() - requested)) });
    }, 1) as unknown as number;
  };
  target.cancelIdleCallback = (handle) => clearTimeout(handle);
}
