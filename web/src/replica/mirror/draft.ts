// A copy-on-write draft of a plain state. A change reads the state through
// proxies and a container is copied (shallowly) only when the change writes
// into it or under it, so an edit costs what it touches, not the state's
// size. Each draft node remembers where it was written: the keys of its own
// slots that were set or deleted, and the children written under; the
// writer compares only those places.

type Container = Record<string, unknown> | unknown[];
type Slots = Record<string, unknown>;

const NODE = Symbol("draft node");

const isContainer = (value: unknown): value is Container => typeof value === "object" && value !== null;

// The draft node behind a proxy, or undefined for any other value.
export function draftNodeOf(value: unknown): DraftNode | undefined {
  return isContainer(value) ? (value as { [NODE]?: DraftNode })[NODE] : undefined;
}

const NO_KEYS: ReadonlySet<string> = new Set();
const NO_CHILDREN: ReadonlyMap<string, DraftNode> = new Map();

export class DraftNode {
  // The shallow copy, made at the first write into or under this container.
  copy: Container | undefined;
  readonly proxy: Container;
  private ownWrites: Set<string> | undefined;
  private drafts: Map<string, DraftNode> | undefined;
  private result: Container | undefined;

  constructor(
    readonly base: Container,
    private readonly parent?: DraftNode,
  ) {
    // The target only answers what the language asks of it (an array for
    // Array.isArray); every trap reads and writes through this node.
    const target = (Array.isArray(base) ? [] : {}) as Container & { [NODE]?: DraftNode };
    target[NODE] = this;
    this.proxy = new Proxy(target, handler);
  }

  // Whether the change wrote into this container or under it.
  get modified(): boolean {
    return this.copy !== undefined;
  }

  // Keys of this container's own slots that the change set or deleted.
  get assigned(): ReadonlySet<string> {
    return this.ownWrites ?? NO_KEYS;
  }

  // Drafts of the base's containers, by the key they were read at.
  get children(): ReadonlyMap<string, DraftNode> {
    return this.drafts ?? NO_CHILDREN;
  }

  get current(): Slots {
    return (this.copy ?? this.base) as Slots;
  }

  // The container after the change: the base itself when nothing was
  // written under it, else the copy with every draft in it replaced by
  // its own result (and new values freed of drafts).
  final(): Container {
    if (this.copy === undefined) return this.base;
    if (this.result !== undefined) return this.result;
    const copy = this.copy as Slots;
    this.result = copy;
    // Without own writes only the drafts handed out can sit in the copy;
    // the base's other containers are left as they are, unvisited.
    const keys = this.ownWrites === undefined ? this.children.keys() : Object.keys(copy);
    for (const key of keys) {
      const item = copy[key];
      const node = draftNodeOf(item);
      if (node !== undefined) copy[key] = node.final();
      else if (this.assigned.has(key)) finalValue(item);
    }
    return copy;
  }

  read(key: string | symbol): unknown {
    const source = this.current;
    // JSON texts of a draft (the shared library takes its arguments so) are
    // made from the plain containers, not member by member through proxies.
    if (key === "toJSON" && !Object.hasOwn(source, key)) return plainOfDraft;
    if (typeof key === "symbol" || !Object.hasOwn(source, key)) return Reflect.get(source, key);
    const value = source[key];
    // New values the change put here are its own.
    if (!isContainer(value) || this.ownWrites?.has(key)) return value;
    // Any other container in a slot is the base's, or its draft standing in the copy.
    const drafted = this.drafts?.get(key);
    if (drafted !== undefined && (drafted.proxy === value || drafted.base === value)) return drafted.proxy;
    return this.child(key, value).proxy;
  }

  write(key: string, value: unknown): void {
    const source = this.current;
    const current = source[key];
    if (current === value && (value !== undefined || Object.hasOwn(source, key))) return;
    // The slot's own draft written back where it was read changes nothing.
    const drafted = draftNodeOf(value);
    if (drafted !== undefined && !this.assigned.has(key) && drafted === this.drafts?.get(key) && drafted.base === current) return;
    this.ensureCopy()[key] = value;
    (this.ownWrites ??= new Set()).add(key);
  }

  remove(key: string): void {
    if (!Object.hasOwn(this.current, key)) return;
    delete this.ensureCopy()[key];
    (this.ownWrites ??= new Set()).add(key);
  }

  private child(key: string, value: Container): DraftNode {
    const node = new DraftNode(value, this);
    (this.drafts ??= new Map()).set(key, node);
    if (this.copy !== undefined) (this.copy as Slots)[key] = node.proxy;
    return node;
  }

  private ensureCopy(): Slots {
    if (this.copy === undefined) {
      const copy = (Array.isArray(this.base) ? this.base.slice() : { ...this.base }) as Slots;
      // Drafts read before this first write stand in their slots from now on.
      for (const [key, node] of this.children) copy[key] = node.proxy;
      this.copy = copy;
      this.parent?.ensureCopy();
    }
    return this.copy as Slots;
  }
}

// The plain container behind a draft as it stands (its base until written;
// drafts of its children may stand in a copy), or the value itself. For
// reading large parts quickly, never for writing.
export function plainOf<T>(value: T): T {
  const node = draftNodeOf(value);
  return node === undefined ? value : (node.current as T);
}

// Called as the draft's own method: `this` is the proxy.
function plainOfDraft(this: Container): Container {
  return plainOf(this);
}

const nodeOfTarget = (target: object): DraftNode => (target as { [NODE]: DraftNode })[NODE];

const handler: ProxyHandler<Container> = {
  get: (target, key) => (key === NODE ? nodeOfTarget(target) : nodeOfTarget(target).read(key)),
  set: (target, key, value) => {
    if (typeof key === "symbol") return false;
    nodeOfTarget(target).write(key, value);
    return true;
  },
  deleteProperty: (target, key) => {
    if (typeof key === "symbol") return false;
    nodeOfTarget(target).remove(key);
    return true;
  },
  has: (target, key) => key in nodeOfTarget(target).current,
  ownKeys: (target) => Reflect.ownKeys(nodeOfTarget(target).current),
  getOwnPropertyDescriptor: (target, key) => {
    const node = nodeOfTarget(target);
    const found = Reflect.getOwnPropertyDescriptor(node.current, key);
    if (found === undefined) return undefined;
    // An array's length is what the (array) target says it is: not configurable.
    if (Array.isArray(node.base) && key === "length") return found;
    return { value: node.read(key), writable: true, enumerable: found.enumerable, configurable: true };
  },
  defineProperty: (target, key, descriptor) => {
    if (typeof key === "symbol" || !("value" in descriptor)) return false;
    nodeOfTarget(target).write(key, descriptor.value);
    return true;
  },
};

// `value` with drafts replaced by their results: a draft's own, or, inside
// a new value the change built, each draft found in it (changed in place:
// new values belong to the change).
export function finalValue(value: unknown): unknown {
  const node = draftNodeOf(value);
  if (node !== undefined) return node.final();
  if (!isContainer(value)) return value;
  const slots = value as Slots;
  for (const key of Object.keys(slots)) {
    const item = slots[key];
    if (isContainer(item)) {
      const done = finalValue(item);
      if (done !== item) slots[key] = done;
    }
  }
  return value;
}

// A draft of `state`; the change edits `draft`, `root` tells what it wrote.
export function createDraft<S extends Container>(state: S): { draft: S; root: DraftNode } {
  const root = new DraftNode(state);
  return { draft: root.proxy as S, root };
}
