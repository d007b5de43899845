#!/usr/bin/env python3
"""Hostile collaboration peers. Each case misbehaves in one way against a
host on 127.0.0.1 and checks that the host turns it away as it should.

Usage: hostile_peer.py PORT VERSION CASE
Exit status 0 when the host behaved as expected; the last line says why not.
"""
import asyncio
import json
import os
import struct
import sys

import websockets

PORT, VERSION, CASE = int(sys.argv[1]), sys.argv[2], sys.argv[3]
URI = f"ws://127.0.0.1:{PORT}"


def text(variant, **fields):
    return json.dumps({variant: fields}, separators=(",", ":"))


async def connect(**options):
    options.setdefault("max_size", None)
    options.setdefault("ping_interval", None)
    return await websockets.connect(URI, **options)


async def join(username, **options):
    ws = await connect(**options)
    await ws.send(text("Introduction", client_name="hostile", client_version=VERSION, username=username))
    reply = json.loads(await ws.recv())
    assert "UsernameAccepted" in reply, reply
    kinds = [(await ws.recv())[0] for _ in range(5)]
    assert kinds == [2, 3, 4, 5, 6], kinds
    return ws


async def closed_by_host(ws, seconds=15):
    """Reads until the host ends the connection; fails if it does not."""
    try:
        while True:
            await asyncio.wait_for(ws.recv(), seconds)
    except websockets.ConnectionClosed as closed:
        return closed
    except asyncio.TimeoutError:
        raise AssertionError("the host kept the connection open")


def masked_frame_header(opcode, length):
    """A client frame header announcing `length` payload bytes."""
    mask = os.urandom(4)
    if length < 126:
        return bytes([0x80 | opcode, 0x80 | length]) + mask
    return bytes([0x80 | opcode, 0x80 | 127]) + struct.pack(">Q", length) + mask


async def origin():
    try:
        await connect(origin="http://evil.example")
    except websockets.InvalidStatusCode as refused:
        assert refused.status_code == 403, refused.status_code
        return
    raise AssertionError("a page's cross-site upgrade was accepted")


async def oversize_introduction():
    ws = await connect()
    await ws.send("x" * (200 * 1024))
    await closed_by_host(ws)


async def oversize_frame():
    ws = await join("Oversize")
    # Claims a payload far beyond the host's limit, then sends a little.
    ws.transport.write(masked_frame_header(0x2, 1 << 40) + b"\0" * 1024)
    await closed_by_host(ws)


async def garbage_after_upgrade():
    ws = await connect()
    ws.transport.write(os.urandom(4096))
    await closed_by_host(ws)


async def garbage_text_after_join():
    ws = await join("Garbage")
    await ws.send("this is not a message")
    await closed_by_host(ws)


async def junk_frames_after_join():
    ws = await join("Junk")
    for junk in ([], [7, 1, 2], [3, 0, 0, 0, 9], [5, 0, 0, 0, 0], [3, 0, 0, 0, 1, 0xFF, 0xFF], [2]):
        await ws.send(bytes(junk))
    # Still admitted: a ping is answered and the host's version vectors keep coming.
    await asyncio.wait_for(await ws.ping(), 10)
    while isinstance(frame := await asyncio.wait_for(ws.recv(), 10), str):
        pass  # presence updates
    assert frame[0] in (5, 6), frame[:8]
    await ws.close()


async def silent():
    ws = await connect()
    await closed_by_host(ws)


async def slow_reader():
    """Reads on, but far more slowly than the host sends."""
    ws = await join("Slow", max_queue=1, read_limit=4096)
    print("joined", flush=True)
    try:
        while True:
            await asyncio.wait_for(ws.recv(), 30)
            await asyncio.sleep(0.03)
    except websockets.ConnectionClosed as closed:
        print(f"closed {closed.code} {closed.reason}", flush=True)


CASES = {f.__name__: f for f in (origin, oversize_introduction, oversize_frame, garbage_after_upgrade,
                                  garbage_text_after_join, junk_frames_after_join, silent, slow_reader)}

if __name__ == "__main__":
    try:
        asyncio.run(CASES[CASE]())
    except Exception as failure:  # the reason goes to the test's log
        print(f"{CASE}: {type(failure).__name__}: {failure}", flush=True)
        sys.exit(1)
