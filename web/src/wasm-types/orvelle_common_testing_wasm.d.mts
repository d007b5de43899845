// Types of the module that only the pages' tests and benchmarks load: the
// shared library's transform cases, the show transforms and the cue order.
import type { ModuleOptions } from "./orvelle_common_wasm.mjs";

export interface CommonTestingModule {
  transform_case_inputs(tableJson: string): string;
  transform_case_answers(tableJson: string): string;
  cue_order(cuesJson: string): string;
}
export default function create_orvelle_common_testing_wasm(options?: ModuleOptions): Promise<CommonTestingModule>;
