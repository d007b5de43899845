/** A failed CRDT operation (bad bytes, index out of range, wrong container kind). */
export class CrdtError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'CrdtError';
  }
}

/** Throws a CrdtError for the binding's error texts ("" means success). */
export function check(status: string): void {
  if (status !== '') throw new CrdtError(status);
}
