// The font the export embeds (DejaVu Sans: Latin, Greek, Cyrillic and many
// symbols), served with the pages and fetched once.
import fontUrl from "../../../assets/fonts/DejaVuSans.ttf?url";

let loading: Promise<Uint8Array> | undefined;

export function loadExportFont(): Promise<Uint8Array> {
  loading ??= fetch(fontUrl)
    .then((response) => {
      if (!response.ok) throw new Error(`The export font did not load (${response.status})`);
      return response.arrayBuffer();
    })
    .then((buffer) => new Uint8Array(buffer));
  loading.catch(() => (loading = undefined));
  return loading;
}
