// A Vite plugin that writes the open-source notices of the packages the
// pages actually ship: every npm package with a module in an output chunk,
// with its version, licence and licence text. Emitted as
// notices/page-libraries.txt (shown by the About page) and
// notices/page-libraries.json (read by the tests).
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join, sep } from "node:path";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";

export interface PackageNotice {
  name: string;
  version: string;
  license: string;
  licenseText: string;
}

const LICENSE_FILE = /^(licen[cs]e|copying|notice)(\.|-|$)/i;

// "…/node_modules/@scope/name/dist/x.js" → the package's folder and name.
export function packageOfModule(id: string): { folder: string; name: string } | undefined {
  const path = id.replace(/^\0/, "").split("?")[0]!;
  const marker = `${sep}node_modules${sep}`;
  const at = path.lastIndexOf(marker);
  if (at < 0) return undefined;
  const rest = path.slice(at + marker.length).split(sep);
  const name = rest[0]!.startsWith("@") ? `${rest[0]}/${rest[1]}` : rest[0]!;
  return { folder: path.slice(0, at + marker.length) + name.split("/").join(sep), name };
}

function licenseTextIn(folder: string): string {
  const files = readdirSync(folder).filter((file) => LICENSE_FILE.test(file)).sort();
  return files.map((file) => readFileSync(join(folder, file), "utf8").trim()).join("\n\n");
}

// Licence texts kept here for packages that ship none (build-tools/licences/,
// "@scope/name" as "@scope__name.txt").
function keptLicenseText(name: string): string {
  const kept = join(dirname(fileURLToPath(import.meta.url)), "licences", `${name.replace("/", "__")}.txt`);
  return existsSync(kept) ? readFileSync(kept, "utf8").trim() : "";
}

export function noticeOf(folder: string): PackageNotice {
  const manifest = JSON.parse(readFileSync(join(folder, "package.json"), "utf8")) as Record<string, unknown>;
  const license = typeof manifest.license === "string" ? manifest.license : "see the package";
  return {
    name: String(manifest.name),
    version: String(manifest.version),
    license,
    licenseText: licenseTextIn(folder) || keptLicenseText(String(manifest.name)),
  };
}

export function noticesText(notices: PackageNotice[]): string {
  const rule = "-".repeat(72);
  return notices
    .map((n) => `${rule}\n${n.name} ${n.version}\nLicense: ${n.license}\n\n${n.licenseText || "(no licence file in the package)"}\n`)
    .join("\n");
}

export function pageNotices(): Plugin {
  return {
    name: "orvelle-page-notices",
    apply: "build",
    generateBundle(_options, bundle) {
      const folders = new Map<string, string>();
      for (const output of Object.values(bundle)) {
        if (output.type !== "chunk") continue;
        for (const id of Object.keys(output.modules)) {
          const found = packageOfModule(id);
          if (found && existsSync(join(found.folder, "package.json"))) folders.set(found.name, found.folder);
        }
      }
      const notices = [...folders.entries()]
        .sort(([a], [b]) => a.localeCompare(b))
        .map(([, folder]) => noticeOf(folder));
      this.emitFile({ type: "asset", fileName: "notices/page-libraries.txt", source: noticesText(notices) });
      this.emitFile({
        type: "asset",
        fileName: "notices/page-libraries.json",
        source: JSON.stringify(notices.map(({ name, version, license }) => ({ name, version, license })), null, 2),
      });
    },
  };
}

