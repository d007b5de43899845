#!/usr/bin/python3
"""An OSC client of a show: sends the messages of a JSON file from a liblo
server bound to its own port, then prints as JSON every message that comes
back (address and arguments) once `expect` have arrived or the wait is over.

usage: osc_api_client.py SHOW_PORT MESSAGES_FILE EXPECT
MESSAGES_FILE holds [[address, [[type tag, value], ...]], ...].
"""
import json
import sys
import time

import liblo

port, messages_file, expect = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
with open(messages_file, encoding="utf-8") as f:
    messages = json.load(f)

server = liblo.Server()
received = []
server.add_method(None, None, lambda path, args: received.append([path, list(args)]))
show = liblo.Address("127.0.0.1", port)
for address, args in messages:
    message = liblo.Message(address)
    for tag, value in args:
        message.add(bool(value) if tag == "b" else (tag, value))
    server.send(show, message)

deadline = time.time() + 5
while len(received) < expect and time.time() < deadline:
    server.recv(20)
# Anything more than expected would show up here.
server.recv(100)
print(json.dumps(received))
