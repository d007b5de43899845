import { CrdtError } from './errors';
import { isRawError, type RawModule } from './raw';

/** Peer ids are 64-bit: they travel as decimal strings. */
export type PeerId = string;

export type VersionOrder = 'equal' | 'less' | 'greater' | 'concurrent';

/**
 * What a replica knows: per peer, how many of its operations (missing peers
 * count as 0). Immutable; kept in its wire encoding, which `encode` returns.
 */
export class VersionVector {
  private entriesCache: Map<PeerId, number> | undefined;

  /** @internal use VersionVector.decode or CrdtDoc.oplogVersion */
  constructor(
    private readonly mod: RawModule,
    private readonly bytes: Uint8Array,
  ) {}

  /** Reads the wire encoding; throws CrdtError for malformed bytes. */
  static decode(mod: RawModule, bytes: Uint8Array): VersionVector {
    const entries = mod.vvDecode(bytes);
    if (isRawError(entries)) throw new CrdtError(entries.error);
    return new VersionVector(mod, mod.vvEncode(entries));
  }

  static fromEntries(mod: RawModule, entries: Iterable<[PeerId, number]>): VersionVector {
    return new VersionVector(mod, mod.vvEncode([...entries]));
  }

  /** The wire encoding (a copy). */
  encode(): Uint8Array {
    return this.bytes.slice();
  }

  get(peer: PeerId): number {
    return this.toJSON().get(peer) ?? 0;
  }

  /** How this vector relates to `other` (this first). */
  compare(other: VersionVector): VersionOrder {
    const order = this.mod.vvCompare(this.bytes, other.bytes);
    if (order === 'invalid') throw new CrdtError('invalid version vector');
    return order;
  }

  equals(other: VersionVector): boolean {
    return this.compare(other) === 'equal';
  }

  toJSON(): Map<PeerId, number> {
    if (!this.entriesCache) {
      const entries = this.mod.vvDecode(this.bytes);
      if (isRawError(entries)) throw new CrdtError(entries.error);
      this.entriesCache = new Map(entries);
    }
    return new Map(this.entriesCache);
  }
}
