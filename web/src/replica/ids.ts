// New record ids: random UUIDs, drawn again while one is already taken.

export type RandomUuid = () => string;

export const randomUuid: RandomUuid = () => crypto.randomUUID();

export function newUniqueId(taken: Iterable<{ id?: unknown }>, draw: RandomUuid = randomUuid): string {
  const used = new Set<unknown>();
  for (const record of taken) used.add(record.id);
  let id = draw();
  while (used.has(id)) id = draw();
  return id;
}
