#!/usr/bin/env python3
"""A loopback HTTPS server for the updater's tests.

Usage: update_server.py CERT KEY ROUTES_FILE

Prints the port it listens on, then serves. ROUTES_FILE is read at every
request, so a test can change what the server answers between cases. It is a
JSON object from request path to a route:
  {"status": 200, "file": "feed.json"}      the file's bytes (relative to ROUTES_FILE's folder)
  {"status": 204}                          no body
  {"status": 500, "body": "text"}          a literal body
  "no_length": true                        no Content-Length (the connection closes after the body)
  "drop_after": N                          announce the full length, send N bytes, then drop the connection
  "announce": N                            announce N bytes, send the body, then drop the connection
"""
import json
import os
import socket
import ssl
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

cert, key, routes_file = sys.argv[1:4]
folder = os.path.dirname(os.path.abspath(routes_file))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(routes_file) as f:
            routes = json.load(f)
        route = routes.get(self.path.split("?")[0])
        if route is None:
            route = {"status": 404, "body": "not here"}
        body = b""
        if "file" in route:
            with open(os.path.join(folder, route["file"]), "rb") as f:
                body = f.read()
        elif "body" in route:
            body = route["body"].encode()
        self.send_response(route["status"])
        if route["status"] == 204:
            self.end_headers()
            return
        if route.get("no_length"):
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True
            return
        self.send_header("Content-Length", str(route.get("announce", len(body))))
        self.end_headers()
        if "announce" in route:
            self.wfile.write(body)
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
            return
        if "drop_after" in route:
            self.wfile.write(body[: route["drop_after"]])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
            return
        self.wfile.write(body)


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
