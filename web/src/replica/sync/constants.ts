// Timing and limits of the page's synchronisation with the core.
export const SHOW_BATCH_MS = 100;
export const REPAIR_THROTTLE_MS = 250;
export const VERSION_VECTOR_INTERVAL_MS = 10_000;
// A repair above this size is replaced by a snapshot load.
export const MAX_REPAIR_BYTES = 8_388_608;
export const SYNC_PROTOCOL_VERSION = 1;
export const RESYNC_MESSAGE = "Re-syncing document";

// Root containers of older documents that a loaded snapshot loses.
export const LEGACY_ROOTS = {
  show: ["userSettings"],
  session: ["selectedCuesEdit", "selectedCuesPerformance"],
} as const;
// Imports of one whole snapshot before its failure is reported: a freshly
// loaded module has been seen to fail a first import of a sound snapshot
// now and then, and a new document takes it.
export const SNAPSHOT_IMPORT_ATTEMPTS = 4;
export const SHOW_NOT_LOADED_LOG = "The show's snapshot did not load: this page refuses edits and saves, so that the show file keeps what it holds";
// Such a page looks empty: the window says why, or its user would take the
// show for lost.
export const SHOW_NOT_LOADED_MESSAGE =
  "The show did not load in this window, so it takes no edits or saves and the show file is unchanged: close this window and open the show again";
