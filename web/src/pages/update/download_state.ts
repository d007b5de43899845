// What the update page shows of the download: the percent done and the
// megabytes received of the announced total. The page counts as finished
// only once the core says so ("DownloadFinish"), which it does after the
// package has been verified and installed: a download that has merely
// arrived offers no restart yet.
import type { DownloadProgress } from "../../bridge/payloads";

export interface DownloadState {
  percent: number;
  downloadedMb: number;
  totalMb: number;
  installed: boolean;
}

export const initialDownload: DownloadState = { percent: 0, downloadedMb: 0, totalMb: 0, installed: false };

const BYTES_PER_MB = 1_048_576;

// Megabytes rounded to two decimals, kept as a number (12.5, not "12.50").
export function toMegabytes(bytes: number): number {
  return Math.round((bytes / BYTES_PER_MB) * 100) / 100;
}

// A download without an announced length moves nothing until it finishes.
export function withProgress(state: DownloadState, progress: DownloadProgress): DownloadState {
  const { progressedSize, totalSize } = progress;
  if (typeof totalSize !== "number" || totalSize === 0) return state;
  return {
    ...state,
    percent: (progressedSize / totalSize) * 100,
    downloadedMb: toMegabytes(progressedSize),
    totalMb: toMegabytes(totalSize),
  };
}

export function finished(state: DownloadState): DownloadState {
  return { ...state, percent: 100, installed: true };
}

export function isFinished(state: DownloadState): boolean {
  return state.installed;
}

// All bytes are in while the package is being verified and installed.
export function isInstalling(state: DownloadState): boolean {
  return !state.installed && state.percent >= 100;
}

// The changelog of the page's address, decoded by the rules of HTML forms.
export function changelogOf(search: string): string {
  return new URLSearchParams(search).get("changelog") ?? "";
}
