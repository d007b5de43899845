// What a snapshot says it holds, read from its first bytes (see
// crdt/docs/format.md): the number of changes and of operations of its
// whole history. A document that imported the snapshot into nothing must
// hold exactly these, which lets an import be checked without reading
// its content.

export type SnapshotTotals = { changes: number; ops: number };

const MAGIC = [0x4f, 0x52, 0x56, 0x43]; // "ORVC"
const HEADER_BYTES = 10;
const SNAPSHOT_FORMAT = 2;
const SNAPSHOT_MODE = 1;

/** The totals of a snapshot of the current format; undefined for anything else (updates, older formats, other bytes). */
export function snapshotTotals(bytes: Uint8Array): SnapshotTotals | undefined {
  if (bytes.length <= HEADER_BYTES || MAGIC.some((byte, i) => bytes[i] !== byte)) return undefined;
  if (bytes[4] !== SNAPSHOT_FORMAT || bytes[5] !== SNAPSHOT_MODE) return undefined;
  let at = HEADER_BYTES;
  const readUleb = (): number | undefined => {
    let value = 0;
    for (let shift = 0; shift < 53 && at < bytes.length; shift += 7) {
      const byte = bytes[at++]!;
      value += (byte & 0x7f) * 2 ** shift;
      if ((byte & 0x80) === 0) return value;
    }
    return undefined;
  };
  const blocks = readUleb();
  const changes = readUleb();
  const ops = readUleb();
  return blocks === undefined || changes === undefined || ops === undefined ? undefined : { changes, ops };
}
