// A loopback UDP port nobody holds at the moment, for a show's OSC server.
import { createSocket } from "node:dgram";

export async function freeUdpPort() {
  const socket = createSocket("udp4");
  await new Promise((done) => socket.bind(0, "127.0.0.1", done));
  const { port } = socket.address();
  await new Promise((done) => socket.close(done));
  return port;
}
