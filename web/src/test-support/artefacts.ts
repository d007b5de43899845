// Whether the build artefacts a test reads (WebAssembly modules, native tools,
// golden files) are there. Without them a test is skipped and says why,
// except under CI=true: there a missing artefact fails the test file, so that
// CI runs every test or fails.
import { existsSync } from "node:fs";

export function artefactsExist(...paths: string[]): boolean {
  const missing = paths.filter((path) => !existsSync(path));
  if (missing.length > 0 && process.env.CI === "true") {
    throw new Error(
      `CI=true, and the build artefacts ${missing.join(", ")} are missing ` +
        `(ORVELLE_BUILD_DIR=${process.env.ORVELLE_BUILD_DIR ?? "unset"}): ` +
        "build the application and orvelle_page_test_tools, as scripts/test does",
    );
  }
  return missing.length === 0;
}
