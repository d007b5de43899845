// Show files for the application tests, read from the repository's fixtures.
import { readFileSync } from "node:fs";

// The fixture's show as JSON with its OSC server switched off: a show saved
// with its server on beyond this computer asks the user before listening,
// and tests that are not about OSC leave that question unanswered.
export function showWithoutOscServer(fixturePath) {
  const file = JSON.parse(readFileSync(fixturePath, "utf8"));
  // Older schemas name the member "backend_data".
  const backend = file.backendData ?? file.backend_data;
  if (backend?.networking) backend.networking.osc_server_state = "Disabled";
  return file;
}
