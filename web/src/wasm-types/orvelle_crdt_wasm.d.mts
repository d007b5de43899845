// Types of our CRDT library's WebAssembly module (built by emscripten); the
// typed API over it is web/src/crdt/.
import type { CrdtModuleFactory } from "../crdt/raw";

declare const create_orvelle_crdt_wasm: CrdtModuleFactory;
export default create_orvelle_crdt_wasm;
