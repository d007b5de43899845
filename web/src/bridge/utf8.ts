// One decoder for the bridge's text: every event and answer is decoded with
// it instead of with a decoder of its own, which under a flood of events is
// one object fewer per message for the page's collector.
const decoder = new TextDecoder();

export function decodeUtf8(bytes: Uint8Array): string {
  return decoder.decode(bytes);
}
