// A small schema language for the mirrors: which members a record has and
// what readers see when one is missing. Records are open: members that the
// schema does not name are kept as they are.
import { deepClone, isObject } from "../json";

export type Schema =
  | { kind: "value"; default?: unknown }
  | { kind: "record"; fields: Record<string, Schema>; default?: unknown }
  | { kind: "dict"; values: Schema; default?: unknown }
  | { kind: "list"; items: Schema; default?: unknown };

export const value = (fallback?: unknown): Schema =>
  fallback === undefined ? { kind: "value" } : { kind: "value", default: fallback };
export const record = (fields: Record<string, Schema>, fallback?: unknown): Schema =>
  fallback === undefined ? { kind: "record", fields } : { kind: "record", fields, default: fallback };
export const dict = (values: Schema): Schema => ({ kind: "dict", values });
export const list = (items: Schema): Schema => ({ kind: "list", items });

// `input` with the schema's defaults filled in where members are missing;
// values of the wrong kind are left as they are. Parts that need nothing
// are returned as they are, so a complete document costs no copies.
export function withDefaults(schema: Schema, input: unknown): unknown {
  switch (schema.kind) {
    case "value":
      return input;
    case "record": {
      if (!isObject(input)) return input;
      let out: Record<string, unknown> | undefined;
      for (const name in schema.fields) {
        const field = schema.fields[name]!;
        const current = input[name];
        const next =
          current === undefined
            ? field.default === undefined
              ? undefined
              : withDefaults(field, deepClone(field.default))
            : withDefaults(field, current);
        if (next !== current) (out ??= { ...input })[name] = next;
      }
      return out ?? input;
    }
    case "dict": {
      if (!isObject(input)) return input;
      let out: Record<string, unknown> | undefined;
      for (const key in input) {
        const next = withDefaults(schema.values, input[key]);
        if (next !== input[key]) (out ??= { ...input })[key] = next;
      }
      return out ?? input;
    }
    case "list": {
      if (!Array.isArray(input)) return input;
      let out: unknown[] | undefined;
      input.forEach((item, index) => {
        const next = withDefaults(schema.items, item);
        if (next !== item) (out ??= [...input])[index] = next;
      });
      return out ?? input;
    }
  }
}

// A document's roots: each a map or a list with its schema and the value
// readers see while the document does not have it.
export interface RootSchema {
  container: "map" | "list";
  schema: Schema;
  initial: () => unknown;
}

export type DocumentSchema = Record<string, RootSchema>;

function rootSchema(schema: DocumentSchema, name: string): RootSchema | undefined {
  return Object.hasOwn(schema, name) ? schema[name] : undefined;
}

// What readers see of one root, given its JSON (undefined while the
// document does not have it): a known root defaulted (its initial value when
// absent or of the other kind), any other as it is.
export function rootState(schema: DocumentSchema, name: string, present: unknown): unknown {
  const root = rootSchema(schema, name);
  if (!root) return present;
  const expected = root.container === "list" ? Array.isArray(present) : isObject(present);
  return withDefaults(root.schema, expected ? present : root.initial());
}

// What readers see of one element of a list root, given its JSON.
export function elementState(schema: DocumentSchema, name: string, present: unknown): unknown {
  const root = rootSchema(schema, name)?.schema;
  return root?.kind === "list" ? withDefaults(root.items, present) : present;
}

// The state readers see for a document's JSON: every known root (its
// initial value when absent), then any other root the document holds.
export function documentState(schema: DocumentSchema, json: Record<string, unknown>): Record<string, unknown> {
  const state: Record<string, unknown> = {};
  for (const name of Object.keys(schema)) state[name] = rootState(schema, name, json[name]);
  for (const [name, item] of Object.entries(json)) if (!Object.hasOwn(state, name)) state[name] = item;
  return state;
}
