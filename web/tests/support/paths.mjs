import { resolve } from "node:path";

export const buildDir = resolve(process.env.ORVELLE_BUILD_DIR ?? new URL("../../../build", import.meta.url).pathname);
export const webDist = resolve(buildDir, "web-dist");
export const appBinary = resolve(buildDir, "orvelle");
export const outDir = resolve(buildDir, "test-output");
